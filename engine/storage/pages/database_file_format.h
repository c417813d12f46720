// The layout of a database file. All offsets are relative to the base offset B where the database
// starts inside the file (0 unless it was appended to another file); numbers are little-endian.
//
//   B + 0     76 bytes   database header (TDUDDatabaseHeader)
//   B + 76   280 bytes   encryption block (TDUDEncryptionBlock)
//   B + 356   20 bytes   lock block: size 20, then zeros; bytes 3 and 4 are never read or written,
//                        they are byte-range locks (all-tables lock, database lock)
//   B + 376    4 bytes   next object id (signed); its first byte is also its byte lock
//   B + 380              pages 0, 1, 2, ... of the header's page size
//
// Two format versions are read and written. Version 4.9 (and older ones down to 2.99) stores pages
// as they are; its encryption block holds check bytes encrypted with a key hashed from the password.
// The sealed format, version 5.0, adds to the same layout:
//   header 44..59       a random file identifier
//   header 60..63       CRC-32 (crc32.h, started at all ones) of header bytes 0..59 and the
//                       encryption block (damage)
//   header 64..75       for an encrypted file, HMAC-SHA256 of the same under the seal key, cut to
//                       12 bytes (tampering); zeros otherwise
//   encryption block    size, algorithm, key derivation 1 (PBKDF2-HMAC-SHA256), 32-bit rounds,
//                       16-byte random salt, 32-byte key check (see page_seal.h); zeros after
//   every page          a 16-byte seal at its end (page_seal.h), so the data area of a page is
//                       page size - 40 - 16 bytes
// A header with anything but zeros in bytes 44..75 is of the sealed format whatever its version
// field says, so that damage to the version cannot make a sealed file read unchecked.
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
constexpr double kSealedFormatVersion = 5.0;
constexpr int kFileIDOffset = 44;
constexpr int kFileIDSize = 16;
constexpr int kHeaderChecksumOffset = 60;
constexpr int kHeaderTagOffset = 64;
constexpr int kHeaderTagSize = 12;
constexpr int kPageSealSize = 16;
constexpr uint8_t kPbkdf2HmacSha256 = 1;
constexpr int kSaltSize = 16;
constexpr int kKeyCheckSize = 32;
// PBKDF2 rounds of a new encrypted sealed file, and the most a file may ask for (more would make
// opening a damaged or hostile file hang).
constexpr uint32_t kDefaultKeyDerivationRounds = 600000;
constexpr uint32_t kMaxKeyDerivationRounds = 20000000;
// Files of an older format version are converted by repair.
constexpr double kOldestCurrentVersion = 2.99;
constexpr uint8_t kStateConsistent = 2;
constexpr uint8_t kStateCommitting = 1;
constexpr uint8_t kEncryptedDatabase = 255;
constexpr int kCheckByteCount = 256;
}  // namespace file_layout

// What CreateDatabaseFile makes.
struct TDUDFileFormat {
  // The sealed format (5.0); false makes a file of version 4.9.
  bool Sealed = true;
  // PBKDF2 rounds of an encrypted sealed file; kept in the file.
  uint32_t KeyDerivationRounds = file_layout::kDefaultKeyDerivationRounds;
};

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
  // Sealed format only (zeros in older files).
  std::array<uint8_t, file_layout::kFileIDSize> fileID{};
  uint32_t checksum = 0;
  std::array<uint8_t, file_layout::kHeaderTagSize> tag{};

  // A new database's header: signature, size, version, geometry, no pages, consistent; a sealed
  // one gets a random file identifier.
  static TDUDDatabaseHeader New(uint16_t pageSize, uint16_t pagesPerExtent, bool encrypted, bool sealed);
  bool Sealed() const;
  static TDUDDatabaseHeader Decode(std::span<const uint8_t, file_layout::kHeaderSize> bytes);
  void Encode(std::span<uint8_t, file_layout::kHeaderSize> bytes) const;
  std::string_view Signature() const;
  // The signature with bytes that are no printable ASCII shown as dots (for messages).
  std::string PrintableSignature() const;
};

// The 280-byte encryption block. Version 4.9: size, algorithm, 256 check bytes (stored encrypted),
// the CRC-32 of the plain check bytes, and 16 reserved bytes of which the first 8 hold the nonce the
// check bytes were encrypted with. Sealed format: size, algorithm, key derivation, rounds, salt and
// key check (see the top of this file). All zero after the size for an unencrypted database.
struct TDUDEncryptionBlock {
  uint16_t size = file_layout::kEncryptionBlockSize;
  uint8_t algorithm = 0;
  // Version 4.9.
  std::array<uint8_t, file_layout::kCheckByteCount> checkBytes{};
  uint32_t checkCrc = 0;
  uint64_t nonce = 0;
  // Sealed format.
  uint8_t keyDerivation = 0;
  uint32_t rounds = 0;
  std::array<uint8_t, file_layout::kSaltSize> salt{};
  std::array<uint8_t, file_layout::kKeyCheckSize> keyCheck{};

  static TDUDEncryptionBlock Decode(std::span<const uint8_t, file_layout::kEncryptionBlockSize> bytes, bool sealed);
  void Encode(std::span<uint8_t, file_layout::kEncryptionBlockSize> bytes, bool sealed) const;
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
