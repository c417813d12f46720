// The record search: the first record beyond the cursor's position, in the cursor's order and the
// search direction, that passes every condition of the search. Reads either the whole table in
// the cursor's order or one index range (see record_search_plan.h); a range on another order than
// the cursor's is read whole and the qualifying record nearest to the cursor kept. Building a
// record bitmap reads the same way from the start and marks every qualifying record.
#include <optional>
#include <utility>

#include "engine/core/errors.h"
#include "engine/storage/btree/index_range.h"
#include "engine/storage/search/record_bitmap_positions.h"
#include "engine/storage/search/record_search_plan.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

// Orders two paths of the same tree by the entries they lead to.
int ComparePaths(const TDUDKeyPath& a, const TDUDKeyPath& b) {
  for (size_t level = 0; level < a.Depth() && level < b.Depth(); ++level) {
    if (a[level].EntryNo != b[level].EntryNo) return a[level].EntryNo < b[level].EntryNo ? -1 : 1;
  }
  return 0;
}

class Scanner {
 public:
  Scanner(TDUDTableData& table, TDUDCursorState& cursor, TDUDSearchPlan& plan, bool forwards, bool fromEnd)
      : table_(table),
        cursor_(cursor),
        records_(*table.RecordManager()),
        plan_(plan),
        session_(cursor.SessionID()),
        forwards_(forwards),
        fromEnd_(fromEnd) {}

  std::optional<RecordID> Find() {
    const TDUDSearchRange& range = plan_.Range;
    if (!range.Present()) {
      if (cursor_.CurrentIndexID == -1) return ScanPhysical();
      return ScanInIndexOrder(nullptr);
    }
    if (range.IndexID == cursor_.CurrentIndexID) return ScanInIndexOrder(&range);
    if (cursor_.CurrentIndexID == -1) return NearestInPhysicalOrder();
    return NearestInCurrentIndex();
  }

  // Sets the bit of every qualifying record: by bit number in physical order, else by position
  // in the current index. The scanner must search forwards from the start.
  void Mark(TDUDRecordBitmap& bitmap) {
    TDUDBitsArray& bits = bitmap.Bits;
    const TDUDSearchRange& range = plan_.Range;
    if (cursor_.CurrentIndexID == -1) {
      const auto markBitNo = [&](RecordID id) {
        bits.SetBit(table_.RecordIDToBitNo(id), true);
        return true;
      };
      if (range.Present()) {
        VisitRange(true, markBitNo);
      } else {
        // Records kept in memory that nothing is tested on need not be read to be counted.
        const bool nothingToTest = plan_.Tests.Count() == 0 && !cursor_.FilterCallback;
        VisitPhysical(!(table_.InMemory() && nothingToTest), markBitNo);
      }
      return;
    }
    TDUDBTreeRecordIndex& current = Index(cursor_.CurrentIndexID);
    TDUDBTree tree = current.Tree(session_);
    const TDUDIndexPositions positions(tree, bitmap.IndexRadix, bitmap.IndexDepth);
    if (!range.Present() || range.IndexID == cursor_.CurrentIndexID) {
      VisitInIndexOrder(range.Present() ? &range : nullptr, [&](RecordID, const TDUDKeyPath& path) {
        bits.SetBit(positions.Of(path), true);
        return true;
      });
      return;
    }
    TDUDKeyPath path;
    VisitRange(true, [&](RecordID id) {
      PathInCurrentIndex(current, tree, id, path);
      bits.SetBit(positions.Of(path), true);
      return true;
    });
  }

 private:
  TDUDBTreeRecordIndex& Index(int32_t indexID) { return table_.IndexManager().OpenIndex(indexID); }

  // The remaining conditions, then the cursor's filter callback.
  bool Passes(const uint8_t* record, RecordID id) {
    for (int i = 0; i < plan_.Tests.Count(); ++i) {
      const TDUDScanSearchCondition& c = plan_.Tests.Item(i);
      if (c.IsExpressionCondition()) {
        if (!c.Expression->Evaluate(record, id)) return false;
      } else if (!ComparisonHolds(c.Comparison, Index(c.IndexID).CompareRecordKeys(record, c.Key(), c.ColumnCount))) {
        return false;
      }
    }
    return !cursor_.FilterCallback || cursor_.FilterCallback(record, id);
  }

