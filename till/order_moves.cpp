#include "till/order_moves.h"

#include <algorithm>
#include <stdexcept>

#include "engine/dataset/query_dataset.h"
#include "platform/db/field.h"
#include "platform/db/value_text.h"
#include "till/data/data_module.h"
#include "till/data/order_totals.h"
#include "till/data/order_transaction.h"
#include "till/new_order.h"

namespace till {
namespace {

// A line taken out of its order: its values by field position, the quantity among them.
using TLineValues = std::vector<db::Variant>;

int CurrentOrder(TDm& dm) {
  if (dm.TOrders.IsEmpty()) throw std::runtime_error("Er is geen tafel gekozen");
  return dm.TOrders.FieldByName("NUMMER").AsInteger();
}

void GoToOrder(TDm& dm, int number) {
  if (!dm.TOrders.Locate("NUMMER", {db::Variant(int32_t{number})}, {}))
    throw std::runtime_error("Order " + std::to_string(number) + " bestaat niet");
}

std::string Quantity(double quantity) {
  return db::FloatText(quantity);
}

// Takes the parts out of the current order, in line-number order: a whole line is deleted, a part
// of one is taken off its quantity. Returns the values of what was taken, each with its quantity.
std::vector<TLineValues> TakeParts(TDm& dm, std::vector<TLinePart> parts) {
  dud::TDUDTable& lines = dm.TOrderlyn;
  std::sort(parts.begin(), parts.end(),
            [](const TLinePart& a, const TLinePart& b) { return a.lineNumber < b.lineNumber; });
  std::vector<TLineValues> taken;
  for (size_t i = 0; i < parts.size(); ++i) {
    const TLinePart& part = parts[i];
    if (i > 0 && parts[i - 1].lineNumber == part.lineNumber)
      throw std::runtime_error("Lijn " + std::to_string(part.lineNumber) + " is twee keer gekozen");
    if (!lines.Locate("LIJNNUMMER", {db::Variant(int32_t{part.lineNumber})}, {}))
      throw std::runtime_error("Lijn " + std::to_string(part.lineNumber) + " bestaat niet");
    db::TField& quantity = lines.FieldByName("AANTAL");
    const double onLine = quantity.IsNull() ? 0 : quantity.AsFloat();
    TLineValues& values = taken.emplace_back();
    for (int field = 0; field < lines.FieldCount(); ++field) values.push_back(lines.Fields(field).Value());
    if (!part.quantity || *part.quantity == onLine) {
      lines.Delete();
      continue;
    }
    if (*part.quantity <= 0 || *part.quantity > onLine)
      throw std::runtime_error("Van lijn " + std::to_string(part.lineNumber) + " kan 0 tot " +
                               Quantity(onLine) + " weg, niet " + Quantity(*part.quantity));
    values[static_cast<size_t>(quantity.Index())] = db::Variant(*part.quantity);
    lines.Edit();
    quantity.SetAsFloat(onLine - *part.quantity);
    lines.Post();
    StoreLineTotal(lines);
  }
  UpdateTotals(dm);
  return taken;
}

// Adds the lines to the current order, numbered after its own, with its table and zone.
void PutLines(TDm& dm, const std::vector<TLineValues>& taken) {
  dud::TDUDTable& lines = dm.TOrderlyn;
  for (const TLineValues& values : taken) {
    lines.Append();  // the new-line rule gives the order and the next line number
    for (int field = 0; field < lines.FieldCount(); ++field) {
      const std::string& name = lines.Fields(field).FieldName();
      if (name != "Ordernr" && name != "LIJNNUMMER")
        lines.Fields(field).SetValue(values[static_cast<size_t>(field)]);
    }
    lines.FieldByName("TAFEL").SetValue(dm.TOrders.FieldByName("TAFEL").Value());
    lines.FieldByName("ZONES").SetValue(dm.TOrders.FieldByName("Zones").Value());
    lines.Post();
    StoreLineTotal(lines);
  }
  UpdateTotals(dm);
}

// Every line of the current order, whole.
std::vector<TLinePart> AllLines(TDm& dm) {
  std::vector<TLinePart> parts;
  dud::TDUDTable& lines = dm.TOrderlyn;
  db::TControlsDisabled quiet(lines);
  for (lines.First(); !lines.Eof(); lines.Next())
    parts.push_back({lines.FieldByName("LIJNNUMMER").AsInteger(), {}});
  return parts;
}

// Moves the parts of the order `from` to the order `to`, which becomes current.
void Transfer(TDm& dm, int from, const std::vector<TLinePart>& parts, int to) {
  db::TControlsDisabled quiet(dm.TOrderlyn);
  GoToOrder(dm, from);
  const std::vector<TLineValues> taken = TakeParts(dm, parts);
  GoToOrder(dm, to);
  PutLines(dm, taken);
}

// The order of `table` in the current zone that lines moving from `from` go to: the open one there,
// or a new one, made now (inside the caller's transaction).
int TargetOrder(TDm& dm, const std::string& table, int from) {
  const int zone = dm.TZone.FieldByName("ID").AsInteger();
  const int found = FindOpenOrder(dm, table, zone, from);
  if (found != 0) return found;
  CreateOrder(dm, table, zone);
  return CurrentOrder(dm);
}

// Moves every line of `from` into `into` and removes `from`; `into` becomes current.
void Merge(TDm& dm, int from, int into) {
  GoToOrder(dm, from);
  const db::TField& paid = dm.TOrders.FieldByName("BETAALD");
  if (!paid.IsNull() && paid.AsBoolean())
    throw std::runtime_error("Tafel " + dm.TOrders.FieldByName("TAFEL").AsString() + " is al afgerekend");
  Transfer(dm, from, AllLines(dm), into);
  GoToOrder(dm, from);
  dm.TOrders.Delete();
  GoToOrder(dm, into);
}

void Require(bool condition, const char* message) {
  if (!condition) throw std::runtime_error(message);
}

}  // namespace

int FindOpenOrder(TDm& dm, const std::string& table, int zone, int except) {
  dud::TDUDQuery query;
  query.SetDatabaseName(dm.DUDDatabase1.DatabaseName());
  query.SetReadOnly(true);
  query.SetSQL({"select NUMMER from ORDERS where BETAALD = false and ZONES = :zone and TAFEL = :tafel",
                "and NUMMER <> :uitgezonderd order by NUMMER"});
  query.Params().ParamByName("zone").SetAsInteger(zone);
  query.Params().ParamByName("tafel").SetAsString(table);
  query.Params().ParamByName("uitgezonderd").SetAsInteger(except);
  query.Open();
  return query.IsEmpty() ? 0 : query.FieldByName("NUMMER").AsInteger();
}

int MoveOrder(TDm& dm, const std::string& table) {
  const int from = CurrentOrder(dm);
  const int zone = dm.TZone.FieldByName("ID").AsInteger();
  const int into = FindOpenOrder(dm, table, zone, from);
  InOrderTransaction(dm, [&] {
    if (into != 0) return Merge(dm, from, into);
    dud::TDUDTable& orders = dm.TOrders;
    orders.Edit();
    orders.FieldByName("TAFEL").SetAsString(table);
    orders.FieldByName("Zones").SetAsInteger(zone);
    orders.Post();
    dud::TDUDTable& lines = dm.TOrderlyn;
    db::TControlsDisabled quiet(lines);
    for (lines.First(); !lines.Eof(); lines.Next()) {
      lines.Edit();
      lines.FieldByName("TAFEL").SetValue(orders.FieldByName("TAFEL").Value());
      lines.FieldByName("ZONES").SetAsInteger(zone);
      lines.Post();
    }
  });
  return into != 0 ? into : from;
}

int MoveLines(TDm& dm, const std::vector<TLinePart>& parts, const std::string& table) {
  const int from = CurrentOrder(dm);
  Require(!parts.empty(), "Kies eerst de lijnen");
  int to = 0;
  InOrderTransaction(dm, [&] {
    to = TargetOrder(dm, table, from);
    Require(to != from, "De lijnen staan al op die tafel");
    Transfer(dm, from, parts, to);
    GoToOrder(dm, from);
  });
  return to;
}

void MergeOrders(TDm& dm, int from) {
  const int into = CurrentOrder(dm);
  Require(from != into, "Een tafel kan niet met zichzelf samengevoegd worden");
  InOrderTransaction(dm, [&] { Merge(dm, from, into); });
}

int SplitOff(TDm& dm, const std::vector<TLinePart>& parts) {
  const int from = CurrentOrder(dm);
  Require(!parts.empty(), "Kies eerst de lijnen");
  const std::string table = dm.TOrders.FieldByName("TAFEL").AsString();
  const int zone = dm.TOrders.FieldByName("Zones").AsInteger();
  int to = 0;
  InOrderTransaction(dm, [&] {
    CreateOrder(dm, table, zone);
    to = CurrentOrder(dm);
    Transfer(dm, from, parts, to);
  });
  return to;
}

}  // namespace till
