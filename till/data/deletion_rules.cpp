// The data module's rules for deleting master data: a zone, a table or a waiter that open orders
// still use stays. Open orders are listed per zone and named after their table, and their lines
// carry their waiter; deleting any of these would leave an order nobody can find or settle. The
// message names the orders, by number and table, so that they can be settled or moved first.
#include <string>
#include <utility>
#include <vector>

#include "engine/dataset/database_prompts.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/params.h"
#include "platform/db/variant.h"
#include "till/data/data_module.h"

namespace till {
namespace {

using TParameters = std::vector<std::pair<const char*, db::Variant>>;

// The open orders `sql` selects (NUMMER and TAFEL, in that order), as "12 (Terras 2), 15 (Bar)";
// empty when there are none.
std::string OpenOrders(TDm& dm, const std::vector<std::string>& sql, const TParameters& parameters) {
  dud::TDUDQuery query;
  query.SetDatabaseName(dm.DUDDatabase1.DatabaseName());
  query.SetReadOnly(true);
  query.SetSQL(sql);
  for (const auto& [name, value] : parameters) query.Params().ParamByName(name).SetValue(value);
  query.Open();
  std::string orders;
  for (; !query.Eof(); query.Next()) {
    if (!orders.empty()) orders += ", ";
    orders += query.Fields(0).AsString() + " (" + query.Fields(1).AsString() + ")";
  }
  return orders;
}

// Refuses the deletion of `what` while open orders use it: the message, then the silent abort. A
// null key (a table without a zone, a waiter without a name) is no order's.
void RefuseWhileInUse(TDm& dm, const std::string& what, const std::vector<std::string>& sql,
                      const TParameters& parameters) {
  for (const auto& [name, value] : parameters)
    if (db::VarIsNull(value)) return;
  const std::string orders = OpenOrders(dm, sql, parameters);
  if (orders.empty()) return;
  dud::DatabasePrompts().ShowInformation("Kan " + what + " niet verwijderen: nog open rekeningen " + orders);
  db::Abort();
}

}  // namespace

void TDm::AttachDeletionRules() {
  TZone.BeforeDelete = [this](db::TDataSet& dataSet) { TZoneBeforeDelete(dataSet); };
  TTafels.BeforeDelete = [this](db::TDataSet& dataSet) { TTafelsBeforeDelete(dataSet); };
  Tverkopers.BeforeDelete = [this](db::TDataSet& dataSet) { TverkopersBeforeDelete(dataSet); };
}

void TDm::TZoneBeforeDelete(db::TDataSet& dataSet) {
  RefuseWhileInUse(*this, "zone " + dataSet.FieldByName("NAAM").AsString(),
                   {"select NUMMER, TAFEL from ORDERS where BETAALD = false and ZONES = :zone order by NUMMER"},
                   {{"zone", dataSet.FieldByName("ID").Value()}});
}

// An order is named after a table of its zone; a typed name that happens to match a table of
// another zone does not use it.
void TDm::TTafelsBeforeDelete(db::TDataSet& dataSet) {
  RefuseWhileInUse(*this, "tafel " + dataSet.FieldByName("NAAM").AsString(),
                   {"select NUMMER, TAFEL from ORDERS where BETAALD = false and TAFEL = :tafel",
                    "and ZONES = :zone order by NUMMER"},
                   {{"tafel", dataSet.FieldByName("NAAM").Value()}, {"zone", dataSet.FieldByName("ZONES").Value()}});
}

// Orders carry no waiter; their lines carry the name of the waiter who added them.
void TDm::TverkopersBeforeDelete(db::TDataSet& dataSet) {
  RefuseWhileInUse(*this, "ober " + dataSet.FieldByName("Naam").AsString(),
                   {"select distinct o.NUMMER, o.TAFEL from ORDERS o join Orderlyn l on l.Ordernr = o.NUMMER",
                    "where o.BETAALD = false and l.Verkoper = :ober order by o.NUMMER"},
                   {{"ober", dataSet.FieldByName("Naam").Value()}});
}

}  // namespace till
