// A page of a disk table's BLOB store (type 11, "TableBlob Page"), pinned for as long as the
// object lives. BLOB pages carry the table's object id in the page header's owner field, so a
// damaged BLOB reference cannot make one table read or free another table's pages; the header's
// next-page field chains the pages of a large BLOB's page list.
#pragma once

#include <cstdint>
#include <string>

#include "engine/storage/pages/page_manager.h"

namespace dud {

class TDUDBlobPage {
 public:
  // Pins an existing BLOB page of the table. A page number outside the file, or a page of another
  // type or table, is damage (10507).
  TDUDBlobPage(TDUDPageManager& pages, int32_t sessionID, int32_t pageNo, int32_t tableID);
  // Allocates a new BLOB page of the table: zeroed data area, no next page.
  TDUDBlobPage(TDUDPageManager& pages, int32_t sessionID, int32_t tableID);
  ~TDUDBlobPage() { pages_.ReleasePage(*page_); }
  TDUDBlobPage(const TDUDBlobPage&) = delete;
  TDUDBlobPage& operator=(const TDUDBlobPage&) = delete;

  int32_t PageNo() const { return page_->PageNo(); }
  uint8_t* Data() { return page_->Data(); }
  const uint8_t* Data() const { return page_->Data(); }
  int32_t DataSize() const { return page_->DataSize(); }
  // Marks the page changed (it becomes the session's private copy).
  void Touch() { page_->Dirty = true; }
  int32_t NextPage() const;
  void SetNextPage(int32_t pageNo);

 private:
  TDUDPageManager& pages_;
  TDUDPage* page_;
};

// Raises 10520 (the database file is damaged) for BLOB content that cannot be what the BLOB
// store wrote: anywhere in a value, or on a page of the store.
[[noreturn]] void RaiseBlobDamaged(const std::string& what);
[[noreturn]] void RaiseBlobPageDamaged(int32_t pageNo, const std::string& what);

}  // namespace dud
