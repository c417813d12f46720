// Writes a result in one of the shell's output modes:
//   table  aligned columns in a frame, numbers to the right, NULL shown as "NULL"
//   csv    RFC 4180: a cell with a comma, quote or line break is quoted, quotes doubled; NULL empty
//   json   an array of objects, one per row; numbers and booleans bare, NULL as null
//   line   one "name = value" line per cell, rows separated by a blank line
// Headers (the column names) are written in table and csv mode when asked; json and line always
// name the columns. Widths count characters of the UTF-8 text, not bytes.
#pragma once

#include <optional>
#include <ostream>
#include <string_view>

#include "tools/sql_shell/result_set.h"

namespace sql_shell {

enum class OutputMode { Table, Csv, Json, Line };

// The mode of its name ("table", "csv", "json", "line"), or none.
std::optional<OutputMode> OutputModeNamed(std::string_view name);

void WriteResult(const ResultSet& result, OutputMode mode, bool headers, std::ostream& out);

}  // namespace sql_shell
