// Navigation through a cursor's range and filter: next and prior pass over the records that do
// not pass the cursor, counts and record numbers count only those that do; the key search and
// Locate go through the record search (record_search.cpp) and put the cursor on what it finds. A
// range on the current index is sought in the B-tree and read only between its bounds; with a
// range alone, counts and numbers come from positions in the index without reading the records in
// between. With a filter, counts and numbers come from the cursor's record bitmap
// (record_bitmap.cpp), which navigation follows too while it is up to date, and builds first when
// an index range bounds the filter, so that a walk reads that range rather than every record.
#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/storage/btree/index_range.h"
#include "engine/storage/tables/table_data.h"

namespace dud {

bool TDUDTableData::HasRange(const TDUDCursorState& cursor) {
  return cursor.CurrentIndexID != -1 && cursor.Range.Active();
}

bool TDUDTableData::RestrictsRecords(const TDUDCursorState& cursor) {
  return HasRange(cursor) || static_cast<bool>(cursor.FilterCallback);
}

bool TDUDTableData::CountsByPosition(const TDUDCursorState& cursor) const {
  return HasRange(cursor) && !cursor.FilterCallback;
}

bool TDUDTableData::RecordPasses(TDUDCursorState& cursor, const uint8_t* record, RecordID id) {
  if (HasRange(cursor)) {
    TDUDIndexRange range(indexManager_->OpenIndex(cursor.CurrentIndexID), *recordManager_, cursor.SessionID(),
                         &cursor.Range.Start, &cursor.Range.End);
    if (!range.AfterStart(record) || !range.BeforeEnd(record)) return false;
  }
  return !cursor.FilterCallback || cursor.FilterCallback(record, id);
}

void TDUDTableData::TakeRecord(TDUDCursorState& cursor, RecordID id, const std::vector<uint8_t>& record) {
  cursor.CurrentRecordID = id;
  cursor.AtBOF = cursor.AtEOF = false;
  if (cursor.CurrentBuffer != nullptr) std::memcpy(cursor.CurrentBuffer, record.data(), record.size());
}

TDUDGetRecordResult TDUDTableData::GetPassingRecord(TDUDCursorState& cursor, bool forwards) {
  // Prior from before the first record, or next from after the last, finds nothing.
  if ((cursor.AtBOF && !forwards) || (cursor.AtEOF && forwards)) return forwards ? grEOF : grBOF;
  if (UsesRecordBitmap(cursor) && (RecordBitmapUsable(cursor) || NarrowedByBitmap(cursor)))
    return GetRecordByBitmap(cursor, forwards);
  return cursor.CurrentIndexID == -1 ? GetPassingPhysicalRecord(cursor, forwards)
                                     : GetPassingIndexRecord(cursor, forwards);
}

TDUDGetRecordResult TDUDTableData::GetPassingPhysicalRecord(TDUDCursorState& cursor, bool forwards) {
  std::vector<uint8_t> record(static_cast<size_t>(recordManager_->RecordSize()));
  TDUDRecordRequest request;
  request.Mode = forwards ? grmNext : grmPrior;
  request.ID = cursor.CurrentRecordID;
  request.Buffer = record.data();
  request.AtBOF = cursor.AtBOF;
  request.AtEOF = cursor.AtEOF;
  for (;;) {
    recordManager_->GetRecord(cursor.SessionID(), request);
    if (request.Result != grFound) {
      if (request.Result == grNotFound) return grNotFound;
      cursor.AtBOF = !forwards;
      cursor.AtEOF = forwards;
      return request.Result;
    }
    if (RecordPasses(cursor, record.data(), request.ID)) {
      TakeRecord(cursor, request.ID, record);
      return grFound;
    }
    request.AtBOF = request.AtEOF = false;
  }
}

TDUDGetRecordResult TDUDTableData::GetPassingIndexRecord(TDUDCursorState& cursor, bool forwards) {
  TDUDBTreeRecordIndex& index = indexManager_->OpenIndex(cursor.CurrentIndexID);
  const bool ranged = HasRange(cursor);
  TDUDIndexRange range(index, *recordManager_, cursor.SessionID(), ranged ? &cursor.Range.Start : nullptr,
                       ranged ? &cursor.Range.End : nullptr);
  TDUDKeyPath path;
  std::vector<uint8_t> record;
  bool found;
  if (cursor.AtBOF || cursor.AtEOF) {
    found = range.Edge(forwards, path, record);
  } else {
    if (!index.FindEntry(cursor.SessionID(), cursor.CurrentRecordID, cursor.PositionCache, range.Tree(), path))
      return grNotFound;
    found = range.Step(path, forwards, record);
    // From a record outside the range on the near side the walk starts at the range's edge.
    if (found && !(forwards ? range.AfterStart(record.data()) : range.BeforeEnd(record.data())))
      found = range.Edge(forwards, path, record);
  }
  for (; found; found = range.Step(path, forwards, record)) {
    if (!(forwards ? range.BeforeEnd(record.data()) : range.AfterStart(record.data()))) {
      found = false;
      break;
    }
    const RecordID id = TDUDBTreeRecordIndex::EntryRecordID(range.Tree(), path);
    if (!cursor.FilterCallback || cursor.FilterCallback(record.data(), id)) {
      TakeRecord(cursor, id, record);
      index.Remember(cursor.PositionCache, id, path);
      return grFound;
    }
  }
  cursor.AtBOF = !forwards;
  cursor.AtEOF = forwards;
  return forwards ? grEOF : grBOF;
}

void TDUDTableData::VisitPassing(TDUDCursorState& cursor,
                                 const std::function<bool(const uint8_t* record, RecordID id)>& visit) {
  const RecordID position = cursor.CurrentRecordID;
  const bool atBOF = cursor.AtBOF, atEOF = cursor.AtEOF;
  uint8_t* const buffer = cursor.CurrentBuffer;
  const TDUDIndexPositionCache cache = cursor.PositionCache;
  std::vector<uint8_t> record(static_cast<size_t>(recordManager_->RecordSize()));
  cursor.CurrentBuffer = record.data();
  cursor.AtBOF = true;
  cursor.AtEOF = false;
  try {
    while (GetPassingRecord(cursor, true) == grFound && !visit(record.data(), cursor.CurrentRecordID)) {
    }
  } catch (...) {
    cursor.CurrentRecordID = position;
    cursor.AtBOF = atBOF;
    cursor.AtEOF = atEOF;
    cursor.CurrentBuffer = buffer;
    cursor.PositionCache = cache;
    throw;
  }
  cursor.CurrentRecordID = position;
  cursor.AtBOF = atBOF;
  cursor.AtEOF = atEOF;
  cursor.CurrentBuffer = buffer;
  cursor.PositionCache = cache;
}

int64_t TDUDTableData::FirstPositionInRange(TDUDCursorState& cursor, int64_t& last) {
  TDUDIndexRange range(indexManager_->OpenIndex(cursor.CurrentIndexID), *recordManager_, cursor.SessionID(),
                       &cursor.Range.Start, &cursor.Range.End);
  TDUDKeyPath first, end;
  std::vector<uint8_t> record;
  last = 0;
  if (!range.Edge(true, first, record) || !range.Edge(false, end, record)) return 1;
  last = range.Tree().PositionOf(end);
  return range.Tree().PositionOf(first);
}

int64_t TDUDTableData::RestrictedRecordCount(TDUDCursorState& cursor) {
  if (CountsByPosition(cursor)) {
    int64_t last = 0;
    const int64_t first = FirstPositionInRange(cursor, last);
    // A start above the end leaves the last position before the first.
    return std::max<int64_t>(0, last - first + 1);
  }
  if (UsesRecordBitmap(cursor) && RefreshRecordBitmap(cursor)) return cursor.RecordBitmap.Bits.SetBitCount();
  int64_t count = 0;
  VisitPassing(cursor, [&count](const uint8_t*, RecordID) {
    ++count;
    return false;
  });
  return count;
}

int64_t TDUDTableData::RestrictedRecNo(TDUDCursorState& cursor) {
  std::vector<uint8_t> record;
  if (!ReadStoredRecord(cursor.SessionID(), cursor.CurrentRecordID, record)) return -1;
  if (UsesRecordBitmap(cursor) && RefreshRecordBitmap(cursor)) return BitmapRecNo(cursor);
  if (!RecordPasses(cursor, record.data(), cursor.CurrentRecordID)) return -1;
  if (CountsByPosition(cursor)) {
    int64_t last = 0;
    const int64_t first = FirstPositionInRange(cursor, last);
    const int64_t position =
        indexManager_->OpenIndex(cursor.CurrentIndexID).GetRecNo(cursor.SessionID(), record.data(), cursor.CurrentRecordID);
    return position < 0 ? -1 : position - first + 1;
  }
  int64_t number = 0, found = -1;
  const RecordID target = cursor.CurrentRecordID;
  VisitPassing(cursor, [&](const uint8_t*, RecordID id) {
    ++number;
    if (id == target) found = number;
    return id == target;
  });
  return found;
}

void TDUDTableData::RestrictedSetRecNo(TDUDCursorState& cursor, int64_t recNo) {
  const int64_t count = RestrictedRecordCount(cursor);
  if (count <= 0) return;
  const int64_t n = std::clamp<int64_t>(recNo, 1, count);
  // The count has just brought the bitmap up to date, when the cursor has one.
  if (UsesRecordBitmap(cursor) && cursor.RecordBitmap.Valid) {
    BitmapSetRecNo(cursor, n);
  } else if (CountsByPosition(cursor)) {
    int64_t last = 0;
    const int64_t first = FirstPositionInRange(cursor, last);
    cursor.CurrentRecordID = indexManager_->OpenIndex(cursor.CurrentIndexID).SetRecNo(cursor.SessionID(), first + n - 1);
  } else {
    int64_t number = 0;
    RecordID target;
    VisitPassing(cursor, [&](const uint8_t*, RecordID id) {
      target = id;
      return ++number == n;
    });
    cursor.CurrentRecordID = target;
  }
  cursor.AtBOF = cursor.AtEOF = false;
}

bool TDUDTableData::Locate(TDUDCursorState& cursor, TDUDSearchExpression& expression) {
  auto guard = Lock();
  RecordID found;
  if (!SearchRecords(cursor, &expression, found, true, true)) return false;
  std::vector<uint8_t> record;
  if (!ReadStoredRecord(cursor.SessionID(), found, record)) return false;
  cursor.PositionCache.Invalidate();
  TakeRecord(cursor, found, record);
  return true;
}

bool TDUDTableData::Locate(TDUDCursorState& cursor, const TDUDRecordFilter& match) {
  TDUDRecordMatchExpression expression(match);
  return Locate(cursor, expression);
}

bool TDUDTableData::FindKey(TDUDCursorState& cursor, int searchMode) {
  if (searchMode != scEqual && searchMode != scGreater && searchMode != scGreaterOrEqual) RaiseError(30040);
  if (cursor.SearchKey.empty()) return false;
  const TDUDScanSearchCondition condition = TDUDScanSearchCondition::Borrowing(
      static_cast<uint8_t>(searchMode), cursor.SearchKey.data(), static_cast<int32_t>(cursor.SearchKey.size()),
      cursor.SearchFieldCount, cursor.CurrentIndexID);
  auto guard = Lock();
  RecordID found;
  if (!SearchRecords(cursor, nullptr, found, true, true, &condition)) return false;
  std::vector<uint8_t> record;
  if (!ReadStoredRecord(cursor.SessionID(), found, record)) return false;
  cursor.PositionCache.Invalidate();
  TakeRecord(cursor, found, record);
  return true;
}

}  // namespace dud
