#include "till/settlement.h"

#include <exception>
#include <memory>

#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "till/busy_cursor.h"
#include "till/data/clock_values.h"
#include "till/data/data_module.h"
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

// After a failed settlement: drops the pending edits, rolls the transaction back and shows the
// stored state again, on the order that was being settled. A rollback that fails is the graver
// news and replaces the settlement's own failure.
void UndoSettlement(TDm& dm, const db::Variant& orderNumber) {
  dm.TOrders.Cancel();
  dm.TOrderlyn.Cancel();
  dm.DUDDatabase1.Rollback();
  dm.TOrders.Refresh();
  dm.TOrders.Locate("NUMMER", {orderNumber}, {});
  dm.TOrderlyn.Refresh();
}

}  // namespace

void SettleCurrentOrder(TDm& dm, const TConfirm& confirm) {
  dud::TDUDTable& order = dm.TOrders;
  if (!confirm("Tafel " + order.FieldByName("TAFEL").AsString() + " betaald ?")) db::Abort();
  const db::Variant orderNumber = order.FieldByName("NUMMER").Value();
  TBusyCursor busy;
  // A file made before the table existed gains it here, outside the transaction.
  const std::unique_ptr<dud::TDUDTable> settlements = OpenOrCreateOwnTable(dm, "TAfrekeningen");
  dm.DUDDatabase1.StartTransaction();
  try {
    Historiek(dm);
    order.Edit();
    order.FieldByName("BETAALD").SetAsBoolean(true);
    order.Post();
    RecordSettlement(dm, *settlements);
    dm.DUDDatabase1.Commit();
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    UndoSettlement(dm, orderNumber);
    std::rethrow_exception(failure);
  }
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
