// The fuzz target that reads arbitrary bytes as a database file.
#include <filesystem>
#include <string>
#include <vector>

#include "engine/dataset/database.h"
#include "engine/dataset/table_dataset.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/fuzz_targets.h"
#include "platform/db/field.h"

namespace fuzz {
namespace {

// Every record of the table in the order of each of its stored indexes, and in record order.
void WalkTable(dud::TDUDDatabase& database, const std::string& name) {
  dud::TDUDTable table;
  table.SetSessionName(database.SessionName());
  table.SetDatabaseName(database.DatabaseName());
  table.SetTableName(name);
  table.SetReadOnly(true);
  table.Open();
  ReadAll(table);
  table.UpdateIndexDefs();
  std::vector<std::string> indexes;
  for (int i = 0; i < table.AdvIndexDefs().Count(); ++i) indexes.push_back(table.AdvIndexDefs().Item(i).Name);
  for (const std::string& index : indexes) {
    table.SetIndexName(index);
    ReadAll(table);
    table.RecordCount();
  }
}

}  // namespace

void RunDatabaseFile(std::span<const uint8_t> input) {
  const std::string file = ScratchFile("fuzz.dud");
  // A journal left by an earlier input would be rolled back into this one.
  std::filesystem::remove(file + "-journal");
  WriteFile(file, input);
  dud::TDUDDatabase database(nullptr, "FuzzFile");
  database.SetDatabaseName("FUZZFILE");
  database.SetDatabaseFileName(file);
  database.SetExclusive(true);
  Answered([&] {
    database.SetConnected(true);
    std::vector<std::string> names;
    database.GetTableNames(names);
    // A damaged table does not hide the others.
    for (const std::string& name : names) Answered([&] { WalkTable(database, name); });
  });
}

}  // namespace fuzz
