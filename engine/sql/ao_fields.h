// Column lists of a statement (GROUP BY lists): a column name, optionally qualified by a table
// name or alias.
#pragma once

#include <string>
#include <vector>

namespace dud {

struct TDUDSelectListItem {
  std::string TableName;
  std::string ColumnName;
  std::string Alias;
};

using TDUDFields = std::vector<TDUDSelectListItem>;

}  // namespace dud
