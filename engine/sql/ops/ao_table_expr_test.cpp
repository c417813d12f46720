// Projection and TOP over a base table: computed columns, DISTINCT, generated column names, row
// limits in sort order, and the temporary result tables they leave behind (none).
#include "engine/sql/ops/ao_table_expr.h"

#include "engine/sql/ops/ao_table.h"
#include "engine/sql/ops/ao_test_fixture.h"
#include "engine/sql/ops/ao_top_row_count.h"

namespace dud::testing {
namespace {

// T's ID is autoincrement, so the null values given for it become 1 to 5, and the fifth row has
// NULL in both A and S.
class AOProjectionTest : public OperatorTest {
 protected:
  AOProjectionTest() {
    MakeTable(
        "T",
        {TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("A", aftInteger), TDUDFieldDef("S", aftString, 10)},
        {{db::Null{}, 1, std::string("x")},
         {db::Null{}, 1, std::string("x")},
         {db::Null{}, 2, std::string("y")},
         {db::Null{}, 1, std::string("z")},
         {db::Null{}, db::Null{}, db::Null{}}});
  }
  // Builds a base-table operator aliased "t"; the default passes nullptr to AddFilter, which these
  // tests use for an unfiltered read.
  std::unique_ptr<TDUDAO> Table(std::unique_ptr<TDUDExpression> filter = nullptr) {
    auto table = std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named("T"), "t");
    table->AddFilter(std::move(filter));
    return table;
  }
  // Each pair is the SQL text of a value expression and its alias, where an empty alias means
  // none.
  static std::vector<TDUDSelectItem> Items(std::initializer_list<std::pair<const char*, const char*>> items) {
    std::vector<TDUDSelectItem> list;
    for (const auto& [sql, alias] : items) list.push_back({Value(sql), alias});
    return list;
  }
};

// The filter drops row 5, and the computed item gives 1*10+1 = 11 for a = 1 and 21 for a = 2.
TEST_P(AOProjectionTest, ComputesTheItemsIntoATemporaryTable) {
  TDUDAOTableExpr projection(Table(Condition("a is not null")),
                             Items({{"id", ""}, {"a * 10 + 1", "big"}, {"s || '!'", ""}}));
  // The passed-through column is declared with its input's autoincrement type, although the stored
  // result holds a plain integer.
  EXPECT_EQ(projection.ColumnType(0), aftAutoinc);
  EXPECT_EQ(projection.ColumnType(1), aftInteger);
  projection.Open();
  EXPECT_TRUE(projection.Materialized());
  EXPECT_EQ(projection.RecordCount(), 4);
  EXPECT_EQ(RowsOf(projection),
            (Rows{{"1", "11", "x!"}, {"2", "11", "x!"}, {"3", "21", "y!"}, {"4", "11", "z!"}}));
  // The copied numbers are kept, not drawn anew: the column is a plain integer in the result.
  EXPECT_EQ(projection.ResultDataset()->Cursor()->VisibleFieldDefs.Item(0).AdvancedType(), aftInteger);
  // The alias "big" is found as "BIG" with an empty qualifier, so the lookup ignores case.
  EXPECT_EQ(projection.FindColumns("", "BIG"), (std::vector<int>{1}));
  EXPECT_EQ(TemporaryTables().size(), 1u);
}

TEST_P(AOProjectionTest, DistinctKeepsOneRowOfEachValue) {
  const struct {
    std::vector<const char*> items;
    const char* filter;
    Rows rows;
  } cases[] = {
      {{"a"}, "id <= 3", {{"1"}, {"2"}}},
      // Equal rows that are not adjacent go too; NULLs are equal to each other.
      {{"a", "s"}, "id > 0", {{"1", "x"}, {"2", "y"}, {"1", "z"}, {"NULL", "NULL"}}},
      {{"a"}, "id > 0", {{"1"}, {"2"}, {"NULL"}}},
  };
  // Example of the first case: ids 1 to 3 hold a = 1, 1, 2, which leaves 1 and 2. In every case
  // the kept rows come in the order in which their values first appear.
  for (const auto& c : cases) {
    std::vector<TDUDSelectItem> items;
    for (const char* item : c.items) items.push_back({Value(item), ""});
    // The third argument turns DISTINCT on.
    TDUDAOTableExpr projection(Table(Condition(c.filter)), std::move(items), true);
    projection.Open();
    EXPECT_EQ(RowsOf(projection), c.rows) << c.filter;
  }
}

// Name clashes are compared ignoring case: the alias "A" on s meets column A and becomes "A_1",
// and the alias "a_1" then meets that and becomes "a_1_1".
TEST_P(AOProjectionTest, UnnamedAndRepeatedColumnsGetUniqueNames) {
  TDUDAOTableExpr projection(
      Table(), Items({{"a + 1", ""}, {"a + 2", ""}, {"a", ""}, {"s", "A"}, {"id", "a_1"}, {"s", "a"}}));
  std::vector<std::string> names;
  for (int i = 0; i < projection.ColumnCount(); ++i) names.push_back(projection.Column(i).ShownName());
  EXPECT_TRUE(names[0].starts_with("Expr"));
  EXPECT_TRUE(names[1].starts_with("Expr"));
  EXPECT_NE(names[0], names[1]);
  EXPECT_EQ(std::vector<std::string>(names.begin() + 2, names.end()),
            (std::vector<std::string>{"A", "A_1", "a_1_1", "a_12"}));
  projection.Open();
  // Row 1 holds a = 1, s = x and id = 1, so a + 1 = 2 and a + 2 = 3.
  EXPECT_EQ(RowsOf(projection).front(), (std::vector<std::string>{"2", "3", "1", "x", "1", "x"}));
}

TEST_P(AOProjectionTest, EmptyInputGivesAnEmptyResult) {
  // No row has a > 100, so DISTINCT has nothing to keep and the count is 0.
  TDUDAOTableExpr projection(Table(Condition("a > 100")), Items({{"a", ""}, {"s", ""}}), true);
  projection.Open();
  EXPECT_EQ(projection.RecordCount(), 0);
  EXPECT_TRUE(RowsOf(projection).empty());
}

TEST_P(AOProjectionTest, TopKeepsTheFirstRowsInSortOrder) {
  const struct {
    int64_t count, first;
    Rows rows;
  } cases[] = {
      {2, -1, {{"4", "z"}, {"3", "y"}}},
      {2, 2, {{"3", "y"}, {"2", "x"}}},
      {10, 4, {{"1", "x"}, {"5", "NULL"}}},
      {0, -1, {}},
  };
  // With this sort the rows come as 4 z, 3 y, 2 x, 1 x, 5 NULL; count 2 from row 2 then gives 3 y
  // and 2 x, and count 10 from row 4 stops at the fifth row.
  for (const auto& c : cases) {
    auto projection = std::make_unique<TDUDAOTableExpr>(Table(), Items({{"id", ""}, {"s", ""}}));
    // The sort is set on the projection, and TOP orders that input before copying.
    projection->SetSortSpecification({{"S", true, false}, {"id", true, false}});
    TDUDAOSQLTopRowCount top(std::move(projection), c.count, c.first);
    top.Open();
    EXPECT_EQ(RowsOf(top), c.rows) << c.count << " from " << c.first;
  }
}

TEST_P(AOProjectionTest, ARowLimitWithASortOrdersTheInputBeforeCopying) {
  // The first row defaults to -1, meaning row 1.
  TDUDAOSQLTopRowCount top(Table(), 2);
  top.SetSortSpecification({{"a", true, false}});
  top.Open();
  // Sorted on a, id 3 (a = 2) comes first, then the a = 1 row with id 1; NULL ends up outside the
  // limit.
  EXPECT_EQ(RowsOf(top), (Rows{{"3", "2", "y"}, {"1", "1", "x"}}));
}

TEST_P(AOProjectionTest, FreeingTheTreeDropsItsTemporaryTables) {
  // Counted first so that the checks are relative to whatever temporary tables already exist.
  const size_t before = TemporaryTables().size();
  {
    auto projection = std::make_unique<TDUDAOTableExpr>(Table(), Items({{"a", ""}}), true);
    TDUDAOSQLTopRowCount top(std::move(projection), 1);
    top.Open();
    EXPECT_EQ(TemporaryTables().size(), before + 1);  // the projection's went with its input
  }
  // Leaving the scope destroys TOP and the projection it owns, and with them every temporary table
  // of the tree.
  EXPECT_EQ(TemporaryTables().size(), before);
}

// Every test runs once on disk storage and once in memory.
INSTANTIATE_TEST_SUITE_P(Storages, AOProjectionTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
