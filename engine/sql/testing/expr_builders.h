// Short ways to build expression trees by hand in tests, and to read their results.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "engine/core/testing/values.h"
#include "engine/sql/expr/expr_node.h"
#include "engine/sql/expr/expr_node_const_field.h"

namespace dud::testing {

inline TDUDExprNodePtr Const(TDUDVariant value) {
  return std::make_unique<TDUDExprNodeConst>(std::move(value));
}
inline TDUDExprNodePtr Column(std::string table, std::string column) {
  return std::make_unique<TDUDExprNodeField>(std::move(table), std::move(column));
}

template <class Node, class... Operands>
TDUDExprNodePtr Op(TDUDExprKind kind, Operands&&... operands) {
  return std::make_unique<Node>(kind, MakeOperands(std::forward<Operands>(operands)...));
}

// The truth of a LOGICAL result; nothing for NULL.
inline std::optional<bool> Truth(TDUDExprNode& node) {
  const TDUDVariant& value = node.GetValue();
  EXPECT_EQ(value.DataType(), bftLogical);
  if (value.IsNull()) return std::nullopt;
  return value.AsLogical();
}

// Same type, same NULL state, and an equal value.
inline ::testing::AssertionResult SameValue(const TDUDVariant& actual, const TDUDVariant& expected) {
  if (actual.DataType() != expected.DataType())
    return ::testing::AssertionFailure() << "type " << BaseTypeName(actual.DataType()) << ", expected "
                                         << BaseTypeName(expected.DataType());
  if (actual.IsNull() != expected.IsNull())
    return ::testing::AssertionFailure() << (actual.IsNull() ? "NULL" : actual.AsString()) << ", expected "
                                         << (expected.IsNull() ? "NULL" : expected.AsString());
  if (!actual.IsNull() && actual.Compare(expected, true, false, false) != crEqual)
    return ::testing::AssertionFailure() << actual.AsString() << ", expected " << expected.AsString();
  return ::testing::AssertionSuccess();
}

}  // namespace dud::testing
