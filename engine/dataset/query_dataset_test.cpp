// The query dataset: SQL text built line by line with its parameters, opening read-only and live
// results, running statements without a result, re-running on refresh and on a master's move, in
// a database file and in the in-memory database.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/dataset/query_dataset.h"
#include "engine/dataset/table_dataset.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"

namespace dud {
namespace {

using testing::Defs;
using testing::ErrorOf;
using testing::Storage;

// Each test runs on both storages. It starts with ORDERS holding orders 1 to 4 in zones 1, 2, 1
// and 3, and with the query named but without any SQL.
class QueryDatasetTest : public ::testing::TestWithParam<Storage> {
 protected:
  QueryDatasetTest() {
    temporary.SetDatabaseName("TEMP");
    temporary.SetConnected(true);
    TDUDLocalCursor(*testDb.database.EngineSession(), Orders())
        .CreateTable(Defs({TDUDFieldDef("Nummer", aftInteger), TDUDFieldDef("Tafel", aftString, 20),
                           TDUDFieldDef("Zones", aftInteger)}),
                     {}, {});
    orders.SetDatabaseName(testDb.Name());
    orders.SetTableName(Orders());
    orders.Open();
    for (const auto& [number, table, zone] : std::vector<std::tuple<int, const char*, int>>{
             {1, "T1", 1}, {2, "T2", 2}, {3, "T3", 1}, {4, "Bar", 3}})
      AddOrder(number, table, zone);
    query.SetName("QOrders");
    query.SetDatabaseName(testDb.Name());
  }
  ~QueryDatasetTest() override {
    // The query is disconnected explicitly, before any member's destructor runs.
    query.Disconnect();
    orders.Close();
  }

  std::string Orders() const { return testDb.Named("ORDERS"); }
  void AddOrder(int number, const std::string& table, int zone) {
    orders.Append();
    orders.FieldByName("Nummer").SetAsInteger(number);
    orders.FieldByName("Tafel").SetAsString(table);
    orders.FieldByName("Zones").SetAsInteger(zone);
    orders.Post();
  }
  std::vector<int> Numbers() {
    std::vector<int> numbers;
    // The walk leaves the query past its last record.
    for (query.First(); !query.Eof(); query.Next()) numbers.push_back(query.FieldByName("Nummer").AsInteger());
    return numbers;
  }

  testing::TestDatabase testDb{GetParam(), "DbQuery"};
  // The result tables' database, held by the test so that no automatic connection outlives it.
  TDUDDatabase temporary{nullptr, "DbQueryTemp"};
  TDUDTable orders;
  TDUDQuery query;
};

TEST_P(QueryDatasetTest, ATextBuiltLineByLineFindsItsParameterAndOpensOnItsValue) {
  query.ClearSQL();
  query.AddSQL("select * from " + Orders());
  EXPECT_EQ(query.Params().Count(), 0);
  // Adding the line parses the text again: the parameter exists only once its line is part of the
  // text.
  query.AddSQL("Where Zones =:par1");
  ASSERT_EQ(query.Params().Count(), 1);
  EXPECT_EQ(query.Params().Items(0).Name(), "par1");
  // Every line ends in a newline, and :par1 becomes ?.
  EXPECT_EQ(query.ParsedText(), "select * from " + Orders() + "\nWhere Zones =?\n");
  query.Params().Items(0).SetAsInteger(1);
  query.Open();
  // Zone 1 holds orders 1 and 3. The walk in Numbers leaves the record pointer on the last one,
  // T3.
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 3}));
  EXPECT_EQ(query.RecordCount(), 2);
  EXPECT_EQ(query.FieldByName("Tafel").AsString(), "T3");
}

TEST_P(QueryDatasetTest, AValueSetBeforeALineIsAddedIsCarriedOverByName) {
  query.AddSQL("Select count(*) as aantal from " + Orders());
  query.AddSQL("where zones =:par1");
  // This value survives adding the next line because values move to the new parameter list by
  // name.
  query.Params().Items(0).SetAsInteger(1);
  query.AddSQL(" and nummer >:par2");
  query.Params().Items(1).SetAsInteger(1);
  query.Open();
  // Only order 3 is in zone 1 with a number above 1.
  EXPECT_EQ(query.FieldByName("aantal").AsInteger(), 1);
  EXPECT_EQ(query.RecordCount(), 1);
}

// Both markers of the name read the first parameter of that name.
TEST_P(QueryDatasetTest, AParameterNameUsedTwiceGivesTwoParametersAndAssignmentReachesTheFirst) {
  query.SetSQL({"select * from " + Orders() + " where Zones = :p or Nummer = :p"});
  ASSERT_EQ(query.Params().Count(), 2);
  db::TParams given;
  given.Add("P").SetAsInteger(3);
  query.SetParams(given);
  // Assignment by name ignores case: P reaches only the first p, and the second stays null.
  EXPECT_EQ(query.Params().Items(0).AsInteger(), 3);
  EXPECT_TRUE(query.Params().Items(1).IsNull());
  query.Params().Items(1).SetAsInteger(2);
  query.Open();
  // Both markers read 3, so Zones = 3 matches order 4 and Nummer = 3 matches order 3; the 2 set on
  // the second parameter has no effect.
  EXPECT_EQ(Numbers(), (std::vector<int>{3, 4}));
}

