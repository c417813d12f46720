/*
 * Evaluates two-operand comparisons, either directly or against every row of a subquery, and turns
 * a comparison into index scan bounds. Prepare narrows a wide string constant that is compared
 * with an 8-bit string column. GetValue goes through Holds, which applies the NULL rule and the
 * prefix rule of partial comparisons before it maps CompareOrder's sign to the operator.
 * IndexBoundAt is the only test behind CanUseIndexColumn, AddScanConditions and
 * AddScanConditionValue, so all three accept the same comparisons.
 */
#include "engine/sql/expr/expr_node_comparison.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/sql/expr/expr_index_use_context.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/expr/expr_node_subquery.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

// True only for a plain column reference; an expression over a column does not count.
bool IsAnsiStringColumn(TDUDExprNode& node) {
  auto* field = dynamic_cast<TDUDExprNodeField*>(&node);
  if (field == nullptr) return false;
  const TDUDBaseFieldType type = BaseTypeOf(field->GetDataType());
  return IsStringBaseType(type) && !IsWideStringBaseType(type);
}

// Rewrites the constant in place, so every later evaluation sees the narrowed value.
void NarrowWideConstant(TDUDExprNode& node) {
  auto* constant = dynamic_cast<TDUDExprNodeConst*>(&node);
  if (constant != nullptr && IsWideStringBaseType(constant->Value().DataType()))
    constant->Value().ConvertTo(bftString);
}

}  // namespace

TDUDExprNodeComparison::TDUDExprNodeComparison(TDUDExprKind kind, TDUDExprNodePtr left, TDUDExprNodePtr right,
                                               bool orderingMode)
    : TDUDExprNode(kind, MakeOperands(std::move(left), std::move(right))), orderingMode_(orderingMode) {}

void TDUDExprNodeComparison::Prepare() {
  TDUDExprNode::Prepare();
  // Both directions are checked, so the constant may stand on either side.
  if (IsAnsiStringColumn(Operand(0))) NarrowWideConstant(Operand(1));
  if (IsAnsiStringColumn(Operand(1))) NarrowWideConstant(Operand(0));
}

const TDUDVariant& TDUDExprNodeComparison::GetValue() {
  if (quantifier_ != TDUDQuantifier::None) {
    // The left value is copied once and then held fixed while every subquery row is compared with
    // it.
    const TDUDVariant left = ValueOf(0);
    SetLogicalResult(HoldsQuantified(left));
  } else {
    SetLogicalResult(Holds(ValueOf(0), ValueOf(1)));
  }
  return result_;
}

bool TDUDExprNodeComparison::HoldsQuantified(const TDUDVariant& left) {
  // Relies on a quantified comparison having a subquery node on the right. With no rows, ALL is
  // true and ANY is false.
  auto& subquery = static_cast<TDUDExprNodeSubquery&>(Operand(1));
  subquery.Run();
  const auto holds = [&](const TDUDVariant& row) { return Holds(left, row); };
  return quantifier_ == TDUDQuantifier::All ? std::ranges::all_of(subquery.RowValues(), holds)
                                             : std::ranges::any_of(subquery.RowValues(), holds);
}

bool TDUDExprNodeComparison::Holds(const TDUDVariant& left, const TDUDVariant& right) const {
  // Outside ordering mode this makes even "<>" false for NULL. In ordering mode NULL goes on to
  // CompareOrder.
  if (!orderingMode_ && (left.IsNull() || right.IsNull())) return false;
  const int order = left.CompareOrder(right, ComparesByPrefix(left, right), CaseInsensitive());
  switch (Kind()) {
    case ekEqual:
      return order == 0;
    case ekNotEqual:
      return order != 0;
    case ekGreater:
      return order > 0;
    case ekLess:
      return order < 0;
    case ekGreaterOrEqual:
      return order >= 0;
    case ekLessOrEqual:
      return order <= 0;
    default:
      // RaiseError ends the call, so no kind falls through without a result.
      RaiseError(30117, ExprKindName(Kind()));
  }
}

// The prefix is the right value when operand 1 is a constant, else the left. Example: prefix 'ab'
// against 'abc' (3 >= 2) compares by prefix; against 'a' it compares whole.
bool TDUDExprNodeComparison::ComparesByPrefix(const TDUDVariant& left, const TDUDVariant& right) const {
  if (!Partial()) return false;
  const bool prefixOnRight = dynamic_cast<const TDUDExprNodeConst*>(&Operand(1)) != nullptr;
  const TDUDVariant& prefix = prefixOnRight ? right : left;
  const TDUDVariant& other = prefixOnRight ? left : right;
  return other.StringLength() >= prefix.StringLength();
}

bool TDUDExprNodeComparison::IsJoinCondition(const TDUDExprRowSource& left,
                                             const TDUDExprRowSource& right) const {
  // Only equality between two plain column references qualifies.
  if (Kind() != ekEqual) return false;
  const auto* a = dynamic_cast<const TDUDExprNodeField*>(&Operand(0));
  const auto* b = dynamic_cast<const TDUDExprNodeField*>(&Operand(1));
  if (a == nullptr || b == nullptr) return false;
  const bool aLeft = left.Resolves(a->TableName(), a->ColumnName());
  const bool aRight = right.Resolves(a->TableName(), a->ColumnName());
  // A column found in both inputs is ambiguous, so it raises rather than picking a side.
  if (aLeft && aRight) RaiseError(10404, a->QualifiedName());
  const bool bLeft = left.Resolves(b->TableName(), b->ColumnName());
  const bool bRight = right.Resolves(b->TableName(), b->ColumnName());
  if (bLeft && bRight) RaiseError(10405, b->QualifiedName());
  // One column on each side, in either order.
  return (aLeft && bRight) || (aRight && bLeft);
}


