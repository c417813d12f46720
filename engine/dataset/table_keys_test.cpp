// Key search, ranges, master-detail through ranges, Locate, Lookup and filters of a table
// dataset, in a database file and in the in-memory database.
#include <gtest/gtest.h>

#include <functional>

#include "engine/dataset/session.h"
#include "engine/dataset/table_dataset.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"

namespace dud {
namespace {

using testing::Defs;
using testing::ErrorOf;
using testing::IndexDef;
using testing::Storage;

// Orders and their lines: a line's key is its order number and line number; a second index
// orders the lines of an order by article.
class TableKeysTest : public ::testing::TestWithParam<Storage> {
 protected:
  TableKeysTest() {
    TDUDLocalSession& session = *testDb.database.EngineSession();
    TDUDIndexDefs lineIndexes;
    lineIndexes.Add(IndexDef("PK", {{"Ordernr"}, {"LIJNNUMMER"}}, true, true));
    lineIndexes.Add(IndexDef("ORDER_ART", {{"Ordernr"}, {"ARTIKEL"}}, false, false));
    TDUDLocalCursor(session, testDb.Named("ORDERLYN"))
        .CreateTable(Defs({TDUDFieldDef("Ordernr", aftInteger), TDUDFieldDef("LIJNNUMMER", aftInteger),
                           TDUDFieldDef("ARTIKEL", aftString, 30), TDUDFieldDef("AANTAL", aftInteger)}),
                     lineIndexes, {});
    TDUDIndexDefs orderIndexes;
    orderIndexes.Add(IndexDef("PK", {{"NUMMER"}}, true, true));
    TDUDLocalCursor(session, testDb.Named("ORDERS")).CreateTable(Defs({TDUDFieldDef("NUMMER", aftInteger)}), orderIndexes, {});

    Prepare(orders, "ORDERS", "TOrders");
    Prepare(lines, "ORDERLYN", "TOrderlyn");
    orders.Open();
    lines.Open();
    for (int nr : {1, 2, 3}) {
      orders.Append();
      orders.FieldByName("NUMMER").SetAsInteger(nr);
      orders.Post();
    }
    AddLine(1, 1, "Koffie");
    AddLine(2, 1, "Cola");
    AddLine(1, 2, "Cola");
    AddLine(1, 3, "Thee");
    AddLine(2, 2, "Water");
    lines.Close();
    lines.SetIndexName("PK");
  }
  ~TableKeysTest() override {
    lines.Close();
    orders.Close();
  }

  void Prepare(TDUDTable& table, const std::string& tableName, const std::string& name) {
    table.SetName(name);
    table.SetDatabaseName(testDb.Name());
    table.SetTableName(testDb.Named(tableName));
  }
  void AddLine(int order, int line, const std::string& article) {
    lines.Append();
    lines.FieldByName("Ordernr").SetAsInteger(order);
    lines.FieldByName("LIJNNUMMER").SetAsInteger(line);
    lines.FieldByName("ARTIKEL").SetAsString(article);
    lines.Post();
  }
  std::string Article() { return lines.FieldByName("ARTIKEL").AsString(); }
  std::vector<std::string> Articles() {
    std::vector<std::string> articles;
    for (lines.First(); !lines.Eof(); lines.Next()) articles.push_back(Article());
    return articles;
  }

