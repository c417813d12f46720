// A row source over rows held in memory: named columns of one table (or alias), a current row that
// the test moves, and a flag for grouping sources.
#pragma once

#include <string>
#include <vector>

#include "engine/core/text.h"
#include "engine/sql/expr/expr_row_source.h"

namespace dud::testing {

class RowTable : public TDUDExprRowSource {
 public:
  struct ColumnDef {
    std::string name;
    TDUDAdvancedFieldType type;
    int32_t size = 0;
  };

  RowTable(std::string table, std::vector<ColumnDef> columns, std::vector<std::vector<TDUDVariant>> rows = {})
      : rows(std::move(rows)), table_(std::move(table)), columns_(std::move(columns)) {}

  std::vector<int> FindColumns(std::string_view table, std::string_view column) const override {
    std::vector<int> found;
    if (!table.empty() && !AsciiEqualIgnoringCase(table, table_)) return found;
    for (size_t i = 0; i < columns_.size(); ++i)
      if (AsciiEqualIgnoringCase(columns_[i].name, column)) found.push_back(static_cast<int>(i));
    return found;
  }
  TDUDAdvancedFieldType ColumnType(int column) const override {
    return columns_.at(static_cast<size_t>(column)).type;
  }
  int32_t ColumnSize(int column) const override { return columns_.at(static_cast<size_t>(column)).size; }
  // Borrows the row's bytes, as an operator does while it stands on the row.
  void GetColumnValue(TDUDVariant& value, int column) override {
    value.Assign(rows.at(current).at(static_cast<size_t>(column)), false);
  }
  bool Groups() const override { return groups; }

  std::vector<std::vector<TDUDVariant>> rows;
  size_t current = 0;
  bool groups = false;

 private:
  std::string table_;
  std::vector<ColumnDef> columns_;
};

}  // namespace dud::testing
