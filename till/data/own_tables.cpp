/*
 * Opens the till's own tables by dataset name, each as a new TDUDTable owned by the caller, and
 * keeps the receipt options in a row of TTicketopties. OpenOwnTable returns nullptr when the
 * database lacks the table, while OpenOrCreateOwnTable first creates the table from its schema.
 * Reading and writing both go through kOptionFields, which pairs each field with its
 * TReceiptOptions member, so both directions cover the same five options.
 */
#include "till/data/own_tables.h"

#include <stdexcept>
#include <utility>

#include "platform/db/field.h"
#include "till/data/data_module.h"
#include "till/data/schema.h"
#include "till/data/till_database.h"

namespace till {

std::unique_ptr<dud::TDUDTable> OpenOwnTable(TDm& dm, const std::string& datasetName) {
  const TTableSchema& schema = TillTable(datasetName);
  // A missing table is not an error here: the caller receives nullptr and decides what to do.
  if (!dm.DUDDatabase1.TableExists(schema.tableName)) return nullptr;
  auto table = std::make_unique<dud::TDUDTable>();
  table->SetName(datasetName);
  table->SetDatabaseName(dm.DUDDatabase1.DatabaseName());
  table->SetTableName(schema.tableName);
  table->Open();
  return table;
}

namespace {

// Each option's field and member, in the order of the table's fields.
constexpr std::pair<const char*, bool TReceiptOptions::*> kOptionFields[] = {
    {"DATUMTIJD", &TReceiptOptions::dateTime},
    {"TAFEL", &TReceiptOptions::table},
    {"OBER", &TReceiptOptions::waiter},
    {"TICKETNUMMER", &TReceiptOptions::ticketNumber},
    {"BTWOVERZICHT", &TReceiptOptions::vatSummary}};

}  // namespace

std::unique_ptr<dud::TDUDTable> OpenOrCreateOwnTable(TDm& dm, const std::string& datasetName) {
  const TTableSchema& schema = TillTable(datasetName);
  if (!dm.DUDDatabase1.TableExists(schema.tableName)) CreateTillTable(dm.DUDDatabase1.DatabaseName(), schema);
  return OpenOwnTable(dm, datasetName);
}

TReceiptOptions ReadReceiptOptions(TDm& dm) {
  const std::unique_ptr<dud::TDUDTable> table = OpenOwnTable(dm, "TTicketopties");
  TReceiptOptions options;
  // Without the table, or with no row in it, the options stay as a default-constructed
  // TReceiptOptions.
  if (table == nullptr || table->IsEmpty()) return options;
  for (const auto& [field, member] : kOptionFields) {
    const db::TField& value = table->FieldByName(field);
    // A null field counts as off.
    options.*member = !value.IsNull() && value.AsBoolean();
  }
  return options;
}

void WriteReceiptOptions(TDm& dm, const TReceiptOptions& options) {
  const std::unique_ptr<dud::TDUDTable> table = OpenOwnTable(dm, "TTicketopties");
  if (table == nullptr) throw std::runtime_error("De database heeft geen tabel TICKETOPTIES");
  // An empty table gets its first row; otherwise the row the table is on is edited, so the options
  // never take a second row.
  if (table->IsEmpty())
    table->Append();
  else
    table->Edit();
  for (const auto& [field, member] : kOptionFields) table->FieldByName(field).SetAsBoolean(options.*member);
  table->Post();
}

}  // namespace till
