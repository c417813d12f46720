// How a table pays: the ways to pay kept in "BETAALWIJZEN" (a file without the table, or with an
// empty one, asks for none: settlement then does only what it always did), a bill paid in one or
// more payments, and the payments stored with the settled order in "BETALINGEN".
//
// Amounts here are whole cents (int64_t). A bill is the order's total including VAT rounded to the
// cent, half to even, as the receipt prints it; equal shares of a bill add up to it exactly.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace dud {
class TDUDTable;
}

namespace till {

class TDm;

struct TPaymentMethod {
  std::string name;
  bool cash = false;  // takes the amount received and gives change
};

// The ways to pay in their order; none without the table.
std::vector<TPaymentMethod> ReadPaymentMethods(TDm& dm);
// Adds "Contant" (cash) and "Kaart", each unless the list has it, at the end of the list; makes the
// table first in a file without it.
void AddStandardPaymentMethods(TDm& dm);

struct TPayment {
  int share = 0;  // 0: the whole bill; else which of the equal shares
  std::string method;
  int64_t amount = 0;    // towards the bill
  int64_t received = 0;  // handed over: the amount, and for cash what the change comes out of
  int64_t change = 0;    // given back: received less amount
  bool operator==(const TPayment&) const = default;
};

// A money value in whole cents, rounded half to even.
int64_t Cents(long double amount);
// Cents as money text without a currency sign, with the locale's decimal separator: "12,50".
std::string CentsText(int64_t cents);

// `bill` in `shares` equal parts that add up to it exactly: the cents that do not divide evenly go
// one each to the first shares. Raises std::invalid_argument for fewer than 1 share or a negative
// bill.
std::vector<int64_t> EqualShares(int64_t bill, int shares);

// A bill being paid, one payment at a time, on the payment screen.
class TBill {
 public:
  TBill(int64_t due, int share = 0) : due_(due), share_(share) {}

  int64_t Due() const { return due_; }
  int64_t Remaining() const;
  bool Paid() const { return Remaining() == 0; }
  const std::vector<TPayment>& Payments() const { return payments_; }

  // Pays with `method` the amount given (nothing given: what remains). A cash method takes what was
  // handed over, pays what remains of it and gives the rest back as change; any other method pays
  // no more than remains. Returns "" when the payment was taken, else why not (Dutch, for the
  // waiter): nothing remains, an amount of 0 or less, more than remains by card.
  std::string Pay(const TPaymentMethod& method, const int64_t* given);
  // Forgets the payments.
  void Clear() { payments_.clear(); }

 private:
  int64_t due_;
  int share_;
  std::vector<TPayment> payments_;
};

// Stores the order's payments in "BETALINGEN", numbered from 1 in their order. The table must be
// open.
void RecordPayments(dud::TDUDTable& table, int orderNumber, const std::vector<TPayment>& payments);
// The payments stored with the order, in their order; none without the table.
std::vector<TPayment> StoredPayments(TDm& dm, int orderNumber);

}  // namespace till
