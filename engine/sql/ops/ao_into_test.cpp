// INTO: an operator's rows written into a table of a database instead of a temporary table; the
// table replaces an older one of the name and outlives the operator tree.
#include "engine/sql/ops/ao_table.h"
#include "engine/sql/ops/ao_test_fixture.h"
#include "engine/sql/ops/ao_top_row_count.h"
#include "engine/sql/ops/ao_union.h"

namespace dud::testing {
namespace {

class AOIntoTest : public OperatorTest {
 protected:
  AOIntoTest() {
    MakeTable(
        "T", {TDUDFieldDef("N", aftAutoinc), TDUDFieldDef("S", aftString, 5)},
        {{db::Null{}, std::string("x")}, {db::Null{}, std::string("y")}, {db::Null{}, std::string("x")}});
  }
  std::unique_ptr<TDUDAOTable> Table(const char* name = "T") {
    return std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named(name), name);
  }
  void Target(TDUDAO& ao, const char* table) {
    ao.SetTarget(GetParam() == Storage::Memory, false, testDb.Name(), testDb.Named(table));
  }
  // The stored rows of a table of the test's database.
  Rows Stored(const char* name) {
    TDUDTable table;
    table.SetDatabaseName(testDb.Name());
    table.SetTableName(testDb.Named(name));
    table.Open();
    Rows rows;
    for (table.First(); !table.Eof(); table.Next()) {
      std::vector<std::string> row;
      for (int i = 0; i < table.FieldCount(); ++i) row.push_back(table.Fields(i).AsString());
      rows.push_back(row);
    }
    return rows;
  }
};

TEST_P(AOIntoTest, TheTargetReplacesAnOlderTableAndOutlivesTheTree) {
  MakeTable("OUT", {TDUDFieldDef("Z", aftString, 3)}, {{std::string("old")}});
  {
    TDUDAOSQLTopRowCount top(Table(), 2);
    Target(top, "OUT");
    EXPECT_TRUE(top.HasTarget());
    top.Open();
    EXPECT_EQ(RowsOf(top), (Rows{{"1", "x"}, {"2", "y"}}));
  }
  EXPECT_TRUE(TemporaryTables().empty());
  EXPECT_EQ(Stored("OUT"), (Rows{{"1", "x"}, {"2", "y"}}));

  // A DISTINCT result: every row once.
  {
    TDUDFields column = {{"", "S", ""}};
    TDUDAOUnion distinct(Table(), Table(), soUnion, false, true, column);
    Target(distinct, "OUT");
    distinct.Open();
  }
  EXPECT_EQ(Stored("OUT"), (Rows{{"x"}, {"y"}}));
  // The table takes further rows like any other: DISTINCT shaped its contents only.
  TDUDTable out;
  out.SetDatabaseName(testDb.Name());
  out.SetTableName(testDb.Named("OUT"));
  out.Open();
  out.Append();
  out.Fields(0).SetAsString("x");
  out.Post();
  EXPECT_EQ(out.RecordCount(), 3);
}

// The source is open while the rows are copied, so it cannot be replaced: the copy is refused
// before anything is written and the table keeps its rows.
TEST_P(AOIntoTest, ATargetThatIsAlsoTheSourceIsRefusedWithoutLoss) {
  TDUDAOSQLTopRowCount top(Table(), 1);
  Target(top, "T");
  EXPECT_NE(ErrorOf([&] { top.Open(); }).find("Table is open by another dataset"), std::string::npos);
  EXPECT_EQ(Stored("T").size(), 3u);
}

INSTANTIATE_TEST_SUITE_P(Storages, AOIntoTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
