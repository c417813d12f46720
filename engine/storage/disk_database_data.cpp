/*
 * Ties the disk page manager to the system directory and the two system files it points to.
 * CreateDatabase builds a new file (directory, active-sessions file sized by MaxConnections, table
 * list), applies the changes and closes it again. ConnectSession opens the file for the first
 * session and DisconnectSession closes it after the last; Open and Close run under the lock their
 * callers take, except when the destructor calls Close.
 */
#include "engine/storage/disk_database_data.h"

#include "engine/storage/disk_table_data.h"
#include "engine/storage/session_data.h"

namespace dud {

// directory_, activeSessions_ and tableList_ are given pages_, which is declared before them and
// so is constructed first.
TDUDDiskDatabaseData::TDUDDiskDatabaseData(std::string fileName, TDUDDiskDatabaseSettings settings)
    : TDUDDatabaseData(fileName),
      fileName_(std::move(fileName)),
      settings_(std::move(settings)),
      directory_(pages_),
      activeSessions_(pages_, ptActiveSessionList),
      tableList_(pages_) {}

TDUDDiskDatabaseData::~TDUDDiskDatabaseData() {
  // Tables go before the file, and the file is closed only when a session left it open.
  DestroyTables();
  if (pages_.IsOpen()) Close();
}

void TDUDDiskDatabaseData::CreateDatabase() {
  std::lock_guard guard(Lock());
  // Refuses to create a file while this object has one open.
  if (pages_.IsOpen()) RaiseError(20092);
  pages_.CreateDatabaseFile(fileName_, settings_.Password, settings_.EncryptionAlgorithm, settings_.PagesPerExtent,
                            settings_.PageSize);
  // A failure after the file is made closes it before rethrowing, so this object is left closed
  // either way.
  try {
    directory_.Create(kSystemSessionID);
    // The directory records the start pages returned by each file's Create, then is written and
    // committed through ApplyChanges for the system session.
    directory_.Set(TDUDSystemDirectory::kActiveSessions,
                   activeSessions_.Create(kSystemSessionID, settings_.MaxConnections));
    directory_.Set(TDUDSystemDirectory::kTableList, tableList_.Create(kSystemSessionID));
    directory_.Write(kSystemSessionID);
    pages_.ApplyChanges(kSystemSessionID);
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

void TDUDDiskDatabaseData::Open() {
  // multiUser, readOnly and needsRepair are read back after OpenDatabaseFile; readOnly starts from
  // the settings.
  bool multiUser = false;
  bool readOnly = settings_.ReadOnly;
  bool needsRepair = false;
  pages_.OpenDatabaseFile(fileName_, settings_.Password, settings_.EncryptionAlgorithm, multiUser, settings_.Exclusive,
                          needsRepair, readOnly);
  try {
    directory_.Open(kSystemSessionID);
    activeSessions_.Open(kSystemSessionID, directory_.Get(TDUDSystemDirectory::kActiveSessions));
    tableList_.Open(kSystemSessionID, directory_.Get(TDUDSystemDirectory::kTableList));
  } catch (...) {
    Close();
    throw;
  }
  // The flags are stored only after every part has opened, so a failed open leaves the earlier
  // values.
  readOnly_ = readOnly;
  needsRepair_ = needsRepair;
  // The connection limit is the active-sessions file's size, which CreateDatabase set from
  // MaxConnections.
  maxConnections_ = activeSessions_.Size();
}

void TDUDDiskDatabaseData::Close() {
  // Closes in the reverse order of Open.
  tableList_.Close();
  activeSessions_.Close();
  directory_.Close();
  pages_.CloseDatabaseFile();
}

void TDUDDiskDatabaseData::ConnectSession(TDUDSessionData& session) {
  std::lock_guard guard(Lock());
  if (SessionCount() == 0) Open();
  TDUDDatabaseData::ConnectSession(session);
}

void TDUDDiskDatabaseData::DisconnectSession(TDUDSessionData& session) {
  std::lock_guard guard(Lock());
  TDUDDatabaseData::DisconnectSession(session);
  if (SessionCount() == 0 && pages_.IsOpen()) Close();
}

void TDUDDiskDatabaseData::GetTableNames(std::vector<std::string>& names) {
  std::lock_guard guard(Lock());
  // Appends to names without clearing it first.
  for (const TDUDTableListEntry& entry : tableList_.Entries()) names.push_back(entry.Name);
}

TDUDTableData& TDUDDiskDatabaseData::CreateTableData(const TDUDCursorState& cursor) {
  std::lock_guard guard(Lock());
  return RegisterTable(std::make_unique<TDUDDiskTableData>(*this, cursor.TableName));
}

int32_t TDUDDiskDatabaseData::GetNextObjectID() {
  std::lock_guard guard(Lock());
  return pages_.GetNextObjectID();
}

void TDUDDiskDatabaseData::FlushFileBuffers() { pages_.FlushFileBuffers(); }

}  // namespace dud
