/*
 * Tests SettleCurrentOrder on an order "Tafel 7" that is made fresh for each test. Declining
 * aborts with nothing changed. Accepting moves the lines into history unchanged, marks the order
 * paid and records one settlement. Payments are checked against the total before they are stored.
 * Failures are injected through a missing table, BeforePost hooks and a payment already stored.
 * After any of them, the order, its lines, history and the settlement and payment tables are all
 * as they were.
 */
#include "till/settlement.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <functional>
#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "till/data/clock_values.h"
#include "till/data/order_totals.h"
#include "till/data/payments.h"
#include "till/data/own_tables.h"
#include "till/new_order.h"
#include "till/testing/till_program_support.h"

namespace till {
namespace {

using Row = std::vector<db::Variant>;

// An order "Tafel 7" with three lines, and what settling it asks.
class SettlementTest : public testing::TillProgramTest {
 protected:
  // Each test starts with the order made and current, but with no lines until AddLines.
  SettlementTest() { CreateOrder(dm, "Tafel 7"); }
  void AddLines() {
    // The line totals come to quantity times 2.5: 5, 2.5 and 7.5. "Pils" leaves its memo null, and
    // "Koffie" has a two-line memo, so the history comparison covers nulls and line breaks.
    const std::tuple<const char*, double, const char*> lines[] = {
        {"Pils", 2, ""}, {"Steak", 1, "Saignant"}, {"Koffie", 3, "Zonder suiker\nen snel"}};
    for (const auto& [article, quantity, text] : lines) {
      dm.TOrderlyn.Append();
      dm.TOrderlyn.FieldByName("ARTIKEL").SetAsString(article);
      dm.TOrderlyn.FieldByName("AANTAL").SetAsFloat(quantity);
      dm.TOrderlyn.FieldByName("LYNTOTAAL").SetAsCurrency(quantity * 2.5);
      dm.TOrderlyn.FieldByName("TAFEL").SetAsString("Tafel 7");
      if (*text != '\0') dm.TOrderlyn.FieldByName("MEMO").SetAsString(text);  // else null
      dm.TOrderlyn.Post();
    }
  }
  // Reads each record's field values in dataset order. It leaves the dataset at Eof.
  static std::vector<Row> Rows(db::TDataSet& dataSet) {
    std::vector<Row> rows;
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
      Row& row = rows.emplace_back();
      for (int i = 0; i < dataSet.FieldCount(); ++i) row.push_back(dataSet.Fields(i).Value());
    }
    return rows;
  }
  // History is opened only to be read and is closed again, just as Historiek leaves it closed.
  std::vector<Row> History() {
    dm.THistoriek.Open();
    std::vector<Row> rows = Rows(dm.THistoriek);
    dm.THistoriek.Close();
    return rows;
  }
  // Settles without askPayments, so no payments are asked for or stored. The confirm callback
  // records each question and gives the fixed answer.
  void Settle(bool yes) {
    SettleCurrentOrder(dm, [this, yes](const std::string& question) {
      questions.push_back(question);
      return yes;
    });
  }
  bool Paid() const { return dm.TOrders.FieldByName("BETAALD").AsBoolean(); }

