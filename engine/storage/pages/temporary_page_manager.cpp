/*
 * Splits page numbers between an in-memory store and a temporary file that is created on first
 * need. A growable bit array records which numbers are allocated, so reads and writes of
 * unallocated numbers raise errors. highWater_ serves both as the total page count and as the next
 * file page number.
 */
#include "engine/storage/pages/temporary_page_manager.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/storage/memory_manager.h"

namespace dud {

TDUDTemporaryPageManager::TDUDTemporaryPageManager(bool inMemory)
    : TDUDPageManager(kPageSize, 0),
      inMemory_(inMemory),
      limit_(static_cast<int64_t>(MemoryManager().GetAvailableMemory() / 10 / kPageSize)) {}

void TDUDTemporaryPageManager::AllocatePageNo(TDUDPage& page) {
  if (inMemory_ || highWater_ < limit_) {
    memory_.AllocatePageNo(page);
    highWater_ = std::max(highWater_, page.PageNo() + 1);
  } else {
    page.SetPageNo(highWater_++);
    if (!file_) file_ = TDUDFileStream::CreateTemporary();
    const int64_t needed = int64_t{highWater_} * kPageSize;
    // The file grows half again past what is needed: page 10000 makes highWater_ 10001, so needed
    // is 40,964,096 and the size is set to 61,446,144, which spares a resize on each page.
    if (file_->Size() < needed) file_->SetSize(needed + needed / 2);
    page.EnsureBuffer();
    std::fill(page.Buffer(), page.Buffer() + kPageSize, uint8_t{0});
  }
  // Doubling keeps resizes rare; a page number beyond twice the current count sizes the array to
  // exactly that number plus one.
  if (allocated_.BitCount() <= page.PageNo()) allocated_.Resize(std::max<int64_t>(page.PageNo() + 1, allocated_.BitCount() * 2));
  allocated_.SetBit(page.PageNo(), true);
  ++allocatedCount_;
}

void TDUDTemporaryPageManager::FreePageNo(int32_t pageNo) {
  if (!IsAllocated(pageNo)) return;
  allocated_.SetBit(pageNo, false);
  --allocatedCount_;
  // File pages are only unmarked, because highWater_ never goes back.
  if (InMemory(pageNo)) memory_.FreePageNo(pageNo);
}

bool TDUDTemporaryPageManager::ReadPage(TDUDPage& page) {
  if (!IsAllocated(page.PageNo())) RaiseError(10396);
  if (InMemory(page.PageNo())) return memory_.ReadPage(page);
  if (!file_) RaiseError(30482);
  page.EnsureBuffer();
  file_->SetPosition(int64_t{page.PageNo()} * kPageSize);
  return file_->Read(page.Buffer(), kPageSize) == kPageSize;
}

void TDUDTemporaryPageManager::WritePage(TDUDPage& page) {
  if (!IsAllocated(page.PageNo())) RaiseError(10397);
  if (InMemory(page.PageNo())) {
    memory_.WritePage(page);
    return;
  }
  file_->SetPosition(int64_t{page.PageNo()} * kPageSize);
  const int64_t written = file_->Write(page.Buffer(), kPageSize);
  if (written != kPageSize) RaiseError(10506, file_->Position(), file_->Size(), kPageSize, written);
}

}  // namespace dud
