/*
 * Stores a byte stream as a chain of same-type pages, with each page's next-page link held in the
 * page header's owner field, and offers whole-stream Read and Write on the page manager's session
 * pages. Every operation first collects the chain through WalkPageChain, so between calls the
 * object keeps only start_ (-1 when closed) and a one-entry cache of the last decompression. Write
 * sizes the chain to the stored bytes before filling it. Read checks the first page's header
 * before trusting its sizes.
 */
#include "engine/storage/pages/transacted_file.h"

#include <algorithm>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/blobs/compression.h"

namespace dud {
namespace {

int32_t NextInChain(const TDUDPage& page) { return LoadLE<int32_t>(page.Buffer() + page_header::kOwnerValue); }

void SetNextInChain(TDUDPage& page, int32_t next) { StoreLE(page.Buffer() + page_header::kOwnerValue, next); }

}  // namespace

void TDUDTransactedFile::RequireOpen(const char* operation) const {
  if (start_ < 0) RaiseError(30389, operation);
}

int32_t TDUDTransactedFile::Create(int32_t sessionID) {
  if (start_ >= 0) RaiseError(30383, start_);
  TDUDPage& page = pages_.AllocatePage(sessionID, pageType_);
  // A one-page file: the link is -1 and the zeroed header gives size 0 and algorithm 0, so Read
  // returns empty content.
  SetNextInChain(page, -1);
  uint8_t* header = page.Data();
  std::memset(header, 0, kHeaderSize);
  header[0] = kHeaderSize;
  start_ = page.PageNo();
  pages_.ReleasePage(page);
  return start_;
}

std::vector<int32_t> WalkPageChain(TDUDPageManager& pages, int32_t sessionID, int32_t startPageNo,
                                   uint8_t expectedType, const std::function<void(TDUDPage&)>& visit) {
  std::vector<int32_t> chain;
  for (int32_t pageNo = startPageNo; pageNo != -1;) {
    // A chain that runs longer than the file could ever be, or loops, is damage.
    if (!pages.HoldsPages(static_cast<int64_t>(chain.size()))) RaiseError(10157, pageNo);
    chain.push_back(pageNo);
    TDUDPage& page = pages.GetPage(sessionID, pageNo, expectedType);
    // The pin is released before rethrowing, so a throwing visitor leaves no page pinned.
    try {
      if (visit) visit(page);
    } catch (...) {
      pages.ReleasePage(page);
      throw;
    }
    pageNo = NextInChain(page);
    pages.ReleasePage(page);
  }
  return chain;
}

std::vector<int32_t> TDUDTransactedFile::Chain(int32_t sessionID) {
  return WalkPageChain(pages_, sessionID, start_, pageType_);
}

std::vector<uint8_t> TDUDTransactedFile::Read(int32_t sessionID) {
  RequireOpen("ReadFile");
  const std::vector<int32_t> chain = Chain(sessionID);
  const int32_t dataSize = pages_.DataSize();
  std::vector<uint8_t> stored;
  int32_t storedSize = 0, uncompressedSize = 0;
  uint8_t algorithm = 0;
  for (size_t i = 0; i < chain.size(); ++i) {
    TDUDPage& page = pages_.GetPage(sessionID, chain[i], pageType_);
    const uint8_t* data = page.Data();
    int32_t from = 0;
    if (i == 0) {
      storedSize = LoadLE<int32_t>(data + 1);
      uncompressedSize = LoadLE<int32_t>(data + 5);
      algorithm = data[9];
      from = kHeaderSize;
      // For example, three pages of 216 data bytes can hold 3 * 216 - 10 = 638 stored bytes after
      // the header.
      const int64_t capacity = static_cast<int64_t>(chain.size()) * dataSize - kHeaderSize;
      if (data[0] != kHeaderSize || storedSize < 0 || uncompressedSize < 0 || storedSize > capacity) {
        pages_.ReleasePage(page);
        RaiseError(30388, storedSize, capacity, uncompressedSize);
      }
      stored.reserve(static_cast<size_t>(storedSize));
    }
    // take caps each page at its data area and at the bytes still owed, so pages past the stored
    // size add nothing.
    const int32_t take = std::min<int32_t>(dataSize - from, storedSize - static_cast<int32_t>(stored.size()));
    stored.insert(stored.end(), data + from, data + from + take);
    pages_.ReleasePage(page);
  }
  if (algorithm == 0) {
    // Uncompressed content must state equal stored and uncompressed sizes.
    if (uncompressedSize != storedSize) RaiseError(30387, storedSize, uncompressedSize);
    return stored;
  }
  // When the stored bytes and algorithm match the last decompression, the cached content is
  // returned without decompressing again.
  if (algorithm == last_.algorithm && stored == last_.stored &&
      last_.content.size() == static_cast<size_t>(uncompressedSize))
    return last_.content;
  std::vector<uint8_t> content;
  // Zero stored bytes skip the decompressor and give empty content.
  if (storedSize > 0 && (!DecompressBuffer(algorithm, stored, static_cast<size_t>(uncompressedSize), content) ||
                         content.size() != static_cast<size_t>(uncompressedSize)))
    RaiseError(20189);
  last_ = {algorithm, std::move(stored), content};
  return content;
}

void TDUDTransactedFile::Write(int32_t sessionID, std::span<const uint8_t> content, uint8_t algorithm, int level) {
  RequireOpen("WriteFile");
  std::vector<uint8_t> compressed;
  std::span<const uint8_t> stored = content;
  if (algorithm != 0 && !content.empty()) {
    if (!CompressBuffer(algorithm, level, content, compressed)) RaiseError(20187);
    stored = compressed;
  }
  // Empty content is always stored as algorithm 0, so Read takes the plain path and compares 0
  // with 0.
  if (content.empty()) algorithm = 0;
  const int32_t dataSize = pages_.DataSize();
  // With 216 data bytes, 206 bytes plus the 10-byte header fill one page and 207 need two; empty
  // content still keeps one page for the header.
  const size_t needed = std::max<size_t>(1, (stored.size() + kHeaderSize + dataSize - 1) / dataSize);
  std::vector<int32_t> chain = Chain(sessionID);
  // Surplus pages at the end of the chain are given back; missing ones are appended.
  while (chain.size() > needed) {
    pages_.FreePage(sessionID, chain.back());
    chain.pop_back();
  }
  while (chain.size() < needed) {
    TDUDPage& page = pages_.AllocatePage(sessionID, pageType_);
    chain.push_back(page.PageNo());
    pages_.ReleasePage(page);
  }
  size_t written = 0;
  for (size_t i = 0; i < chain.size(); ++i) {
    TDUDPage& page = pages_.GetPage(sessionID, chain[i], pageType_);
    uint8_t* data = page.Data();
    int32_t from = 0;
    if (i == 0) {
      data[0] = kHeaderSize;
      StoreLE<int32_t>(data + 1, static_cast<int32_t>(stored.size()));
      StoreLE<int32_t>(data + 5, static_cast<int32_t>(content.size()));
      data[9] = algorithm;
      from = kHeaderSize;
    }
    const size_t take = std::min<size_t>(static_cast<size_t>(dataSize - from), stored.size() - written);
    if (take > 0) std::memcpy(data + from, stored.data() + written, take);
    written += take;
    // Every link is rewritten, because appended pages have none and the new last page must end
    // with -1.
    SetNextInChain(page, i + 1 < chain.size() ? chain[i + 1] : -1);
    page.Dirty = true;
    pages_.ReleasePage(page);
  }
}

void TDUDTransactedFile::Delete(int32_t sessionID) {
  RequireOpen("SetSize");
  // The whole chain is collected before any page is freed, so the walk never reads a freed page.
  for (int32_t pageNo : Chain(sessionID)) pages_.FreePage(sessionID, pageNo);
  start_ = -1;
}

}  // namespace dud
