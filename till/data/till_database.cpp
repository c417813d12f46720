#include "till/data/till_database.h"

#include <filesystem>
#include <stdexcept>

#include "engine/dataset/database.h"
#include "engine/dataset/definition_conversions.h"
#include "engine/dataset/table_dataset.h"
#include "till/data/schema.h"

namespace till {
namespace {

// The component name under which the tool reaches the file; the till itself uses "zavro".
constexpr const char* kDatabaseName = "ZavroDatabaseTool";

// The declared definitions, plus the stored defaults, which only the advanced definitions carry.
void DeclareForCreation(dud::TDUDTable& table, const TTableSchema& schema) {
  DeclareDefinitions(table, schema);
  table.AdvFieldDefs() = dud::AdvFieldDefsFromFieldDefs(table.FieldDefs());
  for (const TFieldSchema& field : schema.fields) {
    if (!field.defaultBoolean) continue;
    table.AdvFieldDefs().FindByName(field.name)->DefaultValue.SetLogical(*field.defaultBoolean);
  }
}

}  // namespace

void CreateTillTable(const std::string& databaseName, const TTableSchema& schema) {
  dud::TDUDTable table;
  table.SetName(schema.datasetName);
  table.SetDatabaseName(databaseName);
  table.SetTableName(schema.tableName);
  DeclareForCreation(table, schema);
  table.CreateTable();
}

void CreateTillDatabase(const std::string& fileName) {
  if (std::filesystem::exists(fileName)) throw std::runtime_error("Het bestand " + fileName + " bestaat al");
  dud::TDUDDatabase database(nullptr, "TillDatabase");
  database.SetDatabaseName(kDatabaseName);
  database.SetDatabaseFileName(fileName);
  database.CreateDatabase();
  try {
    database.SetConnected(true);
    for (const TTableSchema& schema : AllTillTables()) CreateTillTable(kDatabaseName, schema);
  } catch (...) {
    // A file without all its tables would pass for a till database.
    database.SetConnected(false);
    std::filesystem::remove(fileName);
    throw;
  }
}

}  // namespace till
