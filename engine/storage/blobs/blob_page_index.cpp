/*
 * Adapts the record-page B-tree index so that it counts used bytes per small BLOB page. entryArea_
 * is the data size less the small page's entry-count field, which is the space entries can fill.
 */
#include "engine/storage/blobs/blob_page_index.h"

#include <algorithm>

#include "engine/storage/blobs/small_blob_page.h"

namespace dud {

TDUDBTreeBlobPageIndex::TDUDBTreeBlobPageIndex(TDUDPageManager& pages, int32_t rootPageNo)
    : index_(pages, rootPageNo), entryArea_(pages.DataSize() - TDUDSmallBlobPage::kCountSize) {}

int32_t TDUDBTreeBlobPageIndex::FindPageWithRoom(int32_t sessionID, int32_t entryBytes) {
  // The page index finds a counter below the capacity: used < area - entry, that is used + entry < area.
  const int32_t capacity = entryArea_ - entryBytes;
  // Example: with an area of 4000 and an entry of 100, the index looks for a counter below 3900.
  // An entry as large as the area gives capacity 0 and returns -1 without a lookup.
  return capacity > 0 ? index_.FindPageWithRoom(sessionID, capacity) : -1;
}

int32_t TDUDBTreeBlobPageIndex::UsedBytes(int32_t sessionID, int32_t pageNo) {
  return index_.Count(sessionID, pageNo).value_or(0);
}

void TDUDBTreeBlobPageIndex::AddBytes(int32_t sessionID, int32_t pageNo, int32_t bytes) {
  // A page the index does not hold counts as 0, so the first AddBytes for a new page sets its
  // count to the entry's bytes.
  index_.SetCount(sessionID, pageNo, UsedBytes(sessionID, pageNo) + bytes);
}

void TDUDBTreeBlobPageIndex::RemoveBytes(int32_t sessionID, int32_t pageNo, int32_t bytes) {
  const std::optional<int32_t> used = index_.Count(sessionID, pageNo);
  // Clamped at 0, so removing more than was counted cannot store a negative count; a page with no
  // count gets 0.
  index_.SetCount(sessionID, pageNo, used ? std::max(*used - bytes, 0) : 0);
}

}  // namespace dud
