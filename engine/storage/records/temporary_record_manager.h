// The record store of temporary tables: append-only. Records are numbered 0, 1, 2 ... in the
// order they arrive; the first M stay in an in-memory array (M = a tenth of the available memory
// divided by the record size, unbounded in in-memory mode), the rest go to an unnamed temporary
// file at (n - M) * record size, written out ten at a time. A record's RecordID holds its number:
// the low 32 bits in the page number, the next 16 in the record number.
#pragma once

#include <memory>
#include <vector>

#include "engine/storage/records/record_manager.h"
#include "engine/storage/streams/file_stream.h"

namespace dud {

class TDUDTemporaryRecordManager : public TDUDBaseRecordManager {
 public:
  static constexpr int64_t kGrowthStep = 1000;
  static constexpr int64_t kFileBlock = 10;

  // A record size of 0 raises 10124.
  TDUDTemporaryRecordManager(int32_t recordSize, bool inMemory);
  ~TDUDTemporaryRecordManager() override;

  void EmptyTable(int32_t sessionID) override;
  bool InsertRecord(int32_t sessionID, const uint8_t* record, RecordID& newID) override;
  // Temporary records are never changed in place: both refuse.
  bool UpdateRecord(int32_t, const uint8_t*, RecordID) override { return false; }
  bool DeleteRecord(int32_t, RecordID) override { return false; }
  void GetRecord(int32_t sessionID, TDUDRecordRequest& request) override;
  int CompareRecordIDs(RecordID a, RecordID b) const override;
  int64_t GetApproxPosition(int32_t sessionID, RecordID id) const override;

  static int64_t SequenceOf(RecordID id) {
    return static_cast<int64_t>(static_cast<uint32_t>(id.PageNo)) | int64_t{id.RecordNo} << 32;
  }
  static RecordID IDOf(int64_t sequence) {
    return RecordID{static_cast<int32_t>(static_cast<uint32_t>(sequence)), static_cast<uint16_t>(sequence >> 32)};
  }

  // How many records the memory holds at most (-1: no bound), and whether some went to the file.
  int64_t InMemoryLimit() const { return inMemory_ ? -1 : maxInMemory_; }
  bool HasFile() const { return file_ != nullptr; }

 private:
  bool InArray(int64_t n) const { return inMemory_ || n < maxInMemory_; }
  uint8_t* Slot(int64_t n) const { return static_cast<uint8_t*>(array_) + n * RecordSize(); }
  void WriteOutBuffer();
  // Copies record n into the buffer; false when it cannot be read.
  bool ReadRecord(int64_t n, uint8_t* buffer);
  void FreeArray();

  bool inMemory_;
  int64_t maxInMemory_;
  void* array_ = nullptr;  // a memory-manager block of `capacity_` records
  int64_t capacity_ = 0;
  int64_t used_ = 0;
  std::unique_ptr<TDUDFileStream> file_;
  std::vector<uint8_t> writeBuffer_;
  int64_t buffered_ = 0;
};

}  // namespace dud
