// The printers of the destinations' printer numbers on this machine, as "zavro.ini" names them in
// its group "[Printers]" ("1=Keukenprinter"): a system printer's name, or "PDF" for a PDF file per
// ticket in the folder "bonnen" beside the program. A number that is not named prints nothing.
#pragma once

#include <string>

#include "till/order_tickets.h"

namespace till {

class TInstalledTicketPrinters : public TTicketPrinter {
 public:
  static constexpr const char* kPdf = "PDF";

  explicit TInstalledTicketPrinters(std::string executablePath);

  // The name given to a printer number; "" for none.
  std::string PrinterName(int printerNumber) const;
  void SetPrinterName(int printerNumber, const std::string& name);
  bool Knows(int printerNumber) const override { return !PrinterName(printerNumber).empty(); }
  bool KnowsAny() const override;
  void Print(int printerNumber, const std::string& destination, rep::TRepReport& ticket) override;

 private:
  std::string executablePath_;
};

}  // namespace till
