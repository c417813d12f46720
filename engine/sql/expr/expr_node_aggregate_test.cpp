/*
 * Tests the aggregate node against a four-row in-memory table marked as grouping. Each case binds
 * a fresh node to that table and drives it through one reset, one Accumulate per row and GetValue,
 * all in a shared helper; it then checks the value and the declared type. Other tests reuse one
 * node across groups, check the errors for non-numeric SUM and AVG and for a non-aggregate kind,
 * and check where an expression that holds an aggregate may be evaluated.
 */
#include "engine/sql/expr/expr_node_aggregate.h"

#include <gtest/gtest.h>

#include "engine/sql/expr/expr_node_arithmetic.h"
#include "engine/sql/testing/expr_builders.h"
#include "engine/sql/testing/expr_row_table.h"

namespace dud::testing {
namespace {

// Order lines: NUMMER, PRIJS (money), AANTAL, ARTIKEL; NULLs in all but NUMMER.
class ExprNodeAggregate : public ::testing::Test {
 protected:
  ExprNodeAggregate()
      : lines("L",
              {{"NUMMER", aftInteger},
               {"PRIJS", aftCurrency},
               {"AANTAL", aftSmallInt},
               {"ARTIKEL", aftString, 20}},
              {{Int(1), Cur(2.5), Small(2), Str("koffie")},
               {Int(2), Null(bftCurrency), Small(1), Str("Thee")},
               {Int(3), Cur(1.25), Null(bftSmallInt), Null(bftString)},
               {Int(2147483647), Cur(4), Small(3), Str("bier")}}) {
    // Aggregates can be evaluated only where the source reports Groups(), so the fixture turns
    // that on for every test.
    lines.groups = true;
  }

  std::unique_ptr<TDUDExprNodeAggregated> Aggregate(TDUDExprKind kind, const char* column) {
    // A null column name gives COUNT(*) with no argument; any other name becomes an unqualified
    // column reference.
    auto node = std::make_unique<TDUDExprNodeAggregated>(kind, column ? Column("", column) : nullptr);
    // The table is bound as the primary source, with no secondary and no outer source, so the
    // column resolves against `lines`.
    node->BindToOperators(&lines, nullptr, nullptr);
    return node;
  }
  // The aggregate over the first `count` rows.
  const TDUDVariant& Over(TDUDExprNode& node, size_t count) {
    // Resetting first lets one node be reused for several groups; a leftover count or value would
    // otherwise carry over into the next call.
    node.ResetAggregate();
    // The column node reads whichever row `lines.current` selects, so this loop steps through rows
    // 0 to count - 1. A count of 0 gives an empty group.
    for (lines.current = 0; lines.current < count; ++lines.current) node.Accumulate();
    return node.GetValue();
  }

