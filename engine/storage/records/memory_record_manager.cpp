/*
 * Keeps an in-memory table's records as fixed-size slots in one byte array, with a parallel bitmap
 * whose set bits mark deleted slots. A record's ID is its slot in PageNo with 0 beside it. Inserts
 * go after the highest live slot, or to slot 0 when the table is empty, and deletes only set a bit
 * and pull the lowest and highest live slots inward. GetRecord scans live slots between these
 * bounds, while SlotOfLiveRecord and LiveRecordsUpTo convert between record numbers and slots,
 * taking a shortcut until the first delete.
 */
#include "engine/storage/records/memory_record_manager.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstring>

#include "engine/core/errors.h"

namespace dud {
namespace {

// Live records a deletion-bitmap byte stands for: its number of zero bits.
constexpr std::array<uint8_t, 256> kLiveCount = [] {
  std::array<uint8_t, 256> table{};
  // Byte 0x05 has two deleted bits, so it counts 6 live slots.
  for (int i = 0; i < 256; ++i) table[static_cast<size_t>(i)] = static_cast<uint8_t>(8 - std::popcount(unsigned(i)));
  return table;
}();

}  // namespace

TDUDMemoryRecordManager::TDUDMemoryRecordManager(int32_t recordSize, int32_t growthStep)
    : TDUDBaseRecordManager(recordSize), growthStep_(std::max(growthStep, 1)) {
  // Negative sizes raise too; a growth step below 1 has already become 1.
  if (recordSize <= 0) RaiseError(10011);
}

void TDUDMemoryRecordManager::Grow() {
  room_ += growthStep_;
  records_.resize(static_cast<size_t>(room_) * static_cast<size_t>(RecordSize()));
  // The bitmap is rounded up to whole bytes: 1000 slots need 125 bytes, 1001 need 126.
  deleted_.resize(static_cast<size_t>((room_ + 7) / 8));
}

bool TDUDMemoryRecordManager::IsLive(int64_t slot) const {
  // The bounds check comes first, so bits outside the live range are never trusted.
  return IsUsedSlot(slot) && (deleted_[static_cast<size_t>(slot / 8)] & (1u << (slot % 8))) == 0;
}

void TDUDMemoryRecordManager::SetDeleted(int64_t slot, bool deleted) {
  uint8_t& byte = deleted_[static_cast<size_t>(slot / 8)];
  uint8_t bit = static_cast<uint8_t>(1u << (slot % 8));
  byte = static_cast<uint8_t>(deleted ? byte | bit : byte & ~bit);
}

const uint8_t* TDUDMemoryRecordManager::RecordAt(int64_t slot) const {
  return records_.data() + static_cast<size_t>(slot) * static_cast<size_t>(RecordSize());
}

void TDUDMemoryRecordManager::EmptyTable(int32_t) {
  records_ = {};
  deleted_ = {};
  room_ = 0;
  // With room_ at 0, the next insert grows the arrays again from slot 0.
  recordCount_ = 0;
  lowest_ = 0;
  highest_ = 0;
  noDeletionsYet_ = true;
  ++changeCounter_;
}

bool TDUDMemoryRecordManager::InsertRecord(int32_t, const uint8_t* record, RecordID& newID) {
  // Slots below the highest stay unused until the table empties, but deleting the highest record
  // lowers highest_, so its slot is taken again: with slots 0 to 4 and slot 4 deleted, the next
  // insert goes to 4.
  const int64_t slot = recordCount_ == 0 ? 0 : highest_ + 1;
  // RecordID holds the slot as a 32-bit number, so a table past that limit refuses inserts.
  if (slot > INT32_MAX) return false;
  while (slot >= room_) Grow();
  std::memcpy(records_.data() + static_cast<size_t>(slot) * static_cast<size_t>(RecordSize()), record,
              static_cast<size_t>(RecordSize()));
  // Clears any deleted bit left in the slot from an earlier use.
  SetDeleted(slot, false);
  if (recordCount_ == 0) lowest_ = slot;
  highest_ = slot;
  ++recordCount_;
  ++changeCounter_;
  newID = RecordID{static_cast<int32_t>(slot), 0};
  return true;
}

bool TDUDMemoryRecordManager::UpdateRecord(int32_t, const uint8_t* record, RecordID id) {
  // Only a live record can be updated: writing into a deleted slot would report a lost change
  // as done.
  if (!IsLive(id.PageNo)) return false;
  std::memcpy(records_.data() + static_cast<size_t>(id.PageNo) * static_cast<size_t>(RecordSize()), record,
              static_cast<size_t>(RecordSize()));
  ++changeCounter_;
  return true;
}

bool TDUDMemoryRecordManager::DeleteRecord(int32_t, RecordID id) {
  const int64_t slot = id.PageNo;
  if (!IsLive(slot)) return false;
  SetDeleted(slot, true);
  --recordCount_;
  noDeletionsYet_ = false;
  ++changeCounter_;
  // The bounds restart at 0; noDeletionsYet_ stays false, because bits of deleted slots are still
  // set.
  if (recordCount_ == 0) {
    lowest_ = 0;
    highest_ = 0;
    return true;
  }
  // Each scan ends because at least one live record remains inside the range: deleting 3 from live
  // slots 3, 5 and 6 moves lowest_ past the deleted 4 to 5.
  if (slot == lowest_)
    while (!IsLive(lowest_)) ++lowest_;
  if (slot == highest_)
    while (!IsLive(highest_)) --highest_;
  return true;
}

void TDUDMemoryRecordManager::GetRecord(int32_t, TDUDRecordRequest& request) {
  int64_t slot = -1;
  TDUDGetRecordResult result = grNotFound;
  // An empty table answers EOF whatever the mode.
  if (recordCount_ == 0) {
    result = grEOF;
  } else if (request.AtBOF) {
    // From BOF only Next moves, to the lowest slot; Prior stays at BOF and any other mode finds
    // nothing.
    if (request.Mode == grmNext) slot = lowest_;
    result = request.Mode == grmPrior ? grBOF : grNotFound;
  } else if (request.AtEOF) {
    if (request.Mode == grmPrior) slot = highest_;
    result = request.Mode == grmNext ? grEOF : grNotFound;
  } else if (request.Mode == grmCurrent) {
    if (IsLive(request.ID.PageNo)) slot = request.ID.PageNo;
  } else if (request.Mode == grmNext) {
    // Starting at lowest_ or later lets an ID below the range land on the first live record; the
    // scan stops at the first live slot.
    for (int64_t s = std::max<int64_t>(request.ID.PageNo + 1, lowest_); s <= highest_ && slot < 0; ++s)
      if (IsLive(s)) slot = s;
    if (slot < 0) result = grEOF;
  } else {
    for (int64_t s = std::min<int64_t>(request.ID.PageNo - 1, highest_); s >= lowest_ && slot < 0; --s)
      if (IsLive(s)) slot = s;
    if (slot < 0) result = grBOF;
  }

  if (slot >= 0) {
    result = grFound;
    request.ID = RecordID{static_cast<int32_t>(slot), 0};
    // Without a buffer only the ID moves.
    if (request.Buffer) std::memcpy(request.Buffer, RecordAt(slot), static_cast<size_t>(RecordSize()));
  }
  // The flags follow the outcome, so that a cursor that ran off one end comes back from there.
  if (result == grFound) {
    request.AtBOF = request.AtEOF = false;
  } else if (result == grBOF) {
    request.AtBOF = true;
    request.AtEOF = false;
  } else if (result == grEOF) {
    request.AtBOF = false;
    request.AtEOF = true;
  }
  request.Result = result;
}

int TDUDMemoryRecordManager::CompareRecordIDs(RecordID a, RecordID b) const {
  return a.PageNo < b.PageNo ? -1 : a.PageNo > b.PageNo ? 1 : 0;
}

int64_t TDUDMemoryRecordManager::GetApproxPosition(int32_t, RecordID id) const {
  const int64_t slot = id.PageNo;
  // With lowest 0, highest 9 and 5 records, slot 4 scales to 7.2, rounds to 7, becomes 8 and is
  // clamped to 5.
  if (!IsUsedSlot(slot)) return -1;
  if (recordCount_ == 1) return 1;
  double scaled = static_cast<double>(slot - lowest_) / static_cast<double>(recordCount_) *
                  static_cast<double>(highest_ - lowest_);
  // With deleted slots inside the range the scaled figure can pass the record count.
  return std::clamp<int64_t>(std::llround(scaled) + 1, 1, recordCount_);
}

int64_t TDUDMemoryRecordManager::SlotOfLiveRecord(int64_t n) const {
  if (n < 1 || n > recordCount_) return -1;
  // Until the first delete, slots lowest_ to highest_ are all live and numbered in order.
  if (noDeletionsYet_) return lowest_ + n - 1;
  int64_t seen = 0;
  size_t byte = 0;
  // Whole bytes first, by their live counts; slots past the highest never hold the n-th record.
  while (seen + kLiveCount[deleted_[byte]] < n) seen += kLiveCount[deleted_[byte++]];
  // Bytes 0xFF then 0x01 with n = 3: the first byte holds no live slot, slot 8 is deleted, and
  // slots 9 and 10 are live, so slot 10 is returned.
  for (int64_t slot = static_cast<int64_t>(byte) * 8;; ++slot)
    if ((deleted_[byte] & (1u << (slot % 8))) == 0 && ++seen == n) return slot;
}

int64_t TDUDMemoryRecordManager::LiveRecordsUpTo(int64_t slot) const {
  if (noDeletionsYet_) return slot - lowest_ + 1;
  int64_t live = 0;
  const size_t lastByte = static_cast<size_t>(slot / 8);
  // Counting from byte 0 works because slots below lowest_ keep their deleted bits set.
  for (size_t byte = 0; byte < lastByte; ++byte) live += kLiveCount[deleted_[byte]];
  for (int64_t s = static_cast<int64_t>(lastByte) * 8; s <= slot; ++s)
    if ((deleted_[lastByte] & (1u << (s % 8))) == 0) ++live;
  return live;
}

}  // namespace dud
