/*
 * Builds TOP over an input, passing every visible input column through and setting the row limit.
 */
#include "engine/sql/ops/ao_top_row_count.h"

namespace dud {

TDUDAOSQLTopRowCount::TDUDAOSQLTopRowCount(std::unique_ptr<TDUDAO> input, int64_t count, int64_t first)
    : TDUDAO(input->SessionName()), count_(count) {
  SetInput(std::move(input));
  for (int column : Input()->VisibleColumns()) AddColumn(PassedColumn(*Input(), column));
  SetRowLimit(count, first);
}

}  // namespace dud
