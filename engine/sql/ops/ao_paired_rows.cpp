/*
 * Reads, copies and orders the values of chosen columns of an operator's current row. The values
 * are compared pair by pair, with failures reported through a callback.
 */
#include "engine/sql/ops/ao_paired_rows.h"

#include <algorithm>
#include <exception>

namespace dud {

void ReadColumns(TDUDAO& source, const std::vector<int>& columns, std::vector<TDUDVariant>& values) {
  values.resize(columns.size());
  for (size_t k = 0; k < columns.size(); ++k) source.GetColumnValue(values[k], columns[k]);
}

std::vector<TDUDVariant> CopyColumns(TDUDAO& source, const std::vector<int>& columns) {
  std::vector<TDUDVariant> values;
  ReadColumns(source, columns, values);
  // Each value is rebuilt from itself so the result holds owned copies rather than borrowed reads.
  for (TDUDVariant& value : values) value = TDUDVariant(value);
  return values;
}

bool HasNull(const std::vector<TDUDVariant>& values) {
  return std::ranges::any_of(values, [](const TDUDVariant& value) { return value.IsNull(); });
}

int CompareRows(const std::vector<TDUDVariant>& left, const std::vector<TDUDVariant>& right,
                const std::function<void(size_t pair, const char* reason)>& failed) {
  // `right` must hold at least as many values as `left`.
  for (size_t k = 0; k < left.size(); ++k) {
    int order = 0;
    try {
      order = left[k].CompareOrder(right[k]);
    } catch (const std::exception& e) {
      failed(k, e.what());
    }
    // When `failed` returns without throwing, `order` stays 0, so the pair counts as equal and the
    // next pair decides.
    if (order != 0) return order;
  }
  return 0;
}

}  // namespace dud
