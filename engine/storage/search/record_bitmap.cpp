// The cursor's record bitmap on the table's side: when it is current, how it catches up with a few
// changed records, and navigation, counts and record numbers answered from its bits. The bits are
// built by the record search (record_search.cpp).
#include <algorithm>

#include "engine/core/errors.h"
#include "engine/storage/search/record_bitmap_positions.h"
#include "engine/storage/search/record_search_plan.h"
#include "engine/storage/tables/table_data.h"

namespace dud {

// A bitmap is used only when the cursor has a filter callback.
bool TDUDTableData::UsesRecordBitmap(const TDUDCursorState& cursor) {
  return static_cast<bool>(cursor.FilterCallback);
}

bool TDUDTableData::RecordBitmapMatches(const TDUDCursorState& cursor) const {
  // The bitmap is tied to the record store object it was built from, to the cursor's current index
  // and to its filter generation. A different store object, an index change or a new filter
  // generation makes it stale.
  const TDUDRecordBitmap& bitmap = cursor.RecordBitmap;
  // Without a current index the range takes no part.
  return bitmap.Valid && bitmap.Records == recordManager_.get() && bitmap.IndexID == cursor.CurrentIndexID &&
         bitmap.FilterGeneration == cursor.FilterCallback.Generation() &&
         (cursor.CurrentIndexID == -1 || bitmap.Range == cursor.Range);
}

bool TDUDTableData::RecordBitmapUsable(TDUDCursorState& cursor) {
  if (!RecordBitmapMatches(cursor)) return false;
  // Once everything else matches, only the change counter can differ. Catching up with the noted
  // changes is then tried before a full rebuild.
  return cursor.RecordBitmap.ChangeCounter == recordManager_->ChangeCounter() || CatchUpRecordBitmap(cursor);
}

bool TDUDTableData::RefreshRecordBitmap(TDUDCursorState& cursor) {
  auto guard = Lock();
  if (RecordBitmapUsable(cursor)) return true;
  // The table lock is held for both the check and the rebuild. The result is Valid rather than the
  // build's return value, so a bitmap with no set bits still counts as refreshed.
  BuildRecordBitmap(cursor, nullptr, nullptr, cursor.RecordBitmap);
  return cursor.RecordBitmap.Valid;
}

bool TDUDTableData::NarrowedByBitmap(TDUDCursorState& cursor) {
  const uint64_t generation = cursor.FilterCallback.Generation();
  // Planning is skipped when there is no index hint, and for a filter generation already found to
  // yield no range.
  if (cursor.FilterIndexHint == nullptr || cursor.UnnarrowedFilterGeneration == generation) return false;
  TDUDSearchPlan plan = PlanRecordSearch(*this, cursor, nullptr, nullptr, true, true);
  if (!plan.Range.Present() && !plan.Contradiction) {
    cursor.UnnarrowedFilterGeneration = generation;
    return false;
  }
  BuildRecordBitmap(cursor, nullptr, nullptr, cursor.RecordBitmap, &plan);
  return cursor.RecordBitmap.Valid;
}

void TDUDTableData::NoteRecordChange(RecordID id) {
  // The log restarts when the store object changes, so it never mixes the changes of two stores.
  if (changesOf_ != recordManager_.get()) {
    changes_.clear();
    changesOf_ = recordManager_.get();
  }
  // Each entry takes the counter as it reads now. Catch-up needs these stamps to run one apart up
  // to the current counter, so this must follow every counted change exactly once.
  changes_.push_back({recordManager_->ChangeCounter(), id});
  // Past kNotedChanges the oldest entry is dropped. After that, a bitmap older than the log can no
  // longer catch up.
  if (changes_.size() > kNotedChanges) changes_.pop_front();
}

bool TDUDTableData::CatchUpRecordBitmap(TDUDCursorState& cursor) {
  TDUDRecordBitmap& bitmap = cursor.RecordBitmap;
  const int64_t now = recordManager_->ChangeCounter();
  // Positions in an index shift with any change; and every change since the bitmap was built
  // must be one the table noted, each counted once.
  if (bitmap.IndexOrdered || changesOf_ != recordManager_.get() || bitmap.ChangeCounter > now) return false;
  auto from = std::find_if(changes_.begin(), changes_.end(), [&](const RecordChange& change) {
    return change.changeCounter > bitmap.ChangeCounter;
  });
  // For example, a bitmap built at 40, with the counter now at 43 and log stamps 39 to 43: from
  // points at 41, the count 3 equals 43 - 40, and the stamps run 41, 42, 43. Had 41 been dropped,
  // the count would be 2, the check would fail, and the caller would rebuild.
  if (now - bitmap.ChangeCounter != changes_.end() - from) return false;
  for (auto change = from; change != changes_.end(); ++change)
    if (change->changeCounter != bitmap.ChangeCounter + 1 + (change - from)) return false;

  // Resizing first gives records added since the build a bit of their own.
  bitmap.Bits.Resize(GetRecordIDRange(cursor.SessionID()));
  std::vector<uint8_t> record;
  for (auto change = from; change != changes_.end(); ++change) {
    const int64_t bit = RecordIDToBitNo(change->id);
    if (bit >= bitmap.Bits.BitCount()) continue;  // beyond every stored record
    // A record that can no longer be read clears its bit. A record changed twice is read twice,
    // both times in its current state.
    const bool passes = ReadStoredRecord(cursor.SessionID(), change->id, record) &&
                        RecordPasses(cursor, record.data(), change->id);
    bitmap.Bits.SetBit(bit, passes);
  }
  bitmap.ChangeCounter = now;
  return true;
}

bool TDUDTableData::BuildRecordBitmap(TDUDCursorState& cursor, TDUDSearchExpression* expression,
                                      const TDUDScanSearchCondition* condition, TDUDRecordBitmap& bitmap,
                                      TDUDSearchPlan* planned) {
  bitmap.Reset();
  // The bitmap is stamped with the state it is built against before any bits are marked.
  bitmap.ChangeCounter = recordManager_->ChangeCounter();
  bitmap.Records = recordManager_.get();
  bitmap.IndexID = cursor.CurrentIndexID;
  bitmap.Range = cursor.Range;
  bitmap.FilterGeneration = cursor.FilterCallback.Generation();
  bitmap.IndexOrdered = cursor.CurrentIndexID != -1;
  if (bitmap.IndexOrdered) {
    TDUDBTreeRecordIndex& index = indexManager_->OpenIndex(cursor.CurrentIndexID);
    TDUDBTree tree = index.Tree(cursor.SessionID());
    // In index order, bits number positions in the tree. Radix and depth are kept so later lookups
    // number entries the same way. A negative bit count returns false before the bitmap is marked
    // valid.
    const TDUDIndexPositions positions(tree, TDUDIndexPositions::Radix(index));
    if (positions.Bits() < 0) return false;
    bitmap.IndexRadix = TDUDIndexPositions::Radix(index);
    bitmap.IndexDepth = positions.Depth();
    bitmap.Bits.Resize(positions.Bits());
  } else {
    bitmap.Bits.Resize(GetRecordIDRange(cursor.SessionID()));
  }
  MarkQualifyingRecords(cursor, expression, condition, bitmap, planned);
  bitmap.Valid = true;
  return bitmap.Bits.SetBitCount() > 0;
}

int64_t TDUDTableData::BitOfRecord(TDUDCursorState& cursor, const TDUDRecordBitmap& bitmap, RecordID id,
                                   TDUDKeyPath& path) {
  if (!bitmap.IndexOrdered) return RecordIDToBitNo(id);
  TDUDBTreeRecordIndex& index = indexManager_->OpenIndex(bitmap.IndexID);
  TDUDBTree tree = index.Tree(cursor.SessionID());
  // The lookup uses a copy of the cursor's position cache, so the cursor's own cache stays as it
  // was.
  TDUDIndexPositionCache cache = cursor.PositionCache;
  if (!index.FindEntry(cursor.SessionID(), id, cache, tree, path)) return -1;
  return TDUDIndexPositions(tree, bitmap.IndexRadix, bitmap.IndexDepth).Of(path);
}

RecordID TDUDTableData::RecordOfBit(TDUDCursorState& cursor, const TDUDRecordBitmap& bitmap, int64_t bit,
                                    TDUDKeyPath& path) {
  if (!bitmap.IndexOrdered) return BitNoToRecordID(bit);
  TDUDBTree tree = indexManager_->OpenIndex(bitmap.IndexID).Tree(cursor.SessionID());
  // A set bit always numbers an entry while the bitmap is current.
  if (!TDUDIndexPositions(tree, bitmap.IndexRadix, bitmap.IndexDepth).PathOf(bit, path)) RaiseError(20099);
  return TDUDBTreeRecordIndex::EntryRecordID(tree, path);
}

TDUDGetRecordResult TDUDTableData::NextSetRecord(TDUDCursorState& cursor, const TDUDRecordBitmap& bitmap,
                                                 bool forwards, bool fromEnd, RecordID& found,
                                                 TDUDKeyPath& path) {
  // Starting one before the first bit, or one past the last, makes the search begin at that end.
  int64_t from = forwards ? -1 : bitmap.Bits.BitCount();
  if (!fromEnd) {
    from = BitOfRecord(cursor, bitmap, cursor.CurrentRecordID, path);
    // A current record without a bit gives grNotFound. A search with no set bit left gives grEOF
    // in either direction, and the caller turns that into grBOF when moving back.
    if (from < 0) return grNotFound;
  }
  const int64_t bit = bitmap.Bits.FindNextSet(from, forwards);
  if (bit < 0) return grEOF;
  found = RecordOfBit(cursor, bitmap, bit, path);
  return grFound;
}

TDUDGetRecordResult TDUDTableData::GetRecordByBitmap(TDUDCursorState& cursor, bool forwards) {
  RecordID found;
  TDUDKeyPath path;
  const TDUDGetRecordResult result =
      NextSetRecord(cursor, cursor.RecordBitmap, forwards, cursor.AtBOF || cursor.AtEOF, found, path);
  if (result == grNotFound) return grNotFound;
  // Running off an end sets exactly one of the two flags, so the next move starts from that end.
  if (result == grEOF) {
    cursor.AtBOF = !forwards;
    cursor.AtEOF = forwards;
    return forwards ? grEOF : grBOF;
  }
  std::vector<uint8_t> record;
  if (cursor.CurrentBuffer != nullptr && !ReadStoredRecord(cursor.SessionID(), found, record))
    return grNotFound;
  TakeRecord(cursor, found, record);
  // The path found along the way is stored in the cursor's cache, so the next move through the
  // index can start from it.
  if (cursor.RecordBitmap.IndexOrdered)
    indexManager_->OpenIndex(cursor.CurrentIndexID).Remember(cursor.PositionCache, found, path);
  return grFound;
}

int64_t TDUDTableData::BitmapRecNo(TDUDCursorState& cursor) {
  const TDUDRecordBitmap& bitmap = cursor.RecordBitmap;
  TDUDKeyPath path;
  const int64_t bit = BitOfRecord(cursor, bitmap, cursor.CurrentRecordID, path);
  if (bit < 0 || bit >= bitmap.Bits.BitCount() || !bitmap.Bits.GetBit(bit)) return -1;
  // The number is 1-based among set bits. With bits 2, 5 and 9 set, the record at bit 5 has 1 set
  // bit before it, so its number is 2.
  return 1 + bitmap.Bits.SetBitsBefore(bit);
}

void TDUDTableData::BitmapSetRecNo(TDUDCursorState& cursor, int64_t recNo) {
  TDUDKeyPath path;
  // Only the current ID and the position cache change; no record is read into the cursor's buffer.
  cursor.CurrentRecordID =
      RecordOfBit(cursor, cursor.RecordBitmap, cursor.RecordBitmap.Bits.NthSetBit(recNo), path);
  if (cursor.RecordBitmap.IndexOrdered)
    indexManager_->OpenIndex(cursor.CurrentIndexID)
        .Remember(cursor.PositionCache, cursor.CurrentRecordID, path);
}

}  // namespace dud
