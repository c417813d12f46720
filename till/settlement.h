// Settling an order: its lines move from "Orderlyn" into "HISTORIEK" and it is marked paid, all in
// one transaction. The order itself stays in "ORDERS" with its totals.
#pragma once

#include <functional>
#include <string>

namespace till {

class TDm;

// Asks a yes/no question; true for yes.
using TConfirm = std::function<bool(const std::string& question)>;

// Asks "Tafel <TAFEL> betaald ?" about the current order. No: the silent abort, nothing changes.
// Yes: in one transaction the order's lines go to history, the order is marked paid and the
// settlement is recorded in "AFREKENINGEN" (time, waiter, table, total; the table is made first in
// a file without it). Any
// failure rolls the whole settlement back and goes on to the caller: the order stays unpaid and
// current, with all its lines, and the lines' display and the mouse pointer are back to normal.
void SettleCurrentOrder(TDm& dm, const TConfirm& confirm);

// Moves the current order's lines into "HISTORIEK", one at a time: each line is stored there,
// field by field in the order of the line's fields, and then deleted. The first failure stops the
// move and goes on to the caller, with its pending changes undone; the caller's transaction
// decides what stays.
void Historiek(TDm& dm);

}  // namespace till
