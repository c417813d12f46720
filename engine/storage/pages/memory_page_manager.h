// The in-memory page store: index pages of in-memory tables and of the temporary engine. Pages
// have no header (the whole page is data) and live in separately allocated buffers, which page
// objects read by pointing at them; a used-page bitmap tells which page numbers are taken.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/byte_stream.h"
#include "engine/storage/pages/page_manager.h"
#include "engine/storage/records/bits_array.h"

namespace dud {

class TDUDMemoryPageManager : public TDUDPageManager {
 public:
  static constexpr int32_t kPageSize = 4096;
  static constexpr int32_t kGrowthStep = 50;

  TDUDMemoryPageManager();

  int32_t GetTotalPageCount() override { return static_cast<int32_t>(pages_.size()); }
  void AllocatePageNo(TDUDPage& page) override;
  void FreePageNo(int32_t pageNo) override;
  // Raise 10392 (read) and 10393 (write) for a page number that is not in use.
  bool ReadPage(TDUDPage& page) override;
  void WritePage(TDUDPage& page) override;

  int32_t UsedPageCount() const { return usedCount_; }

  // Stored form: page count, highest page number, growth step (32-bit each), page size and header
  // size (16-bit each), used count (32-bit), the used-page bitmap (bit count and set-bit count,
  // 32-bit each, then its bytes), then every page's bytes.
  void SaveToStream(ByteSink& stream) const;
  void LoadFromStream(ByteSource& stream);

 private:
  bool IsUsed(int32_t pageNo) const;

  std::vector<std::unique_ptr<uint8_t[]>> pages_;
  TDUDBitsArray used_;
  int32_t usedCount_ = 0;
  int32_t highestPageNo_ = -1;
};

}  // namespace dud
