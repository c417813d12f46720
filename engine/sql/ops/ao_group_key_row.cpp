/*
 * Holds a grouping operator's current group key and serves it as a row source. ReadKey or SetKey
 * fill key_, and GetColumnValue answers every reference bound here from key_, not from the input.
 * SameKey reads the input's current row into current_ and compares it with key_ through
 * CompareKeys. FindColumns turns the input's column numbers into positions within the key, so
 * column k here is inputColumns_[k] of the input.
 */
#include "engine/sql/ops/ao_group_key_row.h"

#include <algorithm>

#include "engine/core/errors.h"

namespace dud {

TDUDGroupKeyRow::TDUDGroupKeyRow(TDUDAO& input, std::vector<int> inputColumns)
    : input_(input), inputColumns_(std::move(inputColumns)), key_(inputColumns_.size()) {}

void TDUDGroupKeyRow::ReadKey() {
  for (size_t k = 0; k < inputColumns_.size(); ++k) {
    TDUDVariant value;
    input_.GetColumnValue(value, inputColumns_[k]);
    key_[k] = TDUDVariant(value);  // owned: the input moves on
  }
}

void TDUDGroupKeyRow::ReadCurrentKey(std::vector<TDUDVariant>& values) {
  values.resize(inputColumns_.size());
  for (size_t k = 0; k < inputColumns_.size(); ++k) input_.GetColumnValue(values[k], inputColumns_[k]);
}

void TDUDGroupKeyRow::SetKey(const std::vector<TDUDVariant>& key) {
  // at() throws when the given key has fewer values than there are group columns.
  for (size_t k = 0; k < inputColumns_.size(); ++k) key_[k].Assign(key.at(k), false);
}

bool TDUDGroupKeyRow::SameKey() {
  ReadCurrentKey(current_);
  return CompareKeys(current_, key_) == 0;
}

int TDUDGroupKeyRow::CompareKeys(const std::vector<TDUDVariant>& a, const std::vector<TDUDVariant>& b) const {
  for (size_t k = 0; k < inputColumns_.size(); ++k) {
    int order = 0;
    try {
      // The first column that differs decides the order. Keys (1, 'b') and (1, 'a') tie on column
      // 0, so column 1 orders them.
      order = a[k].CompareOrder(b[k]);
    } catch (const std::exception& e) {
      const std::string& name = input_.Column(inputColumns_[k]).ShownName();
      RaiseError(10340, name, name, e.what());
    }
    if (order != 0) return order;
  }
  return 0;
}

std::vector<int> TDUDGroupKeyRow::FindColumns(std::string_view table, std::string_view column) const {
  const std::vector<int> inInput = input_.FindColumns(table, column);
  std::vector<int> found;
  for (size_t k = 0; k < inputColumns_.size(); ++k)
    if (std::find(inInput.begin(), inInput.end(), inputColumns_[k]) != inInput.end())
      found.push_back(static_cast<int>(k));
  return found;
}

TDUDAdvancedFieldType TDUDGroupKeyRow::ColumnType(int column) const {
  // at() throws for a column outside the key rather than reading past it.
  return input_.ColumnType(inputColumns_.at(static_cast<size_t>(column)));
}

int32_t TDUDGroupKeyRow::ColumnSize(int column) const {
  return input_.ColumnSize(inputColumns_.at(static_cast<size_t>(column)));
}

void TDUDGroupKeyRow::GetColumnValue(TDUDVariant& value, int column) {
  value.Assign(key_.at(static_cast<size_t>(column)), false);
}

}  // namespace dud
