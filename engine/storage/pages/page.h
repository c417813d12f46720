// A page object: one page's bytes with its number, pin count, dirty flag and owning session.
// Pages of the database file begin with a 40-byte header (magic "DUDP", change stamp, page type,
// owner fields) and, in the sealed format, end with a seal of their store's seal size; the data
// area lies between. Pages of the in-memory page store have neither.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/core/value_encoding.h"

namespace dud {

class TDUDPageManager;

// Page types; the names appear in messages.
enum TDUDPageType : uint8_t {
  ptUnknown = 0,
  ptEmpty = 1,
  ptEAM = 2,
  ptPFS = 3,
  ptFileSystemDirectory = 4,
  ptActiveSessionList = 5,
  ptTableList = 6,
  ptTableLocks = 7,
  ptTableMetaData = 8,
  ptTableMostUpdated = 9,
  ptTableRecord = 10,
  ptTableBlob = 11,
  ptTableIndex = 12,
};
constexpr uint8_t kAnyPageType = 255;

// The change stamp a page gets when it could not be read or its file copy was freed.
constexpr int32_t kUnknownStamp = 2147483647;

// Offsets inside the 40-byte page header.
namespace page_header {
constexpr int kSize = 40;
constexpr int kMagic = 0;
constexpr int kStamp = 4;
constexpr int kType = 8;
constexpr int kOwnerValue = 10;
constexpr int kDataCrc = 14;
constexpr int kEncryptedFlag = 18;
// Sealed format: 1 when only the header is sealed (see page_seal.h).
constexpr int kDataUnsealed = 19;
constexpr int kAlgorithm = 20;
constexpr int kTableID = 22;
constexpr int kOwnerValue2 = 26;
// Reserved bytes 32..39: the nonce of a page stored encrypted.
constexpr int kNonce = 32;
}  // namespace page_header

class TDUDPage {
 public:
  TDUDPage(TDUDPageManager& manager, int32_t pageNo, int32_t pageSize, int32_t headerSize);
  TDUDPage(const TDUDPage&) = delete;
  TDUDPage& operator=(const TDUDPage&) = delete;

  TDUDPageManager& Manager() const { return manager_; }
  int32_t PageNo() const { return pageNo_; }
  void SetPageNo(int32_t pageNo) { pageNo_ = pageNo; }
  int32_t PageSize() const { return pageSize_; }
  int32_t HeaderSize() const { return headerSize_; }

  uint8_t* Buffer() { return buffer_; }
  const uint8_t* Buffer() const { return buffer_; }
  uint8_t* Data() { return buffer_ + headerSize_; }
  const uint8_t* Data() const { return buffer_ + headerSize_; }
  // The data area: the page without its header and its seal.
  int32_t DataSize() const { return dataSize_; }
  // Gives the page a buffer of its own (zero-filled) unless it has one.
  void EnsureBuffer();
  // Lets the page use a buffer it does not own (the in-memory page store's).
  void BorrowBuffer(uint8_t* buffer);
  bool OwnsBuffer() const { return owned_ != nullptr && buffer_ == owned_.get(); }

  // Header fields; meaningless for headerless pages.
  int32_t Stamp() const { return LoadLE<int32_t>(buffer_ + page_header::kStamp); }
  void SetStamp(int32_t stamp) { StoreLE(buffer_ + page_header::kStamp, stamp); }
  uint16_t PageType() const { return LoadLE<uint16_t>(buffer_ + page_header::kType); }
  void SetPageType(uint16_t type) { StoreLE(buffer_ + page_header::kType, type); }
  // Magic, stamp 0, type 0, -1 in the owner fields, zeros elsewhere.
  void InitHeader();

  bool Dirty = false;
  int32_t PinCount = 0;
  int32_t SessionID = -1;
  bool ReadFromFile = false;
  bool Encryptable = true;

 private:
  friend class TDUDPageManager;
  TDUDPageManager& manager_;
  int32_t pageNo_;
  int32_t pageSize_;
  int32_t headerSize_;
  int32_t dataSize_;
  uint8_t* buffer_ = nullptr;
  std::unique_ptr<uint8_t[]> owned_;
  // Where the page object lives: in the shared cache (with its place in the eviction order) or
  // in a session's private list.
  bool inSharedCache_ = false;
  TDUDPage* lruPrev_ = nullptr;
  TDUDPage* lruNext_ = nullptr;
  bool inLru_ = false;
};

// The name of a page type as messages give it; codes above 12 raise 30382.
const char* PageTypeName(uint16_t type);

}  // namespace dud
