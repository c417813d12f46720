// Merging the index conditions of a search: on each index, a condition implied by another is
// dropped, two bounds that together pin an equality become one, and conditions that no record can
// satisfy together end the search before any record is read.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/storage/search/scan_condition.h"

namespace dud {

// Compares two condition keys (record images) on the first `columns` columns of the index: -1, 0, 1.
using TDUDConditionKeyComparer =
    std::function<int(int32_t indexID, const uint8_t* keyA, const uint8_t* keyB, int columns)>;

// Rewrites the array: the merged index conditions grouped by index (indexes in the order they
// first appear, each index's conditions in array order), without exact duplicates, followed by
// the expression conditions. Returns false, leaving the array unspecified, when the conditions
// contradict each other.
bool MergeScanConditions(TDUDScanSearchConditionArray& conditions, const TDUDConditionKeyComparer& compare);

}  // namespace dud
