// The part of a cursor that table objects read and write: its session, table name, current index,
// current record buffer and position. The engine cursor builds on it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/storage/index_position_cache.h"
#include "engine/storage/record_id.h"
#include "engine/storage/session_data.h"

namespace dud {

// Navigation modes and results shared by tables, record managers and cursors.
enum TDUDGetRecordMode : uint8_t { grmCurrent = 0, grmNext = 1, grmPrior = 2 };
enum TDUDGetRecordResult : uint8_t { grFound = 0, grBOF = 1, grEOF = 2, grNotFound = 3 };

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
  // Suppresses constraint bookkeeping while a table is rebuilt.
  bool Restructuring = false;

  // Set by the table when the cursor is initialised.
  int32_t RecordSize = 0;
  int32_t FirstFieldOffset = 0;

  int32_t SessionID() const { return Session ? Session->SessionID : kInvalidSessionID; }
  bool InTransaction() const { return Session && Session->InTransaction; }
};

}  // namespace dud
