/*
 * Builds the projection operator of a select list. Each item's expression is first bound to the
 * input operator. A plain column reference then becomes an output column that passes one input
 * column through, with that column's shown name, table, type and size. Any other expression
 * becomes a computed column that owns the expression and takes its type and size from it.
 */
#include "engine/sql/ao_table_expr.h"

namespace dud {

TDUDAOTableExpr::TDUDAOTableExpr(std::unique_ptr<TDUDAO> input, std::vector<TDUDSelectItem> items,
                                 bool distinct)
    : TDUDAO(input->SessionName()) {
  SetInput(std::move(input));
  SetDistinct(distinct);
  for (TDUDSelectItem& item : items) {
    item.Expression->BindToOperators(Input(), nullptr, nullptr);
    TDUDFieldLink link;
    link.DisplayName = item.Alias;
    if (item.Expression->IsField()) {
      std::string table, column;
      item.Expression->GetFieldName(table, column);
      const int source = Input()->FindColumns(table, column).front();  // binding found exactly one
      const TDUDFieldLink& passed = Input()->Column(source);
      link.ColumnName = passed.ShownName();
      link.TableName = passed.TableName;
      link.AdvancedType = passed.AdvancedType;
      link.Size = passed.Size;
      link.SourceAO = Input();
      link.SourceColumn = source;
    } else {
      link.AdvancedType = item.Expression->GetDataType();
      link.Size = item.Expression->GetDataSize();
      link.Expression = std::move(item.Expression);
    }
    AddColumn(std::move(link));
  }
  // This runs only after every item has been added, so names are compared across the whole select
  // list.
  MakeUniqueColumnNames();
}

}  // namespace dud
