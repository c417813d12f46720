/*
 * Carries out a cursor's table work against its session's database: opening and closing a table,
 * creating, deleting, emptying, renaming and replacing tables, managing indexes, reading records
 * and grouping changes into batches. BeginTableAccess and EndTableAccess lock and unlock the
 * session database's lock, and most operations hold a TableAccess on the cursor while they run;
 * some nest them, as ReplaceTable calls RenameTable and SortByFields calls AddTemporaryIndex.
 * OpenTable sets table_ and database_ and lays out the field definitions, and CloseTable clears
 * each of them again. Most other operations need an opened table, since OpenedTable raises 10511
 * otherwise.
 */
#include "engine/dataset/local_cursor.h"

#include <cstring>
#include <exception>

#include "engine/core/object_names.h"
#include "engine/storage/tables/database_data.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/storage/tables/table_data.h"
#include "engine/storage/tables/temporary_database_data.h"

namespace dud {
namespace {

// The text of the exception being handled, if any (a batch is rolled back from a handler).
std::string CurrentFailureText() {
  try {
    // Rethrowing is the only way to reach the exception's type. Outside a handler
    // current_exception is null, nothing is thrown, and the empty text is returned.
    if (const std::exception_ptr failure = std::current_exception()) std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    // Not one of the engine's: nothing to name.
  }
  return {};
}

// Compares by identity with the shared in-memory and temporary databases. OpenTable makes no table
// object in these, so an unknown name there raises 10028.
bool IsBuiltInDatabase(const TDUDDatabaseData& database) {
  return &database == &MemoryDatabase() || &database == &TemporaryDatabase();
}

}  // namespace

TDUDLocalCursor::TDUDLocalCursor(TDUDLocalSession& session, std::string tableName)
    : TDUDCursor(session, std::move(tableName)) {}

TDUDLocalCursor::~TDUDLocalCursor() {
  // An exception leaving a destructor would end the program, so CloseTable's failures stop here.
  try {
    CloseTable();
  } catch (...) {
    // Closing only disconnects and frees; nothing is left to report to.
  }
}

// Raises 10510 when the session has no database. Every table lookup and the table lock go through
// here.
TDUDDatabaseData& TDUDLocalCursor::SessionDatabase() const {
  TDUDDatabaseData* database = EngineSession().Database();
  if (database == nullptr) RaiseError(10510);
  return *database;
}

TDUDTableData& TDUDLocalCursor::OpenedTable() const {
  if (table_ == nullptr) RaiseError(10511);
  return *table_;
}

// Looks first among the database's table objects and then among its stored tables, making the
// object for a stored one. Returns nullptr only when the name is in neither.
TDUDTableData* TDUDLocalCursor::FindTable() {
  TDUDDatabaseData& database = SessionDatabase();
  if (TDUDTableData* table = database.FindTableData(*this)) return table;
  // A stored table nobody opened since the file was opened has no table object yet.
  return database.TableExists(TableName) ? &database.GetTableData(*this) : nullptr;
}

// Also true for a cursor opened on the temporary database. InitRecordBuffer applies no defaults
// for these cursors.
bool TDUDLocalCursor::IsTemporary() const {
  return TemporaryTable || (database_ != nullptr && database_ == &TemporaryDatabase());
}

// Maps a visible field, which may be projected or aliased, to its index among the physical fields.
int TDUDLocalCursor::PhysicalFieldOf(int visibleFieldIndex) const {
  return VisibleFieldDefs.Item(visibleFieldIndex).PhysicalFieldIndex;
}

void TDUDLocalCursor::BeginTableAccess() { SessionDatabase().Lock().lock(); }

void TDUDLocalCursor::EndTableAccess() { SessionDatabase().Lock().unlock(); }

void TDUDLocalCursor::CreateTable(const TDUDFieldDefs& fields, const TDUDIndexDefs& indexes,
                                  const TDUDConstraintDefs& constraints) {
  // All names are checked before the lock is taken and before anything changes.
  CheckNewTableName(TableName);
  for (int i = 0; i < fields.Count(); ++i) CheckNewObjectName("field", fields.Item(i).Name);
  for (int i = 0; i < indexes.Count(); ++i) CheckNewObjectName("index", indexes.Item(i).Name);
  TDUDDatabaseData& database = SessionDatabase();
  TableAccess access(*this);
  // An existing table of the same name is deleted first, so CreateTable replaces it instead of
  // failing.
  if (TDUDTableData* existing = FindTable()) existing->DeleteTable(SessionID(), false);
  database.GetTableData(*this).CreateTable(*this, fields, constraints, indexes);
}

void TDUDLocalCursor::DeleteTable() {
  TableAccess access(*this);
  TDUDTableData* table = FindTable();
  if (table == nullptr) RaiseError(20132, TableName);
  table->DeleteTable(SessionID(), false);
}

void TDUDLocalCursor::EmptyTable() {
  TableAccess access(*this);
  TDUDTableData* table = FindTable();
  if (table == nullptr) RaiseError(20133, TableName);
  table->EmptyTable(SessionID());
}

TDUDTableData& TDUDLocalCursor::TableToRename() {
  TDUDTableData* table = FindTable();
  if (table == nullptr) RaiseError(20134, TableName);
  return *table;
}

// This cursor's table takes the place of the table named replacedName, and the cursor then follows
// it to that name.
void TDUDLocalCursor::ReplaceTable(const std::string& replacedName) {
  TableAccess access(*this);
  TDUDTableData& table = TableToRename();
  // This cursor is never opened and serves only to find the table by the other name. Its
  // destructor's CloseTable returns at once.
  TDUDLocalCursor replacedCursor(EngineSession(), replacedName);
  TDUDTableData* replaced = replacedCursor.FindTable();
  // There is no table under that name, or the same table was found again, so a plain rename does
  // the work.
  if (replaced == nullptr || replaced == &table) return RenameTable(replacedName);
  table.ReplaceTable(*replaced, SessionID());
  TableName = replacedName;
}

void TDUDLocalCursor::RenameTable(const std::string& newName) {
  TableAccess access(*this);
  TDUDTableData* table = &TableToRename();
  // Only a change of letter case may reuse the table's own name.
  if (newName == TableName) RaiseError(30452, TableName);
  CheckNewTableName(newName);
  // For example, renaming Orders to ORDERS skips the existence check, since the only table with
  // that name is this one. Renaming Orders to Items raises 30451 when Items exists.
  if (!AsciiEqualIgnoringCase(newName, TableName) && SessionDatabase().TableExists(newName))
    RaiseError(30451, newName);
  table->RenameTable(newName, SessionID());
  TableName = newName;
}

// The definitions passed in are not used: the layout comes from the stored table. A call on an
// opened cursor does nothing.
void TDUDLocalCursor::OpenTable(const TDUDFieldDefs&, const TDUDIndexDefs&, const TDUDConstraintDefs&) {
  if (Opened()) return;
  TDUDDatabaseData& database = SessionDatabase();
  TableAccess access(*this);
  TDUDTableData* table = database.FindTableData(*this);
  if (table == nullptr) {
    if (IsBuiltInDatabase(database)) RaiseError(10028, TableName);
    table = &database.CreateTableData(*this);
  }
  // The cursor is connected before InitCursor. If anything fails after this, it is disconnected
  // again and table_ and database_ are cleared. A failed open therefore leaves the cursor closed,
  // and Opened is set only after every step succeeds.
  table->ConnectCursor(*this);
  try {
    table->InitCursor(*this);
    database_ = &database;
    table_ = table;
    // A fresh opening sits before the first record and has no current record.
    AtBOF = true;
    AtEOF = false;
    CurrentRecordID = kNoRecordID;
    InitFieldDefs();
  } catch (...) {
    table->DisconnectCursor(*this);
    database_ = nullptr;
    table_ = nullptr;
    throw;
  }
  SetOpened(true);
}

void TDUDLocalCursor::CloseTable() {
  if (!Opened()) return;
  // BLOBs and the filter are freed first, while the fields are still known. The table disconnect
  // then runs under the lock, and the definitions and index state are cleared last.
  FreeBlobs(false);
  ClearFilter();  // bound to this opening's fields
  {
    TableAccess access(*this);
    table_->DisconnectCursor(*this);
  }
  table_ = nullptr;
  database_ = nullptr;
  PhysicalFieldDefs.Clear();
  VisibleFieldDefs.Clear();
  IndexDefs.Clear();
  ConstraintDefs.Clear();
  // -1 means no current index, which ReloadIndexDefs checks for.
  CurrentIndexID = -1;
  TemporaryIndexFieldCount = 0;
  SetOpened(false);
}

// RenameField calls this again, so the cursor picks up the changed field name.
void TDUDLocalCursor::InitFieldDefs() {
  TableAccess access(*this);
  TDUDTableData& table = OpenedTable();
  PhysicalFieldDefs = table.FieldManager().Fields();
  LayOutBuffers();
  ReloadIndexDefs();
}

// The constraints are cleared when the table has no constraint manager.
void TDUDLocalCursor::ReloadIndexDefs() {
  TDUDTableData& table = OpenedTable();
  IndexDefs = table.IndexManager().IndexDefs();
  if (const TDUDBaseConstraintManager* constraints = table.ConstraintManager())
    ConstraintDefs = constraints->Constraints();
  else
    ConstraintDefs.Clear();
  // The current index may have gone with a change.
  if (CurrentIndexID != -1 && IndexDefs.FindByObjectID(CurrentIndexID) == nullptr) SetIndexName("");
}

// False on a closed cursor. Otherwise true only for a multi-user session on a multi-user database
// with a table not held in memory. When false, every lock call succeeds at once.
bool TDUDLocalCursor::UsesLocks() const {
  return EngineSession().MultiUser && database_ != nullptr && database_->MultiUser() && table_ != nullptr &&
         !table_->InMemory();
}

bool TDUDLocalCursor::LockTable(int lockType, int attempts, int delayMs) {
  // The table's call takes the delay before the attempts, the reverse of this method's order.
  return !UsesLocks() || table_->LockTable(SessionID(), lockType, delayMs, attempts);
}

void TDUDLocalCursor::UnlockTable(int lockType, bool force) {
  // A record operation that gave up half-way may have released the lock already.
  if (UsesLocks()) table_->UnlockTable(SessionID(), lockType, force, true);
}

// Record locks go by the record named in the current buffer, not by CurrentRecordID.
RecordID TDUDLocalCursor::BufferRecord() const {
  return CurrentBuffer != nullptr ? BufferRecordID(CurrentBuffer) : kNoRecordID;
}

bool TDUDLocalCursor::LockRecord(int attempts, int delayMs) {
  return !UsesLocks() || table_->LockRecord(SessionID(), BufferRecord(), delayMs, attempts);
}

void TDUDLocalCursor::UnlockRecord() {
  if (UsesLocks()) table_->UnlockRecord(SessionID(), BufferRecord());
}

void TDUDLocalCursor::RenameField(const std::string& oldName, const std::string& newName) {
  TableAccess access(*this);
  OpenedTable().RenameField(oldName, newName);
  InitFieldDefs();
}

// Reloads before returning, so the result matches the table's definitions now and not those seen
// at open.
const TDUDIndexDefs& TDUDLocalCursor::GetIndexDefs() {
  TableAccess access(*this);
  ReloadIndexDefs();
  return IndexDefs;
}

void TDUDLocalCursor::AddIndex(const TDUDIndexDef& definition) {
  // The name is checked before the lock is taken.
  CheckNewObjectName("index", definition.Name);
  TableAccess access(*this);
  OpenedTable().AddIndex(definition, *this);
  ReloadIndexDefs();
}

void TDUDLocalCursor::DeleteIndex(const std::string& indexName) {
  TableAccess access(*this);
  TDUDTableData& table = OpenedTable();
  // The index is looked up in the table's own definitions, not in the cursor's copy.
  const TDUDIndexDef* index = table.IndexManager().IndexDefs().FindByName(indexName);
  if (index == nullptr) RaiseError(20021, indexName);
  table.DeleteIndex(index->ObjectID, *this);
  ReloadIndexDefs();
}

void TDUDLocalCursor::DeleteAllIndexes() {
  TableAccess access(*this);
  TDUDTableData& table = OpenedTable();
  // The first index is deleted until none are left. The count is read from the table on each
  // round, because each deletion changes the list.
  while (table.IndexManager().IndexDefs().Count() > 0)
    table.DeleteIndex(table.IndexManager().IndexDefs().Item(0).ObjectID, *this);
  ReloadIndexDefs();
}

std::string TDUDLocalCursor::AddTemporaryIndex(const std::vector<std::string>& fieldNames,
                                               const std::vector<bool>& descending,
                                               const std::vector<bool>& caseInsensitive) {
  // Both flag lists must match the field list in length (10512 for descending, 10513 for
  // caseInsensitive). The name the table gives for an index over these columns is returned.
  if (fieldNames.size() != descending.size()) RaiseError(10512, fieldNames.size(), descending.size());
  if (fieldNames.size() != caseInsensitive.size()) RaiseError(10513, fieldNames.size(), caseInsensitive.size());
  std::vector<std::string> names, directions, cases;
  for (size_t i = 0; i < fieldNames.size(); ++i) {
    // A visible (projected or aliased) name stands for its physical field.
    std::string name = fieldNames[i];
    // For example, a visible alias Total for the physical field Amount is found only among the
    // visible fields, so Amount is sent. A name found in neither list stays as given, for the
    // table to judge.
    if (PhysicalFieldDefs.FindByName(name) == nullptr)
      if (const int visible = VisibleFieldDefs.IndexOfName(name); visible >= 0)
        name = PhysicalFieldDefs.Item(PhysicalFieldOf(visible)).Name;
    names.push_back(name);
    directions.push_back(descending[i] ? "DESC" : "ASC");
    cases.push_back(caseInsensitive[i] ? "NO_CASE" : "CASE");
  }
  TableAccess access(*this);
  std::string indexName = OpenedTable().FindOrCreateIndex(*this, names, directions, cases).first;
  ReloadIndexDefs();
  return indexName;
}

void TDUDLocalCursor::SortByFields(const std::vector<std::string>& fieldNames, const std::vector<bool>& descending,
                                   const std::vector<bool>& caseInsensitive) {
  TableAccess access(*this);
  SetIndexName(AddTemporaryIndex(fieldNames, descending, caseInsensitive));
  // Records how many fields the temporary index covers. CloseTable resets this to 0.
  TemporaryIndexFieldCount = static_cast<int>(fieldNames.size());
}

void TDUDLocalCursor::InitRecordBuffer(uint8_t* buffer, bool applyDefaults) {
  if (buffer == nullptr) RaiseError(10514);
  // One bitmap bit per physical field, rounded up to whole bytes, set to 0xFF. The rest of
  // DataSize is zeroed. For example, 10 physical fields give a 2-byte bitmap.
  const int32_t bitmapSize = (PhysicalFieldDefs.Count() + 7) / 8;
  std::memset(buffer, 0xFF, static_cast<size_t>(bitmapSize));
  std::memset(buffer + bitmapSize, 0, static_cast<size_t>(DataSize - bitmapSize));
  // Defaults are applied only on request and never for temporary cursors.
  if (applyDefaults && !IsTemporary()) {
    TableAccess access(*this);
    OpenedTable().FieldManager().ApplyDefaults(buffer);
  }
}

int64_t TDUDLocalCursor::GetRecordCount() {
  TableAccess access(*this);
  return OpenedTable().GetFilteredRecordCount(*this);
}

TDUDGetRecordResult TDUDLocalCursor::GetRecord(TDUDGetRecordMode mode) {
  TableAccess access(*this);
  const TDUDGetRecordResult result = OpenedTable().GetRecord(*this, mode);
  // The buffer names the record it holds, so a later update or delete finds it again.
  if (result == grFound && CurrentBuffer != nullptr) {
    SetBufferRecordID(CurrentBuffer, CurrentRecordID);
    SetBufferFlag(CurrentBuffer, bfCurrent);
  }
  return result;
}

void TDUDLocalCursor::SetRecNo(int64_t recNo) {
  TableAccess access(*this);
  OpenedTable().SetRecNo(*this, recNo);
}

int64_t TDUDLocalCursor::GetRecNo() {
  TableAccess access(*this);
  return OpenedTable().GetRecNo(*this);
}

// First and Last only set the position flags. No record is read here.
void TDUDLocalCursor::First() {
  AtBOF = true;
  AtEOF = false;
}

void TDUDLocalCursor::Last() {
  AtBOF = false;
  AtEOF = true;
}

int64_t TDUDLocalCursor::LastAutoincValue(int fieldIndex) {
  TableAccess access(*this);
  // The index passed in is a visible field index, mapped to its physical field for the table.
  return OpenedTable().GetLastAutoincValue(EngineSession(), PhysicalFieldOf(fieldIndex));
}

void TDUDLocalCursor::BeginBatch() {
  // Fails before anything else when the session allows no changes.
  EngineSession().CheckChangesAllowed();
  TableAccess access(*this);
  // Records kept outside pages (in-memory tables) cannot be held back: their changes are applied
  // one by one, as dropping the batch's page changes would drop only their index entries.
  if (!OpenedTable().KeepsSavepoints()) return;
  // Inside a transaction the batch is a savepoint, marked by batchSavepoint_. Outside one, InBatch
  // makes the table hold changes back until CommitBatch.
  if (InTransaction())
    batchSavepoint_ = BeginChange();
  else
    InBatch = true;
}

// Releases a savepoint batch or applies held-back changes. For a batch of neither kind, as with a
// table without savepoints, nothing is left to commit.
void TDUDLocalCursor::CommitBatch() {
  TableAccess access(*this);
  if (batchSavepoint_) {
    batchSavepoint_ = false;
    OpenedTable().ReleaseSavepoint(SessionID());
  }
  if (!InBatch) return;
  InBatch = false;
  try {
    OpenedTable().ApplyChanges(SessionID(), InTransaction());
  } catch (...) {
    // A failed commit leaves nothing of the batch to keep: its changes go, and the table follows.
    OpenedTable().CancelChanges(SessionID(), InTransaction());
    throw;
  }
}

void TDUDLocalCursor::RollbackBatch() {
  TableAccess access(*this);
  if (batchSavepoint_) {
    batchSavepoint_ = false;
    // The savepoint is undone with the text of the exception being handled, when there is one.
    TakeBackChange(true, CurrentFailureText());
  }
  if (!InBatch) return;
  InBatch = false;
  OpenedTable().CancelChanges(SessionID(), InTransaction());
}

// If work throws, the batch is rolled back and the exception rethrown. Otherwise the batch is
// committed and work's result returned. A throw from BeginBatch runs neither work nor the
// rollback.
int64_t TDUDLocalCursor::RunInBatch(const std::function<int64_t()>& work) {
  BeginBatch();
  int64_t result = 0;
  try {
    result = work();
  } catch (...) {
    RollbackBatch();
    throw;
  }
  CommitBatch();
  return result;
}

bool TDUDLocalCursor::CheckConstraints(bool isInsert) {
  // Raises 10515 when there is no current buffer.
  if (CurrentBuffer == nullptr) RaiseError(10515);
  TableAccess access(*this);
  // Checks the current buffer against the table's constraints for an insert or an update, as
  // isInsert says.
  return OpenedTable().CheckConstraints(*this, CurrentBuffer, true, isInsert);
}

}  // namespace dud
