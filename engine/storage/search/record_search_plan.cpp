/*
 * Turns a search request into one plan: the planner gathers every condition into one array, from
 * the explicit condition, the search expression, the filter hint, the cursor's range bounds and
 * whatever index conditions the expressions derive. The merge then folds these conditions per
 * index, and a failed merge ends planning as a contradiction. Otherwise one candidate is chosen: a
 * single index condition, or a lower and upper bound pair on one index. A unique equality wins
 * first, then a lone condition on the cursor's own index, and otherwise the cheapest by estimated
 * page reads, weighed against reading on from the cursor. The chosen conditions become the plan's
 * range, and every other unsatisfied condition becomes a test.
 */
#include "engine/storage/search/record_search_plan.h"

#include <optional>
#include <vector>

#include "engine/storage/btree/index_range.h"
#include "engine/storage/search/scan_condition_merge.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

// The data size of the pages an in-memory table would use, for weighing its reads like a file's.
constexpr double kInMemoryPageDataSize = 4096;

// One condition alone, or a lower and an upper bound on the same index.
struct Candidate {
  // Item numbers in the planner's condition array; -1 leaves a slot unused, and RangeOf skips such
  // slots.
  int first = -1;
  int second = -1;
  bool Holds(int itemNo) const { return itemNo == first || itemNo == second; }
};

// Holds the table and cursor for a single planning call. Collect must fill conditions_ before the
// merge, and the item numbers used by Choose, Candidates, Cost and RangeOf refer to the array as
// the merge left it.
class Planner {
 public:
  Planner(TDUDTableData& table, TDUDCursorState& cursor, bool forwards, bool fromEnd)
      : table_(table), cursor_(cursor), forwards_(forwards), fromEnd_(fromEnd) {}

  // Planning runs in a fixed order: collect, merge, choose, then split. The chosen candidate's
  // conditions leave Tests because the range walk keeps their bounds. Expression conditions marked
  // Satisfied leave too, since their derived index conditions answer them completely.
  TDUDSearchPlan Plan(TDUDSearchExpression* expression, const TDUDScanSearchCondition* explicitCondition) {
    TDUDSearchPlan plan;
    Collect(expression, explicitCondition);
    // Key comparisons go through the index that each condition names, so keys are compared by that
    // index's own column rules.
    plan.Contradiction = !MergeScanConditions(conditions_, [this](int32_t indexID, const uint8_t* a, const uint8_t* b,
                                                                  int columns) {
      return Index(indexID).CompareRecordKeys(a, b, columns);
    });
    if (plan.Contradiction) return plan;
    const std::optional<Candidate> chosen = Choose();
    // Without a candidate the range keeps IndexID -1, so the whole table is read.
    if (chosen) plan.Range = RangeOf(*chosen);
    for (int i = 0; i < conditions_.Count(); ++i) {
      if ((chosen && chosen->Holds(i)) || conditions_.Item(i).Satisfied) continue;
      // Moving the item out is harmless because conditions_ is not read again after this loop.
      plan.Tests.Add(std::move(conditions_.Item(i)));
    }
    return plan;
  }

 private:
  // Each call goes through the index manager's OpenIndex for that ID.
  TDUDBTreeRecordIndex& Index(int32_t indexID) { return table_.IndexManager().OpenIndex(indexID); }
  int32_t ColumnsOf(int32_t indexID) { return static_cast<int32_t>(Index(indexID).Definition().Columns.size()); }
  int64_t RecordCount() { return table_.RecordManager()->RecordCount(); }

  // Adds an index condition with its column count made explicit (0 or too many: every column).
  void AddIndexCondition(TDUDScanSearchCondition&& condition) {
    const int32_t columns = ColumnsOf(condition.IndexID);
    // For example, on N_S with two columns, a ColumnCount of 0 or 3 becomes 2, while 1 stays 1.
    if (condition.ColumnCount <= 0 || condition.ColumnCount > columns) condition.ColumnCount = columns;
    conditions_.Add(std::move(condition));
  }

  // Turns one cursor range bound into a condition on the current index, taking the exclusive or
  // inclusive comparison as the bound says. The condition borrows the bound's key bytes rather
  // than copying them.
  void AddRangeBound(const TDUDKeyBound& bound, uint8_t exclusive, uint8_t inclusive) {
    if (!bound.Present()) return;
    AddIndexCondition(TDUDScanSearchCondition::Borrowing(bound.Exclusive ? exclusive : inclusive, bound.Key.data(),
                                                         static_cast<int32_t>(bound.Key.size()), bound.FieldCount,
                                                         cursor_.CurrentIndexID));
  }

