/*
 * Builds page objects: the constructor fixes the geometry, EnsureBuffer or BorrowBuffer supplies
 * the bytes, InitHeader writes a fresh file-page header, and PageTypeName names a type code.
 */
#include "engine/storage/pages/page.h"

#include <cstring>

#include "engine/core/errors.h"
#include "engine/storage/pages/page_manager.h"

namespace dud {

TDUDPage::TDUDPage(TDUDPageManager& manager, int32_t pageNo, int32_t pageSize, int32_t headerSize)
    : manager_(manager),
      pageNo_(pageNo),
      pageSize_(pageSize),
      headerSize_(headerSize),
      dataSize_(pageSize - headerSize - manager.SealSize()) {}

void TDUDPage::EnsureBuffer() {
  if (buffer_ != nullptr) return;
  // Array make_unique value-initializes, so the buffer starts zero-filled.
  owned_ = std::make_unique<uint8_t[]>(static_cast<size_t>(pageSize_));
  buffer_ = owned_.get();
}

void TDUDPage::BorrowBuffer(uint8_t* buffer) {
  // After this OwnsBuffer is false, so eviction keeps no such page object as a spare.
  owned_.reset();
  buffer_ = buffer;
}

void TDUDPage::InitHeader() {
  EnsureBuffer();
  std::memset(buffer_, 0, page_header::kSize);
  std::memcpy(buffer_ + page_header::kMagic, "DUDP", 4);
  StoreLE<int32_t>(buffer_ + page_header::kOwnerValue, -1);
  StoreLE<int32_t>(buffer_ + page_header::kTableID, -1);
  StoreLE<int32_t>(buffer_ + page_header::kOwnerValue2, -1);
}

const char* PageTypeName(uint16_t type) {
  static const char* const kNames[] = {
      "Unknown Page",        "Empty Page",        "EAM Page",          "PFS Page",
      "FileSystemDirectory Page", "ActiveSessionList Page", "TableList Page", "TableLocks Page",
      "TableMetaData Page",  "TableMostUpdated Page", "TableRecord Page", "TableBlob Page",
      "TableIndex Page"};
  // kNames covers codes 0 to 12 only; larger codes raise before it is indexed.
  if (type > ptTableIndex) RaiseError(30382, type);
  return kNames[type];
}

}  // namespace dud
