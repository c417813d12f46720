/*
 * Creates, opens and deletes a chain of pages of one page type, linked through each page header's
 * owner value, with the file's size held in the first page's data header. Create and Open fill the
 * cached start page, size and page list that Size, Pages and Delete use; Close only forgets them.
 */
#include "engine/storage/direct_access_file.h"

#include <cstring>

#include "engine/dataset/errors.h"
#include "engine/storage/transacted_file.h"
#include "engine/storage/value_encoding.h"

namespace dud {

int32_t TDUDDirectAccessFile::Create(int32_t sessionID, int32_t size) {
  if (start_ >= 0) RaiseError(20157, start_);
  const int32_t dataSize = pages_.DataSize();
  // Pages for header plus size bytes, rounded up: with 4000 data bytes per page, a header and size
  // totalling 4001 bytes need 2 pages.
  const int32_t count = (size + TDUDTransactedFile::kHeaderSize + dataSize - 1) / dataSize;
  std::vector<TDUDPage*> pages;
  for (int32_t i = 0; i < count; ++i) {
    TDUDPage& page = pages_.AllocatePage(sessionID, pageType_);
    page.Encryptable = false;
    std::memset(page.Data(), 0, static_cast<size_t>(dataSize));
    pages.push_back(&page);
  }
  // Linking waits until every page is allocated, because each page's owner value needs the next
  // page's number; the last one gets -1.
  for (int32_t i = 0; i < count; ++i) {
    StoreLE<int32_t>(pages[i]->Buffer() + page_header::kOwnerValue, i + 1 < count ? pages[i + 1]->PageNo() : -1);
    chain_.push_back(pages[i]->PageNo());
  }
  uint8_t* header = pages[0]->Data();
  // Byte 0 holds the header size, then the size is written as a 32-bit value at offsets 1 and 5.
  header[0] = TDUDTransactedFile::kHeaderSize;
  StoreLE<int32_t>(header + 1, size);
  StoreLE<int32_t>(header + 5, size);
  for (TDUDPage* page : pages) pages_.ReleasePage(*page);
  start_ = chain_.front();
  size_ = size;
  return start_;
}

void TDUDDirectAccessFile::Open(int32_t sessionID, int32_t startPageNo) {
  int32_t size = -1;
  // Every page's type is checked; the size is taken from the first page the walk passes, at data
  // offset 1 where Create wrote it.
  std::vector<int32_t> chain = WalkPageChain(pages_, sessionID, startPageNo, kAnyPageType, [&](TDUDPage& page) {
    if (page.PageType() != pageType_) RaiseError(20155, page.PageType(), pageType_);
    if (size < 0) size = LoadLE<int32_t>(page.Data() + 1);
  });
  start_ = startPageNo;
  size_ = size;
  chain_ = std::move(chain);
}

void TDUDDirectAccessFile::Close() {
  start_ = -1;
  size_ = 0;
  chain_.clear();
}

int32_t TDUDDirectAccessFile::Size() const {
  if (start_ < 0) RaiseError(20156, "GetSize");
  return size_;
}

void TDUDDirectAccessFile::Delete(int32_t sessionID) {
  // Frees each page of the cached chain, then forgets the file; on a closed file the chain is
  // empty and nothing is freed.
  for (int32_t pageNo : chain_) pages_.FreePage(sessionID, pageNo);
  Close();
}

}  // namespace dud
