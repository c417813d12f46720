// A database component: names one database (a file, or the process's "MEMORY" database) and owns
// the engine session attached to it while it is open. Datasets reach it through their session
// and hold references to it; closing it closes them, queries first.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dataset/local_session.h"
#include "engine/dataset/repair_report.h"

namespace dud {

class TDUDSession;
class TDUDDatabase;

using TDUDDatabaseNotifyEvent = std::function<void(TDUDDatabase&)>;
// Progress of a long database operation in percent; clearing `continueOperation` stops it.
using TDUDDatabaseProgressEvent = std::function<void(TDUDDatabase&, int percent, bool& continueOperation)>;

// A dataset that holds a reference to a database, as the database closes it.
class TDUDDatabaseClient {
 public:
  virtual ~TDUDDatabaseClient() = default;
  virtual bool IsQuery() const = 0;
  // Closes the dataset (a query is also unprepared) and releases its reference.
  virtual void CloseForDatabase() = 0;
};

class TDUDDatabase {
 public:
  static constexpr const char* kCurrentVersion = "4.90 ";

  // `owner` is the form or data module the component sits on and `name` the component's name.
  explicit TDUDDatabase(const void* owner = nullptr, std::string name = {});
  ~TDUDDatabase();
  TDUDDatabase(const TDUDDatabase&) = delete;
  TDUDDatabase& operator=(const TDUDDatabase&) = delete;

  const std::string& Name() const { return name_; }
  const void* Owner() const { return owner_; }

