// What the nodes of a search condition are told when the search may read one of the table's
// indexes, and the pieces they share to answer: which operand is an indexed column, which keeps
// its value for the whole search, how a value becomes a key column, and how a comparison of
// values maps onto key order.
//
// A key is a record image of the table (every field NULL but the key columns), compared with a
// record on the index's leading columns as the index orders them: NULL before every value, a
// descending column reversed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/core/table_definitions.h"
#include "engine/sql/expr/expr_node.h"
#include "engine/storage/search/scan_condition.h"

namespace dud {

class TDUDTableData;

struct TDUDIndexUseContext {
  const TDUDTableData& Table;
  const TDUDIndexDef& Index;
  // The searching session. A temporary index belongs to the session that made it and serves only
  // that session's searches.
  int32_t SessionID;
};

// The table field `node` reads when it is a column of the context's table named like the index
// column at `position` (ignoring case); -1 otherwise, and always at the first position of another
// session's temporary index.
int IndexedFieldNo(const TDUDExprNode& node, int position, const TDUDIndexUseContext& context);

// Whether the node keeps its value for the whole search: a constant, or a reference to the
// enclosing query's current row.
bool IsSearchConstant(const TDUDExprNode& node);

// The value converted to the field's type, when comparing any of the field's values with the
// converted value orders them exactly as the comparison with the value itself does: the
// comparison's common type must hold the field's values without loss or change of order, the value
// must survive the round trip through the field's type, and a string must fit the field. Nothing
// otherwise. NULL stays NULL.
std::optional<TDUDVariant> KeyValueFor(const TDUDVariant& value, const TDUDFieldDef& field);

// A key of the table with every field NULL.
std::vector<uint8_t> NullKey(const TDUDTableData& table);
// Stores the value (of the field's type, or NULL) as the key's field.
void StoreKeyValue(uint8_t* key, int fieldNo, const TDUDVariant& value, const TDUDTableData& table);

// The scan comparison of a comparison kind, read with its operands swapped when asked
// (`5 > col` is `col < 5`); scNone for "<>" and every other kind.
uint8_t ScanComparisonOf(TDUDExprKind kind, bool swapped);
// The comparison on key order that bounds a column as `comparison` bounds its values.
uint8_t KeyOrderComparison(uint8_t comparison, bool descending);
// The condition on the index's first column that exactly the records holding a value there meet.
TDUDScanSearchCondition NotNullCondition(const TDUDIndexUseContext& context);
// An index condition on the context's index, owning its key.
TDUDScanSearchCondition IndexCondition(uint8_t comparison, std::vector<uint8_t> key,
                                       const TDUDIndexUseContext& context);

}  // namespace dud
