// The engine session under an open TDUDDatabase: the storage's view of a session (id, transaction
// flag, auto-increment values) plus what opening asked for, attached to the shared database
// object of the file ("MEMORY" and "TEMP" name the process's built-in databases).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/pages/database_file_format.h"
#include "engine/storage/tables/session_data.h"

namespace dud {

class TDUDDatabaseData;

// Constructs the process's database objects (the built-in "MEMORY" and "TEMP" and the register of
// open files). Whatever holds engine sessions calls it before it comes to exist itself: statics
// are destroyed in reverse order of construction, so the databases then outlive it at exit.
void InitEngineDatabases();

// Something a session keeps by name for its lifetime; ID -1 means it is known by name only.
struct TDUDSessionNamedObject {
  virtual ~TDUDSessionNamedObject() = default;
  int32_t ID = -1;
  std::string Name;
};

// The last value the session drew from a sequence, keyed by the sequence's object id.
struct TDUDSessionNamedObjectSequenceValue : TDUDSessionNamedObject {
  int64_t Value = 0;
};

class TDUDBaseSession : public TDUDSessionData {
 public:
  std::string DatabaseName;
  std::string DatabaseFileName;
  bool ReadOnly = false;
  bool Exclusive = false;
  int32_t MaxConnections = 500;

  TDUDBaseSession() { SessionID = kInvalidSessionID; }

  virtual bool IsConnected() const = 0;
  virtual void Connect(bool connect) = 0;
  virtual void CreateDatabase() = 0;
  virtual void GetTableNames(std::vector<std::string>& names) = 0;
  virtual bool TableExists(std::string_view tableName) = 0;
  // Replaces an object of the same name (ignoring case).
  void StoreNamedObject(std::unique_ptr<TDUDSessionNamedObject> object);
  TDUDSessionNamedObject* FindNamedObject(std::string_view name) const;
  TDUDSessionNamedObject* FindNamedObjectByID(int32_t id) const;
  virtual void StartTransaction() = 0;
  // Outside a transaction both raise 20229 (commit) and 20292 (rollback).
  virtual void Commit(bool flush) = 0;
  virtual void Rollback() = 0;
  virtual void FlushFileBuffers() = 0;

 private:
  // Sorted by name, ignoring case.
  std::vector<std::unique_ptr<TDUDSessionNamedObject>> namedObjects_;
};

// The password record of a database: the text and the page cipher it selects (0 by default).
struct TDUDPassword {
  std::string Text;
  uint8_t Algorithm = 0;
};

class TDUDLocalSession : public TDUDBaseSession {
 public:
  TDUDPassword Password;
  int32_t PageSize = 4096;
  int32_t PagesPerExtent = 8;
  // The format CreateDatabase gives a new file.
  TDUDFileFormat FileFormat;

  TDUDLocalSession() = default;
  // Disconnects (rolling back an open transaction).
  ~TDUDLocalSession() override;
  TDUDLocalSession(const TDUDLocalSession&) = delete;
  TDUDLocalSession& operator=(const TDUDLocalSession&) = delete;

  // The attached database object; none while disconnected.
  TDUDDatabaseData* Database() const { return database_; }

  bool IsConnected() const override { return database_ != nullptr; }
  // Connecting finds the database object: "MEMORY" and "TEMP" (exactly, in upper case) are the
  // built-in ones; any other name is the database file DatabaseFileName, whose object is shared
  // by every session on that file (names ignoring case) and freed after its last session.
  void Connect(bool connect) override;
  // The attached database file was not closed properly last time.
  bool NeedsRepair() const;
  void CreateDatabase() override;
  void GetTableNames(std::vector<std::string>& names) override;
  bool TableExists(std::string_view tableName) override;
  // Only a database file keeps a session's page changes private until commit; the built-in
  // databases change their tables at once and refuse transactions (20293) rather than pretend to
  // roll back.
  void StartTransaction() override;
  void Commit(bool flush) override;
  void Rollback() override;
  void FlushFileBuffers() override;

 private:
  TDUDDatabaseData& AttachedDatabase() const;
  bool KeepsTransactions() const;
  // Applies (commit) or drops (rollback) the session's changes.
  void EndTransaction(bool commit, bool flush);

  TDUDDatabaseData* database_ = nullptr;
};

}  // namespace dud
