// An expression tree written out as text, so that tests can state the shape the parser builds:
//   constants     TYPE value ('text' for strings), NULL TYPE
//   columns       name or table.name
//   comparisons   op[o][p](left, right)   o: ordering mode, p: partial
//   others        KIND(operands...)  with DISTINCT, the EXTRACT part, the CAST target where they apply
#pragma once

#include <string>

#include "engine/sql/expr/expr_node.h"
#include "engine/sql/expr/expr_node_aggregate.h"
#include "engine/sql/expr/expr_node_cast_case.h"
#include "engine/sql/expr/expr_node_comparison.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/expr/expr_node_date.h"

namespace dud::testing {

inline std::string Shape(const TDUDExprNode& node) {
  if (const auto* constant = dynamic_cast<const TDUDExprNodeConst*>(&node)) {
    const TDUDVariant& value = constant->Result();
    const std::string type = BaseTypeName(value.DataType());
    if (value.IsNull()) return "NULL " + type;
    if (IsStringBaseType(value.DataType())) return type + " '" + value.AsString() + "'";
    if (value.DataType() == bftLogical) return type + (value.AsLogical() ? " true" : " false");
    return type + " " + value.AsString();
  }
  if (const auto* column = dynamic_cast<const TDUDExprNodeField*>(&node)) return column->QualifiedName();
  std::string head = ExprKindName(node.Kind());
  if (const auto* comparison = dynamic_cast<const TDUDExprNodeComparison*>(&node)) {
    if (comparison->OrderingMode()) head += "o";
    if (comparison->Partial()) head += "p";
  } else if (const auto* aggregate = dynamic_cast<const TDUDExprNodeAggregated*>(&node)) {
    if (aggregate->Distinct()) head += " DISTINCT";
  } else if (const auto* date = dynamic_cast<const TDUDExprNodeDateFunction*>(&node); date && node.Kind() == ekExtract) {
    static const char* const kParts[] = {"YEAR", "MONTH", "DAY", "HOUR", "MINUTE", "SECOND"};
    head += std::string(" ") + kParts[static_cast<int>(date->Part())];
  } else if (const auto* cast = dynamic_cast<const TDUDExprNodeCast*>(&node)) {
    head = "CAST " + AdvancedTypeName(cast->Target());
  } else if (dynamic_cast<const TDUDExprNodeCase*>(&node) != nullptr) {
    head = "CASE";
  }
  std::string text = head + "(";
  for (int i = 0; i < node.OperandCount(); ++i) text += (i ? ", " : "") + Shape(node.Operand(i));
  return text + ")";
}

}  // namespace dud::testing
