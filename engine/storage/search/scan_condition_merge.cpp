#include "engine/storage/search/scan_condition_merge.h"

#include <algorithm>
#include <vector>

namespace dud {
namespace {

// What trying a new condition Q against a kept condition P gives. The conditional outcomes depend
// on the column counts; "most" and "fewest" include a tie.
enum class Merge : uint8_t {
  KeepP,            // P implies Q: Q is absorbed
  TakeQ,            // Q implies P: Q replaces P
  Fewer,            // the one with fewer columns replaces P (P on a tie)
  More,             // the one with more columns replaces P (P on a tie)
  EqualMore,        // P becomes an equality with the key of the one with more columns
  Empty,            // no record satisfies both
  Both,             // both stay
  PIfPMost,         // KeepP when P has the most columns, else Both
  QIfQMost,         // TakeQ when Q has the most columns, else Both
  EmptyIfPFewest,   // Empty when P has the fewest columns, else Both
  EmptyIfQFewest,   // Empty when Q has the fewest columns, else Both
  EqualMoreIfSame,  // EqualMore when both have the same column count, else Both
};

// The outcome by P's key compared with Q's on the smaller column count.
struct Outcomes {
  Merge below, equal, above;
};

using enum Merge;
// Rows: P's comparison, columns: Q's, both in code order = < > <= >=.
constexpr Outcomes kMergeTable[5][5] = {
    // P "="
    {{Empty, More, Empty}, {KeepP, Empty, Empty}, {Empty, Empty, KeepP}, {KeepP, PIfPMost, Empty},
     {Empty, PIfPMost, KeepP}},
    // P "<"
    {{Empty, Empty, TakeQ}, {KeepP, Fewer, TakeQ}, {Empty, Empty, Both}, {KeepP, KeepP, TakeQ},
     {Empty, EmptyIfPFewest, Both}},
    // P ">"
    {{TakeQ, Empty, Empty}, {Both, Empty, Empty}, {TakeQ, Fewer, KeepP}, {Both, EmptyIfPFewest, Empty},
     {TakeQ, KeepP, KeepP}},
    // P "<="
    {{Empty, QIfQMost, TakeQ}, {KeepP, Both, TakeQ}, {Empty, EmptyIfQFewest, Both}, {KeepP, More, TakeQ},
     {Empty, EqualMoreIfSame, Both}},
    // P ">="
    {{TakeQ, QIfQMost, Empty}, {Both, EmptyIfQFewest, Empty}, {TakeQ, TakeQ, KeepP}, {Both, EqualMoreIfSame, Empty},
     {TakeQ, More, KeepP}},
};

// The conditional outcomes settled by the column counts.
Merge Resolve(Merge outcome, int32_t columnsP, int32_t columnsQ) {
  switch (outcome) {
    case Fewer:
      return columnsQ < columnsP ? TakeQ : KeepP;
    case More:
      return columnsQ > columnsP ? TakeQ : KeepP;
    case PIfPMost:
      return columnsP >= columnsQ ? KeepP : Both;
    case QIfQMost:
      return columnsQ >= columnsP ? TakeQ : Both;
    case EmptyIfPFewest:
      return columnsP <= columnsQ ? Empty : Both;
    case EmptyIfQFewest:
      return columnsQ <= columnsP ? Empty : Both;
    case EqualMoreIfSame:
      return columnsP == columnsQ ? EqualMore : Both;
    default:
      return outcome;
  }
}

bool IsStrict(uint8_t comparison) { return comparison == scLess || comparison == scGreater; }

// An equality on fewer columns than a strict inequality says too little about the columns beyond
// it: such a pair is not tried.
bool Tried(const TDUDScanSearchCondition& p, const TDUDScanSearchCondition& q) {
  if (p.Comparison == scEqual && IsStrict(q.Comparison) && p.ColumnCount < q.ColumnCount) return false;
  if (q.Comparison == scEqual && IsStrict(p.Comparison) && q.ColumnCount < p.ColumnCount) return false;
  return true;
}

// Tries Q against every kept condition of its index. False on a contradiction.
bool MergeInto(std::vector<TDUDScanSearchCondition>& kept, TDUDScanSearchCondition&& q,
               const TDUDConditionKeyComparer& compare) {
  bool absorbed = false;
  for (TDUDScanSearchCondition& p : kept) {
    if (!Tried(p, q)) continue;
    const int columns = std::min(p.ColumnCount, q.ColumnCount);
    const int c = compare(q.IndexID, p.Key(), q.Key(), columns);
    const Outcomes& cell = kMergeTable[p.Comparison - 1][q.Comparison - 1];
    const Merge outcome = Resolve(c < 0 ? cell.below : c == 0 ? cell.equal : cell.above, p.ColumnCount, q.ColumnCount);
    switch (outcome) {
      case Empty:
        return false;
      case Both:
        continue;
      case KeepP:
        break;
      case TakeQ:
        p = q;
        break;
      case EqualMore: {
        if (q.ColumnCount > p.ColumnCount) {
          p.SetKey(q.Key(), q.KeySize());
          p.ColumnCount = q.ColumnCount;
        }
        p.Comparison = scEqual;
        break;
      }
      default:
        break;
    }
    absorbed = true;
  }
  if (!absorbed) kept.push_back(std::move(q));
  return true;
}

bool SameCondition(const TDUDScanSearchCondition& a, const TDUDScanSearchCondition& b,
                   const TDUDConditionKeyComparer& compare) {
  return a.IndexID == b.IndexID && a.Comparison == b.Comparison && a.ColumnCount == b.ColumnCount &&
         compare(a.IndexID, a.Key(), b.Key(), a.ColumnCount) == 0;
}

}  // namespace

bool MergeScanConditions(TDUDScanSearchConditionArray& conditions, const TDUDConditionKeyComparer& compare) {
  std::vector<int32_t> indexes;
  std::vector<std::vector<TDUDScanSearchCondition>> kept;
  std::vector<TDUDScanSearchCondition> expressions;
  for (int i = 0; i < conditions.Count(); ++i) {
    TDUDScanSearchCondition& condition = conditions.Item(i);
    if (!condition.IsIndexCondition()) {
      expressions.push_back(std::move(condition));
      continue;
    }
    size_t slot = 0;
    while (slot < indexes.size() && indexes[slot] != condition.IndexID) ++slot;
    if (slot == indexes.size()) {
      indexes.push_back(condition.IndexID);
      kept.emplace_back();
    }
    if (!MergeInto(kept[slot], std::move(condition), compare)) return false;
  }
  conditions.Clear();
  for (std::vector<TDUDScanSearchCondition>& onIndex : kept) {
    const int first = conditions.Count();
    for (TDUDScanSearchCondition& condition : onIndex) {
      bool duplicate = false;
      for (int j = first; j < conditions.Count() && !duplicate; ++j)
        duplicate = SameCondition(conditions.Item(j), condition, compare);
      if (!duplicate) conditions.Add(std::move(condition));
    }
  }
  for (TDUDScanSearchCondition& expression : expressions) conditions.Add(std::move(expression));
  return true;
}

}  // namespace dud
