/*
 * For as long as a TDuplicateReceipt lives, the receipt form is laid out for a settled order. The
 * constructor bookmarks TOrders' row and moves TOrders to the order. It runs its own read-only
 * query on the order's HISTORIEK lines and gathers the extras from the stored options, the order,
 * its settlement record and its stored payments. Destruction, or a failure during construction,
 * lays the form out over TOrderlyn with no extras and returns TOrders to the bookmark.
 * PreviewDuplicate keeps one alive around a single print preview.
 */
#include "till/receipt_duplicate.h"

#include <memory>
#include <stdexcept>
#include <string>

#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "platform/ui/error_display.h"
#include "report/report_output.h"
#include "till/data/data_module.h"
#include "till/data/own_tables.h"
#include "till/data/payments.h"
#include "till/receipt_form.h"

namespace till {
namespace {

// The time and waiter of the order's settlement, where they were recorded.
void AddSettlement(TDm& dm, int orderNumber, TReceiptExtras& extras) {
  const std::unique_ptr<dud::TDUDTable> settlements = OpenOwnTable(dm, "TAfrekeningen");
  // A missing table or record leaves `when` and `waiter` empty instead of failing the receipt.
  if (settlements == nullptr || !settlements->Locate("ORDERNR", {db::Variant(int32_t{orderNumber})}, {})) return;
  extras.when = db::DateTimeText(settlements->FieldByName("TIJDSTIP").AsDateTime());
  extras.waiter = settlements->FieldByName("VERKOPER").AsString();
}

}  // namespace

TDuplicateReceipt::TDuplicateReceipt(TDm& dm, TFrmEtiket1& receipt, int orderNumber,
                                     const TSettledReceipt& kind)
    : dm_(dm), receipt_(receipt), orderBookmark_(dm.TOrders.GetBookmark()) {
  try {
    if (!dm.TOrders.Locate("NUMMER", {db::Variant(int32_t{orderNumber})}, {}))
      throw std::runtime_error("Order " + std::to_string(orderNumber) + " bestaat niet");
    lines_.SetDatabaseName(dm.DUDDatabase1.DatabaseName());
    lines_.SetReadOnly(true);
    lines_.SetSQL({"select * from HISTORIEK", "where Ordernr = :nr", "order by LIJNNUMMER"});
    lines_.Params().Items(0).SetAsInteger(orderNumber);
    lines_.Open();
    TReceiptExtras extras;
    extras.options = ReadReceiptOptions(dm);
    extras.table = dm.TOrders.FieldByName("TAFEL").AsString();
    extras.ticket = std::to_string(orderNumber);
    AddSettlement(dm, orderNumber, extras);
    if (extras.options.vatSummary) extras.rates = VatPerRate(dm, lines_);
    extras.payments = StoredPayments(dm, orderNumber);
    if (kind.shares > 0) {
      extras.share = kind.share;
      extras.shares = kind.shares;
      // `share` counts from 1, so share 2 of 3 reads element 1 of the amounts EqualShares splits
      // the order's total into.
      extras.shareAmount = EqualShares(Cents(dm.TOrders.FieldByName("TOTAALINCL").AsCurrency()),
                                       kind.shares)[static_cast<size_t>(kind.share - 1)];
    }
    extras.duplicate = kind.duplicate;
    receipt.Build(lines_, extras);
  } catch (...) {
    Restore();
    throw;
  }
}

TDuplicateReceipt::~TDuplicateReceipt() {
  try {
    Restore();
  } catch (...) {
    // Errors are reported rather than let out of a destructor.
    ui::HandleCurrentException();
  }
}

void TDuplicateReceipt::Restore() {
  receipt_.Build(dm_.TOrderlyn, {});
  dm_.TOrders.GotoBookmark(orderBookmark_);
  dm_.TOrders.FreeBookmark(orderBookmark_);
}

void PreviewDuplicate(TDm& dm, TFrmEtiket1& receipt, int orderNumber, const TSettledReceipt& kind) {
  TDuplicateReceipt duplicate(dm, receipt, orderNumber, kind);
  rep::Preview(receipt.RepReport1);
}

}  // namespace till
