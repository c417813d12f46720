// Kitchen and bar tickets: the current order's lines not yet sent (AFDRUKKEN not set), one ticket
// per destination ("Doel"), printed on that destination's printer in large type on narrow paper:
// the destination, table, waiter and time, then a line an order line with its quantity, article
// and free text. A line is marked sent only once its ticket printed.
#pragma once

#include <string>
#include <vector>

namespace rep {
class TRepReport;
}

namespace till {

class TDm;

// Where tickets go: a destination's printer number is one of the system's printers or a PDF
// file. Print raises when the ticket did not reach it.
class TTicketPrinter {
 public:
  virtual ~TTicketPrinter() = default;
  // Whether tickets of this printer number can go anywhere at all.
  virtual bool Knows(int printerNumber) const = 0;
  // Whether any printer number is known: without one the till sends no tickets.
  virtual bool KnowsAny() const = 0;
  virtual void Print(int printerNumber, const std::string& destination, rep::TRepReport& ticket) = 0;
};

// Whether the current order has lines not yet sent to a destination with a known printer.
bool HasUnsentLines(TDm& dm, const TTicketPrinter& printer);

// Prints the tickets of the current order's unsent lines and marks the lines of each ticket that
// printed as sent. Returns the failures, one text a destination ("Keuken: <why>"); their lines
// stay unsent. Lines whose destination has no known printer are left alone.
std::vector<std::string> SendTickets(TDm& dm, TTicketPrinter& printer);

}  // namespace till
