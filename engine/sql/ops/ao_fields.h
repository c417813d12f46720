// Column lists of a statement: select lists, GROUP BY lists and the like. An entry names a column,
// optionally qualified by a table name or alias; a select-list entry may instead stand for all
// columns of a table (`t.*`) or carry a computed value.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/expr/expression.h"

namespace dud {

struct TDUDSelectListItem {
  TDUDSelectListItem() = default;
  TDUDSelectListItem(std::string table, std::string column, std::string alias = {})
      : TableName(std::move(table)), ColumnName(std::move(column)), Alias(std::move(alias)) {}
  // A copy reads its expression again from the tokens it was parsed from (unbound).
  TDUDSelectListItem(const TDUDSelectListItem& other)
      : TableName(other.TableName),
        ColumnName(other.ColumnName),
        Alias(other.Alias),
        AllColumns(other.AllColumns),
        IsExpression(other.IsExpression),
        Expression(other.Expression ? other.Expression->Copy() : nullptr) {}
  TDUDSelectListItem& operator=(const TDUDSelectListItem& other) {
    if (this != &other) *this = TDUDSelectListItem(other);
    return *this;
  }
  TDUDSelectListItem(TDUDSelectListItem&&) = default;
  TDUDSelectListItem& operator=(TDUDSelectListItem&&) = default;

  std::string TableName;
  std::string ColumnName;
  std::string Alias;
  // `t.*`: every column of the table TableName.
  bool AllColumns = false;
  // The item computes a value rather than naming a plain column.
  bool IsExpression = false;
  // The item's value expression as parsed (also for a plain column); none for `t.*` and in lists
  // that only name columns.
  std::unique_ptr<TDUDExpression> Expression{};
};

using TDUDFields = std::vector<TDUDSelectListItem>;

}  // namespace dud
