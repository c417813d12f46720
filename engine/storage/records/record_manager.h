// A table's record store, as every engine implements it.
#pragma once

#include <cstdint>

#include "engine/storage/records/record_id.h"
#include "engine/storage/tables/cursor_state.h"

namespace dud {

struct TDUDRecordRequest {
  TDUDGetRecordMode Mode = grmCurrent;
  int32_t IndexID = -1;
  // In: the position to move from; out: the record found.
  RecordID ID;
  // Receives the record; absent when only the position is wanted.
  uint8_t* Buffer = nullptr;
  bool AtBOF = false;
  bool AtEOF = false;
  TDUDGetRecordResult Result = grNotFound;
};

class TDUDBaseRecordManager {
 public:
  explicit TDUDBaseRecordManager(int32_t recordSize) : recordSize_(recordSize) {}
  virtual ~TDUDBaseRecordManager() = default;

  virtual void EmptyTable(int32_t sessionID) = 0;
  // These three return false instead of raising when the store refuses the change.
  virtual bool InsertRecord(int32_t sessionID, const uint8_t* record, RecordID& newID) = 0;
  virtual bool UpdateRecord(int32_t sessionID, const uint8_t* record, RecordID id) = 0;
  virtual bool DeleteRecord(int32_t sessionID, RecordID id) = 0;
  virtual void GetRecord(int32_t sessionID, TDUDRecordRequest& request) = 0;
  virtual int CompareRecordIDs(RecordID a, RecordID b) const = 0;
  virtual int64_t GetApproxPosition(int32_t sessionID, RecordID id) const = 0;

  int64_t RecordCount() const { return recordCount_; }
  // Grows by one with every successful insert, update and delete; never shrinks.
  int64_t ChangeCounter() const { return changeCounter_; }
  int32_t RecordSize() const { return recordSize_; }

 protected:
  int64_t recordCount_ = 0;
  int64_t changeCounter_ = 0;

 private:
  int32_t recordSize_;
};

}  // namespace dud