std::optional<TDUDExprNodeComparison::IndexBound> TDUDExprNodeComparison::IndexBoundAt(int position,
                                                                                      TDUDIndexUseContext& context) {
  // A partial comparison never bounds an index.
  if (Partial()) return std::nullopt;
  // First tries the column as operand 0, then as operand 1; for side 1 the comparison is read with
  // the column moved to the left.
  for (const int side : {0, 1}) {
    const uint8_t comparison = ScanComparisonOf(Kind(), side == 1);
    // Returns instead of trying the other side: a kind with no scan comparison, or one other than
    // "=" after the first position, fails for both sides.
    if (comparison == scNone || (position > 0 && comparison != scEqual)) return std::nullopt;
    TDUDExprNode* column = &Operand(side);
    const bool caseMapped = column->Kind() == ekUpper || column->Kind() == ekLower;
    if (caseMapped) {
      // UPPER or LOWER without exactly one operand cannot expose a column, so the other side is
      // tried.
      if (column->OperandCount() != 1) continue;
      column = &column->Operand(0);
    }
    TDUDExprNode& other = Operand(1 - side);
    const int fieldNo = IndexedFieldNo(*column, position, context);
    // A negative field number means this operand is not the index column at this position.
    if (fieldNo < 0 || !IsSearchConstant(other)) continue;
    const TDUDFieldDef& field = context.Table.FieldManager().Fields().Item(fieldNo);
    const bool indexIgnoresCase = context.Index.Columns[static_cast<size_t>(position)].CaseInsensitive;
    if (caseMapped) {
      // UPPER(col) = 'ABC' holds for 'abc' too: only an index blind to case finds every such record.
      const bool text = field.BaseType() == bftString || field.BaseType() == bftWideString;
      // Only STRING and WIDESTRING fields under a case-blind index column qualify.
      if (!text || !indexIgnoresCase) continue;
    } else if (IsStringBaseType(field.BaseType()) && indexIgnoresCase != CaseInsensitive()) {
      continue;
    }
    const TDUDVariant& constant = other.GetValue();
    // A NULL constant bounds nothing outside ordering mode, since no comparison with it is true
    // there.
    if (constant.IsNull() && !orderingMode_) continue;
    std::optional<TDUDVariant> value = KeyValueFor(constant, field);
    // An empty result means the constant does not convert to the field's type without changing the
    // comparison.
    if (!value) continue;
    return IndexBound{fieldNo, caseMapped, comparison, std::move(*value)};
  }
  return std::nullopt;
}

bool TDUDExprNodeComparison::CanUseIndexColumn(int position, TDUDIndexUseContext& context) {
  return IndexBoundAt(position, context).has_value();
}

// Only the first index position is bounded. A false return means either no bound or a case-mapped
// one, whose scan admits more records than the comparison holds for.
bool TDUDExprNodeComparison::AddScanConditions(TDUDScanSearchConditionArray& conditions,
                                               TDUDIndexUseContext& context) {
  const std::optional<IndexBound> bound = IndexBoundAt(0, context);
  if (!bound) return false;
  uint8_t comparison = bound->comparison;
  // A case-sensitive comparison of UPPER(col) orders like the case-blind index only up to case:
  // a strict bound becomes inclusive so that no record equal but for case is left out.
  if (bound->caseMapped && !CaseInsensitive()) {
    if (comparison == scLess) comparison = scLessOrEqual;
    if (comparison == scGreater) comparison = scGreaterOrEqual;
  }
  // The key starts all NULL and only the bound field is filled in.
  std::vector<uint8_t> key = NullKey(context.Table);
  StoreKeyValue(key.data(), bound->fieldNo, bound->value, context.Table);
  // A descending first index column reverses the order of keys, which KeyOrderComparison takes
  // into account.
  const bool descending = context.Index.Columns.front().Descending;
  conditions.Add(IndexCondition(KeyOrderComparison(comparison, descending), std::move(key), context));
  // The index puts NULL below every value; outside ordering mode NULL meets no comparison.
  const bool admitsNull = comparison == scLess || comparison == scLessOrEqual;
  if (admitsNull && !orderingMode_) conditions.Add(NotNullCondition(context));
  return !bound->caseMapped;
}

// Fills one position of a key under construction; it has the same acceptance test and return rule
// as AddScanConditions.
bool TDUDExprNodeComparison::AddScanConditionValue(uint8_t* key, int position, TDUDIndexUseContext& context) {
  const std::optional<IndexBound> bound = IndexBoundAt(position, context);
  if (!bound) return false;
  StoreKeyValue(key, bound->fieldNo, bound->value, context.Table);
  return !bound->caseMapped;
}

}  // namespace dud
