/*
 * Reads and extends the list of payment methods, converts money between whole cents, currency
 * fields and text, and takes a bill's payments one at a time before storing them and reading them
 * back. TBill keeps its payments in memory. Remaining sums them again on each call, so Pay, Paid
 * and Clear all work through that one sum. RecordPayments writes a settled bill's payments to an
 * open table. StoredPayments reads them back per order through a read-only query and turns the
 * stored currency back into cents.
 */
#include "till/data/payments.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <stdexcept>

#include "engine/dataset/query_dataset.h"
#include "engine/dataset/table_dataset.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/value_text.h"
#include "till/data/data_module.h"
#include "till/data/own_tables.h"

namespace till {

std::vector<TPaymentMethod> ReadPaymentMethods(TDm& dm) {
  std::vector<TPaymentMethod> methods;
  const std::unique_ptr<dud::TDUDTable> table = OpenOwnTable(dm, "TBetaalwijzen");
  if (table == nullptr) return methods;
  for (table->First(); !table->Eof(); table->Next()) {
    const db::TField& cash = table->FieldByName("CONTANT");
    // A null CONTANT reads as not cash, so a row added without it set becomes a method that pays
    // no more than what remains.
    methods.push_back({table->FieldByName("NAAM").AsString(), !cash.IsNull() && cash.AsBoolean()});
  }
  return methods;
}

void AddStandardPaymentMethods(TDm& dm) {
  const std::unique_ptr<dud::TDUDTable> table = OpenOrCreateOwnTable(dm, "TBetaalwijzen");
  for (const TPaymentMethod& method : {TPaymentMethod{"Contant", true}, TPaymentMethod{"Kaart", false}}) {
    // A method whose name is already listed is skipped, so a second call adds nothing.
    if (table->Locate("NAAM", {db::Variant(method.name)}, {})) continue;
    int last = 0;
    // The new row goes after the last row: an empty table starts at 1, and after a row at VOLGORDE
    // 5 the next method gets 6.
    if (!table->IsEmpty()) {
      table->Last();
      last = table->FieldByName("VOLGORDE").AsInteger();
    }
    table->Append();
    table->FieldByName("VOLGORDE").SetAsInteger(last + 1);
    table->FieldByName("NAAM").SetAsString(method.name);
    table->FieldByName("CONTANT").SetAsBoolean(method.cash);
    table->Post();
  }
}

int64_t Cents(long double amount) {
  // std::nearbyint rounds in the current rounding mode, which by default is to nearest with ties
  // to even: 0.125 gives 12.5 and then 12, and 0.375 gives 37.5 and then 38.
  return static_cast<int64_t>(std::nearbyint(amount * 100));
}

std::string CentsText(int64_t cents) {
  const int64_t whole = std::llabs(cents);
  // The sign is added separately and the fraction is padded to two digits: -1205 gives whole 1205,
  // fraction "5" padded to "05", then "-12", the separator and "05".
  std::string fraction = std::to_string(whole % 100);
  if (fraction.size() < 2) fraction.insert(0, 1, '0');
  // The locale's decimal separator, as its text of a half shows it.
  return (cents < 0 ? "-" : "") + std::to_string(whole / 100) + db::FloatText(0.5)[1] + fraction;
}

std::vector<int64_t> EqualShares(int64_t bill, int shares) {
  if (shares < 1) throw std::invalid_argument("Het aantal delen moet minstens 1 zijn");
  if (bill < 0) throw std::invalid_argument("Een negatieve rekening wordt niet in delen betaald");
  // Every share starts at the floor of the division, and the remainder, always smaller than
  // shares, adds one cent to each of the first shares: 1001 in 3 gives 333 each plus 2 cents, so
  // 334, 334, 333.
  std::vector<int64_t> parts(static_cast<size_t>(shares), bill / shares);
  for (int64_t i = 0; i < bill % shares; ++i) ++parts[static_cast<size_t>(i)];
  return parts;
}

int64_t TBill::Remaining() const {
  // Only each payment's amount comes off, never its change, so a bill overpaid in cash still ends
  // at exactly 0.
  int64_t remaining = due_;
  for (const TPayment& payment : payments_) remaining -= payment.amount;
  return remaining;
}

std::string TBill::Pay(const TPaymentMethod& method, const int64_t* given) {
  const int64_t remaining = Remaining();
  // The checks run in this order, so a paid bill reports that nothing remains before any amount
  // given is looked at.
  if (remaining <= 0) return "Er is niets meer te betalen";
  const int64_t offered = given != nullptr ? *given : remaining;
  if (offered <= 0) return "Geef een bedrag groter dan 0";
  if (!method.cash && offered > remaining)
    return "Met " + method.name + " kan niet meer dan " + CentsText(remaining) + " betaald worden";
  // Cash of 5000 against 1350 remaining records amount 1350, received 5000 and change 3650. A card
  // payment that gets this far is never above what remains, so its change is 0.
  const int64_t amount = std::min(offered, remaining);
  payments_.push_back({share_, method.name, amount, offered, offered - amount});
  return "";
}

void RecordPayments(dud::TDUDTable& table, int orderNumber, const std::vector<TPayment>& payments) {
  // Numbering starts at 1 on each call and follows the vector's order.
  int number = 0;
  for (const TPayment& payment : payments) {
    table.Append();
    table.FieldByName("ORDERNR").SetAsInteger(orderNumber);
    table.FieldByName("VOLGNUMMER").SetAsInteger(++number);
    table.FieldByName("DEEL").SetAsInteger(payment.share);
    table.FieldByName("BETAALWIJZE").SetAsString(payment.method);
    // Cents are stored as currency by dividing by 100: 1350 is stored as 13.5.
    table.FieldByName("BEDRAG").SetAsCurrency(static_cast<double>(payment.amount) / 100);
    table.FieldByName("ONTVANGEN").SetAsCurrency(static_cast<double>(payment.received) / 100);
    table.FieldByName("TERUG").SetAsCurrency(static_cast<double>(payment.change) / 100);
    table.Post();
  }
}

std::vector<TPayment> StoredPayments(TDm& dm, int orderNumber) {
  std::vector<TPayment> payments;
  // A file made before the table existed gives an empty list.
  if (!dm.DUDDatabase1.TableExists("BETALINGEN")) return payments;
  dud::TDUDQuery query;
  query.SetDatabaseName(dm.DUDDatabase1.DatabaseName());
  query.SetReadOnly(true);
  query.SetSQL({"select * from BETALINGEN where ORDERNR = :nr order by VOLGNUMMER"});
  query.Params().Items(0).SetAsInteger(orderNumber);
  query.Open();
  for (; !query.Eof(); query.Next()) {
    const auto cents = [&query](const char* field) {
      const db::TField& value = query.FieldByName(field);
      // A null amount reads as 0 cents; Cents rounds the stored currency back, so 13.5 becomes
      // 1350.
      return value.IsNull() ? 0 : Cents(value.AsCurrency());
    };
    const db::TField& share = query.FieldByName("DEEL");
    payments.push_back({share.IsNull() ? 0 : share.AsInteger(), query.FieldByName("BETAALWIJZE").AsString(),
                        cents("BEDRAG"), cents("ONTVANGEN"), cents("TERUG")});
  }
  return payments;
}

}  // namespace till
