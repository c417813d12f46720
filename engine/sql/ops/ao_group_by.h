// TDUDAOGroupBy: one row per group of its input, with the aggregates of the select list and HAVING
// evaluated per group. With GROUP BY a group is the rows whose group columns compare equal, NULLs
// forming one group, and the groups come in ascending order of their columns. When every group
// column's type has an ordering comparison, the input is read once, as it comes, into groups kept
// in memory (ao_hashed_groups.h); past kHashedGroupLimit groups, or for other types, the input is
// ordered on the group columns (a temporary index) and a group is a run of equal rows. Without
// GROUP BY the whole input is one group, which yields a row also when the input is empty.
#pragma once

#include <memory>
#include <vector>

#include "engine/sql/ops/ao_fields.h"
#include "engine/sql/ops/ao_group_key_row.h"
#include "engine/sql/ops/ao_hashed_groups.h"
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
  // Beyond this many groups in memory, the input is sorted instead.
  static constexpr size_t kHashedGroupLimit = 16384;

  void StreamFirst() override;
  void StreamNext() override;
  bool StreamEof() override { return eof_; }
  int64_t StreamRecordCount() override;

 protected:
  bool ReadsInputOnce() const override { return hashed_; }
  void InputOpened() override;
  void ReadStreamColumn(TDUDVariant& value, int column) override;
  std::string PlanStep() const override;

 private:
  void CheckItem(const TDUDExpression& item, const TDUDFieldLink& link) const;
  // Whether every group column has a type that the ordering comparison orders.
  bool KeysCompare() const;
  void SortInput();
  // Reads the whole input into groups in memory; false (the input sorted instead) when there are
  // too many of them.
  bool FormHashedGroups();
  // Every aggregate node gathers into the states from now on (nullptr: their own).
  void UseStates(std::vector<TDUDAggregateState>* states);
  // Forms the next group that passes HAVING and evaluates its row; eof when there is none.
  void NextGroup();
  void NextHashedGroup();
  bool PassesHaving();
  void EvaluateRow();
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
  // Grouping in memory (see the top of the file), and once formed its groups in order.
  bool hashed_ = false;
  std::vector<TDUDExprNodeAggregated*> aggregates_;
  std::unique_ptr<TDUDHashedGroups> groups_;
  std::vector<TDUDHashedGroups::Group*> ordered_;
  size_t nextGroup_ = 0;
  // Without GROUP BY and HAVING, every item COUNT(*): the one row comes from the input's row count.
  std::vector<TDUDExprNodeAggregated*> rowCounts_;
  // Without GROUP BY: whether the one group has been formed.
  bool wholeInputDone_ = false;
};

}  // namespace dud
