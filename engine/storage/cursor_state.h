// The part of a cursor that table objects read and write: its session, table name, current index,
// current record buffer and position. The engine cursor builds on it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/storage/index_position_cache.h"
#include "engine/storage/record_id.h"
#include "engine/storage/session_data.h"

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
};

// The records of the current index whose keys lie between Start and End.
struct TDUDCursorRange {
  TDUDKeyBound Start;
  TDUDKeyBound End;

  bool Active() const { return Start.Present() || End.Present(); }
};

// Decides whether a record read by the table belongs to the cursor (the dataset's record filter).
using TDUDRecordFilter = std::function<bool(const uint8_t* record, RecordID id)>;

class TDUDCursorState {
 public:
  virtual ~TDUDCursorState() = default;

  std::string TableName;
  TDUDSessionData* Session = nullptr;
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
  TDUDRecordFilter FilterCallback;
  // What FindKey searches for: a record image with the key values, and how many leading index
  // columns take part (0: all).
  std::vector<uint8_t> SearchKey;
  int32_t SearchFieldCount = 0;
  // Suppresses constraint bookkeeping while a table is rebuilt.
  bool Restructuring = false;

  // Set by the table when the cursor is initialised.
  int32_t RecordSize = 0;
  int32_t FirstFieldOffset = 0;

  int32_t SessionID() const { return Session ? Session->SessionID : kInvalidSessionID; }
  bool InTransaction() const { return Session && Session->InTransaction; }
};

}  // namespace dud
