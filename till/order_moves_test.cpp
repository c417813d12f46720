/*
 * Checks the order moves against a small stored database of two orders. The checks cover the
 * tables, line numbers and line totals after each move, whether the orders' totals still add up,
 * whether refused parts leave everything unchanged, and whether a failure forced at each post or
 * delete in turn leaves every order and line as stored. Each check reads the stored rows back with
 * a fresh SQL query rather than through the datasets that the moves work on.
 */
#include "till/order_moves.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/dataset/query_dataset.h"
#include "platform/db/field.h"
#include "till/data/order_totals.h"
#include "till/new_order.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using Rows = std::vector<std::vector<db::Variant>>;

// Two open orders of zone 1, "Tafel 1" and "Tafel 2", with lines whose totals are worked out as
// order entry works them out; "Tafel 1" is current.
class OrderMovesTest : public testing::TillProgramTest {
 protected:
  OrderMovesTest() {
    // Zone 1 is made current first because MoveLines and MoveOrder read the zone they move into
    // from TZone.
    dm.TZone.Locate("ID", {db::Variant(int32_t{1})}, {});
    // The second order is made first, so that "Tafel 1", made last, is the current order when each
    // test starts.
    second = NewOrder("Tafel 2", {{"THEE", 2, 2.40, 0, "21"}});
    // By the expectations below, PILS is 3 at 2.50 less 10 discount, 6.75 (67500 in Lines);
    // SPAGHETTI is 12.10 and CHIPS 3.00.
    first =
        NewOrder("Tafel 1",
                 {{"PILS", 3, 2.50, 10, "21"}, {"SPAGHETTI", 1, 12.10, 0, "12"}, {"CHIPS", 2, 1.5, 0, "06"}});
  }

  struct TLine {
    const char* article;
    double quantity;
    double price;
    double discount;
    const char* vat;
  };

  // Posts each line and stores its total, then works out the order's totals once, in the same
  // order of steps as the moves use; returns the order left current.
  int NewOrder(const std::string& table, const std::vector<TLine>& lines) {
    CreateOrder(dm, table);
    for (const TLine& line : lines) {
      dm.TOrderlyn.Append();
      dm.TOrderlyn.FieldByName("ARTIKEL").SetAsString(line.article);
      dm.TOrderlyn.FieldByName("AANTAL").SetAsFloat(line.quantity);
      dm.TOrderlyn.FieldByName("PRIJS").SetAsFloat(line.price);
      dm.TOrderlyn.FieldByName("LIJNKORTING").SetAsFloat(line.discount);
      dm.TOrderlyn.FieldByName("BTW").SetAsString(line.vat);
      dm.TOrderlyn.FieldByName("TAFEL").SetAsString(table);
      dm.TOrderlyn.FieldByName("Verkoper").SetAsString("Els");
      dm.TOrderlyn.Post();
      StoreLineTotal(dm.TOrderlyn);
    }
    UpdateTotals(dm);
    return Number();
  }

  int Number() const { return dm.TOrders.FieldByName("NUMMER").AsInteger(); }
  void GoTo(int order) { ASSERT_TRUE(dm.TOrders.Locate("NUMMER", {db::Variant(int32_t{order})}, {})); }

  // Opens a new query for each call and copies every row's field values, so the result is what is
  // stored and not what a dataset holds.
  Rows Select(const std::string& sql) {
    dud::TDUDQuery query;
    query.SetDatabaseName(dm.DUDDatabase1.DatabaseName());
    query.SetSQL({sql});
    query.Open();
    Rows rows;
    for (; !query.Eof(); query.Next()) {
      auto& row = rows.emplace_back();
      for (int i = 0; i < query.FieldCount(); ++i) row.push_back(query.Fields(i).Value());
    }
    return rows;
  }
  // Article, quantity, line total (to 4 decimals), table and line number of an order's lines.
  std::vector<std::string> Lines(int order) {
    std::vector<std::string> lines;
    for (const auto& row :
         Select("select ARTIKEL, AANTAL, LYNTOTAAL, TAFEL, LIJNNUMMER from Orderlyn where Ordernr = " +
                std::to_string(order) + " order by LIJNNUMMER"))
      lines.push_back(db::VarToString(row[0]) + " " + db::VarToString(row[1]) + " " +
                      std::to_string(static_cast<int>(std::lround(db::VarToDouble(row[2]) * 10000))) + " " +
                      db::VarToString(row[3]) + " #" + db::VarToString(row[4]));
    return lines;
  }
  long double TotalIncl(int order) {
    const Rows rows = Select("select TOTAALINCL from ORDERS where NUMMER = " + std::to_string(order));
    // Gives -1 when the order row is gone, which tells a removed order apart from an emptied one,
    // whose total is 0.
    return rows.empty() ? -1 : db::VarToDouble(rows[0][0]);
  }
  // Every order and every line as stored.
  std::pair<Rows, Rows> Stored() {
    // Both tables are read whole and in a fixed order, so equal snapshots mean no row was added,
    // removed or changed.
    return {Select("select * from ORDERS order by NUMMER"),
            Select("select * from Orderlyn order by Ordernr, LIJNNUMMER")};
  }

