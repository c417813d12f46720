/*
 * Computes and checks the per-page seals and the header's checksum and tag of the sealed file
 * format. TagOf turns a message, given as a callback that feeds its pieces in order, into either a
 * keyed MAC tag or a CRC-32 padded with zeros. PageSeal builds a page's message from the file ID,
 * the page number, and the page bytes on both sides of the change stamp. SealPage stores the
 * result in the page's last kSize bytes, and PageIntact recomputes it to compare. The header
 * always carries an unkeyed checksum, and gets a MAC tag as well when a key is present.
 */
#include "engine/storage/pages/page_seal.h"

#include <algorithm>
#include <cstring>

#include "engine/core/value_encoding.h"
#include "engine/storage/pages/crc32.h"
#include "engine/storage/pages/page.h"

namespace dud {

using namespace file_layout;

TDUDSealedFileKeys TDUDSealedFileKeys::Derive(const std::string& password, const TDUDEncryptionBlock& block) {
  std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  // A single password derivation yields the master key, and each purpose key comes from it under
  // its own label, so the three keys differ.
  const DerivedKey master = DerivePasswordKey(text, block.salt, block.rounds);
  return {PurposeKey(master, "page cipher"), PurposeKey(master, "page seal"),
          PurposeKey(master, "key check")};
}

namespace {

// The checksum starts at all ones, so that leading zeros count.
constexpr uint32_t kChecksumStart = 0xFFFFFFFF;

// The tag of the message `pieces` gives piece by piece: the MAC's when there is one, else the
// checksum, little-endian, followed by zeros.
template <class Pieces>
void TagOf(std::optional<MessageTag>& mac, Pieces pieces, std::span<uint8_t> tag) {
  if (mac) {
    pieces([&](std::span<const uint8_t> piece) { mac->Update(piece); });
    mac->Final(tag);
    return;
  }
  // The CRC fills the tag's first 4 bytes, little-endian; for a 16-byte page seal, the other 12
  // bytes are zero.
  uint32_t crc = kChecksumStart;
  pieces([&](std::span<const uint8_t> piece) { crc = Crc32(crc, piece); });
  std::fill(tag.begin(), tag.end(), uint8_t{0});
  StoreLE(tag.data(), crc);
}

// The sealed part of the header and the encryption block.
auto HeaderMessage(TDUDPageSeal::HeaderBytes header, TDUDPageSeal::BlockBytes block) {
  // The spans are captured by value, because the lambda is called after HeaderMessage has
  // returned.
  return [=](auto take) {
    // The message stops before the checksum offset, so neither the checksum nor the tag, which lie
    // beyond it, feeds into the other.
    take(header.first(kHeaderChecksumOffset));
    take(block);
  };
}

}  // namespace

TDUDPageSeal::TDUDPageSeal(const FileID& fileID, const std::optional<DerivedKey>& key) : fileID_(fileID) {
  if (key) mac_.emplace(*key);
}

void TDUDPageSeal::PageSeal(int32_t pageNo, std::span<const uint8_t> page, std::span<uint8_t, kSize> seal) {
  uint8_t number[4];
  StoreLE(number, pageNo);
  // Unless byte kDataUnsealed is 1, everything up to the seal is covered; for example, a 4096-byte
  // page with a 16-byte seal is covered through byte 4079.
  const size_t sealedEnd =
      page[page_header::kDataUnsealed] == 1 ? page_header::kSize : page.size() - static_cast<size_t>(kSize);
  auto message = [&](auto take) {
    take(std::span<const uint8_t>(fileID_));
    take(std::span<const uint8_t>(number));
    take(page.first(page_header::kStamp));
    // The 4 stamp bytes are skipped, so a stamp written straight into the file leaves the seal
    // valid.
    take(page.subspan(page_header::kStamp + 4, sealedEnd - page_header::kStamp - 4));
  };
  TagOf(mac_, message, seal);
}

void TDUDPageSeal::SealPage(int32_t pageNo, std::span<uint8_t> page) {
  // The seal occupies the last kSize bytes, which lie beyond sealedEnd and so are never part of
  // their own message.
  PageSeal(pageNo, page, page.last<kSize>());
}

bool TDUDPageSeal::PageIntact(int32_t pageNo, std::span<const uint8_t> page) {
  std::array<uint8_t, kSize> expected;
  PageSeal(pageNo, page, expected);
  return TagsEqual(expected, page.last(kSize));
}

bool TDUDPageSeal::NeverWritten(std::span<const uint8_t> page) {
  auto zero = [](uint8_t b) { return b == 0; };
  const auto afterStamp = page.subspan(page_header::kStamp + 4);
  // A nonzero stamp still counts as never written, since a free writes only the stamp.
  return std::all_of(page.begin(), page.begin() + page_header::kStamp, zero) &&
         std::all_of(afterStamp.begin(), afterStamp.end(), zero);
}

bool TDUDPageSeal::HeaderChecksumIntact(HeaderBytes header, BlockBytes block) {
  std::optional<MessageTag> noKey;
  uint8_t expected[4];
  // No key is needed here, so the header can be checked before any key is derived.
  TagOf(noKey, HeaderMessage(header, block), expected);
  return TagsEqual(expected, header.subspan(kHeaderChecksumOffset, 4));
}

void TDUDPageSeal::SealHeader(std::span<uint8_t, kHeaderSize> header, BlockBytes block) {
  std::optional<MessageTag> noKey;
  TagOf(noKey, HeaderMessage(header, block), header.subspan<kHeaderChecksumOffset, 4>());
  std::span<uint8_t, kHeaderTagSize> tag = header.subspan<kHeaderTagOffset, kHeaderTagSize>();
  if (mac_)
    TagOf(mac_, HeaderMessage(header, block), tag);
  else
    std::fill(tag.begin(), tag.end(), uint8_t{0});
}

bool TDUDPageSeal::HeaderTagIntact(HeaderBytes header, BlockBytes block) {
  if (!mac_) return true;
  std::array<uint8_t, kHeaderTagSize> expected;
  TagOf(mac_, HeaderMessage(header, block), expected);
  return TagsEqual(expected, header.subspan(kHeaderTagOffset, kHeaderTagSize));
}

}  // namespace dud
