// Settling an order: it is marked paid and its lines move from "Orderlyn" into "HISTORIEK". The
// order itself stays in "ORDERS" with its totals.
#pragma once

#include <functional>
#include <string>

namespace till {

class TDm;

// Asks a yes/no question; true for yes.
using TConfirm = std::function<bool(const std::string& question)>;

// Asks "Tafel <TAFEL> betaald ?" about the current order. No: the silent abort, nothing changes.
// Yes: the order is marked paid and its lines go to history.
void SettleCurrentOrder(TDm& dm, const TConfirm& confirm);

// Moves the current order's lines into "HISTORIEK", one at a time: each line is stored there,
// field by field in the order of the line's fields, and then deleted. A line that fails stops the
// move without a message: its pending changes are undone, the lines moved so far stay moved and
// the rest stay in "Orderlyn". Failing to open "HISTORIEK" is reported to the caller.
void Historiek(TDm& dm);

}  // namespace till