  int first = 0;
  int second = 0;
};

TEST_F(OrderMovesTest, LinesMoveToANewOrderOfTheTableOrToItsOpenOrder) {
  const long double before = TotalIncl(first) + TotalIncl(second);
  // The parts are given out of order. They are sorted by line number, so PILS lands as #1 and
  // CHIPS as #2 in a new order, because Tafel 3 has none open.
  const int third = MoveLines(dm, {{3, {}}, {1, {}}}, "Tafel 3");
  EXPECT_EQ(Number(), first) << "the order moved from stays current";
  EXPECT_EQ(Lines(first), (std::vector<std::string>{"SPAGHETTI 1 121000 Tafel 1 #2"}));
  EXPECT_EQ(Lines(third), (std::vector<std::string>{"PILS 3 67500 Tafel 3 #1", "CHIPS 2 30000 Tafel 3 #2"}));
  EXPECT_NEAR(TotalIncl(first) + TotalIncl(second) + TotalIncl(third), before, 1e-9);
  // Onto an open order of that table: after its own lines.
  EXPECT_EQ(MoveLines(dm, {{2, {}}}, "Tafel 2"), second);
  EXPECT_EQ(Lines(second),
            (std::vector<std::string>{"THEE 2 48000 Tafel 2 #1", "SPAGHETTI 1 121000 Tafel 2 #2"}));
  EXPECT_TRUE(Lines(first).empty());
  // MoveLines leaves the emptied order in place with a total of 0, unlike MoveOrder below, which
  // removes it.
  EXPECT_EQ(TotalIncl(first), 0);
  EXPECT_NEAR(TotalIncl(second), 4.80 + 12.10, 1e-9);
}

TEST_F(OrderMovesTest, AWholeOrderIsRenamedOrJoinsTheOpenOrderOfItsNewTable) {
  // No order of Tafel 9 is open, so the order is renamed and keeps its number.
  EXPECT_EQ(MoveOrder(dm, "Tafel 9"), first);
  EXPECT_EQ(dm.TOrders.FieldByName("TAFEL").AsString(), "Tafel 9");
  EXPECT_EQ(Lines(first).front(), "PILS 3 67500 Tafel 9 #1");
  const long double total = TotalIncl(first) + TotalIncl(second);
  // Tafel 2 is now open, so this is a merge: the four lines follow THEE as #2 to #4, in their old
  // order.
  EXPECT_EQ(MoveOrder(dm, "Tafel 2"), second);
  EXPECT_EQ(Number(), second);
  EXPECT_EQ(TotalIncl(first), -1) << "the emptied order is removed";
  EXPECT_EQ(Lines(second),
            (std::vector<std::string>{"THEE 2 48000 Tafel 2 #1", "PILS 3 67500 Tafel 2 #2",
                                      "SPAGHETTI 1 121000 Tafel 2 #3", "CHIPS 2 30000 Tafel 2 #4"}));
  EXPECT_NEAR(TotalIncl(second), total, 1e-9);
}

TEST_F(OrderMovesTest, MergingJoinsAnotherOrderIntoTheCurrentOne) {
  const long double total = TotalIncl(first) + TotalIncl(second);
  MergeOrders(dm, second);
  EXPECT_EQ(Number(), first);
  EXPECT_EQ(Lines(first).back(), "THEE 2 48000 Tafel 1 #4");
  EXPECT_NEAR(TotalIncl(first), total, 1e-9);
  EXPECT_EQ(TotalIncl(second), -1);
  // The self-merge is refused before any change, and 999 is refused because it cannot be located;
  // the line count shows neither left anything behind.
  EXPECT_THROW(MergeOrders(dm, first), std::runtime_error);
  EXPECT_THROW(MergeOrders(dm, 999), std::runtime_error);
  EXPECT_EQ(Lines(first).size(), 4u);
}

// Part of a discounted line: the rest keeps its discount, and the two parts' totals add up to the
// line's.
TEST_F(OrderMovesTest, SplittingOffPartOfALineKeepsItsDiscountOnBothParts) {
  const long double total = TotalIncl(first);
  // One of PILS's 3 moves: the rest is 2 × 2.50 less 10 = 4.50 (45000) and the part is 2.25
  // (22500), which together make the line's 6.75.
  const int split = SplitOff(dm, {{1, 1.0}, {3, {}}});
  EXPECT_EQ(Number(), split);
  EXPECT_EQ(dm.TOrders.FieldByName("TAFEL").AsString(), "Tafel 1");
  EXPECT_EQ(dm.TOrders.FieldByName("Zones").AsInteger(), 1);
  EXPECT_EQ(Lines(first),
            (std::vector<std::string>{"PILS 2 45000 Tafel 1 #1", "SPAGHETTI 1 121000 Tafel 1 #2"}));
  EXPECT_EQ(Lines(split), (std::vector<std::string>{"PILS 1 22500 Tafel 1 #1", "CHIPS 2 30000 Tafel 1 #2"}));
  EXPECT_NEAR(TotalIncl(first) + TotalIncl(split), total, 1e-9);
}

