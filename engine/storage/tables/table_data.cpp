/*
 * Holds one table's shared state: its name, the field, index, constraint and record managers, the
 * page managers it writes through, and the cursors connected to it. Reading and changing methods
 * take the database's recursive mutex through Lock, so one such method may call another while
 * holding it. Record changes pair an index step with a record-store step, and when the later step
 * throws or does nothing, the earlier step is undone. Page changes are applied or cancelled per
 * session only outside a transaction, on the main pages and also on the temporary pages when those
 * are a separate manager. Managers are created as fields, indexes, constraints, then records,
 * because the constraint manager is built from the field and index definitions.
 */
#include "engine/storage/tables/table_data.h"

#include <algorithm>

#include "engine/storage/tables/database_data.h"
#include "platform/os/random.h"

namespace dud {
namespace {

// Works on a copy, so the caller's definitions keep their IDs; each item draws a fresh object ID
// from the database, and an empty set draws none.
template <class Defs>
Defs WithNewObjectIDs(const Defs& defs, TDUDDatabaseData& database) {
  Defs copy(defs);
  for (int i = 0; i < copy.Count(); ++i) copy.Item(i).ObjectID = database.GetNextObjectID();
  return copy;
}

}  // namespace

// Starts with empty field and index managers so both can be reached before CreateManagers; the
// constraint and record managers stay unset until then.
TDUDTableData::TDUDTableData(TDUDDatabaseData& database, std::string tableName, bool inMemory,
                             TDUDPageManager& pages, TDUDPageManager& temporaryPages)
    : database_(database),
      tableName_(std::move(tableName)),
      fieldManager_(std::make_unique<TDUDBaseFieldManager>(TDUDFieldDefs())),
      indexManager_(std::make_unique<TDUDBaseIndexManager>(*this, pages, temporaryPages, TDUDIndexDefs())),
      pages_(pages),
      temporaryPages_(temporaryPages),
      inMemory_(inMemory) {}

// The mutex belongs to the database, so all its tables share it; because it is recursive, SetRecNo
// can hold it and still call GetFilteredRecordCount, which locks again.
std::unique_lock<std::recursive_mutex> TDUDTableData::Lock() const {
  return std::unique_lock<std::recursive_mutex>(database_.Lock());
}

// Replaces any earlier manager and its definitions outright.
void TDUDTableData::CreateFieldManager(const TDUDFieldDefs& fields) {
  fieldManager_ = std::make_unique<TDUDBaseFieldManager>(WithNewObjectIDs(fields, database_));
}

// The index manager gets this table and both page managers, the same ones that ApplyChanges and
// CancelChanges later act on.
void TDUDTableData::CreateIndexManager(const TDUDIndexDefs& indexes) {
  indexManager_ =
      std::make_unique<TDUDBaseIndexManager>(*this, pages_, temporaryPages_, WithNewObjectIDs(indexes, database_));
}

// Any kind other than primary key, unique, not-null or check raises 30058 before anything is
// built. The manager reads the current field and index definitions, so it must be created after
// those managers.
void TDUDTableData::CreateConstraintManager(const TDUDConstraintDefs& constraints) {
  for (int i = 0; i < constraints.Count(); ++i) {
    uint8_t kind = constraints.Item(i).Kind;
    if (kind != ckPrimaryKey && kind != ckUnique && kind != ckNotNull && kind != ckCheck) RaiseError(30058);
  }
  constraintManager_ = std::make_unique<TDUDBaseConstraintManager>(
      WithNewObjectIDs(constraints, database_), tableName_, fieldManager_->Fields(), indexManager_->IndexDefs());
}

// Each call relies on the managers made before it: the constraints need the fields and indexes.
void TDUDTableData::CreateManagers(const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints,
                                   const TDUDIndexDefs& indexes) {
  CreateFieldManager(fields);
  CreateIndexManager(indexes);
  CreateConstraintManager(constraints);
  CreateRecordManager();
}

// Unregistering destroys this object, so no member may be touched after it; while any cursor is
// connected, the table stays.
void TDUDTableData::DestroyWhenUnused() {
  if (cursors_.empty()) database_.UnregisterTable(*this);  // destroys this object
}

// A table without fields raises 10131. The null bitmap comes first in the cursor's record, so the
// first field starts at the bitmap's size.
void TDUDTableData::InitCursor(TDUDCursorState& cursor) {
  if (fieldManager_->Fields().Count() == 0) RaiseError(10131);
  cursor.RecordSize = fieldManager_->Fields().MemoryRecordSize();
  cursor.FirstFieldOffset = fieldManager_->Fields().NullBitmapSize();
}

// Inside a transaction the changes stay pending for commit or rollback. The address check keeps a
// shared page manager from being applied twice.
void TDUDTableData::ApplyChanges(int32_t sessionID, bool inTransaction) {
  if (inTransaction) return;
  pages_.ApplyChanges(sessionID);
  if (&temporaryPages_ != &pages_) temporaryPages_.ApplyChanges(sessionID);
}

// Same rule as ApplyChanges; RefreshSession then runs for the session once its pages are put back,
// as after a savepoint rollback.
void TDUDTableData::CancelChanges(int32_t sessionID, bool inTransaction) {
  if (inTransaction) return;
  pages_.CancelChanges(sessionID);
  if (&temporaryPages_ != &pages_) temporaryPages_.CancelChanges(sessionID);
  RefreshSession(sessionID);
}

// Savepoints are kept only when this table writes through the database's own page manager.
bool TDUDTableData::KeepsSavepoints() const { return database_.DatabasePages() == &pages_; }

// Each savepoint step also reaches the temporary pages when they differ, so both page sets mark,
// release and roll back to the same point.
void TDUDTableData::MarkSavepoint(int32_t sessionID) {
  pages_.MarkSavepoint(sessionID);
  if (&temporaryPages_ != &pages_) temporaryPages_.MarkSavepoint(sessionID);
}

void TDUDTableData::ReleaseSavepoint(int32_t sessionID) {
  pages_.ReleaseSavepoint(sessionID);
  if (&temporaryPages_ != &pages_) temporaryPages_.ReleaseSavepoint(sessionID);
}

void TDUDTableData::RollbackToSavepoint(int32_t sessionID) {
  pages_.RollbackToSavepoint(sessionID);
  if (&temporaryPages_ != &pages_) temporaryPages_.RollbackToSavepoint(sessionID);
  RefreshSession(sessionID);
}

// Refuses with 20017 while cursors are connected, unless forced; nothing else is done at this
// level.
void TDUDTableData::DeleteTable(int32_t, bool force) {
  if (!force && !cursors_.empty()) RaiseError(20017, tableName_);
}

// Resets the auto-increment values, then clears every index for the session.
void TDUDTableData::EmptyTable(int32_t sessionID) {
  fieldManager_->ResetAutoincValues();
  indexManager_->ClearIndexes(sessionID);
}

// Both renaming and replacing are refused with 10150 while any cursor is connected.
void TDUDTableData::CheckRenamable() const {
  if (!cursors_.empty()) RaiseError(10150, tableName_);
}

void TDUDTableData::RenameTable(const std::string& newName, int32_t) {
  CheckRenamable();
  tableName_ = newName;
}

// The check comes first so nothing is deleted when this table is busy. The name is copied before
// DeleteTable because that call may destroy the replaced object.
void TDUDTableData::ReplaceTable(TDUDTableData& replaced, int32_t sessionID) {
  CheckRenamable();
  const std::string name = replaced.TableName();
  replaced.DeleteTable(sessionID, false);  // may destroy the object
  RenameTable(name, sessionID);
}

void TDUDTableData::ConnectCursor(TDUDCursorState& cursor) { cursors_.push_back(&cursor); }

// Removes every entry for the cursor; a cursor that was never connected leaves the list as it was.
void TDUDTableData::DisconnectCursor(TDUDCursorState& cursor) { std::erase(cursors_, &cursor); }

// A missing old name raises 30343 and a taken new name raises 30344. The name is cut to
// kMaxObjectNameLength, and the stored, possibly shortened name is what indexes and constraints
// receive, so they match the field.
void TDUDTableData::RenameField(const std::string& oldName, const std::string& newName) {
  auto guard = Lock();
  TDUDFieldDefs& fields = fieldManager_->Fields();
  TDUDFieldDef* field = fields.FindByName(oldName);
  if (field == nullptr) RaiseError(30343, oldName);
  if (fields.FindByName(newName) != nullptr) RaiseError(30344, oldName, newName);
  field->Name = newName.substr(0, kMaxObjectNameLength);
  indexManager_->RenameField(oldName, field->Name);
  if (constraintManager_) constraintManager_->RenameField(oldName, field->Name);
}

// An empty table gives grEOF at once. A move under a restriction goes through GetPassingRecord. An
// index serves other moves, and the record manager serves grmCurrent or moves without an index.
// For grmCurrent under a restriction with no cursor buffer, a scratch buffer gives RecordPasses
// bytes to test; a record that fails gives grNotFound while the cursor still points at it.
TDUDGetRecordResult TDUDTableData::GetRecord(TDUDCursorState& cursor, TDUDGetRecordMode mode) {
  auto guard = Lock();
  if (GetRecordCount(cursor) == 0) return grEOF;
  if (mode != grmCurrent && RestrictsRecords(cursor)) return GetPassingRecord(cursor, mode == grmNext);
  std::vector<uint8_t> scratch;
  if (mode == grmCurrent && RestrictsRecords(cursor) && cursor.CurrentBuffer == nullptr)
    scratch.resize(static_cast<size_t>(recordManager_->RecordSize()));
  TDUDRecordRequest request;
  request.Mode = mode;
  request.IndexID = cursor.CurrentIndexID;
  request.ID = cursor.CurrentRecordID;
  request.Buffer = scratch.empty() ? cursor.CurrentBuffer : scratch.data();
  request.AtBOF = cursor.AtBOF;
  request.AtEOF = cursor.AtEOF;
  if (cursor.CurrentIndexID != -1 && mode != grmCurrent)
    indexManager_->OpenIndex(cursor.CurrentIndexID).GetRecord(cursor.SessionID(), request, cursor.PositionCache);
  else
    recordManager_->GetRecord(cursor.SessionID(), request);
  cursor.CurrentRecordID = request.ID;
  cursor.AtBOF = request.AtBOF;
  cursor.AtEOF = request.AtEOF;
  if (mode == grmCurrent && request.Result == grFound && RestrictsRecords(cursor) &&
      !RecordPasses(cursor, request.Buffer, request.ID))
    return grNotFound;
  return request.Result;
}

void TDUDTableData::FreeBlob(uint8_t*, int) {}

// Returns at once when the table has no blob fields; otherwise FreeBlob gets the index of each
// blob field.
void TDUDTableData::FreeRecordBlobs(uint8_t* record) {
  if (!fieldManager_->HasBlobFields()) return;
  const TDUDFieldDefs& fields = fieldManager_->Fields();
  for (int i = 0; i < fields.Count(); ++i)
    if (IsBlobBaseType(fields.Item(i).BaseType())) FreeBlob(record, i);
}

// The position is clamped to the filtered count: 500 on a 120-record table lands on 120. An empty
// table leaves the cursor as it was. Through an index, values below 1 become 1; SetPhysicalRecNo
// gets the clamped value as it is.
void TDUDTableData::SetRecNo(TDUDCursorState& cursor, int64_t recNo) {
  auto guard = Lock();
  if (RestrictsRecords(cursor)) {
    RestrictedSetRecNo(cursor, recNo);
    return;
  }
  int64_t count = GetFilteredRecordCount(cursor);
  if (count <= 0) return;
  recNo = std::min(recNo, count);
  cursor.AtBOF = false;
  cursor.AtEOF = false;
  if (cursor.CurrentIndexID == -1) {
    SetPhysicalRecNo(cursor, recNo);
    return;
  }
  cursor.CurrentRecordID = indexManager_->OpenIndex(cursor.CurrentIndexID).SetRecNo(cursor.SessionID(), std::max<int64_t>(recNo, 1));
}

// -1 means no position: at BOF or EOF, on an empty table, or when the current record can no longer
// be read. An index needs the stored record to locate its key, so the record is read first.
int64_t TDUDTableData::GetRecNo(TDUDCursorState& cursor) {
  auto guard = Lock();
  if (cursor.AtBOF || cursor.AtEOF) return -1;
  if (RestrictsRecords(cursor)) return RestrictedRecNo(cursor);
  if (GetFilteredRecordCount(cursor) <= 0) return -1;
  if (cursor.CurrentIndexID == -1) return GetPhysicalRecNo(cursor);
  std::vector<uint8_t> record;
  if (!ReadStoredRecord(cursor.SessionID(), cursor.CurrentRecordID, record)) return -1;
  return indexManager_->OpenIndex(cursor.CurrentIndexID).GetRecNo(cursor.SessionID(), record.data(), cursor.CurrentRecordID);
}

// Reads by record ID straight from the record manager, with no index or restriction involved; the
// buffer is resized to the stored record size.
bool TDUDTableData::ReadStoredRecord(int32_t sessionID, RecordID id, std::vector<uint8_t>& record) const {
  record.resize(static_cast<size_t>(recordManager_->RecordSize()));
  TDUDRecordRequest request;
  request.Mode = grmCurrent;
  request.ID = id;
  request.Buffer = record.data();
  recordManager_->GetRecord(sessionID, request);
  return request.Result == grFound;
}

// An empty vector means the record was not found.
std::vector<uint8_t> TDUDTableData::StoredRecord(int32_t sessionID, RecordID id) const {
  std::vector<uint8_t> record;
  if (!ReadStoredRecord(sessionID, id, record)) record.clear();
  return record;
}

// Must run before the delete, because both probes start from the doomed record. It tries the next
// record in the cursor's order, then the prior one; under a restriction both go through
// GetPassingRecord. The buffer is set aside so the probes cannot overwrite the record about to be
// deleted, and the cursor is put back on the doomed record.
std::optional<RecordID> TDUDTableData::NeighbourAfterDelete(TDUDCursorState& cursor) {
  const RecordID doomed = cursor.CurrentRecordID;
  uint8_t* buffer = cursor.CurrentBuffer;
  cursor.CurrentBuffer = nullptr;  // the search moves by position only
  std::optional<RecordID> neighbour;
  for (TDUDGetRecordMode mode : {grmNext, grmPrior}) {
    cursor.CurrentRecordID = doomed;
    cursor.AtBOF = cursor.AtEOF = false;
    if (GetRecord(cursor, mode) == grFound) {
      neighbour = cursor.CurrentRecordID;
      break;
    }
  }
  cursor.CurrentBuffer = buffer;
  cursor.CurrentRecordID = doomed;
  cursor.AtBOF = cursor.AtEOF = false;
  return neighbour;
}

// Re-reads the neighbour into the cursor's buffer. With none, the cursor holds no record and sits
// at BOF, which tells callers the table order is exhausted.
void TDUDTableData::RestAfterDelete(TDUDCursorState& cursor, std::optional<RecordID> neighbour) {
  if (neighbour) {
    cursor.CurrentRecordID = *neighbour;
    GetRecord(cursor, grmCurrent);
  } else {
    cursor.CurrentRecordID = kNoRecordID;
    cursor.AtBOF = true;
  }
}

// Runs after the record is stored. If any key insert throws, the record is deleted again so it
// never exists without its keys, and the error is rethrown.
void TDUDTableData::InsertKeysOrUndo(int32_t sessionID, const uint8_t* record, RecordID id) {
  NoteRecordChange(id);  // the record is in the store
  try {
    indexManager_->InsertKeys(sessionID, record, id);
  } catch (...) {
    if (recordManager_->DeleteRecord(sessionID, id)) NoteRecordChange(id);
    throw;
  }
}

// Keys are first updated with the last argument true, then the record is written, then UpdateKeys
// runs with false. When the write throws or writes nothing, the keys are turned back from the new
// record to the old; if the later key step throws after the write, the old record is written back
// first.
bool TDUDTableData::UpdateWithKeys(int32_t sessionID, const uint8_t* oldRecord, const uint8_t* newRecord,
                                   RecordID id) {
  indexManager_->UpdateKeys(sessionID, oldRecord, newRecord, id, true);
  bool written = false;
  try {
    written = recordManager_->UpdateRecord(sessionID, newRecord, id);
    if (written) NoteRecordChange(id);
    if (written) indexManager_->UpdateKeys(sessionID, oldRecord, newRecord, id, false);
  } catch (...) {
    if (written && recordManager_->UpdateRecord(sessionID, oldRecord, id)) NoteRecordChange(id);
    written = false;
    indexManager_->UpdateKeys(sessionID, newRecord, oldRecord, id, false);
    throw;
  }
  if (!written) indexManager_->UpdateKeys(sessionID, newRecord, oldRecord, id, false);
  return written;
}

// Keys go first so that no index entry outlives its record; when the delete throws or removes
// nothing, the keys are inserted again.
bool TDUDTableData::DeleteWithKeys(int32_t sessionID, const uint8_t* record, RecordID id) {
  indexManager_->RemoveKeys(sessionID, record, id);
  bool deleted = false;
  try {
    deleted = recordManager_->DeleteRecord(sessionID, id);
    if (deleted) NoteRecordChange(id);
  } catch (...) {
    indexManager_->InsertKeys(sessionID, record, id);
    throw;
  }
  if (!deleted) indexManager_->InsertKeys(sessionID, record, id);
  return deleted;
}

// With no constraint manager every record passes. Self is kNoRecordID on insert and the current
// record on update; TableHasRecords is false when there is no record manager yet.
bool TDUDTableData::CheckConstraints(TDUDCursorState& cursor, const uint8_t* record, bool raiseErrors,
                                     bool inserting) {
  auto guard = Lock();
  if (!constraintManager_) return true;
  TDUDConstraintCheck check;
  check.Indexes = indexManager_.get();
  check.SessionID = cursor.SessionID();
  check.Self = inserting ? kNoRecordID : cursor.CurrentRecordID;
  check.TableHasRecords = recordManager_ && recordManager_->RecordCount() > 0;
  return constraintManager_->CheckConstraints(fieldManager_->Fields(), record, raiseErrors, check);
}

// A duplicate name raises 20022. The index gets a fresh object ID and root -1 until BuildIndex
// fills it. A unique or primary index also gets a constraint, except while the cursor restructures
// the table.
void TDUDTableData::AddIndex(const TDUDIndexDef& definition, TDUDCursorState& cursor) {
  auto guard = Lock();
  TDUDIndexDefs& defs = indexManager_->IndexDefs();
  if (defs.FindByName(definition.Name) != nullptr) RaiseError(20022, definition.Name);
  auto added = std::make_unique<TDUDIndexDef>(definition);
  added->ObjectID = database_.GetNextObjectID();
  added->RootPageNo = -1;
  TDUDIndexDef& def = defs.Add(std::move(added));
  const int32_t session = cursor.SessionID();
  try {
    indexManager_->BuildIndex(session, def);
    if ((def.Unique || def.Primary) && !cursor.Restructuring && constraintManager_)
      constraintManager_->AddIndexConstraint(def, database_.GetNextObjectID(), fieldManager_->Fields(), defs);
  } catch (...) {
    // The half-built index goes with the session's other page changes.
    defs.Delete(defs.IndexOfObjectID(def.ObjectID));
    CancelChanges(session, cursor.InTransaction());
    throw;
  }
  // Reached only when building and the constraint succeeded; inside a transaction the pages wait
  // for the commit.
  ApplyChanges(session, cursor.InTransaction());
}

// Temporary indexes carry no constraint, so only the others are removed from the constraint
// manager. A cursor ordered by the dropped index falls back to physical order.
void TDUDTableData::DeleteIndex(int32_t indexID, TDUDCursorState& cursor) {
  auto guard = Lock();
  const TDUDIndexDef& def = indexManager_->IndexByID(indexID);
  if (!def.Temporary && constraintManager_) constraintManager_->RemoveIndexConstraint(indexID);
  indexManager_->DropIndex(cursor.SessionID(), indexID);
  if (cursor.CurrentIndexID == indexID) cursor.CurrentIndexID = -1;
  ApplyChanges(cursor.SessionID(), cursor.InTransaction());
}

// Returns the name of an index that serves the request with false, or a newly built temporary
// index with true. Lists of different lengths raise 10276 or 10277 before the lock is taken.
std::pair<std::string, bool> TDUDTableData::FindOrCreateIndex(TDUDCursorState& cursor,
                                                             const std::vector<std::string>& fields,
                                                             const std::vector<std::string>& directions,
                                                             const std::vector<std::string>& caseOptions) {
  if (fields.size() != directions.size()) RaiseError(10276, fields.size(), directions.size());
  if (fields.size() != caseOptions.size()) RaiseError(10277, fields.size(), caseOptions.size());
  auto guard = Lock();
  TDUDIndexDefs& defs = indexManager_->IndexDefs();
  const TDUDFieldDefs& fieldDefs = fieldManager_->Fields();
  // An index serves when its leading columns match the fields by name in order, so a request for
  // ORDERNR alone is served by an index on ORDERNR, ARTIKEL. A direction other than ASC or DESC
  // imposes nothing, case options count only for string fields, and other sessions' temporary
  // indexes are skipped.
  for (int i = 0; i < defs.Count(); ++i) {
    const TDUDIndexDef& def = defs.Item(i);
    if (def.Columns.size() < fields.size()) continue;
    if (def.Temporary && def.OwnerSessionID != cursor.SessionID()) continue;
    bool serves = true;
    for (size_t c = 0; c < fields.size() && serves; ++c) {
      const TDUDIndexColumn& column = def.Columns[c];
      const TDUDFieldDef* field = fieldDefs.FindByName(fields[c]);
      const bool isString = field && IsStringBaseType(field->BaseType());
      serves = AsciiEqualIgnoringCase(column.FieldName, fields[c]) &&
               !(AsciiEqualIgnoringCase(directions[c], "ASC") && column.Descending) &&
               !(AsciiEqualIgnoringCase(directions[c], "DESC") && !column.Descending) &&
               !(isString && AsciiEqualIgnoringCase(caseOptions[c], "CASE") && column.CaseInsensitive) &&
               !(isString && AsciiEqualIgnoringCase(caseOptions[c], "NO_CASE") && !column.CaseInsensitive);
    }
    if (serves) return {def.Name, false};
  }

  auto created = std::make_unique<TDUDIndexDef>();
  // Random suffixes below 1000000 are drawn until none of the existing names matches.
  do created->Name = "TEMPORARY_INDEX_" + std::to_string(os::RandomBelow(1000000));
  while (defs.FindByName(created->Name) != nullptr);
  created->Temporary = true;
  created->OwnerSessionID = cursor.SessionID();
  // A column is descending only for DESC and case-insensitive only for NO_CASE; any other value
  // gives ascending or case-sensitive.
  for (size_t c = 0; c < fields.size(); ++c)
    created->Columns.push_back({fields[c], AsciiEqualIgnoringCase(directions[c], "DESC"),
                                AsciiEqualIgnoringCase(caseOptions[c], "NO_CASE"), 20});
  created->ObjectID = database_.GetNextObjectID();
  const std::string name = created->Name;
  // Filling reads records; the cursor's position is kept as it was.
  const RecordID position = cursor.CurrentRecordID;
  const bool atBOF = cursor.AtBOF, atEOF = cursor.AtEOF;
  TDUDIndexDef& def = defs.Add(std::move(created));
  try {
    indexManager_->BuildIndex(cursor.SessionID(), def);
  } catch (...) {
    defs.Delete(defs.IndexOfObjectID(def.ObjectID));
    CancelChanges(cursor.SessionID(), cursor.InTransaction());
    throw;
  }
  cursor.CurrentRecordID = position;
  cursor.AtBOF = atBOF;
  cursor.AtEOF = atEOF;
  // The position saved before the build is back in place before the pages are applied.
  ApplyChanges(cursor.SessionID(), cursor.InTransaction());
  return {name, true};
}

// Gives 0 at this level for every session and field.
int64_t TDUDTableData::GetLastAutoincValue(const TDUDSessionData&, int) { return 0; }

// Under a restriction only passing records count; otherwise the table's full count.
int64_t TDUDTableData::GetFilteredRecordCount(TDUDCursorState& cursor) {
  auto guard = Lock();
  return RestrictsRecords(cursor) ? RestrictedRecordCount(cursor) : GetRecordCount(cursor);
}

}  // namespace dud
