/*
 * Keeps every page in memory. A bit array marks the used page numbers, and a vector of owned
 * buffers, indexed by page number, holds their bytes; pages borrow those buffers instead of
 * copying them. Allocation takes the lowest clear bit, or extends the bitmap by kGrowthStep.
 * SaveToStream writes the counts, the bitmap and every buffer slot, and LoadFromStream reads them
 * back.
 */
#include "engine/storage/pages/memory_page_manager.h"

#include <cstring>

#include "engine/core/errors.h"

namespace dud {

TDUDMemoryPageManager::TDUDMemoryPageManager() : TDUDPageManager(kPageSize, 0) {}

bool TDUDMemoryPageManager::IsUsed(int32_t pageNo) const {
  // Numbers past the bitmap count as unused.
  return pageNo >= 0 && pageNo < used_.BitCount() && used_.GetBit(pageNo);
}

void TDUDMemoryPageManager::AllocatePageNo(TDUDPage& page) {
  int64_t pageNo = used_.FindFirst(false);
  if (pageNo < 0) {
    // When no bit is clear, the new number is the old bit count.
    pageNo = used_.BitCount();
    used_.Resize(used_.BitCount() + kGrowthStep);
  }
  while (static_cast<int64_t>(pages_.size()) <= pageNo) pages_.resize(pages_.size() + kGrowthStep);
  auto& buffer = pages_[static_cast<size_t>(pageNo)];
  // A freed page's buffer is kept and reused, and it is zeroed on each allocation.
  if (!buffer) buffer = std::make_unique<uint8_t[]>(kPageSize);
  std::memset(buffer.get(), 0, kPageSize);
  used_.SetBit(pageNo, true);
  ++usedCount_;
  highestPageNo_ = std::max<int32_t>(highestPageNo_, static_cast<int32_t>(pageNo));
  page.SetPageNo(static_cast<int32_t>(pageNo));
  page.BorrowBuffer(buffer.get());
}

void TDUDMemoryPageManager::FreePageNo(int32_t pageNo) {
  // Freeing an unused number does nothing. The buffer stays allocated and highestPageNo_ is not
  // lowered.
  if (!IsUsed(pageNo)) return;
  used_.SetBit(pageNo, false);
  --usedCount_;
}

bool TDUDMemoryPageManager::ReadPage(TDUDPage& page) {
  if (!IsUsed(page.PageNo())) RaiseError(10392);
  page.BorrowBuffer(pages_[static_cast<size_t>(page.PageNo())].get());
  return true;
}

void TDUDMemoryPageManager::WritePage(TDUDPage& page) {
  if (!IsUsed(page.PageNo())) RaiseError(10393);
  uint8_t* stored = pages_[static_cast<size_t>(page.PageNo())].get();
  // A page that borrows the stored buffer needs no copy.
  if (page.Buffer() != stored) std::memcpy(stored, page.Buffer(), kPageSize);
}

void TDUDMemoryPageManager::SaveToStream(ByteSink& stream) const {
  WriteLE<int32_t>(stream, static_cast<int32_t>(pages_.size()));
  WriteLE<int32_t>(stream, highestPageNo_);
  WriteLE<int32_t>(stream, kGrowthStep);
  WriteLE<uint16_t>(stream, kPageSize);
  WriteLE<uint16_t>(stream, 0);
  WriteLE<int32_t>(stream, usedCount_);
  WriteLE<int32_t>(stream, static_cast<int32_t>(used_.BitCount()));
  WriteLE<int32_t>(stream, static_cast<int32_t>(used_.SetBitCount()));
  stream.Write(used_.Bytes().data(), used_.Bytes().size());
  static const uint8_t kEmpty[kPageSize] = {};
  // Empty slots are written as zeros, so the stream always holds one full page per slot.
  for (const auto& page : pages_) stream.Write(page ? page.get() : kEmpty, kPageSize);
}

void TDUDMemoryPageManager::LoadFromStream(ByteSource& stream) {
  const int32_t pageCount = ReadLE<int32_t>(stream);
  const int32_t highest = ReadLE<int32_t>(stream);
  ReadLE<int32_t>(stream);  // growth step: this store always grows by kGrowthStep
  const uint16_t pageSize = ReadLE<uint16_t>(stream);
  const uint16_t headerSize = ReadLE<uint16_t>(stream);
  const int32_t usedCount = ReadLE<int32_t>(stream);
  const int32_t bitCount = ReadLE<int32_t>(stream);
  const int32_t setBits = ReadLE<int32_t>(stream);
  // A stream that contradicts itself or promises more than it holds is refused before anything
  // is allocated for it.
  auto require = [](bool condition) {
    if (!condition) RaiseError(20291);
  };
  // The bitmap takes whole bytes; for example, 20 bits take 3 bytes.
  const size_t bitmapBytes = bitCount < 0 ? 0 : (static_cast<size_t>(bitCount) + 7) / 8;
  const bool consistent = pageCount >= 0 && bitCount >= 0 && pageSize == kPageSize && headerSize == 0 &&
                          highest < pageCount && usedCount == setBits &&
                          stream.Remaining() >= bitmapBytes + static_cast<size_t>(pageCount) * kPageSize;
  require(consistent);
  std::vector<uint8_t> bitmap(bitmapBytes);
  stream.Read(bitmap.data(), bitmap.size());
  TDUDBitsArray used;
  used.Assign(bitCount, std::move(bitmap));
  // The decoded bitmap must show exactly the stored number of set bits.
  require(used.SetBitCount() == setBits && used.BitCount() <= pageCount);
  std::vector<std::unique_ptr<uint8_t[]>> pages(static_cast<size_t>(pageCount));
  for (auto& page : pages) {
    page = std::make_unique<uint8_t[]>(kPageSize);
    stream.Read(page.get(), kPageSize);
  }
  // The state is replaced only after everything has been read, so a raise leaves the old contents
  // in place.
  pages_ = std::move(pages);
  used_ = std::move(used);
  usedCount_ = usedCount;
  highestPageNo_ = highest;
}

}  // namespace dud
