// Three-valued logic and predicates: NOT, AND, OR; IN and NOT IN over a list of values or a
// subquery's rows; EXISTS; BETWEEN and NOT BETWEEN; LIKE and NOT LIKE; IS NULL and IS NOT NULL.
// Results are LOGICAL or NULL.
//
// Operands: NOT one; AND and OR any number; IN the tested value and then the list, or the subquery
// node; EXISTS the subquery node; BETWEEN the
// value, the low and the high bound; LIKE the value and the pattern; IS NULL the value.
#pragma once

#include "engine/sql/expr/expr_node.h"

namespace dud {

class TDUDExprNodeSubquery;

class TDUDExprNodeBoolean : public TDUDExprNode {
 public:
  TDUDExprNodeBoolean(TDUDExprKind kind, TDUDExprNodes operands);

  // 30116 for a kind this node does not evaluate; LIKE over operands without a string common type
  // raises 30120.
  const TDUDVariant& GetValue() override;
  TDUDAdvancedFieldType GetDataType() const override { return aftLogical; }

  // IS NULL and IS NOT NULL of a column of the scanned table: IS NULL is an equality with NULL
  // (at any position), IS NOT NULL the bound just above NULL (first position only). Every other
  // kind serves no index.
  bool CanUseIndexColumn(int position, TDUDIndexUseContext& context) override;
  bool AddScanConditions(TDUDScanSearchConditionArray& conditions, TDUDIndexUseContext& context) override;
  bool AddScanConditionValue(uint8_t* key, int position, TDUDIndexUseContext& context) override;

 private:
  void EvaluateAnd();
  void EvaluateOr();
  void EvaluateIn();
  void EvaluateInSubquery(TDUDExprNodeSubquery& subquery);
  void EvaluateBetween();
  void EvaluateLike();
  // Inverts a LOGICAL result; NULL stays NULL.
  void Negate();
};

}  // namespace dud
