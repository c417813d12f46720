#include "engine/dataset/table_dataset.h"

#include "engine/dataset/field_values.h"
#include "engine/dataset/session.h"
#include "engine/storage/text.h"
#include "platform/db/data_source.h"
#include "platform/db/names.h"

namespace dud {

namespace {

constexpr std::string_view kMemoryDatabase = "MEMORY";

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// Makes the named index the cursor's current one; an empty name selects the physical order.
void UseIndex(TDUDLocalCursor& cursor, const std::string& indexName) {
  if (!indexName.empty() && cursor.GetIndexDefs().FindByName(indexName) == nullptr) RaiseError(10325, indexName);
  cursor.SetIndexName(indexName);
}

}  // namespace

TDUDTable::TDUDTable() : masterLink_(*this) {
  masterLink_.OnMasterChange = [this] { MasterChanged(); };
  masterLink_.OnMasterDisable = [this] { MasterDisabled(); };
}

TDUDTable::~TDUDTable() { CloseForDestruction(); }

void TDUDTable::SetDatabaseName(const std::string& name) {
  CheckInactive();
  if (database_ != nullptr) db::DatabaseError("Cannot perform this operation on an open database", Name());
  databaseName_ = name;
  inMemory_ = AsciiEqualIgnoringCase(name, kMemoryDatabase);
  ForgetDefinitions();
}

void TDUDTable::SetSessionName(const std::string& name) {
  CheckInactive();
  sessionName_ = name;
  ForgetDefinitions();
}

void TDUDTable::SetInMemory(bool inMemory) {
  CheckInactive();
  inMemory_ = inMemory;
  if (inMemory) databaseName_ = std::string(kMemoryDatabase);
  ForgetDefinitions();
}

void TDUDTable::SetTableName(const std::string& name) {
  CheckInactive();
  tableName_ = name;
  ForgetDefinitions();
}

void TDUDTable::SetExclusive(bool exclusive) {
  CheckInactive();
  exclusive_ = exclusive;
}

void TDUDTable::SetIndexName(const std::string& name) { SetIndexText(name, false); }

void TDUDTable::SetIndexFieldNames(const std::string& fieldNames) { SetIndexText(fieldNames, !fieldNames.empty()); }

void TDUDTable::SetIndexText(const std::string& text, bool byFields) {
  if (Active()) {
    CheckBrowseMode();
    if (text == indexText_ && byFields == indexByFields_) return;
    SwitchIndex(ResolveIndexName(text, byFields));
  }
  indexText_ = text;
  indexByFields_ = byFields;
}

std::string TDUDTable::ResolveIndexName(const std::string& text, bool byFields) {
  if (!byFields || text.empty()) return text;
  UpdateIndexDefs();
  const db::TIndexDef* index = IndexDefs().FindIndexForFields(text);
  if (index == nullptr) db::DatabaseError("No index for fields '" + text + "'", Name());
  return index->Name();
}

void TDUDTable::SwitchIndex(const std::string& indexName) {
  UseIndex(*Cursor(), indexName);
  if (!masterValues_.empty()) detailFields_ = DetailFieldIndexes();
  First();
}

void TDUDTable::SetMasterSource(db::TDataSource* source) {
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
  if (databaseName_.empty()) db::DatabaseError("DatabaseName property is blank", Name());
  const std::string tableName = CheckedTableName();
  if (database_ == nullptr) {
    database_ = &Sessions().GetSession(sessionName_).OpenDatabase(databaseName_);
    database_->AddClient(*this);
  }
  auto cursor = std::make_unique<TDUDLocalCursor>(*database_->EngineSession(), tableName);
  cursor->Exclusive = exclusive_;
  const bool readOnly = ReadOnly() || database_->ReadOnly();
  cursor->ReadOnly = readOnly;
  cursor->InMemory = inMemory_;
  cursor->KeepTempInMemory = inMemory_ || database_->DisableTempFiles();
  cursor->OpenTable();
  // A read-only database makes every table read-only.
  if ((readOnly || cursor->ReadOnly) && !ReadOnly()) SetReadOnly(true);
  // The declared index definitions give way to the table's own.
  TakeIndexDefs(cursor->GetIndexDefs());
  UseIndex(*cursor, ResolveIndexName(indexText_, indexByFields_));
  SetCursor(std::move(cursor));
}

void TDUDTable::CloseCursor() {
  TDUDDataSet::CloseCursor();
  masterValues_.clear();
  SetHasRecordCondition(false);
  ForgetDefinitions();
  ReleaseDatabase();
}

void TDUDTable::ReleaseDatabase() {
  if (database_ == nullptr) return;
  TDUDDatabase* database = database_;
  database_ = nullptr;
  database->RemoveClient(*this);
  database->Session().CloseDatabase(*database);
}

void TDUDTable::InternalOpen() {
  TDUDDataSet::InternalOpen();
  masterValues_.clear();
  SetHasRecordCondition(false);
  if (masterLink_.Active() && !masterLink_.Fields().empty()) TakeMasterValues();
}

// ----- Following the master

std::vector<int> TDUDTable::DetailFieldIndexes() const {
  const TDUDLocalCursor& cursor = *Cursor();
  std::vector<std::string> names;
  if (const TDUDIndexDef* index = cursor.IndexDefs.FindByName(cursor.IndexName())) {
    for (const TDUDIndexColumn& column : index->Columns) names.push_back(column.FieldName);
  } else {
    // Without an index the detail fields carry the master fields' names.
    names = db::SplitNames(masterLink_.FieldNames());
  }
  std::vector<int> indexes;
  for (size_t k = 0; k < names.size() && k < masterLink_.Fields().size(); ++k) {
    const int index = cursor.VisibleFieldDefs.IndexOfName(names[k]);
    if (index < 0) db::DatabaseError("Field '" + names[k] + "' not found", Name());
    indexes.push_back(index);
  }
  return indexes;
}

void TDUDTable::TakeMasterValues() {
  masterValues_.clear();
  for (const db::TField* field : masterLink_.Fields()) masterValues_.push_back(field->Value());
  detailFields_ = DetailFieldIndexes();
  SetHasRecordCondition(true);
}

bool TDUDTable::RecordVisible(const uint8_t* record) const {
  if (!HasRecordCondition()) return true;
  if (detailFields_.size() < masterValues_.size()) return false;
  for (size_t k = 0; k < masterValues_.size(); ++k) {
    // A null master value matches no record.
    if (db::VarIsNull(masterValues_[k])) return false;
    if (!KeyValueMatches(ReadFieldValue(Cursor()->VisibleFieldDefs, detailFields_[k], record), masterValues_[k], {})) {
      return false;
    }
  }
  return true;
}

void TDUDTable::MasterChanged() {
  CheckBrowseMode();
  std::vector<db::Variant> values;
  for (const db::TField* field : masterLink_.Fields()) values.push_back(field->Value());
  if (HasRecordCondition() && values == masterValues_) return;
  TakeMasterValues();
  First();
}

void TDUDTable::MasterDisabled() {
  if (!HasRecordCondition()) return;
  CheckBrowseMode();
  masterValues_.clear();
  SetHasRecordCondition(false);
  First();
}

void TDUDTable::DoOnNewRecord() {
  if (HasRecordCondition()) {
    for (size_t k = 0; k < detailFields_.size() && k < masterValues_.size(); ++k) {
      FieldByName(Cursor()->VisibleFieldDefs.Item(detailFields_[k]).Name).SetValue(masterValues_[k]);
    }
  }
  TDUDDataSet::DoOnNewRecord();
}

}  // namespace dud
