// A database kept in one database file: the disk page manager, the system directory (page 2),
// the active-sessions file and the table list. The file is opened when the first session connects
// and closed when the last one leaves.
#pragma once

#include <memory>
#include <string>

#include "engine/storage/database_data.h"
#include "engine/storage/direct_access_file.h"
#include "engine/storage/disk_page_manager.h"
#include "engine/storage/system_directory.h"
#include "engine/storage/table_list.h"

namespace dud {

struct TDUDDiskDatabaseSettings {
  std::string Password;
  uint8_t EncryptionAlgorithm = 0;
  uint16_t PageSize = 4096;
  uint16_t PagesPerExtent = 8;
  int32_t MaxConnections = 100;
  bool ReadOnly = false;
  bool Exclusive = false;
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

  // The first session opens the file; every session of a single-user database has id 0.
  void ConnectSession(TDUDSessionData& session) override;
  void DisconnectSession(TDUDSessionData& session) override;
  void GetTableNames(std::vector<std::string>& names) override;
  void CreateDatabase() override;
  TDUDTableData& CreateTableData(const TDUDCursorState& cursor) override;
  int32_t GetNextObjectID() override;
  void FlushFileBuffers() override;
  TDUDPageManager* DatabasePages() override { return &pages_; }

 private:
  void Open();
  void Close();

  std::string fileName_;
  TDUDDiskDatabaseSettings settings_;
  TDUDDiskPageManager pages_;
  TDUDSystemDirectory directory_;
  TDUDDirectAccessFile activeSessions_;
  TDUDTableList tableList_;
  bool readOnly_ = false;
  bool needsRepair_ = false;
  int32_t maxConnections_ = 0;
};

}  // namespace dud
