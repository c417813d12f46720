// A script of SQL test records in the common logic-test format, read from a file.
//
//   statement ok | statement error [code]      then SQL lines up to a blank line
//   query <types> [nosort|rowsort|valuesort]   then SQL lines, "----", one expected value a line
//   skipif <engine> | onlyif <engine>          before a record: engines "zavro", "sqlite"
//   reopen                                      the database is closed and opened again
//   set TypeNameSynonyms on|off                 the engine's option for the records after it
//   halt                                        ends the script
//   # ...                                       a comment
//
// Types are one letter a column: I integer, R real (three decimals), T text ("(empty)" for an
// empty text); NULL is written "NULL". The code after "statement error" is the engine's error
// code; other engines only have to fail.
#pragma once

#include <string>
#include <vector>

namespace logic_tests {

enum class RecordKind { StatementOk, StatementError, Query, Reopen, SetSynonyms };
enum class SortMode { None, Rows, Values };

struct Record {
  RecordKind Kind = RecordKind::StatementOk;
  int Line = 0;
  std::string Sql;
  int32_t ErrorCode = 0;  // StatementError: 0 for any error
  std::string Types;      // Query
  SortMode Sort = SortMode::None;
  std::vector<std::string> Expected;
  bool Synonyms = true;  // SetSynonyms
  std::vector<std::string> SkipIf;
  std::vector<std::string> OnlyIf;

  bool RunsOn(const std::string& engine) const;
};

// The records of the file; a line the format does not know raises std::runtime_error naming it.
std::vector<Record> ReadScript(const std::string& fileName);

}  // namespace logic_tests
