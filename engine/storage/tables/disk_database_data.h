// A database kept in one database file: the disk page manager, the system directory (page 2),
// the active-sessions file and the table list. The file is opened when the first session connects
// and closed when the last one leaves.
//
// The first session decides the mode. In multi-user mode each session holds a slot of the
// active-sessions file (its id) and the table lock manager coordinates table and record locks;
// a commit first takes write locks on the tables its transaction changed. In single-user mode
// every session has id 0 and the process holds all slots, which keeps multi-user processes out;
// when other processes use the file it is opened read-only instead.
#pragma once

#include <memory>
#include <string>

#include "engine/storage/locks/session_slots.h"
#include "engine/storage/locks/table_lock_manager.h"
#include "engine/storage/pages/disk_page_manager.h"
#include "engine/storage/pages/system_directory.h"
#include "engine/storage/tables/database_data.h"
#include "engine/storage/tables/table_list.h"

namespace dud {

struct TDUDDiskDatabaseSettings {
  std::string Password;
  uint8_t EncryptionAlgorithm = 0;
  uint16_t PageSize = 4096;
  uint16_t PagesPerExtent = 8;
  int32_t MaxConnections = 100;
  bool ReadOnly = false;
  bool Exclusive = false;
  // What CreateDatabase makes.
  TDUDFileFormat FileFormat;
};

class TDUDDiskDatabaseData : public TDUDDatabaseData {
 public:
  TDUDDiskDatabaseData(std::string fileName, TDUDDiskDatabaseSettings settings);
  ~TDUDDiskDatabaseData() override;

  const std::string& FileName() const { return fileName_; }
  TDUDDiskPageManager& Pages() { return pages_; }
  TDUDTableList& TableList() { return tableList_; }
  bool ReadOnly() const { return readOnly_; }
  // Set when the file's last commit did not finish (or it is of an old version).
  bool NeedsRepair() const { return needsRepair_; }
  int32_t MaxConnections() const { return maxConnections_; }

  // The first session opens the file in its mode; a later session asking for the other mode
  // raises 20235.
  void ConnectSession(TDUDSessionData& session) override;
  // A leaving session gives back its slot and any table locks it still holds.
  void DisconnectSession(TDUDSessionData& session) override;
  // Multi-user: 20233 (nothing applied, the transaction goes on) when the changed tables cannot
  // all be write-locked.
  void Commit(int32_t sessionID, bool flush) override;
  void Rollback(int32_t sessionID) override;
  // The lock manager of a multi-user database; none otherwise.
  TDUDDatabaseTableLockManager* LockManager() { return lockManager_.get(); }
  void GetTableNames(std::vector<std::string>& names) override;
  void CreateDatabase() override;
  TDUDTableData& CreateTableData(const TDUDCursorState& cursor) override;
  int32_t GetNextObjectID() override;
  void FlushFileBuffers() override;
  TDUDPageManager* DatabasePages() override { return &pages_; }

 protected:
  // Writes the view list (creating it and its directory entry on the first view) as a schema
  // change: under the all-tables lock (31012 when it is taken), applied at once for the system
  // session, cancelled on failure.
  void StoreViews(const std::vector<TDUDViewDefinition>& views) override;

 private:
  void Open(bool multiUser);
  void Close();
  // Single-user: all session slots, or a read-only database when other processes use the file.
  void ClaimAllSessionSlots();

  std::string fileName_;
  TDUDDiskDatabaseSettings settings_;
  TDUDDiskPageManager pages_;
  TDUDSystemDirectory directory_;
  TDUDActiveSessionsFile activeSessions_;
  TDUDTableList tableList_;
  TDUDViewList viewList_;
  std::unique_ptr<TDUDDatabaseTableLockManager> lockManager_;
  // The mode the first session asked for (the file may have switched multi-user off).
  bool requestedMultiUser_ = false;
  bool readOnly_ = false;
  bool needsRepair_ = false;
  int32_t maxConnections_ = 0;
};

}  // namespace dud
