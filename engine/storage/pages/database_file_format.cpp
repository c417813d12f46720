/*
 * Reads and writes the fixed parts of a database file: the 76-byte header and the 280-byte
 * encryption block, as little-endian fields at fixed offsets. Both are read and written with a
 * sealed flag that picks one of two block layouts, and Sealed() derives that flag from the header
 * itself. New() builds a fresh header, HeaderDefect checks a decoded header and block against the
 * file's size, and FindDatabaseBase locates where the database starts inside a larger file.
 * NextChangeStamp gives the next stamp for a written page.
 */
#include "engine/storage/pages/database_file_format.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/value_encoding.h"
#include "engine/crypto/block_cipher.h"
#include "engine/crypto/secure_random.h"
#include "platform/os/file.h"

namespace dud {

using namespace file_layout;

TDUDDatabaseHeader TDUDDatabaseHeader::New(uint16_t pageSize, uint16_t pagesPerExtent, bool encrypted,
                                           bool sealed) {
  TDUDDatabaseHeader header;
  std::copy(kSignature.begin(), kSignature.end(), header.signature.begin());
  header.pageSize = pageSize;
  header.pagesPerExtent = pagesPerExtent;
  header.encrypted = encrypted ? kEncryptedDatabase : 0;
  if (sealed) {
    header.version = kSealedFormatVersion;
    // Never all zeros: the identifier is what marks the header as sealed.
    do {
      // Every byte is redrawn together until at least one is non-zero.
      SecureRandomBytes(header.fileID);
    } while (std::all_of(header.fileID.begin(), header.fileID.end(), [](uint8_t b) { return b == 0; }));
  }
  return header;
}

// Any one of four signs is enough, so a header whose version field is damaged still counts as
// sealed while its identifier, checksum or tag survive. A 4.9 header passes none of them because
// Encode zeroes bytes 44..75 when those fields are empty.
bool TDUDDatabaseHeader::Sealed() const {
  auto nonZero = [](uint8_t b) { return b != 0; };
  return version == kSealedFormatVersion || std::any_of(fileID.begin(), fileID.end(), nonZero) || checksum != 0 ||
         std::any_of(tag.begin(), tag.end(), nonZero);
}

// Nothing is checked here; HeaderDefect does that. The sealed fields are read from every header so
// that Sealed() can judge them.
TDUDDatabaseHeader TDUDDatabaseHeader::Decode(std::span<const uint8_t, kHeaderSize> bytes) {
  TDUDDatabaseHeader header;
  const uint8_t* p = bytes.data();
  std::memcpy(header.signature.data(), p, header.signature.size());
  header.headerSize = LoadLE<uint16_t>(p + 16);
  header.version = LoadLE<double>(p + 18);
  header.pageSize = LoadLE<uint16_t>(p + 26);
  header.pagesPerExtent = LoadLE<uint16_t>(p + 28);
  header.totalPageCount = LoadLE<int32_t>(p + 30);
  header.highestUsedPage = LoadLE<int32_t>(p + 34);
  header.commitCounter = LoadLE<int32_t>(p + 38);
  header.state = p[42];
  header.encrypted = p[43];
  std::memcpy(header.fileID.data(), p + kFileIDOffset, kFileIDSize);
  header.checksum = LoadLE<uint32_t>(p + kHeaderChecksumOffset);
  std::memcpy(header.tag.data(), p + kHeaderTagOffset, kHeaderTagSize);
  return header;
}

void TDUDDatabaseHeader::Encode(std::span<uint8_t, kHeaderSize> bytes) const {
  uint8_t* p = bytes.data();
  // Zeroing first keeps bytes 44..75 zero for a header without sealed fields, which Sealed()
  // relies on.
  std::memset(p, 0, kHeaderSize);
  std::memcpy(p, signature.data(), signature.size());
  StoreLE(p + 16, headerSize);
  StoreLE(p + 18, version);
  StoreLE(p + 26, pageSize);
  StoreLE(p + 28, pagesPerExtent);
  StoreLE(p + 30, totalPageCount);
  StoreLE(p + 34, highestUsedPage);
  StoreLE(p + 38, commitCounter);
  p[42] = state;
  p[43] = encrypted;
  std::memcpy(p + kFileIDOffset, fileID.data(), kFileIDSize);
  StoreLE(p + kHeaderChecksumOffset, checksum);
  std::memcpy(p + kHeaderTagOffset, tag.data(), kHeaderTagSize);
}

std::string_view TDUDDatabaseHeader::Signature() const {
  return {signature.data(), signature.size()};
}

std::string TDUDDatabaseHeader::PrintableSignature() const {
  std::string text(Signature());
  // Where char is signed, bytes of 128 and above are negative and fall under c < 32, so they
  // become dots as well.
  for (char& c : text)
    if (c < 32 || c > 126) c = '.';
  return text;
}

std::string HeaderDefect(const TDUDDatabaseHeader& header, const TDUDEncryptionBlock& block, uint64_t base,
                         uint64_t fileSize) {
  // A sealed file reserves a 16-byte seal at each page end, so the page size must exceed 40 + 16 =
  // 56. A sealed header with 56 is rejected and 57 passes; unsealed, 41 is the least.
  const int seal = header.Sealed() ? kPageSealSize : 0;
  if (header.pageSize <= kPageHeaderSize + seal) return "page size " + std::to_string(header.pageSize);
  if (header.pagesPerExtent == 0) return "no pages per extent";
  if (header.totalPageCount < 0) return "page count " + std::to_string(header.totalPageCount);
  // -1 means no page is used. With a page count of 0, only -1 passes.
  if (header.highestUsedPage < -1 || header.highestUsedPage >= std::max(header.totalPageCount, 0))
    return "highest used page " + std::to_string(header.highestUsedPage);
  if (header.encrypted != 0 && header.encrypted != kEncryptedDatabase)
    return "encryption flag " + std::to_string(header.encrypted);
  if (header.encrypted != 0 && !IsEncryptionAlgorithm(block.algorithm))
    return "encryption algorithm " + std::to_string(block.algorithm);
  if (header.encrypted != 0 && header.Sealed() &&
      (block.keyDerivation != kPbkdf2HmacSha256 || block.rounds == 0 || block.rounds > kMaxKeyDerivationRounds))
    return "key derivation " + std::to_string(block.keyDerivation) + " with " + std::to_string(block.rounds) +
           " rounds";
  // The file must reach the end of the last page, which is where page totalPageCount would start.
  // For example, base 0, page size 4096 and 10 pages need 380 + 40960 = 41340 bytes.
  if (fileSize < PageOffset(base, header.pageSize, header.totalPageCount))
    return "the file is shorter than its " + std::to_string(header.totalPageCount) + " pages";
  return {};
}

namespace {
// Offsets inside the encryption block of the sealed format.
constexpr int kKeyDerivationAt = 3;
constexpr int kRoundsAt = 4;
constexpr int kSaltAt = 8;
// The key check follows the 16-byte salt at 24 and ends at 56; the rest of the block stays zero.
constexpr int kKeyCheckAt = kSaltAt + kSaltSize;
}  // namespace

// The fields of the layout not chosen keep their zero defaults. In the 4.9 layout the check bytes
// sit at 4..259, the CRC at 260 and the nonce at 264..271.
TDUDEncryptionBlock TDUDEncryptionBlock::Decode(std::span<const uint8_t, kEncryptionBlockSize> bytes, bool sealed) {
  TDUDEncryptionBlock block;
  const uint8_t* p = bytes.data();
  block.size = LoadLE<uint16_t>(p);
  block.algorithm = p[2];
  if (sealed) {
    block.keyDerivation = p[kKeyDerivationAt];
    block.rounds = LoadLE<uint32_t>(p + kRoundsAt);
    std::memcpy(block.salt.data(), p + kSaltAt, kSaltSize);
    std::memcpy(block.keyCheck.data(), p + kKeyCheckAt, kKeyCheckSize);
    return block;
  }
  std::memcpy(block.checkBytes.data(), p + 4, kCheckByteCount);
  block.checkCrc = LoadLE<uint32_t>(p + 4 + kCheckByteCount);
  block.nonce = LoadLE<uint64_t>(p + 8 + kCheckByteCount);
  return block;
}

void TDUDEncryptionBlock::Encode(std::span<uint8_t, kEncryptionBlockSize> bytes, bool sealed) const {
  uint8_t* p = bytes.data();
  std::memset(p, 0, kEncryptionBlockSize);
  StoreLE(p, size);
  p[2] = algorithm;
  if (sealed) {
    p[kKeyDerivationAt] = keyDerivation;
    StoreLE(p + kRoundsAt, rounds);
    std::memcpy(p + kSaltAt, salt.data(), kSaltSize);
    std::memcpy(p + kKeyCheckAt, keyCheck.data(), kKeyCheckSize);
    return;
  }
  std::memcpy(p + 4, checkBytes.data(), kCheckByteCount);
  StoreLE(p + 4 + kCheckByteCount, checkCrc);
  StoreLE(p + 8 + kCheckByteCount, nonce);
}

// For example, 2147483644 becomes 2147483645, and 2147483645 becomes 0.
int32_t NextChangeStamp(int32_t stamp) {
  return stamp >= 2147483645 ? 0 : stamp + 1;
}

namespace {

// Whether the bytes at `p` (at least 18 of them) are a signature followed by the header size.
bool StartsDatabase(const uint8_t* p) {
  // The 16 signature bytes must match, and the 16-bit value right after them must be 76.
  return std::memcmp(p, kSignature.data(), kSignature.size()) == 0 &&
         LoadLE<uint16_t>(p + kSignature.size()) == kHeaderSize;
}

}  // namespace

uint64_t FindDatabaseBase(os::File& file) {
  constexpr size_t kProbe = kSignature.size() + 2;
  constexpr size_t kBlock = 10000;
  std::vector<uint8_t> block(kBlock);
  // Consecutive blocks overlap so that a signature across a block boundary is still seen whole.
  for (uint64_t offset = 0;; offset += kBlock - kProbe) {
    os::IoResult read = file.ReadAt(offset, block);
    // A read error and a base of 0 give the same answer.
    if (read.error != 0 || read.transferred < kProbe) return 0;
    for (size_t i = 0; i + kProbe <= read.transferred; ++i)
      if (StartsDatabase(block.data() + i)) return offset + i;
    // A short read means the end of the file was reached without a match.
    if (read.transferred < kBlock) return 0;
  }
}

}  // namespace dud
