// The layout of a database file. All offsets are relative to the base offset B where the database
// starts inside the file (0 unless it was appended to another file); numbers are little-endian.
//
//   B + 0     76 bytes   database header (TDUDDatabaseHeader)
//   B + 76   280 bytes   encryption block (TDUDEncryptionBlock)
//   B + 356   20 bytes   lock block: size 20, then zeros; bytes 3 and 4 are never read or written,
//                        they are byte-range locks (all-tables lock, database lock)
//   B + 376    4 bytes   next object id (signed); its first byte is also its byte lock
//   B + 380              pages 0, 1, 2, ... of the header's page size
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace os {
class File;
}

namespace dud {

namespace file_layout {
constexpr std::string_view kSignature = "VORKANTEDATABASE";
constexpr int kHeaderSize = 76;
constexpr int kEncryptionBlockOffset = 76;
constexpr int kEncryptionBlockSize = 280;
constexpr int kLockBlockOffset = 356;
constexpr int kLockBlockSize = 20;
constexpr int kAllTablesLockOffset = 359;
constexpr int kDatabaseLockOffset = 360;
constexpr int kNextObjectIDOffset = 376;
constexpr int kPagesOffset = 380;
constexpr int kPageHeaderSize = 40;
constexpr double kFormatVersion = 4.9;
// Files of an older format version are converted by repair.
constexpr double kOldestCurrentVersion = 2.99;
constexpr uint8_t kStateConsistent = 2;
constexpr uint8_t kStateCommitting = 1;
constexpr uint8_t kEncryptedDatabase = 255;
constexpr int kCheckByteCount = 256;
}  // namespace file_layout

// The 76-byte database header.
struct TDUDDatabaseHeader {
  std::array<char, 16> signature{};
  uint16_t headerSize = file_layout::kHeaderSize;
  double version = file_layout::kFormatVersion;
  uint16_t pageSize = 0;
  uint16_t pagesPerExtent = 0;
  int32_t totalPageCount = 0;
  int32_t highestUsedPage = -1;
  int32_t commitCounter = 0;
  uint8_t state = file_layout::kStateConsistent;
  uint8_t encrypted = 0;

  // A new database's header: signature, size, version, geometry, no pages, consistent.
  static TDUDDatabaseHeader New(uint16_t pageSize, uint16_t pagesPerExtent, bool encrypted);
  static TDUDDatabaseHeader Decode(std::span<const uint8_t, file_layout::kHeaderSize> bytes);
  void Encode(std::span<uint8_t, file_layout::kHeaderSize> bytes) const;
  std::string_view Signature() const;
  // The signature with bytes that are no printable ASCII shown as dots (for messages).
  std::string PrintableSignature() const;
};

// The 280-byte encryption block: size, algorithm, 256 check bytes (stored encrypted), the CRC-32
// of the plain check bytes, and 16 reserved bytes of which the first 8 hold the nonce the check
// bytes were encrypted with. All zero after the size for an unencrypted database.
struct TDUDEncryptionBlock {
  uint16_t size = file_layout::kEncryptionBlockSize;
  uint8_t algorithm = 0;
  std::array<uint8_t, file_layout::kCheckByteCount> checkBytes{};
  uint32_t checkCrc = 0;
  uint64_t nonce = 0;

  static TDUDEncryptionBlock Decode(std::span<const uint8_t, file_layout::kEncryptionBlockSize> bytes);
  void Encode(std::span<uint8_t, file_layout::kEncryptionBlockSize> bytes) const;
};

// The file offset of page n of a database at base offset `base`.
constexpr uint64_t PageOffset(uint64_t base, int32_t pageSize, int32_t pageNo) {
  return base + file_layout::kPagesOffset + static_cast<uint64_t>(pageNo) * static_cast<uint64_t>(pageSize);
}

// Why a header (with its encryption block) cannot describe a usable database in a file of the
// given size, or nothing: geometry, counts, flags, cipher, and pages the file does not hold.
std::string HeaderDefect(const TDUDDatabaseHeader& header, const TDUDEncryptionBlock& block, uint64_t base,
                         uint64_t fileSize);

// The change stamp a page gets on its next write: one up, wrapping from 2147483645 to 0 so that
// the two highest values (2147483646 and the unknown stamp) never appear on a written page.
int32_t NextChangeStamp(int32_t stamp);

// Where the database starts in the file: 0 when the file starts with the signature followed by the
// header size 76, else the first such place found by scanning the file in overlapping blocks; 0
// when there is none (opening then fails on the signature).
uint64_t FindDatabaseBase(os::File& file);

}  // namespace dud
