// The key of the group a grouping operator is forming: the values of its group columns, saved from
// the group's first row and known by the input's names for those columns. Column references of
// the select list and HAVING bind here first, so they read the group's values even after the
// input has moved on to the next group.
#pragma once

#include <vector>

#include "engine/sql/ops/ao_base.h"

namespace dud {

class TDUDGroupKeyRow : public TDUDExprRowSource {
 public:
  TDUDGroupKeyRow(TDUDAO& input, std::vector<int> inputColumns);

  // Saves the input's current values of the group columns.
  void ReadKey();
  // The input's current values of the group columns, borrowed from its row.
  void ReadCurrentKey(std::vector<TDUDVariant>& values);
  // Takes a group's saved key as the one the select list and HAVING read.
  void SetKey(const std::vector<TDUDVariant>& key);
  // Whether the input's current row belongs to the saved group (NULLs are equal).
  bool SameKey();
  // -1, 0 or 1: two keys compared column by column with the ordering comparison (NULL lowest); a
  // failed comparison raises 10340.
  int CompareKeys(const std::vector<TDUDVariant>& a, const std::vector<TDUDVariant>& b) const;

  std::vector<int> FindColumns(std::string_view table, std::string_view column) const override;
  TDUDAdvancedFieldType ColumnType(int column) const override;
  int32_t ColumnSize(int column) const override;
  void GetColumnValue(TDUDVariant& value, int column) override;
  bool Groups() const override { return true; }

 private:
  TDUDAO& input_;
  std::vector<int> inputColumns_;
  std::vector<TDUDVariant> key_;
  // The current row's values while SameKey compares them.
  std::vector<TDUDVariant> current_;
};

}  // namespace dud
