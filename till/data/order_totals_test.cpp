/*
 * Checks the order money functions on a TDm opened in a test till directory, with five VAT codes
 * written in SetUp. Each case appends a new order, makes it current and gives its lines LYNTOTAAL
 * and BTW directly, without StoreLineTotal. The tests compare the stored totals, the split's slots
 * and captions, the current line after a walk, and what a failed walk or store leaves behind.
 */
#include "till/data/order_totals.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/db/field.h"
#include "platform/os/locale.h"
#include "till/data/data_module.h"
#include "till/data/till_test_support.h"

namespace till {
namespace {

// One order line: its LYNTOTAAL and its VAT code.
struct Line {
  double total;
  const char* code;  // nullptr for none
};

// One order for TotalsAndSplitOfMixedOrders, with its expected TOTAAL, BTW1 and the two captions.
struct TotalsCase {
  const char* name;
  std::vector<Line> lines;
  double excluding, vat;
  const char* rates;
  const char* vats;
};

// VAT codes: 1 and 2 include VAT at 21 % and 6 %, 3 and 4 exclude it at 21 % and 5 %, 0 is 0 %.
class OrderTotals : public ::testing::Test {
 protected:
  void SetUp() override {
    // The Belgian locale gives a decimal comma, which expected captions such as "1,69" rely on.
    os::SetEngineLocale("nl_BE");
    const std::tuple<const char*, double, const char*> codes[] = {
        {"1", 21, ""}, {"2", 6, "I"}, {"3", 21, "E"}, {"4", 5, "E"}, {"0", 0, ""}};
    for (const auto& [code, percentage, type] : codes) {
      dm.TBtw.Append();
      dm.TBtw.FieldByName("Nummer").SetAsString(code);
      dm.TBtw.FieldByName("Percentage").SetAsFloat(percentage);
      dm.TBtw.FieldByName("Type").SetAsString(type);
      dm.TBtw.Post();
    }
  }

  // A new order with these lines, current.
  void AddOrder(const std::vector<Line>& lines) {
    dm.TOrders.Append();
    dm.TOrders.Post();
    for (const Line& line : lines) {
      dm.TOrderlyn.Append();
      dm.TOrderlyn.FieldByName("LYNTOTAAL").SetAsCurrency(line.total);
      // A null code leaves BTW null on the line.
      if (line.code) dm.TOrderlyn.FieldByName("BTW").SetAsString(line.code);
      dm.TOrderlyn.Post();
    }
  }

