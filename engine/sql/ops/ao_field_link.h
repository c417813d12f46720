// One output column of a relational operator: where its value comes from (a field of a table
// dataset, a column of another operator, or an expression of its own) and how it is declared.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/field_types.h"
#include "engine/sql/expr/expression.h"

namespace dud {

class TDUDAO;
class TDUDTable;

struct TDUDFieldLink {
  // The field name (or the generated name of an unnamed expression) and the alias it shows as.
  std::string ColumnName;
  std::string DisplayName;
  // The table name or alias a qualified reference to the column uses.
  std::string TableName;
  TDUDAdvancedFieldType AdvancedType = aftUnknown;
  int32_t Size = 0;
  // A column the operator carries but does not show.
  bool Hidden = false;
  // The alias was made to tell the column from an earlier one of the same name: joins above pass
  // both names on, so that the column stays known by its field name with its table's name.
  bool Renamed = false;

  // Exactly one source: a visible field of a dataset, a column of another operator, or the
  // expression, evaluated on the operator's input row.
  TDUDTable* SourceDataset = nullptr;
  TDUDAO* SourceAO = nullptr;
  int SourceColumn = -1;
  std::unique_ptr<TDUDExpression> Expression;

  bool IsExpression() const { return Expression != nullptr; }
  // The name the column is known by: the alias when it has one.
  const std::string& ShownName() const { return DisplayName.empty() ? ColumnName : DisplayName; }
};

}  // namespace dud
