// Day closing: the X report (the figures since the last Z, changing nothing) and the Z report (the
// same figures, stored under the next number, which closes the period). A period runs from just
// after the end of the last Z (the beginning of time without one) up to and with its end; a
// settlement belongs to the period its time (in "AFREKENINGEN") falls in. The figures come from
// SQL over "AFREKENINGEN", "HISTORIEK", "ORDERS" and "BETALINGEN".
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "till/data/order_totals.h"

namespace till {

class TDm;

struct TNamedAmount {
  std::string name;
  long double amount = 0;  // in cents
};

struct TClosingFigures {
  double from = 0;  // date-time values; 0: from the beginning
  double to = 0;
  int orders = 0;           // settled
  long double total = 0;    // the settled orders' stored totals including VAT
  std::vector<TVatRate> rates;  // from their lines, highest rate first
  std::vector<TNamedAmount> waiters;  // the settling waiter's turnover including VAT, by name
  std::vector<TNamedAmount> groups;   // the main groups' turnover including VAT, in Id order
  // What was paid by each way to pay, by name, where the settlements recorded payments; what the
  // settlements without payments took is not among them.
  std::vector<TNamedAmount> methods;
  long double discounts = 0;          // what the line discounts took off
  int openOrders = 0;
  long double openValue = 0;  // their stored totals including VAT
};

// The figures of the period after `from` up to and with `to`.
TClosingFigures ComputeClosing(TDm& dm, double from, double to);

// The last Z's number and end; {0, 0} before the first.
std::pair<int, double> LastClosing(TDm& dm);

// The report's lines, a caption and a value each (a heading has no value).
using TReportLines = std::vector<std::pair<std::string, std::string>>;
TReportLines ClosingLines(const TClosingFigures& figures);

// Takes the Z of the period after the last Z up to `to`: its figures, lines and VAT per rate are
// stored under the next number in one transaction. Refuses (std::runtime_error, nothing stored) a
// period without settlements, so that no period is closed twice. Returns the number and lines.
std::pair<int, TReportLines> TakeZ(TDm& dm, double to);

// A stored Z's lines as they were printed; raises when there is no such Z.
TReportLines StoredClosingLines(TDm& dm, int number);

}  // namespace till
