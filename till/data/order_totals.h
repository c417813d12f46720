// The current order's money figures: its totals, stored in the order, and its VAT per rate, shown
// on the sales screen. A VAT code's Type "E" means its line totals exclude VAT; any other type
// means they include it. A code missing from "BTW" counts as 0 % included, so it adds no VAT.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace db {
class TDataSet;
}

namespace till {

class TDm;

// The amount as a money value holds it: rounded to 4 decimals, ties to even.
long double RoundToMoney(long double amount);

// Works out the current line's NETTO (its PRIJS as money) and LYNTOTAAL, AANTAL x (NETTO - LIJNKORTING
// x NETTO / 100), and posts the line. The total is not rounded to cents; the arithmetic runs in
// extended precision and in this order, so that the stored totals come out the same every time:
// NETTO / 100, times the discount, taken from NETTO, times the quantity. Null values count as 0.
void StoreLineTotal(db::TDataSet& lines);

// Walks the current order's lines and stores in the order TOTAAL (excluding VAT), BTW1 (the VAT)
// and TOTAALINCL, unrounded. The current line stays current. Nothing happens without an order.
// A walk or a store that fails stores nothing: the order keeps its totals and the failure goes on.
void UpdateTotals(TDm& dm);

// One VAT code of the order and the VAT of its lines.
struct TBtwSlot {
  std::string code;  // at most 2 characters, as "BTW" numbers are
  double percentage = 0;
  long double vat = 0;
};

// The split of an order's VAT by code, in the order the line walk first met the codes.
struct TBtwSplit {
  std::vector<TBtwSlot> codes;
  // The captions of the sales screen: each rate followed by "%" and four blanks, and each code's
  // VAT rounded to cents (half to even) followed by three blanks.
  std::string rates;
  std::string vats;
};

// Walks the current order's lines (the current line stays current); changes no data.
TBtwSplit SplitsBtw(TDm& dm);

// One VAT rate of an order as a VAT receipt shows it, in cents: the VAT rounded half to even, the
// amount including VAT rounded the same way, and the amount excluding VAT their difference, so
// that the three always add up.
struct TVatRate {
  double percentage = 0;
  long double excluding = 0;
  long double vat = 0;
  long double including = 0;
};

// Line totals summed per VAT rate, split as a VAT receipt shows them.
class TVatByRate {
 public:
  // Adds a line total (or a sum of them) of one VAT code, as stored: including or excluding VAT
  // as the code says. Returns the amount including VAT, unrounded.
  long double Add(TDm& dm, const std::string& code, long double lineTotal);
  // Highest rate first.
  std::vector<TVatRate> Rates() const;

 private:
  // The unrounded part excluding VAT and the VAT of each rate.
  std::map<double, std::pair<long double, long double>, std::greater<>> sums_;
};

// Nearest cent, ties to even.
long double RoundToCents(long double amount);

// The VAT of `lines` (an order's lines, current or settled) per rate, highest rate first; codes of
// one rate are summed whether their prices include VAT or not. Lines without a code are left out,
// as in the split. The current line stays current.
std::vector<TVatRate> VatPerRate(TDm& dm, db::TDataSet& lines);

}  // namespace till
