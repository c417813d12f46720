// The index conditions a search can read instead of the whole table when its records must satisfy
// an expression tree bound to the table's cursor (a dataset filter, a single table's WHERE).
//
// The root, or each conjunct of a root AND (nested ANDs included), that compares a column of the
// table with a constant or an outer reference, or tests a column for NULL, is offered to every
// index of the table. A conjunct usable at an index's first column becomes a scan condition on that
// index; when it is an equality, equalities on the following columns of the same index extend its
// key one column at a time. Conditions inside OR, NOT or a function (other than UPPER or LOWER of
// the column) never serve an index.
#pragma once

#include <cstdint>

namespace dud {

class TDUDExprNode;
class TDUDTableData;
class TDUDScanSearchConditionArray;

// Appends to `out` conditions that every record satisfying `root` meets. Returns true when every
// conjunct is exactly expressed by them, so that a record meeting the conditions satisfies `root`
// and the search need not evaluate it. `sessionID` is the searching cursor's session: temporary
// indexes of other sessions are not used. Constants and outer references are read now, so the
// conditions hold for this search only.
bool DeriveIndexConditions(TDUDExprNode& root, const TDUDTableData& table, int32_t sessionID,
                           TDUDScanSearchConditionArray& out);

}  // namespace dud
