/*
 * Implements tables that live only in memory, working through the record manager, index manager
 * and a BLOB store. Most methods take the table lock and check that the record manager and the
 * cursor's buffer exist, raising a numbered error if not. Each change ends with ApplyChanges. BLOB
 * values are prepared before a record is stored, and marked stored only once the record manager
 * accepts it. Records are addressed by slot, and physical record numbers count live records only.
 */
#include "engine/storage/tables/memory_table_data.h"

#include <vector>

#include "engine/storage/tables/database_data.h"

namespace dud {

TDUDMemoryTableData::TDUDMemoryTableData(TDUDDatabaseData& database, std::string tableName, int32_t growthStep)
    : TDUDTableData(database, std::move(tableName), true, IndexPages, IndexPages), growthStep_(growthStep) {}

TDUDMemoryRecordManager& TDUDMemoryTableData::Records() const {
  return static_cast<TDUDMemoryRecordManager&>(*recordManager_);
}

// The record size comes from the field definitions, so this can only run once the field manager
// exists; growthStep_ from the constructor is passed along.
void TDUDMemoryTableData::CreateRecordManager() {
  recordManager_ =
      std::make_unique<TDUDMemoryRecordManager>(fieldManager_->Fields().MemoryRecordSize(), growthStep_);
}

void TDUDMemoryTableData::CreateTable(TDUDCursorState& cursor, const TDUDFieldDefs& fields,
                                      const TDUDConstraintDefs& constraints, const TDUDIndexDefs& indexes) {
  auto guard = Lock();
  // A table without fields is refused with 10025 before the name or any manager changes.
  if (fields.Count() == 0) RaiseError(10025);
  tableName_ = cursor.TableName;
  CreateManagers(fields, constraints, indexes);
  InitCursor(cursor);
  // Indexes are built only after the managers exist and the cursor is initialised. Changes are
  // applied last, with the cursor's transaction state as the second argument.
  indexManager_->BuildIndexes(cursor.SessionID());
  ApplyChanges(cursor.SessionID(), cursor.InTransaction());
}

void TDUDMemoryTableData::DeleteTable(int32_t sessionID, bool force) {
  auto guard = Lock();
  TDUDTableData::DeleteTable(sessionID, force);
  DestroyWhenUnused();
}

void TDUDMemoryTableData::EmptyTable(int32_t sessionID) {
  auto guard = Lock();
  TDUDTableData::EmptyTable(sessionID);
  // recordManager_ may still be null here, for a table never created.
  if (recordManager_) recordManager_->EmptyTable(sessionID);
  blobs_.Clear();
  // Applied as the system session, not the caller's session.
  ApplyChanges(kSystemSessionID, false);
}

void TDUDMemoryTableData::ConnectCursor(TDUDCursorState& cursor) {
  TDUDTableData::ConnectCursor(cursor);
  tableName_ = cursor.TableName;
}

void TDUDMemoryTableData::WriteBlob(TDUDCursorState& cursor, int fieldNo, TDUDLocalBLOBStream& stream) {
  auto guard = Lock();
  // Raises 10505 when the cursor has no record buffer.
  if (!cursor.CurrentBuffer) RaiseError(10505);
  blobs_.Write(fieldManager_->Fields(), cursor.CurrentBuffer, fieldNo, stream);
}

void TDUDMemoryTableData::FreeBlob(uint8_t* record, int fieldNo) {
  auto guard = Lock();
  blobs_.Free(fieldManager_->Fields(), record, fieldNo);
}

std::unique_ptr<TDUDLocalBLOBStream> TDUDMemoryTableData::OpenBlob(TDUDCursorState& cursor, bool,
                                                                    TDUDBlobOpenMode openMode, int fieldNo) {
  auto guard = Lock();
  return blobs_.Open(fieldManager_->Fields(), cursor.CurrentBuffer, fieldNo, openMode);
}

void TDUDMemoryTableData::ReleaseRecordBlobValues(uint8_t* record) {
  auto guard = Lock();
  blobs_.ReleasePending(fieldManager_->Fields(), record);
}

int64_t TDUDMemoryTableData::GetRecordIDRange(int32_t) {
  // Bit numbers are slots, and slots reach up to the highest one in use, past the record count
  // once records have been deleted.
  if (!recordManager_ || recordManager_->RecordCount() == 0) return 0;
  return Records().HighestSlot() + 1;
}

bool TDUDMemoryTableData::InsertRecord(TDUDCursorState& cursor) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(10010);
  if (!cursor.CurrentBuffer) RaiseError(10018);
  const bool hasBlobs = fieldManager_->HasBlobFields();
  if (hasBlobs) blobs_.PrepareToStore(fieldManager_->Fields(), cursor.CurrentBuffer);
  RecordID id;
  if (!recordManager_->InsertRecord(cursor.SessionID(), cursor.CurrentBuffer, id)) return false;
  // Runs only after the record manager accepted the record; a refused insert returns false before
  // this line. nullptr because an insert replaces no earlier record.
  if (hasBlobs) blobs_.Stored(fieldManager_->Fields(), cursor.CurrentBuffer, nullptr);
  InsertKeysOrUndo(cursor.SessionID(), cursor.CurrentBuffer, id);
  // The cursor is left on the new record, off both BOF and EOF.
  cursor.CurrentRecordID = id;
  cursor.AtBOF = false;
  cursor.AtEOF = false;
  ApplyChanges(cursor.SessionID(), cursor.HoldsChanges());
  return true;
}

