// TDUDAOGroupBy: one row per group of its input, with the aggregates of the select list and HAVING
// evaluated per group. With GROUP BY the input is ordered on the group columns (a temporary index)
// and a group is a run of rows whose group columns compare equal, NULLs forming one group; without
// GROUP BY the whole input is one group, which yields a row also when the input is empty.
#pragma once

#include <memory>
#include <vector>

#include "engine/sql/ops/ao_fields.h"
#include "engine/sql/ops/ao_group_key_row.h"
#include "engine/sql/ops/ao_table_expr.h"

namespace dud {

class TDUDExprNodeAggregated;

class TDUDAOGroupBy : public TDUDAO {
 public:
  // Checks the lists: a GROUP BY column must be one column of the input (20245); a plain column
  // item must be a group column (10341 when the input lacks it, 10342 when it is not grouped);
  // another item must be an aggregate or use group columns only (20269). `having` may be null.
  TDUDAOGroupBy(std::unique_ptr<TDUDAO> input, std::vector<TDUDSelectItem> items, const TDUDFields& groupBy,
                std::unique_ptr<TDUDExpression> having);
  ~TDUDAOGroupBy() override;

  bool Groups() const override { return true; }

  void StreamFirst() override;
  void StreamNext() override;
  bool StreamEof() override { return eof_; }
  int64_t StreamRecordCount() override;

 protected:
  void InputOpened() override;
  void ReadStreamColumn(TDUDVariant& value, int column) override;
  std::string PlanStep() const override;

 private:
  void CheckItem(const TDUDExpression& item, const TDUDFieldLink& link) const;
  // Forms the next group that passes HAVING and evaluates its row; eof when there is none.
  void NextGroup();
  void ResetAggregates();
  void AccumulateRow();
  // Every row of the input into the aggregates, at once for row counts.
  void AccumulateWholeInput();

  std::vector<int> groupColumns_;
  std::unique_ptr<TDUDGroupKeyRow> key_;
  std::vector<std::unique_ptr<TDUDExpression>> items_;
  std::unique_ptr<TDUDExpression> having_;
  std::vector<TDUDVariant> row_;
  bool eof_ = true;
  // Without GROUP BY and HAVING, every item COUNT(*): the one row comes from the input's row count.
  std::vector<TDUDExprNodeAggregated*> rowCounts_;
  // Without GROUP BY: whether the one group has been formed.
  bool wholeInputDone_ = false;
};

}  // namespace dud
