#include "till/settlement.h"

#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "till/busy_cursor.h"
#include "till/data/data_module.h"

namespace till {
namespace {

// Copies the current line into a new history record, position by position: the history table
// holds the line's fields in the same order.
void CopyLineToHistory(db::TDataSet& lines, db::TDataSet& history) {
  history.Append();
  for (int i = 0; i < lines.FieldCount(); ++i) history.Fields(i).SetValue(lines.Fields(i).Value());
  history.Post();
}

}  // namespace

void SettleCurrentOrder(TDm& dm, const TConfirm& confirm) {
  dud::TDUDTable& order = dm.TOrders;
  if (!confirm("Tafel " + order.FieldByName("TAFEL").AsString() + " betaald ?")) db::Abort();
  order.Edit();
  order.FieldByName("BETAALD").SetAsBoolean(true);
  order.Post();
  Historiek(dm);
}

void Historiek(TDm& dm) {
  dud::TDUDTable& lines = dm.TOrderlyn;
  dud::TDUDTable& history = dm.THistoriek;
  db::TControlsDisabled linesQuiet(lines);
  TBusyCursor busy;
  history.Open();
  {
    db::TControlsDisabled historyQuiet(history);
    // Each line is in history before it leaves "Orderlyn"; there is no transaction around the move.
    try {
      for (lines.First(); !lines.Eof();) {
        CopyLineToHistory(lines, history);
        lines.Delete();  // the next line becomes current
      }
    } catch (...) {
      history.Cancel();
      lines.Cancel();
    }
  }
  history.Close();
}

}  // namespace till