TEST_P(QueryDatasetTest, AReadOnlyResultIsACopyThatRefusesEditsAndRunsAgainOnRefresh) {
  // Without RequestLive, opening makes the query read-only even though read-only was cleared
  // beforehand.
  query.SetReadOnly(false);
  query.SetSQL({"select * from " + Orders()});
  query.Open();
  EXPECT_TRUE(query.ReadOnly());
  EXPECT_NE(ErrorOf([&] { query.Edit(); }), "");
  AddOrder(5, "T5", 2);
  // The new order stays unseen until Refresh runs the statement again.
  EXPECT_EQ(query.RecordCount(), 4);
  query.Refresh();
  EXPECT_EQ(query.RecordCount(), 5);
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST_P(QueryDatasetTest, ALiveResultOfOneTableIsEditableAndPostsIntoTheTable) {
  // This must be set while the query is closed.
  query.SetRequestLive(true);
  query.SetSQL({"select * from " + Orders() + " where Zones = 1"});
  query.Open();
  EXPECT_FALSE(query.ReadOnly());
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 3}));
  query.First();
  query.Edit();
  query.FieldByName("Tafel").SetAsString("Terras");
  query.Post();
  orders.Refresh();
  // The edit posted through the query reached the table itself.
  ASSERT_TRUE(orders.Locate("Nummer", {db::Variant(int32_t{1})}, {}));
  EXPECT_EQ(orders.FieldByName("Tafel").AsString(), "Terras");
}

TEST_P(QueryDatasetTest, MaxOverNoRowsIsOneNullRow) {
  query.SetSQL({"Select MAX(Nummer) from " + Orders() + " where Zones = 9"});
  query.Open();
  // An aggregate over no rows still gives one row, whose null value reads as 0.
  EXPECT_EQ(query.RecordCount(), 1);
  EXPECT_TRUE(query.Fields(0).IsNull());
  EXPECT_EQ(query.Fields(0).AsInteger(), 0);
}

TEST_P(QueryDatasetTest, ExecSqlCountsTheRowsAndLeavesTheQueryUnprepared) {
  query.SetSQL({"insert into " + Orders() + " (Nummer, Zones) values (10, 4), (11, 4)"});
  // The count is -1 before anything has run.
  EXPECT_EQ(query.RowsAffected(), -1);
  query.ExecSQL();
  EXPECT_FALSE(query.Prepared());
  EXPECT_EQ(query.RowsAffected(), 2);
  EXPECT_EQ(ErrorOf([&] { query.Open(); }).find("Error creating table handle"), 0u);
  EXPECT_FALSE(query.Active());
}

TEST_P(QueryDatasetTest, ChangingTheTextOfAnOpenQueryClosesIt) {
  query.SetSQL({"select * from " + Orders()});
  query.Open();
  // SetSQL closes and unprepares the open query, so it must be opened again.
  query.SetSQL({"select * from " + Orders() + " where Zones = 2"});
  EXPECT_FALSE(query.Active());
  EXPECT_FALSE(query.Prepared());
  query.Open();
  EXPECT_EQ(Numbers(), (std::vector<int>{2}));
}

TEST_P(QueryDatasetTest, TextsAndStatesThatCannotRunAreRefused) {
  // Without lines, both Open and Prepare fail with the no-statement error, and nothing stays
  // prepared.
  EXPECT_EQ(ErrorOf([&] { query.Open(); }).find("No SQL statement available"), 0u);
  EXPECT_EQ(ErrorOf([&] { query.Prepare(); }).find("No SQL statement available"), 0u);
  EXPECT_FALSE(query.Prepared());
  query.SetSQL({"x"});
  EXPECT_EQ(ErrorOf([&] { query.Open(); }).find("SQL token expected, but 'x' found"), 0u);
  query.SetSQL({"select * from " + Orders()});
  query.Open();
  // An open query refuses both preparing and ExecSQL.
  EXPECT_EQ(ErrorOf([&] { query.Prepare(); }).find("Cannot perform this operation on an open dataset"), 0u);
  EXPECT_NE(ErrorOf([&] { query.ExecSQL(); }), "");
  query.Close();
  query.SetSQL({"select * from nosuchtable"});
  // A failed open leaves neither an open cursor nor a prepared processor.
  EXPECT_NE(ErrorOf([&] { query.Open(); }), "");
  EXPECT_FALSE(query.Active());
  EXPECT_FALSE(query.Prepared());
}

TEST_P(QueryDatasetTest, AParameterWithoutValueFollowsTheDataSourceRecord) {
  TDUDTable zones;
  TDUDLocalCursor(*testDb.database.EngineSession(), testDb.Named("ZONE"))
      .CreateTable(Defs({TDUDFieldDef("Zones", aftInteger)}), {}, {});
  zones.SetDatabaseName(testDb.Name());
  zones.SetTableName(testDb.Named("ZONE"));
  zones.Open();
  for (int zone : {1, 2}) {
    zones.Append();
    zones.FieldByName("Zones").SetAsInteger(zone);
    zones.Post();
  }
  db::TDataSource source(&zones);
  // :Zones has no value of its own, so it takes the Zones field of the current zone record.
  query.SetDataSource(&source);
  query.SetSQL({"select * from " + Orders() + " where Zones = :Zones"});
  zones.First();
  query.Open();
  EXPECT_EQ(Numbers(), (std::vector<int>{1, 3}));
  // Moving the master runs the open query again with zone 2, which leaves only order 2.
  zones.Next();
  EXPECT_TRUE(query.Active());
  EXPECT_EQ(Numbers(), (std::vector<int>{2}));
  query.Close();
  zones.Close();
}

// Every test runs once with disk storage and once with memory storage.
INSTANTIATE_TEST_SUITE_P(Storages, QueryDatasetTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud
