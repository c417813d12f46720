/*
 * Writes a large BLOB's stored bytes across newly taken BLOB pages, then the list of those page
 * numbers, and last the first page's header that points at the list. Read and Free both go through
 * ReadLayout, which decodes that header and walks the list. ReadLayout raises on any layout that
 * does not add up before a byte is copied or a page is freed. Store records every page it takes,
 * so a failure anywhere hands all of them back before the exception goes on.
 */
#include "engine/storage/blobs/large_blob_store.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "engine/core/value_encoding.h"
#include "engine/storage/blobs/blob_page.h"

namespace dud {
namespace {

// Byte offsets within the first page's data area; the count's 4 bytes at 28 end exactly at
// kFirstPageHeaderSize, where the stored bytes begin.
constexpr int32_t kListPageAt = 22;
constexpr int32_t kListOffsetAt = 26;
constexpr int32_t kPageCountAt = 28;
// Each list entry is one signed 32-bit page number.
constexpr int32_t kListEntrySize = 4;

}  // namespace

// The first page carries DataSize() - 32 stored bytes and each further page DataSize(), with the
// rest rounded up. With DataSize() 4000: 3968 bytes give 1 page, 3969 give 1 + 1 = 2, and 11968
// give 1 + 2 = 3. Zero bytes still need the first page for its header.
int32_t TDUDLargeBlobStore::DataPagesFor(int64_t storedSize) const {
  const int64_t beyondFirst = storedSize - (DataSize() - kFirstPageHeaderSize);
  if (beyondFirst <= 0) return 1;
  return static_cast<int32_t>(1 + (beyondFirst + DataSize() - 1) / DataSize());
}

int32_t TDUDLargeBlobStore::Store(int32_t sessionID, const TDUDBlobValue& value) {
  const int64_t size = value.StoredSize();
  const uint8_t* bytes = value.Bytes.get();
  std::vector<int32_t> taken;
  try {
    std::vector<int32_t> dataPages;
    int64_t done = 0;
    int32_t endOffset = 0;
    // A do-while, so an empty value still gets the first page that carries the header.
    do {
      // Built without a page number, the page object is a new page; its number goes into `taken`
      // at once so the catch block can free it.
      TDUDBlobPage page(pages_, sessionID, tableID_);
      taken.push_back(page.PageNo());
      dataPages.push_back(page.PageNo());
      // Only the first page reserves room for the header.
      const int32_t from = dataPages.size() == 1 ? kFirstPageHeaderSize : 0;
      const int64_t take = std::min<int64_t>(size - done, DataSize() - from);
      if (take > 0) std::memcpy(page.Data() + from, bytes + done, static_cast<size_t>(take));
      done += take;
      // After the loop this is the offset just past the last stored byte on the last data page,
      // where the list may begin.
      endOffset = from + static_cast<int32_t>(take);
    } while (done < size);

    // The list's place is known once it is written; the header goes last.
    std::unique_ptr<TDUDBlobPage> list;
    int32_t offset = endOffset;
    // Any room left, even less than one entry, puts the list's start in the last data page; the
    // loop below then moves to a chained page before writing an entry that would not fit.
    if (endOffset < DataSize()) {
      list = std::make_unique<TDUDBlobPage>(pages_, sessionID, dataPages.back(), tableID_);
    } else {
      list = std::make_unique<TDUDBlobPage>(pages_, sessionID, tableID_);
      taken.push_back(list->PageNo());
      offset = 0;
    }
    // The list's start is captured before the loop moves `list` and `offset` on, because the
    // header must point at the start.
    const int32_t listPageNo = list->PageNo();
    const auto listOffset = static_cast<uint16_t>(offset);
    for (int32_t pageNo : dataPages) {
      // An entry is never split: when fewer than 4 bytes remain, the next entry goes to offset 0
      // of a new page chained from this one, which is touched before the move drops it.
      if (offset + kListEntrySize > DataSize()) {
        auto next = std::make_unique<TDUDBlobPage>(pages_, sessionID, tableID_);
        taken.push_back(next->PageNo());
        list->SetNextPage(next->PageNo());
        list->Touch();
        list = std::move(next);
        offset = 0;
      }
      StoreLE<int32_t>(list->Data() + offset, pageNo);
      offset += kListEntrySize;
    }
    list->Touch();
    // With a single data page the list can sit on the first page itself, so the list page is
    // released before `first` opens that page again.
    list.reset();

    // The header goes in only now that the list's place is known.
    TDUDBlobPage first(pages_, sessionID, dataPages.front(), tableID_);
    StoreLE<uint16_t>(first.Data(), 0);
    value.Info().Encode(first.Data() + 2);
    StoreLE<int32_t>(first.Data() + kListPageAt, listPageNo);
    StoreLE<uint16_t>(first.Data() + kListOffsetAt, listOffset);
    StoreLE<int32_t>(first.Data() + kPageCountAt, static_cast<int32_t>(dataPages.size()));
    first.Touch();
    // The first data page's number is what Read and Free are given back.
    return dataPages.front();
  } catch (...) {
    // Data and list pages taken so far are freed alike before the exception is rethrown.
    for (int32_t pageNo : taken) pages_.FreePage(sessionID, pageNo);
    throw;
  }
}

TDUDLargeBlobStore::Layout TDUDLargeBlobStore::ReadLayout(int32_t sessionID, int32_t firstPageNo) {
  Layout layout;
  int32_t listPageNo, count;
  uint16_t listOffset;
  {
    // The first page lives only in this block, so it is released before the list page, which may
    // be that same page, is opened.
    TDUDBlobPage first(pages_, sessionID, firstPageNo, tableID_);
    layout.Info = TDUDStoredBlobInfo::Decode(first.Data() + 2);
    listPageNo = LoadLE<int32_t>(first.Data() + kListPageAt);
    listOffset = LoadLE<uint16_t>(first.Data() + kListOffsetAt);
    count = LoadLE<int32_t>(first.Data() + kPageCountAt);
  }
  const TDUDStoredBlobInfo& info = layout.Info;
  // No more stored bytes than the file's pages can hold.
  if (info.BlockCount < 0 || info.UncompressedSize < 0 || info.StoredSize < 0 ||
      !pages_.HoldsPages((info.StoredSize + DataSize() - 1) / DataSize()) ||
      count != DataPagesFor(info.StoredSize) || listOffset > DataSize())
    RaiseBlobPageDamaged(firstPageNo, "the large BLOB's header does not add up");

  // Data page numbers seen so far, to catch a list naming a page twice.
  std::set<int32_t> dataPages;
  auto list = std::make_unique<TDUDBlobPage>(pages_, sessionID, listPageNo, tableID_);
  layout.ListPages.push_back(listPageNo);
  int32_t offset = listOffset;
  // Reading stops after exactly `count` entries; whatever follows on the last list page is
  // ignored.
  while (static_cast<int32_t>(layout.DataPages.size()) < count) {
    if (offset + kListEntrySize > DataSize()) {
      // Every list page after the first holds at least one entry: a longer chain is a loop.
      if (static_cast<int64_t>(layout.ListPages.size()) > count)
        RaiseBlobPageDamaged(firstPageNo, "the page list does not end");
      const int32_t next = list->NextPage();
      list = std::make_unique<TDUDBlobPage>(pages_, sessionID, next, tableID_);
      layout.ListPages.push_back(next);
      offset = 0;
    }
    const int32_t pageNo = LoadLE<int32_t>(list->Data() + offset);
    offset += kListEntrySize;
    // The first entry must be the header's own page, as Store writes it.
    if (!dataPages.insert(pageNo).second || (layout.DataPages.empty() && pageNo != firstPageNo))
      RaiseBlobPageDamaged(list->PageNo(), "the page list names a page twice or starts elsewhere");
    layout.DataPages.push_back(pageNo);
  }
  // List pages are pages of their own, except that the list may start in the last data page.
  std::set<int32_t> listPages;
  for (size_t i = 0; i < layout.ListPages.size(); ++i) {
    const int32_t pageNo = layout.ListPages[i];
    // Only the first list page may coincide with a data page, and only with the last one, which is
    // where Store starts the list.
    const bool sharesLastDataPage = i == 0 && pageNo == layout.DataPages.back();
    if (!listPages.insert(pageNo).second || (!sharesLastDataPage && dataPages.count(pageNo) > 0))
      RaiseBlobPageDamaged(pageNo, "the page list overlaps the data");
  }
  return layout;
}

// Copies with the same per-page offsets and amounts Store used, in list order, into the buffer
// NewBlobValue makes from the decoded description.
TDUDBlobValue TDUDLargeBlobStore::Read(int32_t sessionID, int32_t firstPageNo) {
  const Layout layout = ReadLayout(sessionID, firstPageNo);
  TDUDBlobValue value = NewBlobValue(layout.Info);
  const int64_t size = layout.Info.StoredSize;
  int64_t done = 0;
  for (size_t i = 0; i < layout.DataPages.size(); ++i) {
    TDUDBlobPage page(pages_, sessionID, layout.DataPages[i], tableID_);
    const int32_t from = i == 0 ? kFirstPageHeaderSize : 0;
    const int64_t take = std::min<int64_t>(size - done, DataSize() - from);
    if (take > 0) std::memcpy(value.Bytes.get() + done, page.Data() + from, static_cast<size_t>(take));
    done += take;
  }
  return value;
}

void TDUDLargeBlobStore::Free(int32_t sessionID, int32_t firstPageNo) {
  // A damaged header or list raises here, before any page is freed.
  const Layout layout = ReadLayout(sessionID, firstPageNo);
  // Every data page must be one of the table's BLOB pages before any page is given up.
  for (int32_t pageNo : layout.DataPages) TDUDBlobPage check(pages_, sessionID, pageNo, tableID_);
  for (int32_t pageNo : layout.DataPages) pages_.FreePage(sessionID, pageNo);
  // The first list page is skipped when it is the last data page, which the loop above already
  // freed.
  for (size_t i = 0; i < layout.ListPages.size(); ++i)
    if (i > 0 || layout.ListPages[i] != layout.DataPages.back())
      pages_.FreePage(sessionID, layout.ListPages[i]);
}

}  // namespace dud
