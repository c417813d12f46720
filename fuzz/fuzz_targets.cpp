/*
 * Targets over the in-memory database and the definition readers. RunSqlText and RunFilterText
 * first rebuild table T through SQL, so no input sees state an earlier one left behind. They then
 * feed the input text to a query or a table filter inside Answered and read every row.
 * RunDefinitions runs three loaders over one byte source, one after the other. FuzzTargets is the
 * registry that both the libFuzzer entry and the corpus replay look names up in.
 */
#include "fuzz/fuzz_targets.h"

#include <string>
#include <vector>

#include "engine/core/byte_stream.h"
#include "engine/core/definition_stream.h"
#include "engine/dataset/query_dataset.h"
#include "engine/dataset/session.h"
#include "engine/dataset/table_dataset.h"
#include "engine/storage/tables/database_data.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {
namespace {

constexpr const char* kDatabase = "MEMORY";
constexpr const char* kTable = "T";

void Execute(const std::string& sql) {
  dud::TDUDQuery query;
  query.SetDatabaseName(kDatabase);
  query.SetSQL({sql});
  query.ExecSQL();
}

// Every view and table an earlier input left in the in-memory database goes; the table the inputs
// read is made again with the same rows.
void FreshTable() {
  std::vector<std::string> names;
  dud::TDUDDatabase& database = dud::Sessions().DefaultSession().OpenDatabase(kDatabase);
  dud::TDUDDatabaseData& data = *database.EngineSession()->Database();
  for (const dud::TDUDViewDefinition& view : data.Views()) data.RemoveView(view.Name);
  // The names are collected before any table is deleted, so the deletions cannot disturb the list
  // being walked.
  database.GetTableNames(names);
  for (const std::string& name : names) {
    dud::TDUDTable table;
    table.SetDatabaseName(kDatabase);
    table.SetTableName(name);
    table.DeleteTable();
  }
  // Each non-key column holds a NULL in at least one row, so inputs also reach null values in
  // comparisons and conversions.
  Execute("CREATE TABLE T (ID INTEGER, NAAM VARCHAR(20), PRIJS FLOAT, DATUM DATE, PRIMARY KEY (ID))");
  Execute("INSERT INTO T VALUES (1, 'koffie', 2.4, DATE '2024-02-29'), (2, 'Thee', 2.2, NULL),"
          " (3, NULL, NULL, DATE '2000-01-01')");
}

// The bytes are taken as they are, embedded zero bytes included, since the string is built from
// the iterator range.
std::string Text(std::span<const uint8_t> input) { return std::string(input.begin(), input.end()); }

}  // namespace

void RunSqlText(std::span<const uint8_t> input) {
  FreshTable();
  dud::TDUDQuery query;
  query.SetDatabaseName(kDatabase);
  Answered([&] {
    // SetSQL sits inside Answered too, so an accepted error raised while the text is set counts as
    // an answer.
    query.SetSQL({Text(input)});
    query.Open();
    ReadAll(query);
  });
}

void RunFilterText(std::span<const uint8_t> input) {
  FreshTable();
  dud::TDUDTable table;
  table.SetDatabaseName(kDatabase);
  table.SetTableName(kTable);
  Answered([&] {
    // Setting the filter and opening both sit inside Answered, so whichever step raises an
    // accepted error, the input is still answered.
    table.SetFilter(Text(input));
    table.SetFiltered(true);
    table.Open();
    ReadAll(table);
    // RecordCount's value is dropped; it is called for the work it does with the filter applied.
    table.RecordCount();
  });
}

void RunDefinitions(std::span<const uint8_t> input) {
  // The three loaders share one source, so each reads from where the one before it stopped; an
  // error in one skips the loaders after it.
  dud::MemoryByteSource source(input);
  Answered([&] {
    dud::LoadFieldDefs(source);
    dud::LoadIndexDefs(source);
    dud::LoadConstraintDefs(source);
  });
}

std::span<const TFuzzTarget> FuzzTargets() {
  // The static array lives until the program ends, so the span returned and the target pointers
  // taken from it stay valid.
  static const TFuzzTarget targets[] = {
      {"sql_text", RunSqlText},
      {"filter_text", RunFilterText},
      {"definitions", RunDefinitions},
      {"database_file", RunDatabaseFile},
      {"report_expression", RunReportExpression},
      {"page_file", RunPageFile},
  };
  return targets;
}

}  // namespace fuzz
