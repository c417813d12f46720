// Planning a record search: the conditions of the search gathered from the cursor, the search
// expression and an explicit condition; merged per index; and the one index range the search
// reads, chosen by the estimated page reads of each usable range against reading every record.
#pragma once

#include <cstdint>

#include "engine/storage/search/scan_condition.h"
#include "engine/storage/tables/cursor_state.h"

namespace dud {

class TDUDTableData;

// The records of one index between optional bounds.
struct TDUDSearchRange {
  int32_t IndexID = -1;  // -1: no range, the whole table is read
  TDUDKeyBound Start;
  TDUDKeyBound End;
  // One equality over every column of its index: the range's records follow each other in
  // RecordID order.
  bool WholeKeyEquality = false;

  bool Present() const { return IndexID != -1; }
};

struct TDUDSearchPlan {
  // The conditions contradict each other: no record can satisfy them.
  bool Contradiction = false;
  TDUDSearchRange Range;
  // What every record read must still pass, besides the range (whose walk keeps its bounds) and
  // the cursor's filter callback.
  TDUDScanSearchConditionArray Tests;
};

// Gathers the conditions: the explicit one (its index must be set), the expression, the cursor's
// range on its current index, then the index conditions the expressions derive. `forwards` and
// `fromEnd` describe the search, for weighing a range against reading on from the cursor.
TDUDSearchPlan PlanRecordSearch(TDUDTableData& table, TDUDCursorState& cursor, TDUDSearchExpression* expression,
                                const TDUDScanSearchCondition* explicitCondition, bool forwards, bool fromEnd);

}  // namespace dud
