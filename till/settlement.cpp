#include "till/settlement.h"

#include <memory>
#include <stdexcept>
#include <utility>

#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "till/busy_cursor.h"
#include "till/data/clock_values.h"
#include "till/data/data_module.h"
#include "till/data/order_transaction.h"
#include "till/data/own_tables.h"

namespace till {
namespace {

// Copies the current line into a new history record, position by position: the history table
// holds the line's fields in the same order.
void CopyLineToHistory(db::TDataSet& lines, db::TDataSet& history) {
  history.Append();
  for (int i = 0; i < lines.FieldCount(); ++i) history.Fields(i).SetValue(lines.Fields(i).Value());
  history.Post();
}

// The settlement's record of when, by whom, at which table and for how much the order was paid:
// the day closing counts the settlements of its period.
void RecordSettlement(TDm& dm, dud::TDUDTable& settlements) {
  settlements.Append();
  settlements.FieldByName("ORDERNR").SetAsInteger(dm.TOrders.FieldByName("NUMMER").AsInteger());
  settlements.FieldByName("TIJDSTIP").SetAsDateTime(Now());
  if (dm.Tverkopers.Active() && !dm.Tverkopers.IsEmpty())
    settlements.FieldByName("VERKOPER").SetAsString(dm.Tverkopers.FieldByName("Naam").AsString());
  settlements.FieldByName("TAFEL").SetAsString(dm.TOrders.FieldByName("TAFEL").AsString());
  settlements.FieldByName("TOTAALINCL").SetAsCurrency(dm.TOrders.FieldByName("TOTAALINCL").AsCurrency());
  settlements.Post();
}

}  // namespace

void SettleCurrentOrder(TDm& dm, const TConfirm& confirm, const TAskPayments& askPayments) {
  dud::TDUDTable& order = dm.TOrders;
  if (!confirm("Tafel " + order.FieldByName("TAFEL").AsString() + " betaald ?")) db::Abort();
  std::vector<TPayment> payments;
  if (askPayments) {
    const int64_t due = Cents(order.FieldByName("TOTAALINCL").AsCurrency());
    std::optional<std::vector<TPayment>> asked = askPayments(due);
    if (!asked) db::Abort();
    payments = std::move(*asked);
    int64_t paid = 0;
    for (const TPayment& payment : payments) paid += payment.amount;
    if (!payments.empty() && paid != due)
      throw std::runtime_error("De betalingen (" + CentsText(paid) + ") zijn niet gelijk aan de rekening (" +
                               CentsText(due) + ")");
  }
  TBusyCursor busy;
  // A file made before the tables existed gains them here, outside the transaction.
  const std::unique_ptr<dud::TDUDTable> settlements = OpenOrCreateOwnTable(dm, "TAfrekeningen");
  const std::unique_ptr<dud::TDUDTable> paymentTable =
      payments.empty() ? nullptr : OpenOrCreateOwnTable(dm, "TBetalingen");
  InOrderTransaction(dm, [&] {
    Historiek(dm);
    order.Edit();
    order.FieldByName("BETAALD").SetAsBoolean(true);
    order.Post();
    RecordSettlement(dm, *settlements);
    if (paymentTable != nullptr)
      RecordPayments(*paymentTable, order.FieldByName("NUMMER").AsInteger(), payments);
  });
}

void Historiek(TDm& dm) {
  dud::TDUDTable& lines = dm.TOrderlyn;
  dud::TDUDTable& history = dm.THistoriek;
  db::TControlsDisabled linesQuiet(lines);
  history.Open();
  {
    db::TControlsDisabled historyQuiet(history);
    try {
      for (lines.First(); !lines.Eof();) {
        CopyLineToHistory(lines, history);
        lines.Delete();  // the next line becomes current
      }
    } catch (...) {
      history.Cancel();
      lines.Cancel();
      history.Close();
      throw;
    }
  }
  history.Close();
}

}  // namespace till
