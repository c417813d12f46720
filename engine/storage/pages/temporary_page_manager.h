// The page store of temporary tables and of disk tables' temporary indexes: headerless 4096-byte
// pages, numbered below L (a tenth of the available memory in pages) in an in-memory page store
// and from L upwards in an unnamed temporary file at number * 4096. In in-memory mode every page
// stays in memory. File page numbers are not reused.
#pragma once

#include <memory>

#include "engine/storage/pages/memory_page_manager.h"
#include "engine/storage/records/bits_array.h"
#include "engine/storage/streams/file_stream.h"

namespace dud {

class TDUDTemporaryPageManager : public TDUDPageManager {
 public:
  static constexpr int32_t kPageSize = 4096;

  explicit TDUDTemporaryPageManager(bool inMemory);

  int32_t GetTotalPageCount() override { return highWater_; }
  void AllocatePageNo(TDUDPage& page) override;
  void FreePageNo(int32_t pageNo) override;
  // A page number not allocated raises 10396 (read) or 10397 (write).
  bool ReadPage(TDUDPage& page) override;
  void WritePage(TDUDPage& page) override;

  int32_t AllocatedPageCount() const { return allocatedCount_; }
  // The first page number kept in the file (-1: none, in in-memory mode).
  int64_t InMemoryLimit() const { return inMemory_ ? -1 : limit_; }
  bool HasFile() const { return file_ != nullptr; }

 private:
  bool InMemory(int32_t pageNo) const { return inMemory_ || pageNo < limit_; }
  bool IsAllocated(int32_t pageNo) const { return pageNo >= 0 && pageNo < allocated_.BitCount() && allocated_.GetBit(pageNo); }

  bool inMemory_;
  int64_t limit_;
  TDUDBitsArray allocated_;
  int32_t highWater_ = 0;
  int32_t allocatedCount_ = 0;
  TDUDMemoryPageManager memory_;
  std::unique_ptr<TDUDFileStream> file_;
};

}  // namespace dud
