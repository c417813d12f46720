/*
 * Checks how a bill splits into equal shares, how cents round and print, a bill paid by card and
 * cash, and the payment-method and payment tables of a till directory. The money tests set the
 * nl_BE locale first, so the expected texts use a comma.
 */
#include "till/data/payments.h"

#include <gtest/gtest.h>

#include <numeric>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/os/locale.h"
#include "till/data/data_module.h"
#include "till/data/own_tables.h"
#include "till/data/till_test_support.h"

namespace till {
namespace {

TEST(EqualShares, TheCentsThatDoNotDivideGoToTheFirstShares) {
  const struct {
    int64_t bill;
    int shares;
    std::vector<int64_t> expected;
  } cases[] = {{1000, 3, {334, 333, 333}}, {1001, 3, {334, 334, 333}},     {2, 3, {1, 1, 0}}, {0, 2, {0, 0}},
               {4711, 1, {4711}},          {1200, 4, {300, 300, 300, 300}}};
  for (const auto& [bill, shares, expected] : cases) {
    SCOPED_TRACE(std::to_string(bill) + " in " + std::to_string(shares));
    EXPECT_EQ(EqualShares(bill, shares), expected);
  }
  // Beyond the listed cases, every seventh bill below 500, split into 1 to 12 shares, must add up
  // exactly and keep its first and last share at most one cent apart.
  for (int64_t bill = 0; bill < 500; bill += 7)
    for (int shares = 1; shares <= 12; ++shares) {
      const std::vector<int64_t> parts = EqualShares(bill, shares);
      EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), int64_t{0}), bill);
      EXPECT_LE(parts.front() - parts.back(), 1);
    }
  EXPECT_THROW(EqualShares(1000, 0), std::invalid_argument);
  EXPECT_THROW(EqualShares(-5, 2), std::invalid_argument);
}

TEST(Cents, RoundHalfToEvenAndPrintWithTheLocalesSeparator) {
  os::SetEngineLocale("nl_BE");
  // Ties go to the even cent: 12.5 rounds down to 12, and 37.5 rounds up to 38.
  EXPECT_EQ(Cents(0.125L), 12);
  EXPECT_EQ(Cents(0.375L), 38);
  EXPECT_EQ(Cents(12.1), 1210);
  // A negative value rounds the same way: -0.5 times 100 is exactly -50.
  EXPECT_EQ(Cents(-0.5L), -50);
  EXPECT_EQ(CentsText(1250), "12,50");
  EXPECT_EQ(CentsText(5), "0,05");
  EXPECT_EQ(CentsText(-1205), "-12,05");
}

const TPaymentMethod kCash{"Contant", true};
const TPaymentMethod kCard{"Kaart", false};

// Cash hands over more and gets change; a card pays at most what remains; several payments share
// a bill; nothing can be paid once it is paid.
TEST(Bill, IsPaidInOneOrMorePayments) {
  os::SetEngineLocale("nl_BE");
  TBill bill(2350);
  const int64_t ten = 1000, fifty = 5000, zero = 0;
  // A card payment of 5000 on a 2350 bill is refused, and so is 0 on the next line; the empty list
  // that follows shows neither was recorded.
  EXPECT_EQ(bill.Pay(kCard, &fifty), "Met Kaart kan niet meer dan 23,50 betaald worden");
  EXPECT_EQ(bill.Pay(kCard, &zero), "Geef een bedrag groter dan 0");
  EXPECT_TRUE(bill.Payments().empty());
  EXPECT_EQ(bill.Pay(kCard, &ten), "");
  EXPECT_EQ(bill.Remaining(), 1350);
  EXPECT_FALSE(bill.Paid());
  // Cash takes the 5000 handed over against 1350 remaining and records 3650 change, and the bill
  // is then paid.
  EXPECT_EQ(bill.Pay(kCash, &fifty), "");
  EXPECT_TRUE(bill.Paid());
  EXPECT_EQ(bill.Payments(),
            (std::vector<TPayment>{{0, "Kaart", 1000, 1000, 0}, {0, "Contant", 1350, 5000, 3650}}));
  EXPECT_EQ(bill.Pay(kCash, nullptr), "Er is niets meer te betalen");
  bill.Clear();
  EXPECT_EQ(bill.Remaining(), 2350);
  // After Clear the full 2350 remains, and a null amount pays all of it.
  EXPECT_EQ(bill.Pay(kCard, nullptr), "") << "nothing typed: what remains";
  EXPECT_EQ(bill.Payments(), (std::vector<TPayment>{{0, "Kaart", 2350, 2350, 0}}));
  // A bill made for share 2 stamps that share on each payment it takes.
  TBill share(600, 2);
  EXPECT_EQ(share.Pay(kCash, nullptr), "");
  EXPECT_EQ(share.Payments().front().share, 2);
}

class PaymentTables : public ::testing::Test {
 protected:
  testing::TillDirectory till{true};
  // till is declared first, so it is built before dm reads its program path.
  TDm dm{till.ProgramPath(), [] { throw; }};
};

// The list starts empty (no payment is asked for); the standard methods are added once, after
// what the owner added, and a file without the table gains it.
TEST_F(PaymentTables, TheStandardMethodsAreAddedOnce) {
  // The list of the fresh directory reads empty, yet the table exists, since OpenOwnTable returns
  // it on the next line.
  EXPECT_TRUE(ReadPaymentMethods(dm).empty());
  const std::unique_ptr<dud::TDUDTable> methods = OpenOwnTable(dm, "TBetaalwijzen");
  // An added "Kaart" at VOLGORDE 5 with CONTANT left null, which reads as not cash.
  methods->Append();
  methods->FieldByName("VOLGORDE").SetAsInteger(5);
  methods->FieldByName("NAAM").SetAsString("Kaart");
  methods->Post();
  // The first call skips "Kaart" and adds "Contant" at 6; the second call finds both and adds
  // nothing.
  AddStandardPaymentMethods(dm);
  AddStandardPaymentMethods(dm);
  const std::vector<TPaymentMethod> read = ReadPaymentMethods(dm);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0].name, "Kaart");
  EXPECT_FALSE(read[0].cash);
  EXPECT_EQ(read[1].name, "Contant");
  EXPECT_TRUE(read[1].cash);

  // With the table deleted the list reads empty again, and adding the standard methods creates the
  // table again.
  methods->Close();
  methods->DeleteTable();
  EXPECT_TRUE(ReadPaymentMethods(dm).empty());
  AddStandardPaymentMethods(dm);
  EXPECT_EQ(ReadPaymentMethods(dm).size(), 2u);
}

TEST_F(PaymentTables, PaymentsAreStoredWithTheirOrderAndReadBackInTheirOrder) {
  const std::vector<TPayment> paid = {{1, "Contant", 600, 1000, 400}, {2, "Kaart", 601, 601, 0}};
  const std::unique_ptr<dud::TDUDTable> table = OpenOwnTable(dm, "TBetalingen");
  RecordPayments(*table, 8, paid);
  // Numbering for order 9 starts again at 1, which the key on order and number allows.
  RecordPayments(*table, 9, {{0, "Kaart", 100, 100, 0}});
  // The amounts come back through currency and Cents unchanged, and order 7 has none.
  EXPECT_EQ(StoredPayments(dm, 8), paid);
  EXPECT_TRUE(StoredPayments(dm, 7).empty());
  EXPECT_EQ(StoredPayments(dm, 9).size(), 1u);
}

}  // namespace
}  // namespace till
