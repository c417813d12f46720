#include "till/data/day_closing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "platform/os/locale.h"
#include "till/data/data_module.h"
#include "till/data/own_tables.h"
#include "till/data/payments.h"
#include "till/data/till_test_support.h"

namespace till {
namespace {

struct HistoryLine {
  int group;
  const char* vatCode;  // the demo's: "21" and "12" include VAT, "06" excludes it
  double price, quantity, discount;
};

constexpr double kSecond = 1.0 / 24 / 60 / 60;

// The demo database with settled orders written straight into the history, at chosen times.
class DayClosing : public ::testing::Test {
 protected:
  void SetUp() override {
    os::SetEngineLocale("nl_BE");
    dm.THistoriek.Open();
    settlements = OpenOwnTable(dm, "TAfrekeningen");
  }
  void Settle(int order, double when, const std::string& waiter, long double total,
              const std::vector<HistoryLine>& lines) {
    for (int number = 1; const HistoryLine& line : lines) {
      dm.THistoriek.Append();
      dm.THistoriek.FieldByName("Ordernr").SetAsInteger(order);
      dm.THistoriek.FieldByName("LIJNNUMMER").SetAsInteger(number++);
      dm.THistoriek.FieldByName("GROEP").SetAsInteger(line.group);
      dm.THistoriek.FieldByName("BTW").SetAsString(line.vatCode);
      dm.THistoriek.FieldByName("NETTO").SetAsCurrency(line.price);
      dm.THistoriek.FieldByName("AANTAL").SetAsFloat(line.quantity);
      dm.THistoriek.FieldByName("LYNTOTAAL").SetAsCurrency(line.price * line.quantity * (1 - line.discount / 100));
      dm.THistoriek.Post();
    }
    settlements->Append();
    settlements->FieldByName("ORDERNR").SetAsInteger(order);
    settlements->FieldByName("TIJDSTIP").SetAsDateTime(when);
    settlements->FieldByName("VERKOPER").SetAsString(waiter);
    settlements->FieldByName("TOTAALINCL").SetAsCurrency(static_cast<double>(total));
    settlements->Post();
  }
  std::string GroupName(int id) {
    return db::VarToString(dm.THoofdgroep.Lookup("Id", {db::Variant(int32_t{id})}, "Naam")[0]);
  }