  RowTable lines;
};

TEST_F(ExprNodeAggregate, ValuesOverGroupsWithNullsAndEmptyGroups) {
  struct Case {
    TDUDExprKind kind;
    const char* column;
    size_t rows;
    // Each expectation is worked from the fixture rows. SUM(NUMMER) over 4 rows is 1 + 2 + 3 +
    // 2147483647 = 2147483653, which is beyond INTEGER, hence LARGEINT. SUM(PRIJS) over 3 rows is
    // 2.5 + 1.25 = 3.75, because the NULL is skipped. AVG(AANTAL) over 3 rows is (2 + 1) / 2 =
    // 1.5. MAX(ARTIKEL) is "Thee" only because the comparison ignores case; byte order would put
    // "koffie" last.
    TDUDVariant expected;
    TDUDAdvancedFieldType declared;
  } cases[] = {
      {ekCountAll, nullptr, 3, Int(3), aftInteger},
      {ekCountAll, nullptr, 0, Int(0), aftInteger},
      {ekCount, "AANTAL", 3, Int(2), aftInteger},
      {ekCount, "ARTIKEL", 0, Int(0), aftInteger},
      {ekSum, "PRIJS", 3, Cur(3.75), aftCurrency},
      {ekSum, "AANTAL", 3, Large(3), aftLargeInt},
      {ekSum, "NUMMER", 4, Large(2147483653LL), aftLargeInt},
      {ekSum, "PRIJS", 0, Null(bftCurrency), aftCurrency},
      {ekSum, "PRIJS", 2, Cur(2.5), aftCurrency},
      {ekAvg, "AANTAL", 3, Float(1.5), aftFloat},
      {ekAvg, "PRIJS", 0, Null(bftFloat), aftFloat},
      {ekMin, "PRIJS", 4, Cur(1.25), aftCurrency},
      {ekMax, "NUMMER", 4, Int(2147483647), aftInteger},
      {ekMax, "NUMMER", 0, Null(bftInteger), aftInteger},
      {ekMax, "ARTIKEL", 4, Str("Thee"), aftString},
      {ekMin, "ARTIKEL", 4, Str("bier"), aftString},
  };
  for (const Case& c : cases) {
    auto node = Aggregate(c.kind, c.column);
    const std::string label =
        ExprKindName(c.kind) + "(" + (c.column ? c.column : "*") + ") over " + std::to_string(c.rows);
    // The label names kind, column and row count, so a failing case can be told apart from the
    // others in the loop.
    EXPECT_TRUE(SameValue(Over(*node, c.rows), c.expected)) << label;
    EXPECT_EQ(node->GetDataType(), c.declared) << label;
  }
}

TEST_F(ExprNodeAggregate, ResetStartsANewGroup) {
  auto sum = Aggregate(ekSum, "AANTAL");
  // Rows 0 and 1 give 2 + 1 = 3. The single row after that gives 2, not 5, and the empty group
  // gives a NULL LARGEINT, so the reset clears both the running total and the value.
  EXPECT_TRUE(SameValue(Over(*sum, 2), Large(3)));
  EXPECT_TRUE(SameValue(Over(*sum, 1), Large(2)));
  EXPECT_TRUE(SameValue(Over(*sum, 0), Null(bftLargeInt)));
}

TEST_F(ExprNodeAggregate, NumericArgumentsOnlyForSumAndAvg) {
  auto sum = Aggregate(ekSum, "ARTIKEL");
  auto avg = Aggregate(ekAvg, "ARTIKEL");
  std::string message;
  // RaisedCode also captures the error text, which must quote the function's name.
  EXPECT_EQ(RaisedCode([&] { Over(*sum, 1); }, &message), 30132);
  EXPECT_NE(message.find("'SUM'"), std::string::npos) << message;
  EXPECT_EQ(RaisedCode([&] { Over(*avg, 1); }, &message), 30133);
  EXPECT_NE(message.find("'AVG'"), std::string::npos) << message;
  // ekAdd is no aggregate kind. The constructor accepts it, and only GetValue raises 30134, even
  // on an unbound node.
  auto bad = std::make_unique<TDUDExprNodeAggregated>(ekAdd, Const(Int(1)));
  EXPECT_EQ(RaisedCode([&] { bad->GetValue(); }), 30134);
}

TEST_F(ExprNodeAggregate, OnlyGroupingSourcesEvaluateAggregates) {
  auto expression = Op<TDUDExprNodeArithmetic>(ekAdd, Const(Int(1)), Aggregate(ekMax, "NUMMER"));
  EXPECT_TRUE(expression->IsAggregate());
  EXPECT_TRUE(expression->CanEvaluateIn(lines));
  // Clearing the group flag of the same table makes the whole expression unevaluable there.
  lines.groups = false;
  EXPECT_FALSE(expression->CanEvaluateIn(lines));
  EXPECT_FALSE(Op<TDUDExprNodeArithmetic>(ekAdd, Const(Int(1)), Column("", "NUMMER"))->IsAggregate());
  EXPECT_TRUE(TDUDExprNodeAggregated(ekCount, Column("", "X"), true).Distinct());
}

}  // namespace
}  // namespace dud::testing