  std::vector<std::string> questions;
};

TEST_F(SettlementTest, MovesTheOrdersLinesToHistoryWithTheSameValues) {
  AddLines();
  const std::vector<Row> lines = Rows(dm.TOrderlyn);
  ASSERT_EQ(lines.size(), 3u);
  Settle(true);
  // The question puts "Tafel " before the TAFEL value, which here is already "Tafel 7".
  EXPECT_EQ(questions, (std::vector<std::string>{"Tafel Tafel 7 betaald ?"}));
  EXPECT_TRUE(Paid());
  EXPECT_TRUE(dm.TOrderlyn.IsEmpty());
  EXPECT_EQ(History(), lines);  // nulls and the whole memo included
  EXPECT_FALSE(dm.THistoriek.Active());
  const std::unique_ptr<dud::TDUDTable> settlements = OpenOwnTable(dm, "TAfrekeningen");
  ASSERT_EQ(settlements->RecordCount(), 1);
  EXPECT_EQ(settlements->FieldByName("ORDERNR").AsInteger(), dm.TOrders.FieldByName("NUMMER").AsInteger());
  EXPECT_EQ(settlements->FieldByName("TAFEL").AsString(), "Tafel 7");
  EXPECT_EQ(settlements->FieldByName("TOTAALINCL").AsCurrency(), dm.TOrders.FieldByName("TOTAALINCL").AsCurrency());
  // TIJDSTIP is a day count, so 1.0 / 24 / 60 allows one minute.
  EXPECT_NEAR(settlements->FieldByName("TIJDSTIP").AsDateTime(), Now(), 1.0 / 24 / 60);
  EXPECT_FALSE(dm.TOrderlyn.ControlsDisabled());
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// With no lines, the move loop ends at once, but the order is still marked paid.
TEST_F(SettlementTest, AnOrderWithoutLinesIsMarkedPaidAndCopiesNothing) {
  Settle(true);
  EXPECT_TRUE(Paid());
  EXPECT_TRUE(History().empty());
}

TEST_F(SettlementTest, DecliningChangesNothing) {
  AddLines();
  // Declining throws the silent abort before any table is opened or changed.
  EXPECT_THROW(Settle(false), db::EAbort);
  EXPECT_FALSE(Paid());
  EXPECT_EQ(dm.TOrderlyn.RecordCount(), 3);
  EXPECT_TRUE(History().empty());
}

// Wherever a settlement fails, nothing of it stays: the order is unpaid and current, with every
// line, and history holds nothing of it.
TEST_F(SettlementTest, AFailureAnywhereUndoesTheWholeSettlement) {
  // Three points of failure. A missing history table fails before any line is copied. The second
  // history post fails after the first line is copied and deleted. The order's post fails after
  // every line has moved.
  const std::pair<const char*, std::function<void(TDm&)>> failures[] = {
      {"history table missing", [](TDm& dm) { dm.THistoriek.SetTableName("HISTORIEK_WEG"); }},
      {"second line fails",
       [](TDm& dm) {
         // The counter lives in the mutable lambda, so it starts from zero each time the hook is
         // installed.
         dm.THistoriek.BeforePost = [posts = 0](db::TDataSet&) mutable {
           if (++posts == 2) throw std::runtime_error("disk full");
         };
       }},
      {"marking paid fails",
       [](TDm& dm) { dm.TOrders.BeforePost = [](db::TDataSet&) { throw std::runtime_error("disk full"); }; }},
  };
  AddLines();
  const std::vector<Row> lines = Rows(dm.TOrderlyn);
  dm.TOrderlyn.Last();
  for (const auto& [name, fail] : failures) {
    SCOPED_TRACE(name);
    // Each round clears every failure before installing its own, so only one is in force at a
    // time.
    dm.THistoriek.SetTableName("HISTORIEK");
    dm.THistoriek.BeforePost = nullptr;
    dm.TOrders.BeforePost = nullptr;
    fail(dm);
    EXPECT_ANY_THROW(Settle(true));
    EXPECT_FALSE(Paid());
    EXPECT_EQ(dm.TOrders.State(), db::dsBrowse);
    EXPECT_EQ(dm.TOrders.FieldByName("TAFEL").AsString(), "Tafel 7");
    EXPECT_FALSE(dm.DUDDatabase1.InTransaction());
    EXPECT_EQ(Rows(dm.TOrderlyn), lines);
    // The table name is set back before reading history, because the first case leaves it pointing
    // at a missing table.
    dm.THistoriek.SetTableName("HISTORIEK");
    EXPECT_TRUE(History().empty());
    // The settlement table exists because it is made before the transaction. Only its record is
    // rolled back.
    EXPECT_TRUE(OpenOwnTable(dm, "TAfrekeningen")->IsEmpty());
    EXPECT_FALSE(dm.TOrderlyn.ControlsDisabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  }
  // Once the cause is gone the same order settles.
  dm.TOrders.BeforePost = nullptr;
  dm.THistoriek.BeforePost = nullptr;
  // The same order settles, since every failed attempt left it unpaid with all its lines.
  Settle(true);
  EXPECT_TRUE(Paid());
  EXPECT_EQ(History(), lines);
}

// The payments asked for are stored with the settled order; they must add up to its total to the
// cent. Giving up paying changes nothing.
TEST_F(SettlementTest, ThePaymentsAreStoredWithTheSettledOrder) {
  AddLines();  // 2 x 2,5 + 1 x 2,5 + 3 x 2,5
  // UpdateTotals sets TOTAALINCL to 5 + 2.5 + 7.5 = 15.00, which is asked for as 1500 cents.
  UpdateTotals(dm);
  const int order = dm.TOrders.FieldByName("NUMMER").AsInteger();
  std::vector<int64_t> asked;
  // Makes an askPayments that records each due amount it is asked about and returns the given
  // payments.
  const auto paying = [&asked](std::optional<std::vector<TPayment>> payments) {
    return [&asked, payments](int64_t due) {
      asked.push_back(due);
      return payments;
    };
  };
  const auto settle = [this](const TAskPayments& askPayments) {
    SettleCurrentOrder(dm, [](const std::string&) { return true; }, askPayments);
  };
  EXPECT_THROW(settle(paying(std::nullopt)), db::EAbort);
  // A single payment of 1400 against 1500 due is refused before anything is stored.
  EXPECT_THROW(settle(paying(std::vector<TPayment>{{0, "Kaart", 1400, 1400, 0}})), std::runtime_error);
  EXPECT_FALSE(Paid());
  EXPECT_EQ(dm.TOrderlyn.RecordCount(), 3);
  // Both refused attempts were asked about the same 1500 cents.
  EXPECT_EQ(asked, (std::vector<int64_t>{1500, 1500}));
  const std::vector<TPayment> payments = {{0, "Kaart", 1000, 1000, 0}, {0, "Contant", 500, 2000, 1500}};
  settle(paying(payments));
  EXPECT_TRUE(Paid());
  EXPECT_EQ(StoredPayments(dm, order), payments);
}

TEST_F(SettlementTest, AFailureWhileStoringThePaymentsUndoesTheWholeSettlement) {
  AddLines();
  UpdateTotals(dm);
  const int order = dm.TOrders.FieldByName("NUMMER").AsInteger();
  const std::vector<Row> lines = Rows(dm.TOrderlyn);
  // A payment already stored under the order's first number makes storing the payments fail.
  const std::unique_ptr<dud::TDUDTable> stored = OpenOrCreateOwnTable(dm, "TBetalingen");
  RecordPayments(*stored, order, {{0, "Bon", 1, 1, 0}});
  // Paying exactly the amount due passes the sum check, so the failure can only come from storing.
  const auto byCard = [](int64_t due) { return std::vector<TPayment>{{0, "Kaart", due, due, 0}}; };
  EXPECT_ANY_THROW(SettleCurrentOrder(dm, [](const std::string&) { return true; }, byCard));
  EXPECT_FALSE(Paid());
  EXPECT_EQ(Rows(dm.TOrderlyn), lines);
  EXPECT_TRUE(History().empty());
  EXPECT_TRUE(OpenOwnTable(dm, "TAfrekeningen")->IsEmpty());
  // The earlier payment is left alone, because the settlement's own payment was rolled back.
  EXPECT_EQ(StoredPayments(dm, order), (std::vector<TPayment>{{0, "Bon", 1, 1, 0}}));
}

}  // namespace
}  // namespace till
