// The fuzz targets: each reads arbitrary bytes as one input of its kind and must answer every
// input with a result or with one of the errors the engine and the dataset framework raise on
// purpose (a coded EDUDException, a database or conversion error, the silent abort), never with a
// crash, a hang, a sanitizer report or any other exception. The same functions serve libFuzzer
// (scripts/fuzz.sh) and the test that replays every target's corpus (fuzz/corpus/<name>/).
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace fuzz {

struct TFuzzTarget {
  std::string_view name;
  void (*run)(std::span<const uint8_t> input);
};

// SQL text run through a query on the in-memory database, over a small table made afresh for every
// input; a result is read to its end.
void RunSqlText(std::span<const uint8_t> input);
// A filter text of a table dataset on that table, the table walked and counted with it.
void RunFilterText(std::span<const uint8_t> input);
// Stored forms of field, index and constraint definitions, read one after the other.
void RunDefinitions(std::span<const uint8_t> input);
// A database file: opened, and every table walked in record order and in the order of each of its
// indexes, every field read.
void RunDatabaseFile(std::span<const uint8_t> input);
// A report expression prepared over a small dataset, evaluated, stepped as an aggregate and
// evaluated again.
void RunReportExpression(std::span<const uint8_t> input);
// A page file of the print preview: loaded, and every page's picture read and played onto a small
// image.
void RunPageFile(std::span<const uint8_t> input);

std::span<const TFuzzTarget> FuzzTargets();

}  // namespace fuzz