  // Visits the qualifying records in physical order, in the search direction from the cursor's
  // position, until the visitor says stop. Without `test` every record qualifies and none is read.
  template <class Visit>
  void VisitPhysical(bool test, Visit visit) {
    std::vector<uint8_t> record(static_cast<size_t>(records_.RecordSize()));
    TDUDRecordRequest request;
    request.Mode = forwards_ ? grmNext : grmPrior;
    request.ID = cursor_.CurrentRecordID;
    request.Buffer = test ? record.data() : nullptr;
    request.AtBOF = fromEnd_ && forwards_;
    request.AtEOF = fromEnd_ && !forwards_;
    for (;;) {
      records_.GetRecord(session_, request);
      if (request.Result != grFound) return;
      if ((!test || Passes(record.data(), request.ID)) && !visit(request.ID)) return;
      request.AtBOF = request.AtEOF = false;
    }
  }

  std::optional<RecordID> ScanPhysical() {
    std::optional<RecordID> found;
    VisitPhysical(true, [&](RecordID id) {
      found = id;
      return false;
    });
    return found;
  }

  // The walk of the whole range (or index) in one direction.
  TDUDIndexRange Walk(TDUDBTreeRecordIndex& index, const TDUDSearchRange* range) {
    return TDUDIndexRange(index, records_, session_, range ? &range->Start : nullptr, range ? &range->End : nullptr);
  }

  // Visits the qualifying records of the current index (within the range, when given) in key order
  // from the cursor's position, with their paths, until the visitor says stop.
  template <class Visit>
  void VisitInIndexOrder(const TDUDSearchRange* range, Visit visit) {
    TDUDBTreeRecordIndex& index = Index(cursor_.CurrentIndexID);
    TDUDIndexRange walk = Walk(index, range);
    TDUDKeyPath path;
    std::vector<uint8_t> record;
    bool found;
    if (fromEnd_) {
      found = walk.Edge(forwards_, path, record);
    } else {
      TDUDIndexPositionCache cache = cursor_.PositionCache;
      if (!index.FindEntry(session_, cursor_.CurrentRecordID, cache, walk.Tree(), path)) return;
      found = walk.Step(path, forwards_, record);
      // From a place before the range's near end the walk starts at that end.
      if (found && !(forwards_ ? walk.AfterStart(record.data()) : walk.BeforeEnd(record.data())))
        found = walk.Edge(forwards_, path, record);
    }
    for (; found; found = walk.Step(path, forwards_, record)) {
      if (!(forwards_ ? walk.BeforeEnd(record.data()) : walk.AfterStart(record.data()))) return;
      const RecordID id = TDUDBTreeRecordIndex::EntryRecordID(walk.Tree(), path);
      if (Passes(record.data(), id) && !visit(id, path)) return;
    }
  }

  std::optional<RecordID> ScanInIndexOrder(const TDUDSearchRange* range) {
    std::optional<RecordID> found;
    VisitInIndexOrder(range, [&](RecordID id, const TDUDKeyPath&) {
      found = id;
      return false;
    });
    return found;
  }

  // Visits the range's records in key order (forwards or backwards) until the visitor says stop.
  template <class Visit>
  void VisitRange(bool forwards, Visit visit) {
    TDUDIndexRange walk = Walk(Index(plan_.Range.IndexID), &plan_.Range);
    TDUDKeyPath path;
    std::vector<uint8_t> record;
    for (bool found = walk.Edge(forwards, path, record); found; found = walk.Step(path, forwards, record)) {
      if (!(forwards ? walk.BeforeEnd(record.data()) : walk.AfterStart(record.data()))) return;
      const RecordID id = TDUDBTreeRecordIndex::EntryRecordID(walk.Tree(), path);
      if (Passes(record.data(), id) && !visit(id)) return;
    }
  }

  // Beyond the cursor in the search direction, and nearer to it than `best`: physical order.
  bool Nearer(RecordID id, const std::optional<RecordID>& best) {
    const int direction = forwards_ ? 1 : -1;
    if (!fromEnd_ && records_.CompareRecordIDs(id, cursor_.CurrentRecordID) * direction <= 0) return false;
    return !best || records_.CompareRecordIDs(id, *best) * direction < 0;
  }