  testing::TillDirectory till{false};
  // The handler given to TDm is a bare throw, which rethrows the exception being handled.
  TDm dm{till.ProgramPath(), [] { throw; }};
};

TEST_F(OrderTotals, TotalsAndSplitOfMixedOrders) {
  // Tracing "prices including VAT": code 1's lines sum to 9.75, so 9.75 / 1.21 ≈ 8.0579 with VAT ≈
  // 1.6921, shown as "1,69". 2.00 / 1.06 ≈ 1.8868 with VAT ≈ 0.1132, shown as "0,11". In "mixed
  // kinds of one rate", codes 3 and 1 each give 10 plus 2.1 but keep separate slots.
  const TotalsCase cases[] = {
      {"no lines", {}, 0, 0, "", ""},
      {"prices including VAT",
       {{6.75, "1"}, {2.00, "2"}, {3.00, "1"}},
       9.75 / 1.21 + 2.00 / 1.06,
       (9.75 / 1.21) * 0.21 + (2.00 / 1.06) * 0.06,
       "21%    6%    ",
       "1,69   0,11   "},
      {"excluding VAT", {{10, "3"}}, 10, 2.1, "21%    ", "2,1   "},
      {"mixed kinds of one rate", {{10, "3"}, {12.1, "1"}}, 20, 4.2, "21%    21%    ", "2,1   2,1   "},
      {"a cent tie goes to the even cent", {{2.5, "4"}}, 2.5, 0.125, "5%    ", "0,12   "},
      {"and up when that is even", {{3.5, "4"}}, 3.5, 0.175, "5%    ", "0,18   "},
      {"no VAT", {{4, "0"}}, 4, 0, "0%    ", "0   "},
      // An unknown code adds no VAT; a line without a code is left out of the split.
      {"unknown or no code", {{5, "9"}, {7, nullptr}, {10, "3"}}, 22, 2.1, "0%    21%    ", "0   2,1   "},
      {"excluding VAT is held to four decimals", {{1.00007, "3"}}, 1.0001, 0.210021, "21%    ", "0,21   "},
  };
  // The cases share one fixture, so each case's order stays in the tables while the next one is
  // added.
  for (const TotalsCase& c : cases) {
    SCOPED_TRACE(c.name);
    AddOrder(c.lines);
    UpdateTotals(dm);
    EXPECT_NEAR(dm.TOrders.FieldByName("TOTAAL").AsCurrency(), c.excluding, 1e-9);
    EXPECT_NEAR(dm.TOrders.FieldByName("BTW1").AsCurrency(), c.vat, 1e-9);
    // Exact equality holds because TOTAALINCL is stored as the sum of the two stored values.
    EXPECT_EQ(dm.TOrders.FieldByName("TOTAALINCL").AsCurrency(),
              dm.TOrders.FieldByName("TOTAAL").AsCurrency() + dm.TOrders.FieldByName("BTW1").AsCurrency());
    const TBtwSplit split = SplitsBtw(dm);
    EXPECT_EQ(split.rates, c.rates);
    EXPECT_EQ(split.vats, c.vats);
  }
}

TEST_F(OrderTotals, LinesOfOneCodeShareASlotInTheOrderMet) {
  // The code "2" lines, 2 + 3 = 5 at 6 % included, share one slot with VAT 5 − 5 / 1.06. Each
  // "123" line makes a slot truncated to "12" that the next "123" cannot match, which gives four
  // slots.
  AddOrder({{2, "2"}, {12.1, "1"}, {3, "2"}, {1, "123"}, {1, "123"}});
  const TBtwSplit split = SplitsBtw(dm);
  ASSERT_EQ(split.codes.size(), 4u);
  EXPECT_EQ(split.codes[0].code, "2");
  EXPECT_NEAR(static_cast<double>(split.codes[0].vat), 5 - 5 / 1.06, 1e-12);
  EXPECT_EQ(split.codes[1].code, "1");
  // A code longer than a slot holds never finds the slot it made.
  EXPECT_EQ(split.codes[2].code, "12");
  EXPECT_EQ(split.codes[3].code, "12");
}

TEST_F(OrderTotals, EveryCodeOfALargeOrderHasItsSlot) {
  // Five known codes and seven unknown ones give twelve slots in the order met, each unknown code
  // a 0 % slot of its own.
  const std::vector<std::string> codes = {"1", "2", "3", "4", "0", "a", "b", "c", "d", "e", "f", "g"};
  std::vector<Line> lines;
  for (const std::string& code : codes) lines.push_back({1, code.c_str()});
  AddOrder(lines);
  const TBtwSplit split = SplitsBtw(dm);
  ASSERT_EQ(split.codes.size(), codes.size());
  EXPECT_EQ(split.codes.back().code, "g");
  std::string rates = "21%    6%    21%    5%    0%    ";
  for (int unknown = 0; unknown < 7; ++unknown) rates += "0%    ";
  EXPECT_EQ(split.rates, rates);
}

TEST_F(OrderTotals, TheCurrentLineStaysCurrent) {
  AddOrder({{1, "1"}, {2, "2"}, {3, "3"}});
  // First and then Next make the second line, LIJNNUMMER 2, current before the walks.
  dm.TOrderlyn.First();
  dm.TOrderlyn.Next();
  UpdateTotals(dm);
  SplitsBtw(dm);
  EXPECT_EQ(dm.TOrderlyn.FieldByName("LIJNNUMMER").AsInteger(), 2);
  // The walks must also leave the bound controls enabled.
  EXPECT_FALSE(dm.TOrderlyn.ControlsDisabled());
}

// A walk or a store that fails leaves the totals stored before and raises.
TEST_F(OrderTotals, AFailureKeepsThePreviousTotals) {
  AddOrder({{10, "3"}});
  // A first complete store: 10 excluding at 21 % gives TOTAAL 10 and TOTAALINCL 12.1.
  UpdateTotals(dm);
  // Two more lines of 5 without a code mean a complete walk would now store TOTAAL 20, so reading
  // 10 afterwards shows that nothing was stored.
  for (int line = 0; line < 2; ++line) {
    dm.TOrderlyn.Append();
    dm.TOrderlyn.FieldByName("LYNTOTAAL").SetAsCurrency(5);
    dm.TOrderlyn.Post();
  }
  const std::pair<const char*, std::function<void()>> failures[] = {
      {"the walk fails on its third line",
       [this] {
         // The counter lives in the mutable lambda. First and two Next calls make three scrolls,
         // so the walk fails on reaching the third line.
         dm.TOrderlyn.AfterScroll = [scrolls = 0](db::TDataSet&) mutable {
           if (++scrolls == 3) throw std::runtime_error("read error");
         };
       }},
      {"storing fails",
       [this] { dm.TOrders.BeforePost = [](db::TDataSet&) { throw std::runtime_error("disk full"); }; }},
  };
  for (const auto& [name, fail] : failures) {
    SCOPED_TRACE(name);
    fail();
    EXPECT_THROW(UpdateTotals(dm), std::runtime_error);
    // The hooks are cleared before the checks read the order and before the next case runs.
    dm.TOrderlyn.AfterScroll = nullptr;
    dm.TOrders.BeforePost = nullptr;
    // Browse state shows that the edit was cancelled rather than left open.
    EXPECT_EQ(dm.TOrders.State(), db::dsBrowse);
    EXPECT_DOUBLE_EQ(dm.TOrders.FieldByName("TOTAAL").AsCurrency(), 10);
    EXPECT_DOUBLE_EQ(dm.TOrders.FieldByName("TOTAALINCL").AsCurrency(), 12.1);
  }
}

TEST_F(OrderTotals, WithoutAnOrderNothingIsStored) {
  UpdateTotals(dm);
  EXPECT_EQ(dm.TOrders.RecordCount(), 0);
  EXPECT_EQ(dm.TOrders.State(), db::dsBrowse);
}

}  // namespace
}  // namespace till