  // Conditions are gathered in this order: the explicit one, the expression, the filter hint's
  // index conditions, the cursor's range, then whatever the expressions derive.
  void Collect(TDUDSearchExpression* expression, const TDUDScanSearchCondition* explicitCondition) {
    if (explicitCondition) AddIndexCondition(TDUDScanSearchCondition(*explicitCondition));
    if (expression) conditions_.AddExpression(*expression);
    // A hint is used only alongside a callback, because the callback still tests every record the
    // range gives.
    if (cursor_.FilterCallback && cursor_.FilterIndexHint) {
      // Only the hint's index conditions: the callback still tests the whole filter.
      TDUDScanSearchConditionArray derived;
      cursor_.FilterIndexHint->DeriveIndexConditions(table_, derived);
      for (int d = 0; d < derived.Count(); ++d) AddIndexCondition(std::move(derived.Item(d)));
    }
    // The cursor's range bounds apply only to its current index, so a physical-order cursor adds
    // none.
    if (cursor_.CurrentIndexID != -1) {
      AddRangeBound(cursor_.Range.Start, scGreater, scGreaterOrEqual);
      AddRangeBound(cursor_.Range.End, scLess, scLessOrEqual);
    }
    // The count is taken first, so conditions that this loop appends are not walked again.
    const int gathered = conditions_.Count();
    for (int i = 0; i < gathered; ++i) {
      TDUDSearchExpression* offered = conditions_.Item(i).Expression;
      if (offered == nullptr) continue;
      TDUDScanSearchConditionArray derived;
      const bool answered = offered->DeriveIndexConditions(table_, derived);
      // Satisfied means the derived index conditions answer the expression completely, so Plan
      // never puts it in Tests.
      conditions_.Item(i).Satisfied = answered;
      for (int d = 0; d < derived.Count(); ++d) AddIndexCondition(std::move(derived.Item(d)));
    }
  }

  // True for a one-column index that is unique, primary, or on an autoinc field. Choose takes an
  // equality on such an index at once, without weighing any cost.
  bool KeyedByUniqueColumn(int32_t indexID) {
    const TDUDIndexDef& def = Index(indexID).Definition();
    if (def.Columns.size() != 1) return false;
    if (def.Unique || def.Primary) return true;
    const TDUDFieldDef* field = table_.FieldManager().Fields().FindByName(def.Columns[0].FieldName);
    return field && field->AdvancedType() == aftAutoinc;
  }

  // The first unique equality wins outright. A lone index condition on the cursor's current index
  // is taken as it stands. Anything else is weighed by cost, and no index condition at all means
  // no range.
  std::optional<Candidate> Choose() {
    int indexConditions = 0, onlyOne = -1;
    for (int i = 0; i < conditions_.Count(); ++i) {
      const TDUDScanSearchCondition& c = conditions_.Item(i);
      if (!c.IsIndexCondition()) continue;
      if (c.Comparison == scEqual && KeyedByUniqueColumn(c.IndexID)) return Candidate{i};
      ++indexConditions;
      onlyOne = i;
    }
    if (indexConditions == 0) return std::nullopt;
    if (indexConditions == 1 && conditions_.Item(onlyOne).IndexID == cursor_.CurrentIndexID)
      return Candidate{onlyOne};
    return Cheapest();
  }

  // Offers each index condition alone, plus a pair with the next item when both are on the same
  // index and on opposite sides. For example, item 3 (scGreaterOrEqual on N, side -1) and item 4
  // (scLessOrEqual on N, side 1) multiply to -1, giving {3,4} besides {3} and {4}. Equalities have
  // side 0 and are never paired.
  std::vector<Candidate> Candidates() {
    std::vector<Candidate> candidates;
    for (int i = 0; i < conditions_.Count(); ++i) {
      const TDUDScanSearchCondition& c = conditions_.Item(i);
      if (!c.IsIndexCondition()) continue;
      candidates.push_back({i});
      if (i + 1 == conditions_.Count()) continue;
      const TDUDScanSearchCondition& next = conditions_.Item(i + 1);
      if (next.IsIndexCondition() && next.IndexID == c.IndexID &&
          ComparisonSide(c.Comparison) * ComparisonSide(next.Comparison) == -1)
        candidates.push_back({i, i + 1});
    }
    return candidates;
  }

  // Whether the records a range gives must still be tested on something besides the range.
  bool MoreToTest(const Candidate& candidate) {
    // The callback must see every record, so a range with a callback always reads records.
    if (cursor_.FilterCallback) return true;
    for (int i = 0; i < conditions_.Count(); ++i)
      if (!candidate.Holds(i) && !conditions_.Item(i).Satisfied) return true;
    return false;
  }

  // In-memory tables have no page manager figure, so a fixed size stands in for their pages.
  double PageDataSize() {
    return table_.InMemory() ? kInMemoryPageDataSize : static_cast<double>(table_.PageManager().DataSize());
  }