  testing::TestDatabase testDb{GetParam(), "DbKeys"};
  TDUDTable orders, lines;
};

TEST_P(TableKeysTest, DetailFollowsItsMasterAcrossAnIndexSwitchAndFindsKeys) {
  db::TDataSource source(&orders);
  lines.SetMasterSource(&source);
  lines.SetMasterFields("NUMMER");
  orders.First();
  lines.Open();
  EXPECT_EQ(Articles(), (std::vector<std::string>{"Koffie", "Cola", "Thee"}));
  EXPECT_EQ(lines.RecordCount(), 3);
  lines.Last();
  EXPECT_EQ(lines.RecNo(), 3);

  // The master range is rebuilt on the new index's leading column.
  lines.SetIndexName("ORDER_ART");
  EXPECT_EQ(Articles(), (std::vector<std::string>{"Cola", "Koffie", "Thee"}));

  int scrolls = 0;
  lines.AfterScroll = [&scrolls](db::TDataSet&) { ++scrolls; };
  EXPECT_TRUE(lines.FindKey({1, std::string("Koffie")}));
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(lines.FieldByName("LIJNNUMMER").AsInteger(), 1);
  // A pair that is not there, or only in another order, leaves the line where it was.
  EXPECT_FALSE(lines.FindKey({1, std::string("Water")}));
  EXPECT_FALSE(lines.FindKey({2, std::string("Cola")}));
  EXPECT_EQ(scrolls, 1);
  EXPECT_EQ(Article(), "Koffie");
  // A shorter key finds the first match.
  EXPECT_TRUE(lines.FindKey({1}));
  EXPECT_EQ(Article(), "Cola");
  EXPECT_NE(ErrorOf([&] { lines.FindKey({1, std::string("Cola"), 3}); }).find("Field index out of range"),
            std::string::npos);

  // An order without lines shows none; a new line takes the order's number.
  orders.Last();
  EXPECT_TRUE(lines.IsEmpty());
  EXPECT_EQ(lines.RecordCount(), 0);
  lines.Append();
  lines.FieldByName("LIJNNUMMER").SetAsInteger(1);
  lines.FieldByName("ARTIKEL").SetAsString("Water");
  lines.Post();
  EXPECT_EQ(lines.FieldByName("Ordernr").AsInteger(), 3);
  EXPECT_EQ(Articles(), (std::vector<std::string>{"Water"}));

  // Closing the master lifts the range.
  orders.Close();
  EXPECT_EQ(lines.RecordCount(), 6);
}

TEST_P(TableKeysTest, FindNearestLandsOnTheNextKeyOrTheLast) {
  lines.SetIndexName("ORDER_ART");
  lines.Open();
  lines.FindNearest({1, std::string("D")});
  EXPECT_EQ(Article(), "Koffie");
  lines.FindNearest({2});
  EXPECT_EQ(Article(), "Cola");
  lines.FindNearest({9});
  EXPECT_EQ(Article(), "Water");
  EXPECT_TRUE(lines.Eof());
  // An exclusive lookup key goes past equal keys.
  lines.SetKey();
  lines.FieldByName("Ordernr").SetAsInteger(1);
  lines.FieldByName("ARTIKEL").SetAsString("Koffie");
  lines.SetKeyExclusive(true);
  lines.GotoNearest();
  EXPECT_EQ(Article(), "Thee");
}

TEST_P(TableKeysTest, RangesCountAndWalkOnlyTheirRows) {
  lines.Open();
  lines.SetRange({1}, {1});
  EXPECT_EQ(lines.RecordCount(), 3);
  EXPECT_EQ(Articles(), (std::vector<std::string>{"Koffie", "Cola", "Thee"}));
  lines.Prior();
  EXPECT_EQ(lines.RecNo(), 2);
  lines.SetRecNo(1);
  EXPECT_EQ(Article(), "Koffie");

  // Set through the key state: only index fields may be assigned; Cancel keeps the old key.
  lines.SetRangeStart();
  lines.FieldByName("Ordernr").SetAsInteger(1);
  lines.FieldByName("LIJNNUMMER").SetAsInteger(2);
  EXPECT_NE(ErrorOf([&] { lines.FieldByName("AANTAL").SetAsInteger(1); }).find("is not in the current index"),
            std::string::npos);
  lines.SetRangeEnd();  // posts the start key
  lines.FieldByName("Ordernr").SetAsInteger(2);
  lines.FieldByName("LIJNNUMMER").SetAsInteger(1);
  lines.ApplyRange();
  EXPECT_EQ(Articles(), (std::vector<std::string>{"Cola", "Thee", "Cola"}));
  lines.EditRangeEnd();
  lines.FieldByName("Ordernr").SetAsInteger(9);
  lines.Cancel();
  lines.ApplyRange();
  EXPECT_EQ(lines.RecordCount(), 3);

  // A start above the end leaves nothing.
  lines.SetRange({2}, {1});
  EXPECT_TRUE(lines.IsEmpty());
  EXPECT_EQ(lines.RecordCount(), 0);
  lines.CancelRange();
  EXPECT_EQ(lines.RecordCount(), 5);
}

TEST_P(TableKeysTest, LocateAndLookup) {
  EXPECT_EQ(ErrorOf([&] { lines.Locate("ARTIKEL", {std::string("Cola")}, {}); }).find("closed dataset") !=
                std::string::npos,
            true);
  lines.Open();
  EXPECT_TRUE(lines.Locate("Ordernr;ARTIKEL", {2, std::string("Water")}, {}));
  EXPECT_EQ(lines.FieldByName("LIJNNUMMER").AsInteger(), 2);
  EXPECT_FALSE(lines.Locate("ARTIKEL", {std::string("cola")}, {}));
  EXPECT_TRUE(lines.Locate("ARTIKEL", {std::string("cola")}, {.caseInsensitive = true}));
  EXPECT_EQ(lines.FieldByName("Ordernr").AsInteger(), 1);  // the first in key order
  EXPECT_FALSE(lines.Locate("ARTIKEL", {std::string("Kof")}, {}));
  EXPECT_TRUE(lines.Locate("ARTIKEL", {std::string("kof")}, {.caseInsensitive = true, .partialKey = true}));
  EXPECT_EQ(Article(), "Koffie");
  EXPECT_NE(ErrorOf([&] { lines.Locate("Ordernr;ARTIKEL", {1}, {}); })
                .find("Count of FieldNames (2) not equal counts of KeyValues (1)"),
            std::string::npos);

  lines.Last();
  const std::vector<db::Variant> found = lines.Lookup("Ordernr;LIJNNUMMER", {1, 3}, "ARTIKEL;Ordernr");
  EXPECT_EQ(found, (std::vector<db::Variant>{std::string("Thee"), 1}));
  EXPECT_TRUE(db::VarIsNull(lines.Lookup("ARTIKEL", {std::string("Bier")}, "Ordernr").at(0)));
  EXPECT_EQ(Article(), "Water");  // Lookup does not move
}

TEST_P(TableKeysTest, FiltersThroughTheRecordEvent) {
  lines.Open();
  // A handler that never assigns accept accepts every record.
  lines.OnFilterRecord = [](db::TDataSet&, bool&) {};
  lines.SetFiltered(true);
  EXPECT_EQ(lines.RecordCount(), 5);
  lines.OnFilterRecord = [](db::TDataSet& data, bool& accept) {
    accept = data.FieldByName("ARTIKEL").AsString() == "Cola";
  };
  lines.Refresh();
  EXPECT_EQ(lines.RecordCount(), 2);
  EXPECT_EQ(Articles(), (std::vector<std::string>{"Cola", "Cola"}));
  EXPECT_TRUE(lines.FindLast());
  EXPECT_EQ(lines.FieldByName("Ordernr").AsInteger(), 2);
  EXPECT_FALSE(lines.FindNext());
  // Not Filtered: the handler takes no part, in navigation and in FindNext.
  lines.SetFiltered(false);
  EXPECT_EQ(lines.RecordCount(), 5);
  EXPECT_TRUE(lines.FindFirst());
  EXPECT_TRUE(lines.FindNext());
  EXPECT_EQ(Article(), "Cola");
  EXPECT_TRUE(lines.FindNext());
  EXPECT_EQ(Article(), "Thee");
  // The filter text and the handler together: a record must pass both.
  lines.SetFilter("Ordernr = 2");
  lines.SetFiltered(true);
  EXPECT_EQ(lines.RecordCount(), 1);
  EXPECT_EQ(Articles(), (std::vector<std::string>{"Cola"}));
}

INSTANTIATE_TEST_SUITE_P(Storages, TableKeysTest, ::testing::Values(Storage::Disk, Storage::Memory),
                         [](const auto& info) { return info.param == Storage::Disk ? "Disk" : "Memory"; });

}  // namespace
}  // namespace dud
