// The rows of one statement's result, read out of the query as text: what every output mode
// prints. A cell is empty (std::nullopt) for NULL.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace sql_shell {

// How a column's values are written where the output format tells types apart (JSON).
enum class ColumnKind { Text, Number, Boolean };

struct ResultColumn {
  std::string name;
  ColumnKind kind = ColumnKind::Text;
};

using ResultRow = std::vector<std::optional<std::string>>;

struct ResultSet {
  std::vector<ResultColumn> columns;
  std::vector<ResultRow> rows;
};

}  // namespace sql_shell