  std::optional<RecordID> NearestInPhysicalOrder() {
    std::optional<RecordID> best;
    // Equal whole keys are kept in RecordID order: from an end, the first one found is the one.
    if (plan_.Range.WholeKeyEquality && fromEnd_) {
      VisitRange(forwards_, [&](RecordID id) {
        best = id;
        return false;
      });
      return best;
    }
    VisitRange(true, [&](RecordID id) {
      if (Nearer(id, best)) best = id;
      return true;
    });
    return best;
  }

  // The path of a record of the range in the current index, which holds every record.
  void PathInCurrentIndex(TDUDBTreeRecordIndex& current, TDUDBTree& tree, RecordID id, TDUDKeyPath& path) {
    TDUDIndexPositionCache none;
    if (!current.FindEntry(session_, id, none, tree, path))
      RaiseError(10387, current.Definition().ObjectID, id.PageNo, id.RecordNo);
  }

  std::optional<RecordID> NearestInCurrentIndex() {
    TDUDBTreeRecordIndex& current = Index(cursor_.CurrentIndexID);
    TDUDBTree tree = current.Tree(session_);
    TDUDKeyPath cursorPath, bestPath, path;
    if (!fromEnd_) {
      TDUDIndexPositionCache cache = cursor_.PositionCache;
      if (!current.FindEntry(session_, cursor_.CurrentRecordID, cache, tree, cursorPath)) return std::nullopt;
    }
    const int direction = forwards_ ? 1 : -1;
    std::optional<RecordID> best;
    VisitRange(true, [&](RecordID id) {
      PathInCurrentIndex(current, tree, id, path);
      if (!fromEnd_ && ComparePaths(path, cursorPath) * direction <= 0) return true;
      if (!best || ComparePaths(path, bestPath) * direction < 0) {
        best = id;
        bestPath = path;
      }
      return true;
    });
    return best;
  }

  TDUDTableData& table_;
  TDUDCursorState& cursor_;
  TDUDBaseRecordManager& records_;
  TDUDSearchPlan& plan_;
  int32_t session_;
  bool forwards_;
  bool fromEnd_;
};

}  // namespace

bool TDUDTableData::SearchRecords(TDUDCursorState& cursor, TDUDSearchExpression* expression, RecordID& found,
                                  bool forwards, bool fromEnd, const TDUDScanSearchCondition* condition,
                                  TDUDRecordBitmap* bitmap, bool buildBitmap) {
  if (condition && condition->IndexID == -1) RaiseError(20258);
  auto guard = Lock();
  if (bitmap && buildBitmap) return BuildRecordBitmap(cursor, expression, condition, *bitmap);
  if (GetRecordCount(cursor) == 0) return false;
  if (bitmap && bitmap->Valid && !expression && !condition) {
    TDUDKeyPath path;
    return NextSetRecord(cursor, *bitmap, forwards, fromEnd, found, path) == grFound;
  }
  TDUDSearchPlan plan = PlanRecordSearch(*this, cursor, expression, condition, forwards, fromEnd);
  if (plan.Contradiction) return false;
  const std::optional<RecordID> result = Scanner(*this, cursor, plan, forwards, fromEnd).Find();
  if (result) found = *result;
  return result.has_value();
}

void TDUDTableData::MarkQualifyingRecords(TDUDCursorState& cursor, TDUDSearchExpression* expression,
                                          const TDUDScanSearchCondition* condition,
                                          TDUDRecordBitmap& bitmap, TDUDSearchPlan* planned) {
  if (GetRecordCount(cursor) == 0) return;
  TDUDSearchPlan plan;
  if (planned != nullptr)
    plan = std::move(*planned);
  else
    plan = PlanRecordSearch(*this, cursor, expression, condition, true, true);
  bitmap.SearchIndexID = plan.Contradiction ? TDUDRecordBitmap::kNoRecord : plan.Range.IndexID;
  if (plan.Contradiction) return;
  Scanner(*this, cursor, plan, true, true).Mark(bitmap);
}

}  // namespace dud
