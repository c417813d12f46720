// A settled order's receipt: its lines come from "HISTORIEK", its totals from its stored order, the
// time and waiter from its record in "AFREKENINGEN" (where the file has one) and its payments from
// "BETALINGEN" (likewise). Printed again later, the receipt says "DUPLICAAT"; printed right after
// the settlement it does not. A bill paid in equal shares has a receipt per share.
#pragma once

#include "engine/dataset/query_dataset.h"
#include "platform/db/dataset_types.h"

namespace till {

class TDm;
class TFrmEtiket1;

// While alive, the receipt form's report is laid out for the settled order and TOrders is on that
// order; afterwards the report is laid out for the current order again and TOrders is back where
// it was.
// Which receipt of a settled order.
struct TSettledReceipt {
  bool duplicate = true;
  int share = 0;   // 1 to `shares` for a bill paid in equal shares
  int shares = 0;  // 0: the whole bill
};

class TDuplicateReceipt {
 public:
  // Raises when the order does not exist.
  TDuplicateReceipt(TDm& dm, TFrmEtiket1& receipt, int orderNumber, const TSettledReceipt& kind = {});
  ~TDuplicateReceipt();
  TDuplicateReceipt(const TDuplicateReceipt&) = delete;
  TDuplicateReceipt& operator=(const TDuplicateReceipt&) = delete;

 private:
  void Restore();

  TDm& dm_;
  TFrmEtiket1& receipt_;
  db::TBookmark orderBookmark_;
  dud::TDUDQuery lines_;
};

// Shows the duplicate of a settled order in the print preview, from which it is printed.
void PreviewDuplicate(TDm& dm, TFrmEtiket1& receipt, int orderNumber, const TSettledReceipt& kind = {});

}  // namespace till
