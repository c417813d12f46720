// The part of a cursor that table objects read and write: its session, table name, current index,
// current record buffer and position. The engine cursor builds on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/records/bits_array.h"
#include "engine/storage/records/record_id.h"
#include "engine/storage/search/index_position_cache.h"
#include "engine/storage/tables/session_data.h"

namespace dud {

// Navigation modes and results shared by tables, record managers and cursors.
enum TDUDGetRecordMode : uint8_t { grmCurrent = 0, grmNext = 1, grmPrior = 2 };
enum TDUDGetRecordResult : uint8_t { grFound = 0, grBOF = 1, grEOF = 2, grNotFound = 3 };

// One bound of a cursor's range: a record image holding the key values, of which the first
// FieldCount columns of the current index take part (0: all of them). An exclusive bound leaves
// out the records whose key equals it. No key: no bound on that side.
struct TDUDKeyBound {
  std::vector<uint8_t> Key;
  bool Exclusive = false;
  int32_t FieldCount = 0;

  bool Present() const { return !Key.empty(); }
  bool operator==(const TDUDKeyBound&) const = default;
};

// The records of the current index whose keys lie between Start and End.
struct TDUDCursorRange {
  TDUDKeyBound Start;
  TDUDKeyBound End;

  bool Active() const { return Start.Present() || End.Present(); }
  bool operator==(const TDUDCursorRange&) const = default;
};

// Decides whether a record read by the table belongs to the cursor (the dataset's record filter).
using TDUDRecordFilter = std::function<bool(const uint8_t* record, RecordID id)>;

// The cursor's record filter. Every assignment counts as a new filter, so that what was worked out
// with the one before (the record bitmap) is known to be out of date.
class TDUDFilterCallback {
 public:
  TDUDFilterCallback& operator=(TDUDRecordFilter filter) {
    filter_ = std::move(filter);
    ++generation_;
    return *this;
  }
  explicit operator bool() const { return static_cast<bool>(filter_); }
  const TDUDRecordFilter& Function() const { return filter_; }
  bool operator()(const uint8_t* record, RecordID id) const { return filter_(record, id); }
  uint64_t Generation() const { return generation_; }

 private:
  TDUDRecordFilter filter_;
  uint64_t generation_ = 0;
};

class TDUDBaseRecordManager;
class TDUDSearchExpression;

// The records that pass a cursor, one bit each: by record bit number (the table's RecordIDToBitNo)
// in physical order, or by index position (record_bitmap_positions.h) when the cursor had a
// current index. The bits answer for the restriction they were built for (index, range, filter)
// at the record store's change counter of that moment; any other moment or restriction makes them
// stale.
struct TDUDRecordBitmap {
  TDUDBitsArray Bits;
  bool Valid = false;
  bool IndexOrdered = false;
  int64_t ChangeCounter = -1;
  // What the bits answer for.
  const TDUDBaseRecordManager* Records = nullptr;
  int32_t IndexID = -1;
  TDUDCursorRange Range;
  uint64_t FilterGeneration = 0;
  // The numbering of index positions (index-ordered bits only): the tree's depth and the radix.
  size_t IndexDepth = 0;
  int64_t IndexRadix = 0;
  // How the bits were found: the index whose range was read, kEveryRecord or kNoRecord (the
  // conditions contradict each other).
  static constexpr int32_t kEveryRecord = -1;
  static constexpr int32_t kNoRecord = -2;
  int32_t SearchIndexID = kEveryRecord;

  // Forgets the bits: the next use builds them again.
  void Reset() {
    Valid = false;
    SearchIndexID = kEveryRecord;
    ChangeCounter = -1;
    Bits.Resize(0);
  }
};

class TDUDCursorState {
 public:
  virtual ~TDUDCursorState() = default;

  std::string TableName;
  TDUDSessionData* Session = nullptr;
  // An exclusive cursor keeps every other session off its table while it is connected.
  bool Exclusive = false;
  // Set by a multi-user table while the cursor holds its open or exclusive table lock.
  bool HoldsTableLock = false;
  // -1: physical order.
  int32_t CurrentIndexID = -1;
  // The memory record buffer the next operation reads or writes (owned by the cursor); may be absent.
  uint8_t* CurrentBuffer = nullptr;
  RecordID CurrentRecordID;
  bool AtBOF = true;
  bool AtEOF = false;
  // Where the cursor's record sits in the index it navigates by.
  TDUDIndexPositionCache PositionCache;
  // Only records inside the range (on the current index; ignored in physical order) and accepted
  // by the filter pass the cursor: navigation, counts and record numbers see no others.
  TDUDCursorRange Range;
  TDUDFilterCallback FilterCallback;
  // A condition the filter callback tests (the dataset's filter expression), offered to the record
  // search only for the index ranges it implies: a search reads those ranges instead of the whole
  // table and still asks the callback about every record. Changed together with the callback.
  TDUDSearchExpression* FilterIndexHint = nullptr;
  // The filter generation for which the record search found no index range that narrows the
  // hint: navigation then reads the records in order instead of building the bitmap first.
  uint64_t UnnarrowedFilterGeneration = UINT64_MAX;
  // Kept by the table for navigation, counts and record numbers through a filter.
  TDUDRecordBitmap RecordBitmap;
  // What FindKey searches for: a record image with the key values, and how many leading index
  // columns take part (0: all).
  std::vector<uint8_t> SearchKey;
  int32_t SearchFieldCount = 0;
  // Suppresses constraint bookkeeping while a table is rebuilt.
  bool Restructuring = false;

  // Set by the table when the cursor is initialised.
  int32_t RecordSize = 0;
  int32_t FirstFieldOffset = 0;

  // Inside a write batch the cursor's record changes stay the session's own until the batch is
  // committed (applied) or rolled back (dropped), as they do inside a transaction.
  bool InBatch = false;

  int32_t SessionID() const { return Session ? Session->SessionID : kInvalidSessionID; }
  bool InTransaction() const { return Session && Session->InTransaction; }
  // Whether record changes wait for a commit instead of being applied at once.
  bool HoldsChanges() const { return InTransaction() || InBatch; }
};

}  // namespace dud