  testing::TillDirectory till{true};
  TDm dm{till.ProgramPath(), [] { throw; }};
  std::unique_ptr<dud::TDUDTable> settlements;
  const double t0 = 46000.5;  // a day at noon
};

// Two waiters, two main groups, VAT included (21 %, 12 %) and excluded (6 %), a discount, an open
// table: every figure of the report.
TEST_F(DayClosing, TheFiguresOfAPeriod) {
  Settle(10, t0, "Jan", 19.54, {{1, "21", 2.50, 4, 0}, {2, "06", 10, 1, 10}});
  Settle(11, t0 + 60 * kSecond, "Els", 12.10, {{1, "12", 12.10, 1, 0}});
  dm.TOrders.Append();
  dm.TOrders.FieldByName("TOTAALINCL").SetAsCurrency(5);
  dm.TOrders.Post();

  const TClosingFigures figures = ComputeClosing(dm, 0, t0 + 1);
  EXPECT_EQ(figures.orders, 2);
  EXPECT_NEAR(static_cast<double>(figures.total), 31.64, 1e-9);
  ASSERT_EQ(figures.rates.size(), 3u);
  const double expected[][4] = {{21, 8.26, 1.74, 10.00}, {12, 10.80, 1.30, 12.10}, {6, 9.00, 0.54, 9.54}};
  for (size_t i = 0; i < 3; ++i) {
    SCOPED_TRACE(expected[i][0]);
    EXPECT_EQ(figures.rates[i].percentage, expected[i][0]);
    EXPECT_NEAR(static_cast<double>(figures.rates[i].excluding), expected[i][1], 1e-9);
    EXPECT_NEAR(static_cast<double>(figures.rates[i].vat), expected[i][2], 1e-9);
    EXPECT_NEAR(static_cast<double>(figures.rates[i].including), expected[i][3], 1e-9);
  }
  ASSERT_EQ(figures.waiters.size(), 2u);
  EXPECT_EQ(figures.waiters[0].name, "Els");
  EXPECT_NEAR(static_cast<double>(figures.waiters[1].amount), 19.54, 1e-9);
  ASSERT_EQ(figures.groups.size(), 2u);
  EXPECT_EQ(figures.groups[0].name, GroupName(1));
  EXPECT_NEAR(static_cast<double>(figures.groups[0].amount), 22.10, 1e-9);
  EXPECT_NEAR(static_cast<double>(figures.groups[1].amount), 9.54, 1e-9);
  EXPECT_NEAR(static_cast<double>(figures.discounts), 1.00, 1e-9);
  EXPECT_EQ(figures.openOrders, 1);
  EXPECT_NEAR(static_cast<double>(figures.openValue), 5, 1e-9);
}

// A Z closes the period up to and with its end: a settlement a second before belongs to it, one a
// second after to the next; a Z of a period without settlements is refused, and a stored Z reads
// back as it was printed.
TEST_F(DayClosing, AZClosesItsPeriodOnce) {
  Settle(20, t0 - kSecond, "Jan", 10, {{1, "21", 10, 1, 0}});
  EXPECT_EQ(LastClosing(dm).first, 0);
  const auto [number, lines] = TakeZ(dm, t0);
  EXPECT_EQ(number, 1);
  EXPECT_EQ(LastClosing(dm), (std::pair<int, double>{1, t0}));
  EXPECT_EQ(StoredClosingLines(dm, 1), lines);
  EXPECT_NE(std::find(lines.begin(), lines.end(), std::pair<std::string, std::string>{"Afgerekend", "1"}), lines.end());
  EXPECT_THROW(TakeZ(dm, t0), std::runtime_error);
  EXPECT_THROW(TakeZ(dm, t0 + 60 * kSecond), std::runtime_error);

  Settle(21, t0 + kSecond, "Els", 7, {{1, "21", 7, 1, 0}});
  const TClosingFigures next = ComputeClosing(dm, LastClosing(dm).second, t0 + 1);
  EXPECT_EQ(next.orders, 1);
  EXPECT_NEAR(static_cast<double>(next.total), 7, 1e-9);
  EXPECT_EQ(TakeZ(dm, t0 + 1).first, 2);
  EXPECT_THROW(StoredClosingLines(dm, 3), std::runtime_error);
}

// Payments are totalled per way to pay over the settlements of the period; what settlements without
// payments took shows as not stated. A period without payments has no such part.
TEST_F(DayClosing, PaymentsAreTotalledPerWayToPay) {
  const auto hasCaption = [](const TReportLines& lines, const std::string& caption) {
    return std::any_of(lines.begin(), lines.end(), [&](const auto& line) { return line.first == caption; });
  };
  Settle(30, t0, "Jan", 20, {{1, "21", 10, 2, 0}});
  EXPECT_FALSE(hasCaption(ClosingLines(ComputeClosing(dm, 0, t0 + 1)), "Per betaalwijze"));

  Settle(31, t0 + kSecond, "Jan", 35.5, {{1, "21", 35.5, 1, 0}});
  Settle(32, t0 + 2 * kSecond, "Els", 12, {{1, "21", 12, 1, 0}});
  Settle(33, t0 + 2, "Els", 8, {{1, "21", 8, 1, 0}});  // another period
  const std::unique_ptr<dud::TDUDTable> payments = OpenOwnTable(dm, "TBetalingen");
  RecordPayments(*payments, 31, {{0, "Kaart", 1500, 1500, 0}, {0, "Contant", 2050, 3000, 950}});
  RecordPayments(*payments, 32, {{1, "Contant", 600, 600, 0}, {2, "Contant", 600, 1000, 400}});
  RecordPayments(*payments, 33, {{0, "Kaart", 800, 800, 0}});

  const TClosingFigures figures = ComputeClosing(dm, 0, t0 + 1);
  ASSERT_EQ(figures.methods.size(), 2u);
  EXPECT_EQ(figures.methods[0].name, "Contant");
  EXPECT_NEAR(static_cast<double>(figures.methods[0].amount), 32.50, 1e-9) << "paid, not handed over";
  EXPECT_EQ(figures.methods[1].name, "Kaart");
  EXPECT_NEAR(static_cast<double>(figures.methods[1].amount), 15.00, 1e-9);
  const TReportLines lines = ClosingLines(figures);
  const auto heading =
      std::find(lines.begin(), lines.end(), std::pair<std::string, std::string>{"Per betaalwijze", ""});
  ASSERT_NE(heading, lines.end());
  EXPECT_EQ(std::vector(heading + 1, heading + 4),
            (TReportLines{{"Contant", db::CurrencyText(32.5)},
                          {"Kaart", db::CurrencyText(15)},
                          {"Niet opgegeven", db::CurrencyText(20)}}));
  // Stored with the Z and read back as printed.
  const auto [number, taken] = TakeZ(dm, t0 + 1);
  EXPECT_EQ(StoredClosingLines(dm, number), taken);
}

}  // namespace
}  // namespace till
