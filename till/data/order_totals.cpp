/*
 * Computes an order's money figures from its lines. StoreLineTotal sets one line's NETTO and
 * LYNTOTAAL. UpdateTotals, SplitsBtw and VatPerRate then walk the lines through WalkLines, which
 * hides the walk from bound controls and restores the current line even when the walk fails.
 * FindVatCode looks up each line's VAT code in TBtw and moves TBtw's current row as it does so.
 * TVatByRate keeps unrounded sums per percentage and rounds only when Rates is called.
 */
#include "till/data/order_totals.h"

#include <cmath>
#include <exception>
#include <functional>
#include <map>
#include <utility>

#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "till/data/data_module.h"

namespace till {
namespace {

// A line's VAT code as "BTW" describes it.
struct TVatCode {
  // This default is returned for a missing or null code: 0 % and included, so such a line's whole
  // total counts as excluding VAT and adds no VAT.
  bool excludesVat = false;
  double percentage = 0;
};

// Searches "BTW" for the code and leaves it on the row found.
TVatCode FindVatCode(TDm& dm, const std::string& code) {
  // FindKey searches TBtw's key for the code exactly as given. Only a Type of exactly "E" marks a
  // code as excluding VAT.
  if (!dm.TBtw.FindKey({db::Variant(code)})) return {};
  return {dm.TBtw.FieldByName("Type").AsString() == "E", dm.TBtw.FieldByName("Percentage").AsFloat()};
}

TVatCode FindVatCode(TDm& dm, const db::TField& code) {
  // A null field skips the search and returns the default code.
  return code.IsNull() ? TVatCode{} : FindVatCode(dm, code.AsString());
}

// Nearest, ties to even (the default rounding mode).
long double RoundTo(long double amount, long double scale) {
  // std::nearbyint follows the current rounding mode. With a scale of 100, 0.125 becomes 12.5,
  // rounds to 12 and comes back as 0.12.
  return std::nearbyint(amount * scale) / scale;
}

// Runs `walk` over the current order's lines with the bound controls suspended, then puts the
// line that was current back, also when the walk failed (the failure then goes on).
template <typename Walk>
void WalkLines(db::TDataSet& lines, Walk&& walk) {
  // The bookmark is taken before the walk moves the cursor, and it is freed on both the normal and
  // the failing path.
  db::TBookmark bookmark = lines.GetBookmark();
  std::exception_ptr failure;
  {
    // Controls are suspended only for the loop. The block ends and re-enables them before the line
    // is restored, so they show the restored line.
    db::TControlsDisabled suspended(lines);
    try {
      for (lines.First(); !lines.Eof(); lines.Next()) walk();
    } catch (...) {
      // The failure is caught here, not let through, so that the controls are re-enabled and the
      // bookmark is restored and freed before the failure goes on.
      failure = std::current_exception();
    }
  }
  lines.GotoBookmark(bookmark);
  lines.FreeBookmark(bookmark);
  if (failure) std::rethrow_exception(failure);
}

template <typename Walk>
void WalkLines(TDm& dm, Walk&& walk) {
  // The order functions walk dm.TOrderlyn. VatPerRate instead calls the dataset overload with the
  // lines it is given.
  WalkLines(dm.TOrderlyn, std::forward<Walk>(walk));
}

}  // namespace

long double RoundToMoney(long double amount) {
  // A scale of 10000 keeps four decimals: 1.00007 becomes 1.0001.
  return RoundTo(amount, 10000);
}

void StoreLineTotal(db::TDataSet& lines) {
  lines.Edit();
  db::TField& netto = lines.FieldByName("NETTO");
  netto.SetAsCurrency(static_cast<double>(RoundToMoney(lines.FieldByName("PRIJS").AsFloat())));
  // The total is built from NETTO read back as stored, not from PRIJS, so it matches the stored
  // line. Example: PRIJS 3.50, LIJNKORTING 10, AANTAL 2 gives 3.50 / 100 = 0.035, times 10 = 0.35,
  // 3.50 − 0.35 = 3.15, times 2 = 6.30.
  const long double price = netto.AsCurrency();
  long double total = price / 100;
  total *= lines.FieldByName("LIJNKORTING").AsFloat();
  total = price - total;
  total *= lines.FieldByName("AANTAL").AsFloat();
  lines.FieldByName("LYNTOTAAL").SetAsCurrency(static_cast<double>(total));
  lines.Post();
}

void UpdateTotals(TDm& dm) {
  if (dm.TOrders.IsEmpty()) return;  // editing would start a new, empty order
  long double excluding = 0;
  long double vat = 0;
  WalkLines(dm, [&] {
    const long double lineTotal = dm.TOrderlyn.FieldByName("LYNTOTAAL").AsCurrency();
    const TVatCode code = FindVatCode(dm, dm.TOrderlyn.FieldByName("BTW"));
    // An excluding line counts in full, held to four decimals. An including line is divided by 1
    // plus the rate, so 12.10 at 21 % gives 10 excluding and 2.10 VAT.
    const long double amount =
        code.excludesVat ? RoundToMoney(lineTotal) : lineTotal / ((code.percentage + 100) / 100);
    excluding += amount;
    vat += amount * code.percentage / 100;
  });
  // Only a complete walk is stored: a total of some of the lines would under-charge the order.
  dm.TOrders.Edit();
  // The order is in edit mode from here on. Any failure before Post cancels that edit, so TOrders
  // returns to browse state with its previous totals.
  try {
    db::TField& total = dm.TOrders.FieldByName("TOTAAL");
    db::TField& totalVat = dm.TOrders.FieldByName("BTW1");
    total.SetAsCurrency(static_cast<double>(excluding));
    totalVat.SetAsCurrency(static_cast<double>(vat));
    // TOTAALINCL is the sum of the two stored values read back, so it equals TOTAAL + BTW1
    // exactly.
    dm.TOrders.FieldByName("TOTAALINCL").SetAsCurrency(total.AsCurrency() + totalVat.AsCurrency());
    dm.TOrders.Post();
  } catch (...) {
    dm.TOrders.Cancel();
    throw;
  }
}

TBtwSplit SplitsBtw(TDm& dm) {
  TBtwSplit split;
  WalkLines(dm, [&] {
    const db::TField& codeField = dm.TOrderlyn.FieldByName("BTW");
    // A line without a code gets no slot.
    if (codeField.IsNull()) return;
    const std::string code = codeField.AsString();
    const TVatCode vatCode = FindVatCode(dm, codeField);
    // A slot keeps only 2 characters, so a longer code never finds the slot it made.
    auto slot = split.codes.begin();
    while (slot != split.codes.end() && slot->code != code) ++slot;
    // The search compares the full code, and a new slot is inserted at the end, so slots keep the
    // order in which codes were first met.
    if (slot == split.codes.end())
      slot = split.codes.insert(slot, {code.substr(0, 2), vatCode.percentage, 0});
    const long double lineTotal = dm.TOrderlyn.FieldByName("LYNTOTAAL").AsCurrency();
    // For an including code, the VAT is the line total minus its part excluding VAT: 5.00 at 6 %
    // gives 5 − 5 / 1.06.
    slot->vat += vatCode.excludesVat ? lineTotal * vatCode.percentage / 100
                                     : lineTotal - lineTotal / ((vatCode.percentage + 100) / 100);
  });
  for (const TBtwSlot& slot : split.codes) {
    split.rates += db::FloatText(slot.percentage) + "%    ";
    // Each slot's VAT is rounded to cents only here, after all its lines have been summed.
    split.vats += db::FloatText(static_cast<double>(RoundTo(slot.vat, 100))) + "   ";
  }
  return split;
}

long double TVatByRate::Add(TDm& dm, const std::string& code, long double lineTotal) {
  const TVatCode vatCode = FindVatCode(dm, code);
  const long double excluding =
      vatCode.excludesVat ? lineTotal : lineTotal / ((vatCode.percentage + 100) / 100);
  const long double vat = vatCode.excludesVat ? lineTotal * vatCode.percentage / 100 : lineTotal - excluding;
  // operator[] creates a zero pair for a new percentage, so all codes of one rate share one entry
  // whatever their type.
  auto& [rateExcluding, rateVat] = sums_[vatCode.percentage];
  rateExcluding += excluding;
  rateVat += vat;
  return excluding + vat;
}

std::vector<TVatRate> TVatByRate::Rates() const {
  std::vector<TVatRate> rates;
  for (const auto& [percentage, sum] : sums_) {
    // VAT and the including amount are each rounded from the unrounded sums. Sums of 10 and 2.1
    // give 2.10 VAT, 12.10 including and 10.00 excluding.
    const long double vat = RoundTo(sum.second, 100);
    const long double including = RoundTo(sum.first + sum.second, 100);
    rates.push_back({percentage, including - vat, vat, including});
  }
  return rates;
}

std::vector<TVatRate> VatPerRate(TDm& dm, db::TDataSet& lines) {
  TVatByRate byRate;
  WalkLines(lines, [&] {
    const db::TField& code = lines.FieldByName("BTW");
    // The code is looked up in dm.TBtw whichever dataset the lines come from.
    if (!code.IsNull()) byRate.Add(dm, code.AsString(), lines.FieldByName("LYNTOTAAL").AsCurrency());
  });
  return byRate.Rates();
}

long double RoundToCents(long double amount) { return RoundTo(amount, 100); }

}  // namespace till
