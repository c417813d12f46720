// Opening a new order: the data side of "NIEUW".
#pragma once

#include <string>

namespace till {

class TDm;

// Appends an order named `name` to "ORDERS" in the current zone, dated today, and posts it; it
// becomes the current order. Its number comes from the new-order rule of the data module; the name
// keeps the first 20 characters, all that TAFEL holds. Names need not be unique. When the order
// cannot be stored the failure propagates and nothing is left pending.
void CreateOrder(TDm& dm, const std::string& name);
// The same in the zone of that ID.
void CreateOrder(TDm& dm, const std::string& name, int zone);

}  // namespace till
