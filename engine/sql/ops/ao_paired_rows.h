// Rows of two operators compared column pair by column pair, as joins and set operations merge
// their sorted inputs: the ordering comparison with NULLs equal and lower than every value,
// case-sensitive, so that it agrees with the order of the temporary indexes the inputs are sorted
// by.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/sql/ops/ao_base.h"

namespace dud {

// The current row's values of the columns; borrowed until the operator moves.
void ReadColumns(TDUDAO& source, const std::vector<int>& columns, std::vector<TDUDVariant>& values);
// Owned copies of the current row's values, kept while the operator moves on.
std::vector<TDUDVariant> CopyColumns(TDUDAO& source, const std::vector<int>& columns);
bool HasNull(const std::vector<TDUDVariant>& values);

// -1, 0 or 1. A comparison that fails calls `failed` with the pair's number and the reason; the
// caller raises its own error from there.
int CompareRows(const std::vector<TDUDVariant>& left, const std::vector<TDUDVariant>& right,
                const std::function<void(size_t pair, const char* reason)>& failed);

}  // namespace dud