  bool Connected() const { return engineSession_ != nullptr; }
  void SetConnected(bool connected);
  std::string CurrentVersion() const { return kCurrentVersion; }
  const std::string& DatabaseFileName() const { return databaseFileName_; }
  // A new file name closes the database first.
  void SetDatabaseFileName(const std::string& fileName);
  const std::string& DatabaseName() const { return databaseName_; }
  void SetDatabaseName(const std::string& name);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& name);
  bool Exclusive() const { return exclusive_; }
  void SetExclusive(bool exclusive) { exclusive_ = exclusive; }
  const std::string& Password() const { return password_.Text; }
  void SetPassword(const std::string& password) { password_.Text = password; }
  // After opening: whether the engine opened the file read-only.
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }
  bool HandleShared() const { return handleShared_; }
  void SetHandleShared(bool shared) { handleShared_ = shared; }
  bool KeepConnection() const { return keepConnection_; }
  // Off: closes the database when no dataset holds a reference.
  void SetKeepConnection(bool keep);
  int32_t MaxConnections() const { return maxConnections_; }
  void SetMaxConnections(int32_t count) { maxConnections_ = count; }
  bool MultiUser() const { return multiUser_; }
  void SetMultiUser(bool multiUser) { multiUser_ = multiUser; }
  bool SilentMode() const { return silentMode_; }
  void SetSilentMode(bool silent) { silentMode_ = silent; }
  bool DisableTempFiles() const { return disableTempFiles_; }
  void SetDisableTempFiles(bool disable) { disableTempFiles_ = disable; }
  uint8_t EncryptionAlgorithm() const { return password_.Algorithm; }
  void SetEncryptionAlgorithm(uint8_t algorithm) { password_.Algorithm = algorithm; }
  int32_t PageSize() const { return pageSize_; }
  void SetPageSize(int32_t size) { pageSize_ = size; }
  int32_t PagesPerExtent() const { return pagesPerExtent_; }
  void SetPagesPerExtent(int32_t pages) { pagesPerExtent_ = pages; }
  // The format CreateDatabase gives a new file: sealed pages by default, or version 4.9.
  const TDUDFileFormat& FileFormat() const { return fileFormat_; }
  void SetFileFormat(const TDUDFileFormat& format) { fileFormat_ = format; }

  // Asked when the password is wrong; continue (false at first) retries with the new Password.
  std::function<void(TDUDDatabase&, bool& continueOpening)> OnPassword;
  // Asked when the file was not closed properly; repair starts false. A file of an old format
  // version is converted without asking.
  std::function<void(TDUDDatabase&, bool& repair)> OnNeedRepair;
  // Around a repair and during it (progress over all tables). When none of them is assigned and
  // the database is not silent, the wait form shows the repair instead.
  TDUDDatabaseNotifyEvent BeforeRepair, AfterRepair;
  TDUDDatabaseProgressEvent OnRepairProgress;

  // The engine session while open (borrowed from another database with HandleShared).
  TDUDLocalSession* EngineSession() const { return engineSession_; }
  // The session named by SessionName; none raises 20002.
  TDUDSession& Session() const;
  bool CreatedAutomatically() const { return createdAutomatically_; }

  // Connects when needed and disconnects again if it did; errors leave the list empty.
  void GetTableNames(std::vector<std::string>& names);
  // Connects when needed and stays connected.
  bool TableExists(std::string_view tableName);
  void StartTransaction();
  void Commit(bool flush = true);
  void Rollback();
  bool InTransaction() const { return engineSession_ != nullptr && engineSession_->InTransaction; }
  // Creates the database file; the database stays closed.
  void CreateDatabase();
  void DeleteDatabase();
  // Rebuilds the closed database file by copying every table, with its records and indexes, into
  // a new file (DatabaseFileName + ".tmp") that replaces the file only once every table copied
  // and the copy is on disk. The file is held exclusively from before the copy until the new
  // file has its name, and the original stays beside it under a backup name (FreeBackupName).
  // Returns whether it did; `errors` receives the notes of the copy (records skipped, values left
  // NULL) and, when it did not, why; `report` says per table what was lost and where the
  // original is. Whatever stops it, the file stays as it was and the new file is removed.
  bool RepairDatabase(std::string& errors, TDUDRepairReport& report);
  bool RepairDatabase(std::string& errors);

  // Datasets that hold references, and the number of references.
  void AddClient(TDUDDatabaseClient& client);
  void RemoveClient(TDUDDatabaseClient& client);
  int ReferenceCount() const { return referenceCount_; }
  void AddReference() { ++referenceCount_; }
  // One reference less (never below 0).
  void ReleaseReference();

 private:
  friend class TDUDSession;

  void Open();
  void Close();
  // Makes and connects the engine session, asking for the password while it is wrong.
  void ConnectEngineSession();
  // Opening a file that was not closed properly: converts a file of an old format, or asks
  // whether to repair; then repairs, connecting again afterwards.
  void OfferRepair();
  // Removes what a repair that never finished left beside the file.
  void DiscardRepairLeftovers() const;
  std::unique_ptr<TDUDLocalSession> MakeEngineSession() const;
  bool AskForPassword();
  bool IsBuiltIn() const;
  void CheckClosed() const;
  void CheckOpen() const;
  [[noreturn]] void Fail(std::string_view message) const;

  const void* owner_;
  std::string name_;
  std::string databaseFileName_;
  std::string databaseName_;
  std::string sessionName_;
  TDUDPassword password_;
  bool exclusive_ = false;
  bool readOnly_ = false;
  bool handleShared_ = false;
  bool keepConnection_ = true;
  int32_t maxConnections_ = 500;
  bool multiUser_ = false;
  bool silentMode_ = false;
  bool disableTempFiles_ = false;
  int32_t pageSize_ = 4096;
  int32_t pagesPerExtent_ = 8;
  TDUDFileFormat fileFormat_;
  bool createdAutomatically_ = false;
  // Set while opening runs a repair: the repair's own opening neither asks nor repairs.
  bool repairWithoutAsking_ = false;
  bool destroying_ = false;

  std::unique_ptr<TDUDLocalSession> ownEngineSession_;
  TDUDLocalSession* engineSession_ = nullptr;
  std::vector<TDUDDatabaseClient*> clients_;
  int referenceCount_ = 0;
};

}  // namespace dud
