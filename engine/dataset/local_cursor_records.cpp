// Record operations of the local cursor: edit, post, cancel and delete. Each reports its outcome in
// ResultCode instead of raising; an update or a delete first re-reads the stored record and
// refuses when another writer changed (-4, -5) or deleted (-6, -7) it since it was read.
#include <cstring>

#include "engine/dataset/local_cursor.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/database_data.h"
#include "engine/storage/tables/table_data.h"
#include "platform/os/clock.h"

namespace dud {

void TDUDLocalCursor::PauseBeforeRetry(int milliseconds) { os::Sleep(static_cast<uint32_t>(milliseconds)); }

bool TDUDLocalCursor::LockTableWithRetries(int lockType, int tries, int pauseMs) {
  for (int attempt = 0; attempt < tries; ++attempt) {
    {
      TableAccess access(*this);
      if (LockTable(lockType, 1, 0)) return true;
    }
    PauseBeforeRetry(pauseMs);
  }
  return false;
}

std::vector<uint8_t> TDUDLocalCursor::ReReadCurrent(bool& found) {
  std::vector<uint8_t> image(CurrentBuffer, CurrentBuffer + DataSize);
  CurrentRecordID = BufferRecordID(CurrentBuffer);
  AtBOF = AtEOF = false;
  found = OpenedTable().GetRecord(*this, grmCurrent) == grFound;
  return image;
}

void TDUDLocalCursor::PutBack(const std::vector<uint8_t>& image) {
  std::memcpy(CurrentBuffer, image.data(), image.size());
}

void TDUDLocalCursor::ReleaseEditLocks(int tableLockType) {
  UnlockRecord();
  if (!InTransaction()) UnlockTable(tableLockType, false);
}

void TDUDLocalCursor::EditRecord() {
  ResultCode = crOK;
  if (CurrentBuffer == nullptr) RaiseError(10516);
  TableAccess access(*this);
  if (IsTemporary()) {
    ResultCode = crEditTemporary;
    return;
  }
  // A single-user edit re-reads nothing: the comparison happens when the record is posted.
  if (!UsesLocks()) return;
  const int lockType = InTransaction() ? ltTransactionWrite : ltEdit;
  if (!LockTable(lockType, kEditTableLockAttempts, kEditTableLockDelayMs)) {
    ResultCode = crTableLocked;
    return;
  }
  if (!LockRecord(kRecordLockAttempts, kRecordLockDelayMs)) {
    ResultCode = crRecordLocked;
    if (!InTransaction()) UnlockTable(lockType, false);
    return;
  }
  bool found = false;
  std::vector<uint8_t> image;
  try {
    image = ReReadCurrent(found);
  } catch (...) {
    // No edit begins: nothing would ever give these locks back.
    ReleaseEditLocks(lockType);
    throw;
  }
  if (!found)
    ResultCode = crUpdateDeleted;
  else if (!MemoryRecordsEqual(PhysicalFieldDefs, CurrentBuffer, image.data()))
    ResultCode = crUpdateModified;
  if (ResultCode == crOK) return;
  PutBack(image);
  ReleaseEditLocks(lockType);
}

void TDUDLocalCursor::PostRecord(bool isInsert) {
  ResultCode = crOK;
  ResultMessage.clear();
  if (CurrentBuffer == nullptr) RaiseError(10517);
  EngineSession().CheckChangesAllowed();
  const int writeLock = InTransaction() ? ltTransactionWrite : ltWrite;
  if (UsesLocks() && !LockTableWithRetries(writeLock, kPostLockTries, kPostLockPauseMs)) {
    ResultCode = crTableLocked;
    return;
  }
  {
    TableAccess access(*this);
    const bool savepoint = BeginChange();
    try {
      RunPost(isInsert);
    } catch (const std::exception& e) {
      // Whatever the storage raised while posting is reported, not thrown; its half-done page
      // changes are taken back. Only a failure to take them back raises.
      ResultCode = crPostException;
      ResultMessage = e.what();
      TakeBackChange(savepoint, e.what());
    }
    if (ResultCode != crPostException && savepoint) OpenedTable().ReleaseSavepoint(SessionID());
  }
  if (!UsesLocks()) return;
  if (!isInsert && ResultCode != crPostException) ReleaseEditLocks();
  if (!InTransaction()) UnlockTable(ltWrite, false);
}

bool TDUDLocalCursor::BeginChange() {
  const bool savepoint = InTransaction() && OpenedTable().KeepsSavepoints();
  if (savepoint) OpenedTable().MarkSavepoint(SessionID());
  return savepoint;
}

void TDUDLocalCursor::TakeBackChange(bool toSavepoint, const std::string& failure) {
  if (!toSavepoint) {
    OpenedTable().CancelChanges(SessionID(), InTransaction());
    return;
  }
  try {
    OpenedTable().RollbackToSavepoint(SessionID());
  } catch (const std::exception&) {
    EngineSession().RollbackOnly = true;
    RaiseError(31046, failure);
  }
}

void TDUDLocalCursor::RunPost(bool isInsert) {
  TDUDTableData& table = OpenedTable();
  // The record being replaced is the buffer's, wherever the cursor has moved since it was read;
  // the constraint check must not count it as its own duplicate.
  if (!isInsert) CurrentRecordID = BufferRecordID(CurrentBuffer);
  if (isInsert) {
    table.RefreshSharedCounters(SessionID());
    table.FieldManager().AssignAutoincValues(EngineSession(), CurrentBuffer);
  }
  if (!IsTemporary()) table.CheckConstraints(*this, CurrentBuffer, true, isInsert);
  FreeBlobs(true);

  if (isInsert) {
    if (!table.InsertRecord(*this)) {
      ResultCode = crInsertFailed;
      return;
    }
    // The new record is the current one.
    AtBOF = AtEOF = false;
    SetBufferRecordID(CurrentBuffer, CurrentRecordID);
    SetBufferFlag(CurrentBuffer, bfInserted);
    return;
  }

  bool found = false;
  const std::vector<uint8_t> image = ReReadCurrent(found);
  if (!found)
    ResultCode = crUpdateDeleted;
  else if (OldBuffer != nullptr && !MemoryRecordsEqual(PhysicalFieldDefs, CurrentBuffer, OldBuffer))
    ResultCode = crUpdateModified;
  PutBack(image);
  if (ResultCode == crOK && !table.UpdateRecord(*this)) ResultCode = crUpdateFailed;
}

void TDUDLocalCursor::CancelRecord(bool wasInsert) {
  FreeBlobs(true);
  if (CurrentBuffer != nullptr) {
    TableAccess access(*this);
    // BLOB values written into the buffer and never posted.
    OpenedTable().ReleaseRecordBlobs(CurrentBuffer);
  }
  if (!wasInsert && UsesLocks()) ReleaseEditLocks();
}

void TDUDLocalCursor::DeleteRecord() {
  ResultCode = crOK;
  if (CurrentBuffer == nullptr) RaiseError(10518);
  EngineSession().CheckChangesAllowed();
  if (IsTemporary()) {
    ResultCode = crDeleteTemporary;
    return;
  }
  const int writeLock = InTransaction() ? ltTransactionWrite : ltWrite;
  if (UsesLocks()) {
    if (!LockTableWithRetries(writeLock, kDeleteLockTries, kDeleteLockPauseMs)) {
      ResultCode = crTableLocked;
      return;
    }
    if (!LockRecord(kRecordLockAttempts, kRecordLockDelayMs)) {
      ResultCode = crRecordLocked;
      if (!InTransaction()) UnlockTable(writeLock, false);
      return;
    }
  }
  bool savepoint = false;
  try {
    TableAccess access(*this);
    savepoint = BeginChange();
    bool found = false;
    const std::vector<uint8_t> image = ReReadCurrent(found);
    // While the record is being edited the buffer holds the user's changes; the record as it was
    // read is OldBuffer.
    const uint8_t* asRead = OldBuffer != nullptr ? OldBuffer : image.data();
    if (!found)
      ResultCode = crDeleteDeleted;
    else if (!MemoryRecordsEqual(PhysicalFieldDefs, CurrentBuffer, asRead))
      ResultCode = crDeleteModified;
    PutBack(image);
    // A deleted record leaves the cursor on its neighbour, whose image the table reads into the
    // buffer.
    if (ResultCode == crOK && !OpenedTable().DeleteRecord(*this)) ResultCode = crDeleteFailed;
    if (savepoint) OpenedTable().ReleaseSavepoint(SessionID());
  } catch (const std::exception& e) {
    // A failure must not leave the record locked: nothing would give it back.
    if (UsesLocks()) ReleaseEditLocks(writeLock);
    if (table_ != nullptr) {
      TableAccess access(*this);
      TakeBackChange(savepoint, e.what());
    }
    throw;
  }
  if (UsesLocks()) ReleaseEditLocks(writeLock);
}

}  // namespace dud
