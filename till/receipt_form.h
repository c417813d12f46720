// The receipt: a narrow banded report over an order's lines with the shop's name and VAT number at
// the top and the order's stored totals and the shop's closing texts at the bottom. The form is
// created at start-up and never shown; "Print" on the sales screen previews its report.
//
// Beyond that, the options of "TICKETOPTIES" add below the shop the date and time, the table, the
// waiter and the ticket (order) number, and below the totals the VAT per rate. Without the options
// the receipt is laid out as it always was. A settled order's receipt shows below the totals how it
// was paid and, paid in equal shares, the share it is for; it can be printed again from history,
// marked "DUPLICAAT".
#pragma once

#include <QWidget>
#include <string>
#include <vector>

#include "report/report.h"
#include "till/data/order_totals.h"
#include "till/data/own_tables.h"
#include "till/data/payments.h"

namespace till {

class TDm;

// What a receipt prints besides the shop, the lines and the totals.
struct TReceiptExtras {
  TReceiptOptions options;
  std::string when;  // date and time
  std::string table;
  std::string waiter;
  std::string ticket;
  std::vector<TVatRate> rates;
  bool duplicate = false;
  // How it was paid, below the totals; and, for a bill paid in equal shares, which share this
  // receipt is for (1 to `shares`) and its amount in cents.
  std::vector<TPayment> payments;
  int share = 0;
  int shares = 0;
  int64_t shareAmount = 0;
};

class TFrmEtiket1 : public QWidget {
 public:
  explicit TFrmEtiket1(TDm& dm);

  // "Print": lays the receipt of the current order out with the stored options, generates it into
  // the print preview and returns when the preview closes.
  void SpeedButton1Click();

  // Writes the current order's receipt, laid out with the stored options, into a PDF file of the
  // receipt's paper; no window is shown.
  void WritePdf(const std::string& fileName);

  // Lays the report out anew over `lines`, the order being TOrders' current row.
  void Build(db::TDataSet& lines, const TReceiptExtras& extras);
  // The extras of the current order, as the stored options ask for them, printed now by the
  // waiter of the sales screen.
  TReceiptExtras CurrentOrderExtras();

  // Laid out here with no extras; lengths in millimetres from each band's top left corner.
  rep::TRepReport RepReport1;

 private:
  void BuildTitle(const TReceiptExtras& extras);
  void BuildColumnHeader();
  void BuildDetail(db::TDataSet& lines);
  void BuildSummary(const TReceiptExtras& extras);
  double BuildPayments(rep::TRepBand& band, const TReceiptExtras& extras, double top);

  TDm& dm_;
};

}  // namespace till
