// Comparisons (= <> > < >= <=) of two operands. A comparison never yields NULL. In ordering mode
// (the parser's choice for a column against a string, date, time or NULL constant) NULL is a value
// below every other and two NULLs are equal; otherwise any NULL operand makes every comparison
// false.
#pragma once

#include "engine/sql/expr_node.h"

namespace dud {

class TDUDExprNodeComparison : public TDUDExprNode {
 public:
  TDUDExprNodeComparison(TDUDExprKind kind, TDUDExprNodePtr left, TDUDExprNodePtr right, bool orderingMode);

  bool OrderingMode() const { return orderingMode_; }

  // An 8-bit string column compared with a wide string constant: the constant becomes STRING.
  void Prepare() override;
  // 30117 for a kind that is no comparison.
  const TDUDVariant& GetValue() override;
  TDUDAdvancedFieldType GetDataType() const override { return aftLogical; }
  // = between two columns of which one resolves in each input; a column that resolves in both
  // inputs raises 10404 (left operand) or 10405 (right operand).
  bool IsJoinCondition(const TDUDExprRowSource& left, const TDUDExprRowSource& right) const override;

 private:
  // A partial comparison's constant is a prefix: the other value is compared over the prefix's
  // length, and whole when it is shorter, since it cannot begin with the prefix then.
  bool ComparesByPrefix(const TDUDVariant& left, const TDUDVariant& right) const;

  bool orderingMode_;
};

}  // namespace dud
