/*
 * Implements the enclosing row as a set of field references that grows on demand. Binding picks
 * either two operator sources or one local cursor, and it drops the columns found so far.
 * FindColumns adds a reference bound the same way the first time a name is asked for. The column
 * getters read type, size and value through that reference. A cursor binding needs
 * SetRecordBuffer, so that cursor-bound references read the current record image.
 */
#include "engine/sql/expr/expr_enclosing_row.h"

#include <string>

#include "engine/core/text.h"
#include "engine/dataset/local_cursor.h"

namespace dud {

void TDUDEnclosingRow::BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary) {
  primary_ = primary;
  secondary_ = secondary;
  cursor_ = nullptr;
  columns_.clear();
}

void TDUDEnclosingRow::BindToCursor(TDUDLocalCursor& cursor) {
  primary_ = secondary_ = nullptr;
  cursor_ = &cursor;
  columns_.clear();
}

void TDUDEnclosingRow::SetRecordBuffer(const uint8_t* record) {
  record_ = record;
  for (const auto& column : columns_) column->SetRecordBuffer(record);
}

bool TDUDEnclosingRow::Knows(std::string_view table, std::string_view column) const {
  if (cursor_ != nullptr) {
    return cursor_->PhysicalFieldDefs.IndexOfName(column) >= 0 || cursor_->VisibleFieldDefs.IndexOfName(column) >= 0;
  }
  return (primary_ != nullptr && primary_->Resolves(table, column)) ||
         (secondary_ != nullptr && secondary_->Resolves(table, column));
}

// A name asked for again returns the column it got the first time. The match ignores case on both
// the qualifier and the column.
std::vector<int> TDUDEnclosingRow::FindColumns(std::string_view table, std::string_view column) const {
  for (size_t i = 0; i < columns_.size(); ++i)
    if (AsciiEqualIgnoringCase(columns_[i]->TableName(), table) &&
        AsciiEqualIgnoringCase(columns_[i]->ColumnName(), column))
      return {static_cast<int>(i)};
  // An unknown name gives an empty list and adds no column.
  if (!Knows(table, column)) return {};
  auto reference = std::make_unique<TDUDExprNodeField>(std::string(table), std::string(column));
  if (cursor_ != nullptr) {
    reference->BindToCursor(*cursor_, nullptr);
    // Hands the new reference the record image already set, so a column added after
    // SetRecordBuffer still reads the current record.
    reference->SetRecordBuffer(record_);
  } else {
    reference->BindToOperators(primary_, secondary_, nullptr);
  }
  columns_.push_back(std::move(reference));
  return {static_cast<int>(columns_.size()) - 1};
}

TDUDAdvancedFieldType TDUDEnclosingRow::ColumnType(int column) const {
  return columns_.at(static_cast<size_t>(column))->GetDataType();
}

int32_t TDUDEnclosingRow::ColumnSize(int column) const {
  return columns_.at(static_cast<size_t>(column))->GetDataSize();
}

void TDUDEnclosingRow::GetColumnValue(TDUDVariant& value, int column) {
  value = columns_.at(static_cast<size_t>(column))->GetValue();
}

}  // namespace dud