bool TDUDMemoryTableData::UpdateRecord(TDUDCursorState& cursor) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(10014);
  if (!cursor.CurrentBuffer) RaiseError(10017);
  const int32_t session = cursor.SessionID();
  const RecordID id = cursor.CurrentRecordID;
  const std::vector<uint8_t> previous = StoredRecord(session, id);
  // An empty copy means the session cannot see the record, so nothing is touched.
  if (previous.empty()) return false;
  const bool hasBlobs = fieldManager_->HasBlobFields();
  if (hasBlobs) blobs_.PrepareToStore(fieldManager_->Fields(), cursor.CurrentBuffer);
  if (!UpdateWithKeys(session, previous.data(), cursor.CurrentBuffer, id)) return false;
  // The copy taken before the update gives Stored the values being replaced.
  if (hasBlobs) blobs_.Stored(fieldManager_->Fields(), cursor.CurrentBuffer, previous.data());
  ApplyChanges(session, cursor.HoldsChanges());
  return true;
}

bool TDUDMemoryTableData::DeleteRecord(TDUDCursorState& cursor) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(10013);
  const RecordID doomed = cursor.CurrentRecordID;
  // The index entries and BLOB values go with the stored record, the BLOBs only once it is gone.
  std::vector<uint8_t> image = StoredRecord(cursor.SessionID(), doomed);
  if (image.empty()) return false;
  // Found while the record still exists, so RestAfterDelete can reposition the cursor afterwards.
  const std::optional<RecordID> neighbour = NeighbourAfterDelete(cursor);
  if (!DeleteWithKeys(cursor.SessionID(), image.data(), doomed)) return false;
  // Uses the copy, because the stored record is gone by now.
  if (fieldManager_->HasBlobFields()) FreeRecordBlobs(image.data());
  ApplyChanges(cursor.SessionID(), cursor.HoldsChanges());
  RestAfterDelete(cursor, neighbour);
  return true;
}

void TDUDMemoryTableData::SetPhysicalRecNo(TDUDCursorState& cursor, int64_t recNo) {
  auto guard = Lock();
  if (!recordManager_) return;
  int64_t slot = Records().SlotOfLiveRecord(recNo);
  // A negative slot means no live record has that number; the cursor keeps its position.
  if (slot < 0) return;
  // For memory tables the slot is carried in the record ID's page number, with 0 as the second
  // part.
  cursor.CurrentRecordID = RecordID{static_cast<int32_t>(slot), 0};
}

int64_t TDUDMemoryTableData::GetPhysicalRecNo(TDUDCursorState& cursor) {
  auto guard = Lock();
  // Returns -1 without a record manager, whereas GetRecordCount raises 10009.
  if (!recordManager_) return -1;
  // Counts the live records up to the cursor's slot.
  return Records().LiveRecordsUpTo(cursor.CurrentRecordID.PageNo);
}

int64_t TDUDMemoryTableData::GetRecordCount(TDUDCursorState&) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(10009);
  return recordManager_->RecordCount();
}

int64_t TDUDMemoryTableData::GetLastAutoincValue(const TDUDSessionData& session, int fieldNo) {
  auto guard = Lock();
  return fieldManager_->GetLastAutoinc(session, fieldNo);
}

}  // namespace dud
