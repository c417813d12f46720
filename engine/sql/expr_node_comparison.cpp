/*
 * Implements the six comparisons. Prepare narrows a wide-string constant compared with an 8-bit
 * string column. GetValue compares the two operand values through CompareOrder, using the node's
 * case and partial options. IsJoinCondition recognises column = column with one column from each
 * of two inputs.
 */
#include "engine/sql/expr_node_comparison.h"

#include "engine/dataset/errors.h"
#include "engine/sql/expr_node_const_field.h"

namespace dud {
namespace {

// Only a field node counts. Expressions and constants are never narrowed against.
bool IsAnsiStringColumn(TDUDExprNode& node) {
  auto* field = dynamic_cast<TDUDExprNodeField*>(&node);
  if (field == nullptr) return false;
  const TDUDBaseFieldType type = BaseTypeOf(field->GetDataType());
  return IsStringBaseType(type) && !IsWideStringBaseType(type);
}

// The conversion changes the constant node's own stored value, once, during Prepare.
void NarrowWideConstant(TDUDExprNode& node) {
  auto* constant = dynamic_cast<TDUDExprNodeConst*>(&node);
  if (constant != nullptr && IsWideStringBaseType(constant->Value().DataType()))
    constant->Value().ConvertTo(bftString);
}

}  // namespace

TDUDExprNodeComparison::TDUDExprNodeComparison(TDUDExprKind kind, TDUDExprNodePtr left, TDUDExprNodePtr right,
                                               bool orderingMode)
    : TDUDExprNode(kind, MakeOperands(std::move(left), std::move(right))), orderingMode_(orderingMode) {}

// The operands are prepared first. Both directions are checked because the constant may be on
// either side.
void TDUDExprNodeComparison::Prepare() {
  TDUDExprNode::Prepare();
  if (IsAnsiStringColumn(Operand(0))) NarrowWideConstant(Operand(1));
  if (IsAnsiStringColumn(Operand(1))) NarrowWideConstant(Operand(0));
}

const TDUDVariant& TDUDExprNodeComparison::GetValue() {
  const TDUDVariant& left = ValueOf(0);
  const TDUDVariant& right = ValueOf(1);
  // Outside ordering mode a NULL operand gives false without comparing. This is why a NULL GROEP
  // fails both "= 2" and "<> 2".
  if (!orderingMode_ && (left.IsNull() || right.IsNull())) {
    SetLogicalResult(false);
    return result_;
  }
  // order is negative, zero or positive as left sorts below, equal to or above right.
  const int order = left.CompareOrder(right, ComparesByPrefix(left, right), CaseInsensitive());
  switch (Kind()) {
    case ekEqual:
      SetLogicalResult(order == 0);
      break;
    case ekNotEqual:
      SetLogicalResult(order != 0);
      break;
    case ekGreater:
      SetLogicalResult(order > 0);
      break;
    case ekLess:
      SetLogicalResult(order < 0);
      break;
    case ekGreaterOrEqual:
      SetLogicalResult(order >= 0);
      break;
    case ekLessOrEqual:
      SetLogicalResult(order <= 0);
      break;
    default:
      RaiseError(30117, ExprKindName(Kind()));
  }
  return result_;
}

// The constant on the right is the prefix; otherwise the left value is. With prefix "Ab", the
// value "Abc" (length 3 ≥ 2) is compared over two characters. The value "A" (length 1) is compared
// whole, so it cannot be equal.
bool TDUDExprNodeComparison::ComparesByPrefix(const TDUDVariant& left, const TDUDVariant& right) const {
  if (!Partial()) return false;
  const bool prefixOnRight = dynamic_cast<const TDUDExprNodeConst*>(&Operand(1)) != nullptr;
  const TDUDVariant& prefix = prefixOnRight ? right : left;
  const TDUDVariant& other = prefixOnRight ? left : right;
  return other.StringLength() >= prefix.StringLength();
}

bool TDUDExprNodeComparison::IsJoinCondition(const TDUDExprRowSource& left,
                                             const TDUDExprRowSource& right) const {
  // Only equality between two field operands can join two inputs.
  if (Kind() != ekEqual) return false;
  const auto* a = dynamic_cast<const TDUDExprNodeField*>(&Operand(0));
  const auto* b = dynamic_cast<const TDUDExprNodeField*>(&Operand(1));
  if (a == nullptr || b == nullptr) return false;
  const bool aLeft = left.Resolves(a->TableName(), a->ColumnName());
  const bool aRight = right.Resolves(a->TableName(), a->ColumnName());
  if (aLeft && aRight) RaiseError(10404, a->QualifiedName());
  const bool bLeft = left.Resolves(b->TableName(), b->ColumnName());
  const bool bRight = right.Resolves(b->TableName(), b->ColumnName());
  if (bLeft && bRight) RaiseError(10405, b->QualifiedName());
  // True when the two columns resolve in opposite inputs, in either order.
  return (aLeft && bRight) || (aRight && bLeft);
}

}  // namespace dud
