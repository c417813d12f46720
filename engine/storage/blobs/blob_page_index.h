// The BLOB-page index of a disk table: for every small BLOB page, the bytes its entries take
// (22 + stored size per entry; the 2-byte entry count not included). It is a page index of the
// same B-tree form as the record-page index, its 16-bit counter holding bytes instead of records.
// Large BLOB pages are not in it.
#pragma once

#include "engine/storage/btree/record_page_index.h"

namespace dud {

class TDUDBTreeBlobPageIndex {
 public:
  // `rootPageNo` -1: a table without BLOB fields, which has no index.
  TDUDBTreeBlobPageIndex(TDUDPageManager& pages, int32_t rootPageNo);

  int32_t RootPageNo() const { return index_.RootPageNo(); }
  void CreateRoot(int32_t sessionID) { index_.CreateRoot(sessionID); }
  void Clear(int32_t sessionID) { index_.Clear(sessionID); }
  void Drop(int32_t sessionID) { index_.Drop(sessionID); }

  // A small page with room for an entry of `entryBytes` (used bytes + entryBytes below the data
  // size - 2), looking at the last leaf and then the first leaf only; -1 when none has room.
  int32_t FindPageWithRoom(int32_t sessionID, int32_t entryBytes);
  // The bytes the page's entries take (0 for a page not in the index).
  int32_t UsedBytes(int32_t sessionID, int32_t pageNo);
  void AddBytes(int32_t sessionID, int32_t pageNo, int32_t bytes);
  // Takes the page out at 0; a page the index does not hold raises 20112.
  void RemoveBytes(int32_t sessionID, int32_t pageNo, int32_t bytes);
  // Walks the small pages in page order; -1 past the last.
  int32_t FirstPage(int32_t sessionID) { return index_.FirstPage(sessionID); }
  int32_t NextPage(int32_t sessionID, int32_t pageNo) { return index_.NextPage(sessionID, pageNo); }

 private:
  TDUDBTreeRecordPageIndex index_;
  int32_t entryArea_;
};

}  // namespace dud
