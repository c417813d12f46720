// Large BLOBs of a disk table: BLOBs whose stored form does not fit a small BLOB page get BLOB
// pages of their own. The first page's data area:
//    0  2  reserved (0)
//    2 20  the stored BLOB's description (see blob_value.h)
//   22  4  page number where the page list starts (signed)
//   26  2  offset of the page list within that page's data area (unsigned)
//   28  4  number of data pages n (signed)
//   32  .. the first stored bytes
// The stored bytes fill the rest of the first page and then whole data areas of further pages.
// The page list holds the n data page numbers in order (the first page included). It starts
// right after the last stored byte, or at offset 0 of a new page when the bytes fill their last
// page exactly, and goes on at offset 0 of further pages chained through the page header's
// next-page field; an entry is never split across pages.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/blobs/blob_value.h"
#include "engine/storage/pages/page_manager.h"

namespace dud {

class TDUDLargeBlobStore {
 public:
  static constexpr int32_t kFirstPageHeaderSize = 32;

  TDUDLargeBlobStore(TDUDPageManager& pages, int32_t tableID) : pages_(pages), tableID_(tableID) {}

  // Stores the value on new pages and returns the first page's number. When it fails, the pages
  // it took are freed again.
  int32_t Store(int32_t sessionID, const TDUDBlobValue& value);
  // The value (not modified). A first page or page list that does not add up raises 10507.
  TDUDBlobValue Read(int32_t sessionID, int32_t firstPageNo);
  // Frees every page of the BLOB; nothing is freed when its pages do not add up (10507).
  void Free(int32_t sessionID, int32_t firstPageNo);

 private:
  struct Layout {
    TDUDStoredBlobInfo Info;
    std::vector<int32_t> DataPages;
    // The pages the page list is written on, the first of them possibly the last data page.
    std::vector<int32_t> ListPages;
  };

  int32_t DataSize() const { return pages_.DataSize(); }
  int32_t DataPagesFor(int64_t storedSize) const;
  // Reads and checks the first page and the page list.
  Layout ReadLayout(int32_t sessionID, int32_t firstPageNo);

  TDUDPageManager& pages_;
  int32_t tableID_;
};

}  // namespace dud