TEST_F(OrderMovesTest, PartsThatCannotBeTakenAreRefusedAndNothingChanges) {
  const auto stored = Stored();
  const std::pair<const char*, std::vector<TLinePart>> refused[] = {
      {"nothing chosen", {}},
      {"no such line", {{7, {}}}},
      {"more than the line has", {{1, 4.0}}},
      {"nothing of a line", {{1, 0.0}}},
      {"a negative part", {{1, -1.0}}},
      {"a line twice", {{2, {}}, {2, {}}}},
  };
  for (const auto& [name, parts] : refused) {
    SCOPED_TRACE(name);
    EXPECT_THROW(SplitOff(dm, parts), std::runtime_error);
    EXPECT_THROW(MoveLines(dm, parts, "Tafel 2"), std::runtime_error);
    EXPECT_EQ(Stored(), stored);
    EXPECT_EQ(Number(), first);
  }
}

struct TOperation {
  const char* name;
  std::function<void(TDm& dm, int second)> run;
};

// Each public move, with whole and part lines, going to new and to open orders; only Merge uses
// the order number passed in.
const TOperation kOperations[] = {
    {"LinesToANewTable",
     [](TDm& dm, int) {
       MoveLines(dm, {{1, 2.0}, {2, {}}}, "Tafel 5");
     }},
    {"LinesToAnOpenOrder",
     [](TDm& dm, int) {
       MoveLines(dm, {{1, {}}, {3, 1.0}}, "Tafel 2");
     }},
    {"OrderRenamed", [](TDm& dm, int) { MoveOrder(dm, "Tafel 5"); }},
    {"OrderToAnOpenOrder", [](TDm& dm, int) { MoveOrder(dm, "Tafel 2"); }},
    {"Merge", [](TDm& dm, int second) { MergeOrders(dm, second); }},
    {"Split",
     [](TDm& dm, int) {
       SplitOff(dm, {{1, 1.0}, {2, {}}});
     }},
};

class OrderMoveFailureTest : public OrderMovesTest, public ::testing::WithParamInterface<TOperation> {};

// A failure at any step of the operation (each post and each delete of an order or a line in turn)
// leaves every order and line exactly as stored before, with the same order current.
TEST_P(OrderMoveFailureTest, AFailureAtAnyStepLeavesBothOrdersAsTheyWere) {
  const auto stored = Stored();
  std::vector<db::TDataSet*> dataSets = {&dm.TOrders, &dm.TOrderlyn};
  // The number of the post or delete that is made to fail; it grows until a run completes without
  // failing.
  int failAt = 1;
  for (;; ++failAt) {
    SCOPED_TRACE("failing step " + std::to_string(failAt));
    int steps = 0;
    for (db::TDataSet* dataSet : dataSets) {
      // One counter is shared by both datasets, so the posts and deletes of orders and lines count
      // as one sequence; the hook throws on the failAt-th one, before that step reaches the table.
      const auto fail = [&steps, failAt](db::TDataSet&) {
        if (++steps == failAt) throw std::runtime_error("disk full");
      };
      dataSet->BeforePost = fail;
      dataSet->BeforeDelete = fail;
    }
    bool failed = false;
    try {
      GetParam().run(dm, second);
    } catch (const std::runtime_error&) {
      failed = true;
    }
    // The hooks are cleared before the checks and the next run, because they capture steps, which
    // ends with this iteration.
    for (db::TDataSet* dataSet : dataSets) {
      dataSet->BeforePost = nullptr;
      dataSet->BeforeDelete = nullptr;
    }
    if (!failed) break;  // no step failed: the operation went through
    EXPECT_EQ(Stored(), stored);
    EXPECT_EQ(Number(), first);
    // The transaction must be closed, and the lines' controls enabled again, even though the
    // exception left the TControlsDisabled scope.
    EXPECT_FALSE(dm.DUDDatabase1.InTransaction());
    EXPECT_FALSE(dm.TOrderlyn.ControlsDisabled());
  }
  // At least three steps were failed in turn, which shows the hooks reached the operation.
  EXPECT_GT(failAt, 3) << "the operation has steps that can fail";
  EXPECT_NE(Stored(), stored) << "once nothing fails the operation is stored";
}

INSTANTIATE_TEST_SUITE_P(Operations, OrderMoveFailureTest, ::testing::ValuesIn(kOperations),
                         [](const ::testing::TestParamInfo<TOperation>& info) { return info.param.name; });

}  // namespace
}  // namespace till
