/*
 * Runs a database file through the life of its sessions. CreateDatabase builds a new file with its
 * system directory, active-sessions file and table list, then closes it. The first ConnectSession
 * opens the file in that session's mode, and the last DisconnectSession closes it. In multi-user
 * mode each session takes a slot of the active-sessions file as its id, and commits and rollbacks
 * pass through the table lock manager. In single-user mode the process claims every slot or falls
 * back to read-only. The view list is written for the system session under the all-tables lock and
 * applied at once.
 */
#include "engine/storage/tables/disk_database_data.h"

#include <exception>

#include "engine/core/errors.h"

#include "engine/storage/tables/disk_table_data.h"
#include "engine/storage/tables/session_data.h"

namespace dud {

TDUDDiskDatabaseData::TDUDDiskDatabaseData(std::string fileName, TDUDDiskDatabaseSettings settings)
    : TDUDDatabaseData(fileName),
      fileName_(std::move(fileName)),
      settings_(std::move(settings)),
      directory_(pages_),
      activeSessions_(pages_),
      tableList_(pages_),
      viewList_(pages_) {}

TDUDDiskDatabaseData::~TDUDDiskDatabaseData() {
  // A destructor must not throw. What a failed close leaves behind (a live journal, held locks)
  // is undone when the file is next opened, and the locks go with the file's descriptor.
  try {
    // Tables go first because their destruction may still use the pages and lists that Close
    // shuts.
    DestroyTables();
    if (pages_.IsOpen()) Close();
  } catch (...) {
  }
}

void TDUDDiskDatabaseData::CreateDatabase() {
  std::lock_guard guard(Lock());
  // Raises 20092 when the file is already open here.
  if (pages_.IsOpen()) RaiseError(20092);
  pages_.CreateDatabaseFile(fileName_, settings_.Password, settings_.EncryptionAlgorithm, settings_.PagesPerExtent,
                            settings_.PageSize, settings_.FileFormat);
  try {
    directory_.Create(kSystemSessionID);
    directory_.Set(TDUDSystemDirectory::kActiveSessions, activeSessions_.Create(settings_.MaxConnections));
    directory_.Set(TDUDSystemDirectory::kTableList, tableList_.Create(kSystemSessionID));
    directory_.Write(kSystemSessionID);
    // The new structures are applied for the system session, and the file is closed again in every
    // case. It is opened again only when a session connects.
    pages_.ApplyChanges(kSystemSessionID);
  } catch (...) {
    Close();
    throw;
  }
  Close();
}

void TDUDDiskDatabaseData::Open(bool multiUser) {
  // OpenDatabaseFile may turn readOnly on, and may set needsRepair, through its reference
  // parameters.
  bool readOnly = settings_.ReadOnly;
  bool needsRepair = false;
  pages_.OpenDatabaseFile(fileName_, settings_.Password, settings_.EncryptionAlgorithm, multiUser, settings_.Exclusive,
                          needsRepair, readOnly);
  try {
    directory_.Open(kSystemSessionID);
    activeSessions_.Open(directory_.Get(TDUDSystemDirectory::kActiveSessions));
    tableList_.Open(kSystemSessionID, directory_.Get(TDUDSystemDirectory::kTableList));
    const int32_t views = directory_.Get(TDUDSystemDirectory::kViewList);
    // A negative directory entry means no view list was ever written (it is created with the first
    // view), so the list starts empty.
    SetViews(views < 0 ? std::vector<TDUDViewDefinition>() : viewList_.Open(kSystemSessionID, views));
  } catch (...) {
    Close();
    throw;
  }
  // The members change only after every structure opened; a failure above has already closed the
  // file and rethrown.
  readOnly_ = readOnly;
  needsRepair_ = needsRepair;
  multiUser_ = multiUser;
  maxConnections_ = activeSessions_.MaxConnections();
  if (multiUser_) lockManager_ = std::make_unique<TDUDDatabaseTableLockManager>(maxConnections_);
}

void TDUDDiskDatabaseData::Close() {
  // The lock manager is dropped before the structures it works with are closed, and multi-user is
  // cleared so that later calls take the single-user paths.
  lockManager_.reset();
  multiUser_ = false;
  tableList_.Close();
  viewList_.Close();
  SetViews({});
  activeSessions_.Close();
  directory_.Close();
  pages_.CloseDatabaseFile();
}

void TDUDDiskDatabaseData::ConnectSession(TDUDSessionData& session) {
  std::lock_guard guard(Lock());
  // The first session also decides the mode for every later one. requestedMultiUser_ keeps what it
  // asked for, because multiUser_ reflects the mode the file was actually opened in.
  const bool first = SessionCount() == 0;
  if (first) {
    Open(session.MultiUser);
    requestedMultiUser_ = session.MultiUser;
  } else if (session.MultiUser != requestedMultiUser_) {
    RaiseError(20235);
  }
  try {
    if (multiUser_) {
      // The slot is taken before the base registers the session, and it replaces the id 0 that the
      // base assigns.
      const int32_t slot = activeSessions_.AcquireSessionSlot();
      TDUDDatabaseData::ConnectSession(session);
      session.SessionID = slot;
    } else {
      // The slots are claimed once per opening, by the first single-user session; later sessions
      // find them held.
      if (!activeSessions_.HoldsAllSessionSlots()) ClaimAllSessionSlots();
      TDUDDatabaseData::ConnectSession(session);
    }
  } catch (...) {
    // Only the session that opened the file closes it again; a later session's failure leaves the
    // file open for the others.
    if (first) Close();
    throw;
  }
}

void TDUDDiskDatabaseData::ClaimAllSessionSlots() {
  // If the slots cannot all be taken, other processes use the file. The database then becomes
  // read-only and the page manager refuses changes, unless it was read-only already.
  if (activeSessions_.AcquireAllSessionSlots() || readOnly_) return;
  readOnly_ = true;
  pages_.RefuseChanges();
}

void TDUDDiskDatabaseData::DisconnectSession(TDUDSessionData& session) {
  std::lock_guard guard(Lock());
  // The session leaves whatever fails on the way; the first failure is reported afterwards.
  std::exception_ptr failure;
  // Runs one step and keeps only the first exception, so every later step still runs.
  auto attempt = [&](const auto& step) {
    try {
      step();
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  };
  if (multiUser_) {
    attempt([&] { lockManager_->ReleaseSessionLocks(session.SessionID); });
    attempt([&] { activeSessions_.ReleaseSessionSlot(session.SessionID); });
  }
  TDUDDatabaseData::DisconnectSession(session);
  // The last session out gives back the slots claimed in single-user mode and closes the file.
  if (SessionCount() == 0 && pages_.IsOpen()) {
    if (activeSessions_.HoldsAllSessionSlots()) attempt([&] { activeSessions_.ReleaseAllSessionSlots(); });
    Close();
  }
  if (failure) std::rethrow_exception(failure);
}

void TDUDDiskDatabaseData::Commit(int32_t sessionID, bool flush) {
  std::lock_guard guard(Lock());
  if (!multiUser_) {
    TDUDDatabaseData::Commit(sessionID, flush);
    return;
  }
  // 20233 is raised before anything is applied, so the transaction stays open and can be retried
  // or rolled back.
  if (!lockManager_->PrepareCommit(sessionID)) RaiseError(20233);
  try {
    TDUDDatabaseData::Commit(sessionID, flush);
  } catch (...) {
    // On a failed commit the transaction locks are still given back before the failure propagates.
    lockManager_->ReleaseTransactionLocks(sessionID);
    throw;
  }
  // The changes are in the file whatever follows; locks kept for want of an edit lock are said so.
  if (!lockManager_->ReleaseTransactionLocks(sessionID)) RaiseError(31062);
}

void TDUDDiskDatabaseData::Rollback(int32_t sessionID) {
  std::lock_guard guard(Lock());
  // The changes go even when a lock could not be given back; that failure is reported after.
  std::exception_ptr failure;
  if (multiUser_) {
    try {
      // The lock release may fail, yet the base rollback below always runs; the release failure is
      // rethrown only after it.
      lockManager_->ReleaseRollbackLocks(sessionID);
    } catch (...) {
      failure = std::current_exception();
    }
  }
  TDUDDatabaseData::Rollback(sessionID);
  if (failure) std::rethrow_exception(failure);
}

void TDUDDiskDatabaseData::StoreViews(const std::vector<TDUDViewDefinition>& views) {
  std::lock_guard guard(Lock());
  // Raises 31012 when the all-tables lock cannot be taken, before anything is written.
  if (!pages_.TryLockAllTables()) RaiseError(31012);
  const bool created = !viewList_.IsOpen();
  try {
    if (created) {
      // The first view creates the list and records its start page in the system directory.
      directory_.Set(TDUDSystemDirectory::kViewList, viewList_.Create(kSystemSessionID));
      directory_.Write(kSystemSessionID);
    }
    viewList_.Write(kSystemSessionID, views);
    pages_.ApplyChanges(kSystemSessionID);
  } catch (...) {
    pages_.CancelChanges(kSystemSessionID);
    if (created) {
      viewList_.Close();
      // The directory is read back from the file, which drops the view list entry set above in
      // memory.
      directory_.Open(kSystemSessionID);
    }
    try {
      // Only EDUDException from the unlock is swallowed, so the original failure is the one
      // rethrown.
      pages_.UnlockAllTables();
    } catch (const EDUDException&) {
      // Leaving by the first failure already: that one is reported.
    }
    throw;
  }
  pages_.UnlockAllTables();
}

void TDUDDiskDatabaseData::GetTableNames(std::vector<std::string>& names) {
  std::lock_guard guard(Lock());
  // Lists every table in the file's table list, whether or not a table object exists for it here.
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
