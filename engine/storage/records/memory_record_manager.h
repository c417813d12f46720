// The record store of in-memory tables: one growable array of fixed-size slots and a deletion
// bitmap. Slots never move; a freed slot is reused only after the table has become empty.
#pragma once

#include <vector>

#include "engine/storage/records/record_manager.h"

namespace dud {

class TDUDMemoryRecordManager : public TDUDBaseRecordManager {
 public:
  static constexpr int32_t kGrowthStep = 1000;

  // A record size of 0 raises 10011.
  TDUDMemoryRecordManager(int32_t recordSize, int32_t growthStep = kGrowthStep);

  void EmptyTable(int32_t sessionID) override;
  bool InsertRecord(int32_t sessionID, const uint8_t* record, RecordID& newID) override;
  bool UpdateRecord(int32_t sessionID, const uint8_t* record, RecordID id) override;
  bool DeleteRecord(int32_t sessionID, RecordID id) override;
  void GetRecord(int32_t sessionID, TDUDRecordRequest& request) override;
  int CompareRecordIDs(RecordID a, RecordID b) const override;
  int64_t GetApproxPosition(int32_t sessionID, RecordID id) const override;

  int64_t LowestSlot() const { return lowest_; }
  int64_t HighestSlot() const { return highest_; }
  bool NoDeletionsYet() const { return noDeletionsYet_; }
  // The slot of the n-th live record (n from 1), or -1 when there is none.
  int64_t SlotOfLiveRecord(int64_t n) const;
  // The number of live slots up to and including the slot.
  int64_t LiveRecordsUpTo(int64_t slot) const;
  const uint8_t* RecordAt(int64_t slot) const;

 private:
  bool IsLive(int64_t slot) const;
  bool IsUsedSlot(int64_t slot) const { return recordCount_ > 0 && slot >= lowest_ && slot <= highest_; }
  void SetDeleted(int64_t slot, bool deleted);
  void Grow();

  int32_t growthStep_;
  int64_t room_ = 0;
  std::vector<uint8_t> records_;
  // Bit set: the slot's record is deleted.
  std::vector<uint8_t> deleted_;
  int64_t lowest_ = 0;
  int64_t highest_ = 0;
  bool noDeletionsYet_ = true;
};

}  // namespace dud
