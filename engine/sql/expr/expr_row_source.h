// What an expression's column references read from: the current row of a relational operator.
// Operators implement it; a column reference binds to one output column of one source and reads
// that column's value from the source's current row whenever it is evaluated.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/core/field_types.h"
#include "engine/core/variant.h"

namespace dud {

class TDUDExprRowSource {
 public:
  virtual ~TDUDExprRowSource() = default;

  // The output columns named `column` (ignoring case), of the table or alias `table` when that is
  // not empty. Column numbers count from 0.
  virtual std::vector<int> FindColumns(std::string_view table, std::string_view column) const = 0;
  // The declared type and size of an output column.
  virtual TDUDAdvancedFieldType ColumnType(int column) const = 0;
  virtual int32_t ColumnSize(int column) const = 0;
  // The current row's value of the column: copied, or borrowed from the row where the source can
  // guarantee the row outlives the value's use (until the source moves).
  virtual void GetColumnValue(TDUDVariant& value, int column) = 0;
  // Whether the source forms groups, so that aggregates can be evaluated over its rows.
  virtual bool Groups() const { return false; }

  // Whether the name designates one column of this source.
  bool Resolves(std::string_view table, std::string_view column) const {
    return FindColumns(table, column).size() == 1;
  }
};

}  // namespace dud
