/*
 * Maps the byte positions of a fixed-size internal file onto a chain of pages that is kept in
 * chain_. Create allocates, zeroes and links the pages, and Open walks an existing chain. Either
 * one fills start_, size_ and chain_, which every later read, write and lock needs; RequireOpen
 * enforces this, and Close and Delete reset it. PlaceOf turns a position into a page number and an
 * in-page offset, and ForEachPiece splits ranges that cross pages.
 */
#include "engine/storage/pages/direct_access_file.h"

#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/pages/transacted_file.h"

namespace dud {

int32_t TDUDDirectAccessFile::Create(int32_t sessionID, int32_t size) {
  if (start_ >= 0) RaiseError(20157, start_);
  const int32_t dataSize = pages_.DataSize();
  // Rounds up to whole pages. With a 10-byte header and 4000 data bytes per page, a size of 3990
  // fits one page and 3991 needs two.
  const int32_t count = (size + TDUDTransactedFile::kHeaderSize + dataSize - 1) / dataSize;
  std::vector<TDUDPage*> pages;
  for (int32_t i = 0; i < count; ++i) {
    TDUDPage& page = pages_.AllocatePage(sessionID, pageType_);
    page.Encryptable = false;
    std::memset(page.Data(), 0, static_cast<size_t>(dataSize));
    pages.push_back(&page);
  }
  for (int32_t i = 0; i < count; ++i) {
    // Each page's owner value names the next page, and the last holds -1; this is the chain Open
    // follows.
    StoreLE<int32_t>(pages[i]->Buffer() + page_header::kOwnerValue, i + 1 < count ? pages[i + 1]->PageNo() : -1);
    chain_.push_back(pages[i]->PageNo());
  }
  uint8_t* header = pages[0]->Data();
  // The first byte holds the header size, and the file size is stored at both 1 and 5; Open reads
  // the one at 1.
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
  // Any page type is accepted by the walk, so the mismatch is raised here with both types. The
  // size is taken from the first page visited only.
  std::vector<int32_t> chain = WalkPageChain(pages_, sessionID, startPageNo, kAnyPageType, [&](TDUDPage& page) {
    if (page.PageType() != pageType_) RaiseError(20155, page.PageType(), pageType_);
    if (size < 0) size = LoadLE<int32_t>(page.Data() + 1);
  });
  // The state changes only after the whole walk succeeded.
  start_ = startPageNo;
  size_ = size;
  chain_ = std::move(chain);
}

void TDUDDirectAccessFile::Close() {
  start_ = -1;
  size_ = 0;
  chain_.clear();
}

void TDUDDirectAccessFile::RequireOpen(const char* operation) const {
  if (start_ < 0) RaiseError(20156, operation);
}

int32_t TDUDDirectAccessFile::Size() const {
  RequireOpen("GetSize");
  return size_;
}

void TDUDDirectAccessFile::RequireInside(int32_t position, int32_t count) const {
  // The 64-bit sum keeps, say, position 2147483000 plus 1000 bytes from wrapping past the size
  // check.
  if (position < 0 || count < 0 || int64_t{position} + count > size_) RaiseError(20159, size_, position);
}

TDUDDirectAccessFile::Place TDUDDirectAccessFile::PlaceOf(int32_t position) const {
  RequireInside(position, 1);
  const int32_t dataSize = pages_.DataSize();
  const int64_t at = int64_t{position} + TDUDTransactedFile::kHeaderSize;
  // A chain shorter than its stated size (a damaged file) fails here rather than reading astray.
  const auto page = static_cast<size_t>(at / dataSize);
  // For example, with 4000 data bytes and a 10-byte header, position 3995 gives at = 4005: page
  // index 1, data offset 5.
  return {chain_.at(page), pages_.HeaderSize() + static_cast<int32_t>(at % dataSize)};
}

// Calls `transfer` for each piece of [position, position + count) that lies inside one page.
template <class Transfer>
static void ForEachPiece(int32_t position, int32_t count, int32_t dataSize, Transfer transfer) {
  int32_t done = 0;
  while (done < count) {
    // For example, position 3985 and count 20 with 4000 data bytes: inPage is 3995, so the first
    // piece is 5 bytes, then 15 at offset 0. A count of 0 calls nothing.
    const int32_t inPage = (position + done + TDUDTransactedFile::kHeaderSize) % dataSize;
    const int32_t piece = std::min(count - done, dataSize - inPage);
    transfer(position + done, done, piece);
    done += piece;
  }
}

void TDUDDirectAccessFile::DirectReadBuffer(int32_t position, std::span<uint8_t> bytes) {
  RequireOpen("DirectReadBuffer");
  const auto count = static_cast<int32_t>(bytes.size());
  // Checked for the whole range up front, so an out-of-range read fails before any byte is copied.
  RequireInside(position, count);
  ForEachPiece(position, count, pages_.DataSize(), [&](int32_t at, int32_t done, int32_t piece) {
    Place place = PlaceOf(at);
    pages_.ReadPageBytes(place.pageNo, place.offset, bytes.subspan(static_cast<size_t>(done), static_cast<size_t>(piece)));
  });
}

void TDUDDirectAccessFile::DirectWriteBuffer(int32_t position, std::span<const uint8_t> bytes) {
  RequireOpen("DirectWriteBuffer");
  const auto count = static_cast<int32_t>(bytes.size());
  if (position < 0 || count < 0 || int64_t{position} + count > size_) RaiseError(20158, size_, position, count);
  ForEachPiece(position, count, pages_.DataSize(), [&](int32_t at, int32_t done, int32_t piece) {
    Place place = PlaceOf(at);
    pages_.WritePageBytes(place.pageNo, place.offset, bytes.subspan(static_cast<size_t>(done), static_cast<size_t>(piece)));
  });
}

bool TDUDDirectAccessFile::LockFile() {
  RequireOpen("LockFile");
  // The file lock is byte 0 of the start page, a header byte that no position maps to.
  return pages_.TryLockPageByte(start_, 0);
}

bool TDUDDirectAccessFile::TryLockFileOnce() {
  RequireOpen("LockFile");
  return pages_.LockPageByteOnce(start_, 0);
}

// The operating system's refusal to release a lock is reported as false: each caller raises its
// own error for it.
template <class Release>
static bool Released(Release release) {
  // Only EDUDException is turned into false; other exceptions pass through.
  try {
    release();
    return true;
  } catch (const EDUDException&) {
    return false;
  }
}

bool TDUDDirectAccessFile::UnlockFile() {
  RequireOpen("UnlockFile");
  return Released([&] { pages_.UnlockPageByte(start_, 0); });
}

bool TDUDDirectAccessFile::LockByte(int32_t position) {
  RequireOpen("LockByte");
  Place place = PlaceOf(position);
  return pages_.LockPageByteOnce(place.pageNo, place.offset);
}

bool TDUDDirectAccessFile::UnlockByte(int32_t position) {
  RequireOpen("UnlockByte");
  Place place = PlaceOf(position);
  return Released([&] { pages_.UnlockPageByte(place.pageNo, place.offset); });
}

bool TDUDDirectAccessFile::IsByteLocked(int32_t position) {
  RequireOpen("IsByteLocked");
  Place place = PlaceOf(position);
  return pages_.IsPageByteLocked(place.pageNo, place.offset);
}

bool TDUDDirectAccessFile::IsRegionLocked(int32_t position, int32_t length) {
  RequireOpen("IsRegionLocked");
  RequireInside(position, length);
  bool locked = false;
  ForEachPiece(position, length, pages_.DataSize(), [&](int32_t at, int32_t, int32_t piece) {
    Place place = PlaceOf(at);
    // Once a piece is found locked, later pieces are not queried.
    locked = locked || pages_.IsPageRegionLocked(place.pageNo, place.offset, piece);
  });
  return locked;
}

void TDUDDirectAccessFile::Delete(int32_t sessionID) {
  // On a closed object chain_ is empty, so nothing is freed.
  for (int32_t pageNo : chain_) pages_.FreePage(sessionID, pageNo);
  Close();
}

}  // namespace dud
