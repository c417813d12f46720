// Materialization: an operator that has inputs copies its rows into a temporary table of the
// "TEMP" database, or into its INTO target, and serves them from there. Columns of an auto-increment type are
// stored as their base type so that the engine never renumbers the copied values; DISTINCT is kept by a
// unique temporary index over all visible columns.
#include <string>
#include <vector>

#include "engine/core/errors.h"
#include "engine/sql/ops/ao_base.h"
#include "engine/sql/ops/ao_column_values.h"
#include "engine/storage/tables/table_data.h"
#include "platform/os/random.h"

namespace dud {

namespace {

constexpr uint32_t kNameNumberLimit = 1000000;

TDUDAdvancedFieldType StoredType(TDUDAdvancedFieldType type) {
  if (type == aftAutoinc) return aftInteger;
  if (type >= aftAutoincShortInt && type <= aftAutoincCardinal)
    return static_cast<TDUDAdvancedFieldType>(type - aftAutoincShortInt + aftShortInt);
  return type;
}

std::string RandomName(const char* prefix) {
  return prefix + std::to_string(os::RandomBelow(kNameNumberLimit));
}

}  // namespace

void TDUDAO::Materialize() {
  const std::string distinctIndex = CreateResultTable();
  CopyRows();
  // A target keeps the rows, not the index that kept them distinct: later inserts into the table
  // must not be refused by it.
  if (hasTarget_ && !distinctIndex.empty()) result_->DeleteIndex(distinctIndex);
  // From now on every visible column reads the result table; the input goes.
  for (size_t k = 0; k < visible_.size(); ++k) {
    TDUDFieldLink& link = columns_[static_cast<size_t>(visible_[k])];
    link.SourceDataset = result_;
    link.SourceAO = nullptr;
    link.SourceColumn = static_cast<int>(k);
    link.Expression.reset();
  }
  for (TDUDFieldLink& link : columns_) {
    if (!link.Hidden) continue;
    link.SourceDataset = nullptr;
    link.SourceAO = nullptr;
    link.Expression.reset();
  }
  filter_.reset();
  materialized_ = true;
  input_.reset();
  rightInput_.reset();
}

std::unique_ptr<TDUDTable> TDUDAO::NewResultDataset() const {
  auto table = std::make_unique<TDUDTable>();
  table->SetSessionName(sessionName_);
  if (hasTarget_) {
    if (target_.InMemory)
      table->SetInMemory(true);
    else
      table->SetDatabaseName(target_.Database);
    table->SetTableName(target_.Table);
    return table;
  }
  table->SetDatabaseName("TEMP");
  do table->SetTableName(RandomName("TEMPORARY_TABLE_"));
  while (table->Exists());
  return table;
}

std::string TDUDAO::CreateResultTable() {
  std::unique_ptr<TDUDTable> table = NewResultDataset();
  std::string indexFields, distinctIndex;
  for (int number : visible_) {
    const TDUDFieldLink& link = columns_[static_cast<size_t>(number)];
    TDUDAdvFieldDef& field = table->AdvFieldDefs().AddNew();
    field.Name = link.ShownName();
    field.AdvancedType = StoredType(link.AdvancedType);
    field.Size = link.Size;
    indexFields += (indexFields.empty() ? "" : ";") + field.Name;
  }
  if (distinct_) {
    TDUDAdvIndexDef& index = table->AdvIndexDefs().AddNew();
    distinctIndex = index.Name = RandomName("TEMPORARY_INDEX_");
    index.Fields = indexFields;
    index.Options = ixUnique;
  }
  table->CreateTable();
  ownedResult_ = std::move(table);
  result_ = ownedResult_.get();
  result_->Open();
  if (disableTempFiles_ && !hasTarget_) result_->Cursor()->KeepTempInMemory = true;
  return distinctIndex;
}

void TDUDAO::CopyRows() {
  TDUDTable& table = *result_;
  const int64_t first = firstRow_ < 1 ? 1 : firstRow_;
  int64_t number = 0, stored = 0;
  std::vector<TDUDVariant> row(visible_.size()), previous;
  for (StreamFirst(); !StreamEof(); StreamNext()) {
    ++number;
    if (rowCount_ >= 0 && stored >= rowCount_) break;
    if (number < first || !PassesFilter()) continue;
    for (size_t k = 0; k < visible_.size(); ++k) {
      ReadStreamColumn(row[k], visible_[k]);
      row[k] = TDUDVariant(row[k]);  // owned: the input moves on before the next comparison
    }
    if (distinct_) {
      const bool repeated = stored > 0 && SameValues(row, previous);
      previous = row;
      if (repeated) continue;
    }
    if (StoreRow(table, row)) ++stored;
  }
  rowCount_ = -1;
  firstRow_ = -1;
}

bool TDUDAO::SameValues(const std::vector<TDUDVariant>& a, const std::vector<TDUDVariant>& b) {
  if (a.size() != b.size()) return false;
  for (size_t k = 0; k < a.size(); ++k)
    if (a[k].Compare(b[k], false, false, false) != crEqual) return false;
  return true;
}

bool TDUDAO::StoreRow(TDUDTable& table, const std::vector<TDUDVariant>& row) {
  table.Append();
  for (size_t k = 0; k < row.size(); ++k) WriteDatasetColumn(row[k], table, static_cast<int>(k));
  if (distinct_) {
    // The unique index refuses a row equal to one stored earlier (not only the previous one).
    TDUDLocalCursor& cursor = *table.Cursor();
    if (!cursor.TableData()->CheckConstraints(cursor, table.StateRecordImage(), false, true)) {
      table.Cancel();
      return false;
    }
  }
  table.Post();
  return true;
}

void TDUDAO::DropResultTable() {
  if (!ownedResult_) return;
  try {
    ownedResult_->Close();
    if (!hasTarget_) ownedResult_->DeleteTable();
  } catch (...) {
    // Freeing a tree never raises; a table left behind lives only in the process's memory.
  }
  ownedResult_.reset();
  result_ = nullptr;
}

}  // namespace dud
