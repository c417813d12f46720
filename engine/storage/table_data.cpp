/*
 * Holds a table's shared state in the database: its name, its field, index and constraint
 * managers, and the cursors connected to it. Managers built from definitions get fresh object IDs
 * from the database. The deletion and rename checks consult the list of connected cursors. Record
 * reads, record-number moves and field renames take the database lock, turn cursor state into
 * requests and copy the outcome back into the cursor.
 */
#include "engine/storage/table_data.h"

#include <algorithm>

#include "engine/storage/database_data.h"

namespace dud {
namespace {

// Copies the definitions and gives each item a new object ID from the database; the caller's
// definitions keep their IDs.
template <class Defs>
Defs WithNewObjectIDs(const Defs& defs, TDUDDatabaseData& database) {
  Defs copy(defs);
  for (int i = 0; i < copy.Count(); ++i) copy.Item(i).ObjectID = database.GetNextObjectID();
  return copy;
}

}  // namespace

TDUDTableData::TDUDTableData(TDUDDatabaseData& database, std::string tableName, bool inMemory)
    : database_(database),
      tableName_(std::move(tableName)),
      fieldManager_(std::make_unique<TDUDBaseFieldManager>(TDUDFieldDefs())),
      indexManager_(std::make_unique<TDUDBaseIndexManager>(TDUDIndexDefs())),
      inMemory_(inMemory) {}

std::unique_lock<std::recursive_mutex> TDUDTableData::Lock() const {
  // The mutex is recursive, so a method holding the lock may call another that locks again.
  return std::unique_lock<std::recursive_mutex>(database_.Lock());
}

void TDUDTableData::CreateFieldManager(const TDUDFieldDefs& fields) {
  fieldManager_ = std::make_unique<TDUDBaseFieldManager>(WithNewObjectIDs(fields, database_));
}

void TDUDTableData::CreateIndexManager(const TDUDIndexDefs& indexes) {
  indexManager_ = std::make_unique<TDUDBaseIndexManager>(WithNewObjectIDs(indexes, database_));
}

void TDUDTableData::CreateConstraintManager(const TDUDConstraintDefs& constraints) {
  for (int i = 0; i < constraints.Count(); ++i) {
    uint8_t kind = constraints.Item(i).Kind;
    // Any kind other than these four raises 30058 before a manager is built, and the previous
    // manager stays in place.
    if (kind != ckPrimaryKey && kind != ckUnique && kind != ckNotNull && kind != ckCheck) RaiseError(30058);
  }
  // Takes the current fields and index definitions, so the field and index managers should be
  // created first.
  constraintManager_ = std::make_unique<TDUDBaseConstraintManager>(
      WithNewObjectIDs(constraints, database_), tableName_, fieldManager_->Fields(), indexManager_->IndexDefs());
}

void TDUDTableData::InitCursor(TDUDCursorState& cursor) {
  // A table with no fields raises 10131. The field values start right after the null bitmap.
  if (fieldManager_->Fields().Count() == 0) RaiseError(10131);
  cursor.RecordSize = fieldManager_->Fields().MemoryRecordSize();
  cursor.FirstFieldOffset = fieldManager_->Fields().NullBitmapSize();
}

void TDUDTableData::DeleteTable(int32_t, bool force) {
  // Refuses while cursors are connected, unless forced.
  if (!force && !cursors_.empty()) RaiseError(20017, tableName_);
}

void TDUDTableData::EmptyTable(int32_t) {
  fieldManager_->ResetAutoincValues();
}

void TDUDTableData::RenameTable(const std::string& newName, int32_t) {
  // Refuses while any cursor is connected.
  if (!cursors_.empty()) RaiseError(10150, tableName_);
  tableName_ = newName;
}

void TDUDTableData::ConnectCursor(TDUDCursorState& cursor) { cursors_.push_back(&cursor); }

// Removes every entry for this cursor, so a doubly connected cursor goes in one call.
void TDUDTableData::DisconnectCursor(TDUDCursorState& cursor) { std::erase(cursors_, &cursor); }

void TDUDTableData::RenameField(const std::string& oldName, const std::string& newName) {
  auto guard = Lock();
  TDUDFieldDefs& fields = fieldManager_->Fields();
  TDUDFieldDef* field = fields.FindByName(oldName);
  if (field == nullptr) RaiseError(30343, oldName);
  if (fields.FindByName(newName) != nullptr) RaiseError(30344, oldName, newName);
  // The name is cut to kMaxObjectNameLength, and the index manager receives the cut name.
  field->Name = newName.substr(0, kMaxObjectNameLength);
  indexManager_->RenameField(oldName, field->Name);
}

TDUDGetRecordResult TDUDTableData::GetRecord(TDUDCursorState& cursor, TDUDGetRecordMode mode) {
  auto guard = Lock();
  // An empty table returns grEOF without asking the record manager.
  if (GetRecordCount(cursor) == 0) return grEOF;
  TDUDRecordRequest request;
  request.Mode = mode;
  request.IndexID = cursor.CurrentIndexID;
  request.ID = cursor.CurrentRecordID;
  request.Buffer = cursor.CurrentBuffer;
  request.AtBOF = cursor.AtBOF;
  request.AtEOF = cursor.AtEOF;
  // Key-order navigation needs the cursor's index; asking for it raises while the table has none.
  if (cursor.CurrentIndexID != -1 && mode != grmCurrent) indexManager_->IndexByID(cursor.CurrentIndexID);
  recordManager_->GetRecord(cursor.SessionID(), request);
  // The cursor takes over the record ID and the BOF and EOF flags the record manager settled on.
  cursor.CurrentRecordID = request.ID;
  cursor.AtBOF = request.AtBOF;
  cursor.AtEOF = request.AtEOF;
  return request.Result;
}

void TDUDTableData::FreeBlob(uint8_t*, int) {}

void TDUDTableData::FreeRecordBlobs(uint8_t* record) {
  // Tables without BLOB fields skip the walk over the fields.
  if (!fieldManager_->HasBlobFields()) return;
  const TDUDFieldDefs& fields = fieldManager_->Fields();
  for (int i = 0; i < fields.Count(); ++i)
    if (IsBlobBaseType(fields.Item(i).BaseType())) FreeBlob(record, i);
}

void TDUDTableData::SetRecNo(TDUDCursorState& cursor, int64_t recNo) {
  auto guard = Lock();
  int64_t count = GetFilteredRecordCount(cursor);
  if (count <= 0) return;
  // A number past the count goes to the last record: with 5 passing records, 9 becomes 5. When
  // nothing passes, the cursor does not move.
  recNo = std::min(recNo, count);
  cursor.AtBOF = false;
  cursor.AtEOF = false;
  if (cursor.CurrentIndexID != -1) indexManager_->IndexByID(cursor.CurrentIndexID);
  SetPhysicalRecNo(cursor, recNo);
}

int64_t TDUDTableData::GetRecNo(TDUDCursorState& cursor) {
  auto guard = Lock();
  // Answers -1 at BOF, at EOF, or when no record passes.
  if (cursor.AtBOF || cursor.AtEOF || GetFilteredRecordCount(cursor) <= 0) return -1;
  if (cursor.CurrentIndexID != -1) indexManager_->IndexByID(cursor.CurrentIndexID);
  return GetPhysicalRecNo(cursor);
}

int64_t TDUDTableData::GetLastAutoincValue(const TDUDSessionData&, int) { return 0; }

// Counts every record through GetRecordCount.
int64_t TDUDTableData::GetFilteredRecordCount(TDUDCursorState& cursor) { return GetRecordCount(cursor); }

}  // namespace dud
