/*
 * Builds the row-limiting operator. Each visible input column is passed through unchanged under
 * its shown name, and the count and first-row values become the base operator's row limit.
 */
#include "engine/sql/ao_top_row_count.h"

namespace dud {

TDUDAOSQLTopRowCount::TDUDAOSQLTopRowCount(std::unique_ptr<TDUDAO> input, int64_t count, int64_t first)
    : TDUDAO(input->SessionName()) {
  SetInput(std::move(input));
  for (int column : Input()->VisibleColumns()) {
    const TDUDFieldLink& passed = Input()->Column(column);
    TDUDFieldLink link;
    link.ColumnName = passed.ShownName();
    link.TableName = passed.TableName;
    link.AdvancedType = passed.AdvancedType;
    link.Size = passed.Size;
    link.SourceAO = Input();
    link.SourceColumn = column;
    AddColumn(std::move(link));
  }
  SetRowLimit(count, first);
}

}  // namespace dud