  // The estimated page reads of reading the candidate's range.
  double Cost(const Candidate& candidate) {
    const TDUDSearchRange range = RangeOf(candidate);
    TDUDBTreeRecordIndex& index = Index(range.IndexID);
    TDUDIndexRange walk(index, *table_.RecordManager(), cursor_.SessionID(), &range.Start, &range.End);
    const double count = static_cast<double>(walk.Estimate(RecordCount()));
    const double entry = index.Key().KeySize() + kRecordIDSize;
    const double record = table_.RecordManager()->RecordSize();
    const double pageData = PageDataSize();
    // The cursor is ordered by an index other than the range's.
    const bool otherOrder = cursor_.CurrentIndexID != -1 && cursor_.CurrentIndexID != range.IndexID;
    double cost = count * entry / pageData;
    if (MoreToTest(candidate) || otherOrder) cost += count * record / pageData;
    if (otherOrder) cost += count * entry / pageData;
    return cost;
  }

  // The records a scan of the whole table reads in the search direction from the cursor.
  double RecordsAhead() {
    const int64_t count = RecordCount();
    if (fromEnd_) return static_cast<double>(count);
    double position = static_cast<double>(count);
    if (cursor_.CurrentIndexID == -1) {
      position = static_cast<double>(table_.RecordManager()->GetApproxPosition(cursor_.SessionID(),
                                                                               cursor_.CurrentRecordID));
    } else {
      TDUDBTreeRecordIndex& index = Index(cursor_.CurrentIndexID);
      TDUDBTree tree = index.Tree(cursor_.SessionID());
      // A local cache is used, so FindEntry works on it and not on the cursor's member.
      TDUDIndexPositionCache cache = cursor_.PositionCache;
      TDUDKeyPath path;
      if (index.FindEntry(cursor_.SessionID(), cursor_.CurrentRecordID, cache, tree, path))
        position = ApproximatePosition(path, false) * static_cast<double>(count);
    }
    return forwards_ ? static_cast<double>(count) - position : position;
  }

  // Starts the bar at the record count, so a range must cost fewer page reads than the table has
  // records. The winner must then also beat reading on from the cursor.
  std::optional<Candidate> Cheapest() {
    std::optional<Candidate> best;
    double bestCost = static_cast<double>(RecordCount());
    for (const Candidate& candidate : Candidates()) {
      const double cost = Cost(candidate);
      if (cost < bestCost) {
        bestCost = cost;
        best = candidate;
      }
    }
    if (!best) return best;
    // Reading on in the cursor's order: by physical order a page holds many records; by another
    // order every record may be on a page of its own.
    double scan = RecordsAhead();
    // For example, 750 records ahead with 200-byte records on 4096-byte pages count as about 36.6
    // page reads. In index order, each record counts as one page.
    if (cursor_.CurrentIndexID == -1) scan *= table_.RecordManager()->RecordSize() / PageDataSize();
    // A tie keeps the range.
    if (scan < bestCost) best.reset();
    return best;
  }

  // Copies the key bytes, so the range does not borrow from the condition.
  static TDUDKeyBound BoundOf(const TDUDScanSearchCondition& c, bool exclusive) {
    return TDUDKeyBound{std::vector<uint8_t>(c.Key(), c.Key() + c.KeySize()), exclusive, c.ColumnCount};
  }

  // Comparisons on the lower side set Start and those on the upper side set End; an equality sets
  // both. For example, scEqual on N with key 3 gives inclusive Start and End at 3.
  // WholeKeyEquality needs a single condition over every column of its index.
  TDUDSearchRange RangeOf(const Candidate& candidate) {
    TDUDSearchRange range;
    for (int itemNo : {candidate.first, candidate.second}) {
      if (itemNo < 0) continue;
      const TDUDScanSearchCondition& c = conditions_.Item(itemNo);
      range.IndexID = c.IndexID;
      if (ComparisonSide(c.Comparison) <= 0) range.Start = BoundOf(c, c.Comparison == scGreater);
      if (ComparisonSide(c.Comparison) >= 0) range.End = BoundOf(c, c.Comparison == scLess);
      range.WholeKeyEquality = candidate.second < 0 && c.Comparison == scEqual && c.ColumnCount == ColumnsOf(c.IndexID);
    }
    return range;
  }

  // The table and cursor are references; the planner lives only for the one call in
  // PlanRecordSearch.
  TDUDTableData& table_;
  TDUDCursorState& cursor_;
  bool forwards_;
  bool fromEnd_;
  TDUDScanSearchConditionArray conditions_;
};

}  // namespace

// A fresh planner for each call, so no conditions carry over from an earlier search.
TDUDSearchPlan PlanRecordSearch(TDUDTableData& table, TDUDCursorState& cursor, TDUDSearchExpression* expression,
                                const TDUDScanSearchCondition* explicitCondition, bool forwards, bool fromEnd) {
  return Planner(table, cursor, forwards, fromEnd).Plan(expression, explicitCondition);
}

}  // namespace dud
