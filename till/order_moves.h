// A table's bill as a café handles it: moved to another table, two tables' bills merged, and part
// of a bill split off to be paid on its own. Each is one transaction (InOrderTransaction): it is
// stored whole or, on any failure, not at all, and both orders are then exactly as before.
//
// A line that moves keeps its values (article, price, discount, VAT code, waiter, date, text) and
// takes the table and zone of the order it moves to, and the next free line number there: lines
// that move together keep their order. Both orders' totals are worked out again afterwards, as
// after any change of a line.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace till {

class TDm;

// Which line of the current order moves, and how much of its quantity: all of it when none is
// given. A part must be more than 0 and no more than the line's quantity.
struct TLinePart {
  int lineNumber = 0;
  std::optional<double> quantity;
};

// The lowest-numbered unpaid order named `table` in the zone, other than `except`; 0 when none.
int FindOpenOrder(TDm& dm, const std::string& table, int zone, int except);

// Moves the whole current order to `table` in the current zone: into the open order there when
// there is one (a merge), else the order itself is renamed. Returns the order that now holds the
// lines, which becomes current.
int MoveOrder(TDm& dm, const std::string& table);

// Moves the parts to `table` in the current zone: to the open order there, or a new one. Returns
// that order; the order moved from stays current.
int MoveLines(TDm& dm, const std::vector<TLinePart>& parts, const std::string& table);

// Joins the order `from` into the current order: its lines follow the current order's lines and
// `from` is removed. Raises (std::runtime_error, nothing changes) when `from` is the current order
// or does not exist.
void MergeOrders(TDm& dm, int from);

// Puts the parts in a new order of the same table and zone, to be settled on its own; the rest
// stays in the current order. Returns the new order, which becomes current.
int SplitOff(TDm& dm, const std::vector<TLinePart>& parts);

}  // namespace till
