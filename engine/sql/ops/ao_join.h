// TDUDAOJoin: the join of two inputs. Its output columns are every visible column of the left
// input, then of the right one, known by their tables' names or aliases. With equi-join column
// pairs both inputs are sorted on their join columns by temporary indexes and merged; a row
// whose join columns hold a NULL matches nothing. Without pairs every combination of rows is a
// candidate. The join condition, when there is one, is evaluated for every candidate pair. LEFT
// (RIGHT) also yields each left (right) row that matched nothing, with NULLs for the other
// side's columns; FULL does both. For INNER and FULL the smaller input drives the merge; the
// columns keep their written order.
//
// A join whose pairs come from USING or NATURAL merges each pair into one column: the left
// column, holding the right column's value on rows without a left row. References to the right
// column, qualified or not, find the merged column.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/ops/ao_base.h"
#include "engine/sql/ops/ao_fields.h"
#include "platform/db/dataset.h"

namespace dud {

enum TDUDJoinType { jtCross = 0, jtInner = 1, jtLeft = 2, jtRight = 3, jtFull = 4 };

class TDUDAOJoin : public TDUDAO {
 public:
  // The column pairs are leftColumns[i] = rightColumns[i]: equally many (10330), each naming one
  // column of either input (10331 for the first of a pair, 10332 for the second), the two of a
  // pair from different inputs (10334). A pair written the other way round is turned around.
  // `condition` may be null. `mergePairs`: each pair shows as one column.
  TDUDAOJoin(std::unique_ptr<TDUDAO> left, std::unique_ptr<TDUDAO> right, TDUDJoinType type,
             const TDUDFields& leftColumns, const TDUDFields& rightColumns,
             std::unique_ptr<TDUDExpression> condition, bool mergePairs = false);
  ~TDUDAOJoin() override;

  std::vector<int> FindColumns(std::string_view table, std::string_view column) const override;

  void StreamFirst() override;
  void StreamNext() override { Advance(); }
  bool StreamEof() override { return phase_ == Phase::Done; }
  int64_t StreamRecordCount() override;

 protected:
  void InputOpened() override;
  void ReadStreamColumn(TDUDVariant& value, int column) override;
  std::string PlanStep() const override;
  bool CanStream() const override { return true; }

 private:
  // One side of the merge: an input, its join columns and whether its unmatched rows are kept.
  struct Side {
    TDUDAO* Input = nullptr;
    std::vector<int> Key;
    bool KeepUnmatched = false;
    // The current output row has NULLs for this side's columns.
    bool Absent = false;
    // The current row's join column values, as last read.
    std::vector<TDUDVariant> Values;
  };
  // Where the merge stands. Scan: both inputs at rows not yet handled. Group: the outer row
  // against the inner rows of equal key. Leftovers: the group's inner rows that matched nothing.
  enum class Phase { Scan, Group, Leftovers, Done };
  // What the row just yielded leaves to do before the merge goes on.
  enum class Pending { None, Outer, Inner, GroupInner, GroupOuter };

  // A right column merged into a left one: how references name it, and where it is read.
  struct MergedColumn {
    std::string TableName;
    std::string ColumnName;
    int RightColumn = -1;
    int Output = -1;
  };

  void ResolvePairs(const TDUDFields& leftColumns, const TDUDFields& rightColumns);
  void AddColumns(bool mergePairs);
  // An input's column passed on; a column an inner join renamed keeps its field name beside the
  // alias, so that a reference qualified by its table finds it above nested joins too.
  static TDUDFieldLink JoinedColumn(TDUDAO& input, int column);
  const MergedColumn* MergedInto(int output) const;
  // Moves to the next output row (Done when there is none). Each step below returns true when it
  // has positioned the inputs on an output row, having set what is pending after it.
  void Advance();
  void Perform(Pending action);
  bool ScanStep();
  bool GroupStep();
  bool LeftoversStep();
  // The inner rows whose key equals the outer row's form the group, starting at the inner row.
  void EnterGroup();
  // Whether the inner input stands on a row of the group; until the group's end has been seen,
  // reading it finds out.
  bool AtGroupRow();
  // The outer input moves to its next row, which either stays in the group or ends it.
  void NextOuterInGroup();
  void RewindInner();
  // The side's current row with NULLs for the other side.
  bool YieldAlone(Side& side, Pending then);
  // A row that matched nothing: yielded when its side keeps such rows, else passed over.
  bool Unmatched(Side& side, Pending then);
  const std::vector<TDUDVariant>& ReadKey(Side& side);
  // Orders an outer key against an inner key (10328 when they cannot be compared).
  int CompareKeys(const std::vector<TDUDVariant>& outer, const std::vector<TDUDVariant>& inner);
  bool InGroup(Side& side);

  TDUDJoinType type_;
  std::unique_ptr<TDUDExpression> condition_;
  int leftColumnCount_ = 0;
  std::vector<MergedColumn> merged_;
  // The drivers of the merge: outer is the left input unless the inputs were swapped.
  Side outer_, inner_;
  bool swapped_ = false;

  Phase phase_ = Phase::Done;
  Pending pending_ = Pending::None;
  std::vector<TDUDVariant> groupKey_;
  db::TBookmark groupStart_;
  size_t groupSize_ = 0;
  // Whether the group's end has been seen, so that groupSize_ holds.
  bool groupSized_ = false;
  // Position of the inner input within the group, and which group rows found a partner.
  size_t position_ = 0;
  std::vector<bool> matched_;
  bool outerMatched_ = false;
};

}  // namespace dud
