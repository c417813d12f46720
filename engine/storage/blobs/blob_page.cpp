/*
 * Pins BLOB pages of a table through the page manager. The first constructor checks an existing
 * page's number, type and table id; the second allocates and initialises a new one. The destructor
 * releases the pin. The next-page link is kept in the header's owner-value field.
 */
#include "engine/storage/blobs/blob_page.h"

#include <cstring>

#include "engine/core/errors.h"

namespace dud {

TDUDBlobPage::TDUDBlobPage(TDUDPageManager& pages, int32_t sessionID, int32_t pageNo, int32_t tableID)
    : pages_(pages) {
  // Page 0 is refused, and the 64-bit sum keeps pageNo + 1 from overflowing for the largest page
  // number.
  if (pageNo <= 0 || !pages.HoldsPages(int64_t{pageNo} + 1))
    RaiseBlobPageDamaged(pageNo, "it lies outside the file");
  // The type is checked here, for pages from the cache as well as from the file.
  page_ = &pages.GetPage(sessionID, pageNo, kAnyPageType);
  if (page_->PageType() != ptTableBlob ||
      LoadLE<int32_t>(page_->Buffer() + page_header::kTableID) != tableID) {
    // Released here because the destructor does not run when a constructor throws.
    pages.ReleasePage(*page_);
    RaiseBlobPageDamaged(pageNo, "it is not a BLOB page of the table");
  }
}

TDUDBlobPage::TDUDBlobPage(TDUDPageManager& pages, int32_t sessionID, int32_t tableID)
    : pages_(pages), page_(&pages.AllocatePage(sessionID, ptTableBlob)) {
  StoreLE<int32_t>(page_->Buffer() + page_header::kTableID, tableID);
  // -1 marks the end of a page chain.
  SetNextPage(-1);
  std::memset(page_->Data(), 0, static_cast<size_t>(page_->DataSize()));
}

int32_t TDUDBlobPage::NextPage() const {
  return LoadLE<int32_t>(page_->Buffer() + page_header::kOwnerValue);
}

void TDUDBlobPage::SetNextPage(int32_t pageNo) {
  StoreLE<int32_t>(page_->Buffer() + page_header::kOwnerValue, pageNo);
}

void RaiseBlobDamaged(const std::string& what) { RaiseError(10520, what); }

void RaiseBlobPageDamaged(int32_t pageNo, const std::string& what) {
  RaiseBlobDamaged("BLOB page " + std::to_string(pageNo) + ": " + what);
}

}  // namespace dud
