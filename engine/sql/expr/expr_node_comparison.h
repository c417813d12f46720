// Comparisons (= <> > < >= <=) of two operands. A comparison never yields NULL. In ordering mode
// (the parser's choice for a column against a string, date, time or NULL constant) NULL is a value
// below every other and two NULLs are equal; otherwise any NULL operand makes every comparison
// false.
#pragma once

#include <optional>

#include "engine/sql/expr/expr_node.h"

namespace dud {

// A comparison with a subquery's rows: op ANY (or SOME) holds when it holds for some row, op ALL
// when it holds for every row.
enum class TDUDQuantifier : uint8_t { None, All, Any };

class TDUDExprNodeComparison : public TDUDExprNode {
 public:
  TDUDExprNodeComparison(TDUDExprKind kind, TDUDExprNodePtr left, TDUDExprNodePtr right, bool orderingMode);

  bool OrderingMode() const { return orderingMode_; }
  // Quantified, the right operand is a subquery node.
  TDUDQuantifier Quantifier() const { return quantifier_; }
  void SetQuantifier(TDUDQuantifier quantifier) { quantifier_ = quantifier; }

  // An 8-bit string column compared with a wide string constant: the constant becomes STRING.
  void Prepare() override;
  // 30117 for a kind that is no comparison.
  const TDUDVariant& GetValue() override;
  TDUDAdvancedFieldType GetDataType() const override { return aftLogical; }
  // = between two columns of which one resolves in each input; a column that resolves in both
  // inputs raises 10404 (left operand) or 10405 (right operand).
  bool IsJoinCondition(const TDUDExprRowSource& left, const TDUDExprRowSource& right) const override;

  // A column of the scanned table (or UPPER/LOWER of one) against a constant or an outer reference:
  // never "<>" nor partial; after the first position only "="; a string column's case handling must
  // be the index column's (UPPER/LOWER needs a case-insensitive index column, which then admits a
  // superset of the records); the constant must convert to the column's type without changing any
  // comparison; a NULL constant only in ordering mode (elsewhere the comparison is never true).
  bool CanUseIndexColumn(int position, TDUDIndexUseContext& context) override;
  // One bound, or "=", in key order; without ordering mode "<" and "<=" also exclude NULL.
  bool AddScanConditions(TDUDScanSearchConditionArray& conditions, TDUDIndexUseContext& context) override;
  bool AddScanConditionValue(uint8_t* key, int position, TDUDIndexUseContext& context) override;

 private:
  // The comparison read as a bound on an index column.
  struct IndexBound {
    int fieldNo;
    // The column is read through UPPER or LOWER.
    bool caseMapped;
    // The scan comparison with the column on the left, on values (not yet on key order).
    uint8_t comparison;
    // The constant in the column's type.
    TDUDVariant value;
  };
  std::optional<IndexBound> IndexBoundAt(int position, TDUDIndexUseContext& context);
  // Whether the comparison holds between the two values; 30117 for a kind that is no comparison.
  bool Holds(const TDUDVariant& left, const TDUDVariant& right) const;
  // Over the subquery's rows; a NULL on either side never holds, so a NULL row makes ALL false.
  bool HoldsQuantified(const TDUDVariant& left);
  // A partial comparison's constant is a prefix: the other value is compared over the prefix's
  // length, and whole when it is shorter, since it cannot begin with the prefix then.
  bool ComparesByPrefix(const TDUDVariant& left, const TDUDVariant& right) const;

  bool orderingMode_;
  TDUDQuantifier quantifier_ = TDUDQuantifier::None;
};

}  // namespace dud
