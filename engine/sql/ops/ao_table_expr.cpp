/*
 * Builds a select-list operator over one input. Each item is bound to the input's columns. A plain
 * field reference passes the input column through, and any other expression becomes a computed
 * column with its own type and size. Every column takes the item's alias as its display name.
 */
#include "engine/sql/ops/ao_table_expr.h"

namespace dud {

TDUDAOTableExpr::TDUDAOTableExpr(std::unique_ptr<TDUDAO> input, std::vector<TDUDSelectItem> items,
                                 bool distinct)
    : TDUDAO(input->SessionName()) {
  SetInput(std::move(input));
  SetDistinct(distinct);
  for (TDUDSelectItem& item : items) {
    // The binding against the input happens before the item is asked whether it is a field or what
    // its type and size are.
    item.Expression->BindToOperators(Input(), nullptr, nullptr);
    TDUDFieldLink link;
    if (item.Expression->IsField()) {
      std::string table, column;
      item.Expression->GetFieldName(table, column);
      link =
          PassedColumn(*Input(), Input()->FindColumns(table, column).front());  // binding found exactly one
    } else {
      link.AdvancedType = item.Expression->GetDataType();
      link.Size = item.Expression->GetDataSize();
      link.Expression = std::move(item.Expression);
    }
    link.DisplayName = item.Alias;
    AddColumn(std::move(link));
  }
  MakeUniqueColumnNames();
}

}  // namespace dud
