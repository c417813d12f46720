// Settling an order: its lines move from "Orderlyn" into "HISTORIEK" and it is marked paid, all in
// one transaction. The order itself stays in "ORDERS" with its totals.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "till/data/payments.h"

namespace till {

class TDm;

// Asks a yes/no question; true for yes.
using TConfirm = std::function<bool(const std::string& question)>;

// Asks how a bill of `due` cents is paid: the payments, adding up to it; none when the waiter gave
// up paying.
using TAskPayments = std::function<std::optional<std::vector<TPayment>>(int64_t due)>;

// Asks "Tafel <TAFEL> betaald ?" about the current order. No: the silent abort, nothing changes.
// Yes: with `askPayments`, asks how the order's total including VAT, to the cent, is paid (given
// up: the silent abort, nothing changes); payments that do not add up to it are refused
// (std::runtime_error). Then in one transaction the order's lines go to history, the order is
// marked paid, the settlement is recorded in "AFREKENINGEN" (time, waiter, table, total; the table
// is made first in a file without it) and the payments, if any, in "BETALINGEN" (made likewise).
// Any failure rolls the whole settlement back and goes on to the caller: the order stays unpaid and
// current, with all its lines, and the lines' display and the mouse pointer are back to normal.
void SettleCurrentOrder(TDm& dm, const TConfirm& confirm, const TAskPayments& askPayments = {});

// Moves the current order's lines into "HISTORIEK", one at a time: each line is stored there,
// field by field in the order of the line's fields, and then deleted. The first failure stops the
// move and goes on to the caller, with its pending changes undone; the caller's transaction
// decides what stays.
void Historiek(TDm& dm);

}  // namespace till
