/*
 * Runs a change to the orders inside a database transaction. On failure it drops pending edits,
 * rolls back, reloads both datasets and makes the previously current order current again before
 * rethrowing.
 */
#include "till/data/order_transaction.h"

#include <exception>

#include "platform/db/field.h"
#include "till/data/data_module.h"

namespace till {

void InOrderTransaction(TDm& dm, const std::function<void()>& change) {
  // NUMMER is kept as a value, null when there is no order, so that Locate can find the order
  // again after the refresh.
  const db::Variant current = dm.TOrders.IsEmpty() ? db::Variant() : dm.TOrders.FieldByName("NUMMER").Value();
  dm.DUDDatabase1.StartTransaction();
  try {
    change();
    dm.DUDDatabase1.Commit();
  } catch (...) {
    const std::exception_ptr failure = std::current_exception();
    dm.TOrders.Cancel();
    dm.TOrderlyn.Cancel();
    dm.DUDDatabase1.Rollback();
    dm.TOrders.Refresh();
    if (!db::VarIsNull(current)) dm.TOrders.Locate("NUMMER", {current}, {});
    dm.TOrderlyn.Refresh();
    std::rethrow_exception(failure);
  }
}

}  // namespace till
