/*
 * Opens an engine cursor on the trimmed table name with the component's exclusive, read-only and
 * in-memory settings, takes the table's own index definitions and selects the current index by
 * name or by field list. On an open table an index change goes through SwitchIndex, which drops
 * the range, moves the cursor to the new index and, when a master is followed, rebuilds the master
 * range. The master link's callbacks rebuild that range as the master moves and lift it when the
 * link is disabled. New records take the master's values on the leading index fields.
 */
#include "engine/dataset/table_dataset.h"

#include <algorithm>

#include "engine/core/text.h"
#include "engine/dataset/session.h"
#include "platform/db/data_source.h"

namespace dud {

namespace {

// Only spaces count as blanks, and empty or all-space text gives "". Example: "  Bon " has first 2
// and last 4, so substr(2, 3) gives "Bon".
std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Makes the named index the cursor's current one; an empty name selects the physical order.
void UseIndex(TDUDLocalCursor& cursor, const std::string& indexName) {
  // An unknown name raises error 10325 before the cursor changes, so the previous index stays
  // current.
  if (!indexName.empty() && cursor.GetIndexDefs().FindByName(indexName) == nullptr) RaiseError(10325, indexName);
  cursor.SetIndexName(indexName);
}

}  // namespace

// The link calls back into this table: a master move rebuilds the range, and disabling the link
// lifts it.
TDUDTable::TDUDTable() : masterLink_(*this) {
  masterLink_.OnMasterChange = [this] { MasterChanged(); };
  masterLink_.OnMasterDisable = [this] { MasterDisabled(); };
}

TDUDTable::~TDUDTable() { CloseForDestruction(); }

void TDUDTable::SetTableName(const std::string& name) {
  // The name can only change while closed, and definitions read for the old name are dropped.
  CheckInactive();
  tableName_ = name;
  ForgetDefinitions();
}

void TDUDTable::SetExclusive(bool exclusive) {
  CheckInactive();
  exclusive_ = exclusive;
}

void TDUDTable::SetIndexName(const std::string& name) { SetIndexText(name, false); }

// A non-empty list is marked as a field list; an empty one is stored like an empty index name, so
// the table uses physical order.
void TDUDTable::SetIndexFieldNames(const std::string& fieldNames) { SetIndexText(fieldNames, !fieldNames.empty()); }

void TDUDTable::SetIndexText(const std::string& text, bool byFields) {
  if (Active()) {
    CheckBrowseMode();
    // An unchanged text and kind returns before the range is reset.
    if (text == indexText_ && byFields == indexByFields_) return;
    // The switch runs before the text is stored, so text that fails to resolve raises and leaves
    // the previous index text in place.
    SwitchIndex(ResolveIndexName(text, byFields));
  }
  indexText_ = text;
  indexByFields_ = byFields;
  // Records are re-read so the open table follows the new index's order.
  if (Active()) Resync(false, true);
}

std::string TDUDTable::ResolveIndexName(const std::string& text, bool byFields) {
  // An index name passes through unchecked here; UseIndex checks it.
  if (!byFields || text.empty()) return text;
  // The definitions are refreshed first so the lookup sees the stored table's indexes.
  UpdateIndexDefs();
  const db::TIndexDef* index = IndexDefs().FindIndexForFields(text);
  if (index == nullptr) db::DatabaseError("No index for fields '" + text + "'", Name());
  return index->Name();
}

void TDUDTable::SwitchIndex(const std::string& indexName) {
  // The range was built from the old index's key fields, so it goes before the switch and is
  // rebuilt afterwards for a followed master.
  ResetRange();
  UpdateCursorPos();
  UseIndex(*Cursor(), indexName);
  RebuildKeyDescription();
  if (FollowsMaster()) {
    BuildMasterRange();
    SetCursorRange();
  }
}

void TDUDTable::SetMasterSource(db::TDataSource* source) {
  // The cycle is refused before the link changes.
  if (IsLinkedTo(source)) db::DatabaseError("Circular datalinks are not allowed", Name());
  masterLink_.SetDataSource(source);
}

// ----- Opening and closing

std::string TDUDTable::CheckedTableName() const {
  std::string tableName = Trimmed(tableName_);
  if (tableName.empty()) db::DatabaseError("Missing TableName property", Name());
  return tableName;
}

void TDUDTable::OpenCursor() {
  // The database name is checked before the table name, so a component with neither reports the
  // blank database name.
  if (DatabaseName().empty()) db::DatabaseError("DatabaseName property is blank", Name());
  const std::string tableName = CheckedTableName();
  // The reference taken here is released in CloseCursor.
  TDUDDatabase& database = ReferenceDatabase(drOpen);
  auto cursor = std::make_unique<TDUDLocalCursor>(*database.EngineSession(), tableName);
  cursor->Exclusive = exclusive_;
  const bool readOnly = ReadOnly() || database.ReadOnly();
  cursor->ReadOnly = readOnly;
  cursor->InMemory = InMemory();
  cursor->KeepTempInMemory = InMemory() || database.DisableTempFiles();
  cursor->OpenTable();
  // A read-only database makes every table read-only.
  if ((readOnly || cursor->ReadOnly) && !ReadOnly()) SetReadOnly(true);
  // The declared index definitions give way to the table's own.
  TakeIndexDefs(cursor->GetIndexDefs());
  // The name is resolved only after the table's own definitions are taken, so a field list is
  // matched against them. An error here drops the new cursor before it is installed.
  UseIndex(*cursor, ResolveIndexName(indexText_, indexByFields_));
  SetCursor(std::move(cursor));
}

void TDUDTable::CloseCursor() {
  TDUDDataSet::CloseCursor();
  ForgetDefinitions();
  ReleaseDatabase(drOpen);
}

void TDUDTable::InternalOpen() {
  TDUDDataSet::InternalOpen();
  // The master range needs the open cursor and its key buffers, so it is applied after the base
  // open.
  if (FollowsMaster()) {
    BuildMasterRange();
    SetCursorRange();
  }
}

// ----- Following the master

std::vector<db::Variant> TDUDTable::MasterValues() const {
  std::vector<db::Variant> values;
  for (const db::TField* field : masterLink_.Fields()) values.push_back(field->Value());
  return values;
}

void TDUDTable::BuildMasterRange() {
  const std::vector<db::Variant> values = MasterValues();
  // For example, a master on NR 1 with index BY_ORDER gives a start key of 1 on ORDERNR.
  SetKeyFields(kbRangeStart, values);
  uint8_t* start = KeyBuffer(kbRangeStart).bytes.data();
  // No record equals a NULL master value: both bounds exclusive on equal keys leave nothing.
  const bool empty = std::any_of(values.begin(), values.end(), [](const db::Variant& v) { return db::VarIsNull(v); });
  // The count makes only the leading index fields, one per master value, take part in the
  // comparison.
  Cursor()->SetKeyHeader(start, true, empty, static_cast<int32_t>(values.size()));
  // With an identical end key, the range holds exactly the records whose leading fields equal the
  // master values.
  KeyBuffer(kbRangeEnd).bytes = KeyBuffer(kbRangeStart).bytes;
}

void TDUDTable::MasterChanged() {
  CheckBrowseMode();
  BuildMasterRange();
  if (SetCursorRange()) First();
}

void TDUDTable::MasterDisabled() {
  if (Active()) CancelRange();
}

void TDUDTable::DoOnNewRecord() {
  if (FollowsMaster()) {
    const std::vector<db::Variant> values = MasterValues();
    // The loop is bounded by both counts, so master fields beyond the index's fields are ignored;
    // entries below zero are skipped.
    for (size_t k = 0; k < values.size() && k < IndexFields().size(); ++k) {
      if (IndexFields()[k] >= 0) FieldByName(Cursor()->VisibleFieldDefs.Item(IndexFields()[k]).Name).SetValue(values[k]);
    }
  }
  // The master values are set before the base step runs.
  TDUDDataSet::DoOnNewRecord();
}

}  // namespace dud
