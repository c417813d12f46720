#include "till/new_order.h"

#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "platform/os/clock.h"
#include "till/data/data_module.h"

namespace till {

void CreateOrder(TDm& dm, const std::string& name) {
  CreateOrder(dm, name, dm.TZone.FieldByName("ID").AsInteger());
}

void CreateOrder(TDm& dm, const std::string& name, int zone) {
  dud::TDUDTable& orders = dm.TOrders;
  orders.Append();
  // An order that cannot be stored is dropped, not left pending for the next move to store.
  try {
    const os::DateTimeParts now = os::CurrentDateTime();
    orders.FieldByName("DATUM").SetAsDateTime(*db::EncodeDate(now.year, now.month, now.day));
    orders.FieldByName("TAFEL").SetAsString(name);
    orders.FieldByName("Zones").SetAsInteger(zone);
    orders.Post();
  } catch (...) {
    orders.Cancel();
    throw;
  }
}

}  // namespace till
