#include "engine/storage/pages/page_seal.h"

#include <algorithm>
#include <cstring>

#include "engine/core/value_encoding.h"
#include "engine/storage/pages/page.h"

namespace dud {

using namespace file_layout;

TDUDSealedFileKeys TDUDSealedFileKeys::Derive(const std::string& password, const TDUDEncryptionBlock& block) {
  std::span<const uint8_t> text(reinterpret_cast<const uint8_t*>(password.data()), password.size());
  const DerivedKey master = DerivePasswordKey(text, block.salt, block.rounds);
  return {PurposeKey(master, "page cipher"), PurposeKey(master, "page seal"),
          PurposeKey(master, "key check")};
}

TDUDPageSeal::TDUDPageSeal(const FileID& fileID, const std::optional<DerivedKey>& key)
    : fileID_(fileID), tag_(key ? MessageTag::Keyed(*key) : MessageTag::Checksum()) {}

void TDUDPageSeal::PageSeal(int32_t pageNo, std::span<const uint8_t> page, std::span<uint8_t, kSize> seal) {
  uint8_t number[4];
  StoreLE(number, pageNo);
  const size_t sealedEnd =
      page[page_header::kDataUnsealed] == 1 ? page_header::kSize : page.size() - static_cast<size_t>(kSize);
  tag_.Update(fileID_);
  tag_.Update(number);
  tag_.Update(page.first(page_header::kStamp));
  tag_.Update(page.subspan(page_header::kStamp + 4, sealedEnd - page_header::kStamp - 4));
  tag_.Final(seal);
}

void TDUDPageSeal::SealPage(int32_t pageNo, std::span<uint8_t> page) {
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
  return std::all_of(page.begin(), page.begin() + page_header::kStamp, zero) &&
         std::all_of(afterStamp.begin(), afterStamp.end(), zero);
}

namespace {

// The sealed part of the header and the encryption block, given to `take` piece by piece.
template <class Take>
void HeaderMessage(TDUDPageSeal::HeaderBytes header, TDUDPageSeal::BlockBytes block, Take take) {
  take(header.first(kHeaderChecksumOffset));
  take(block);
}

}  // namespace

bool TDUDPageSeal::HeaderChecksumIntact(HeaderBytes header, BlockBytes block) {
  MessageTag checksum = MessageTag::Checksum();
  HeaderMessage(header, block, [&](std::span<const uint8_t> piece) { checksum.Update(piece); });
  uint8_t expected[4];
  checksum.Final(expected);
  return TagsEqual(expected, header.subspan(kHeaderChecksumOffset, 4));
}

void TDUDPageSeal::HeaderTag(HeaderBytes header, BlockBytes block, std::span<uint8_t, kHeaderTagSize> tag) {
  HeaderMessage(header, block, [&](std::span<const uint8_t> piece) { tag_.Update(piece); });
  tag_.Final(tag);
}

void TDUDPageSeal::SealHeader(std::span<uint8_t, kHeaderSize> header, BlockBytes block) {
  MessageTag checksum = MessageTag::Checksum();
  HeaderMessage(header, block, [&](std::span<const uint8_t> piece) { checksum.Update(piece); });
  checksum.Final(header.subspan<kHeaderChecksumOffset, 4>());
  std::span<uint8_t, kHeaderTagSize> tag = header.subspan<kHeaderTagOffset, kHeaderTagSize>();
  if (Keyed())
    HeaderTag(header, block, tag);
  else
    std::fill(tag.begin(), tag.end(), uint8_t{0});
}

bool TDUDPageSeal::HeaderTagIntact(HeaderBytes header, BlockBytes block) {
  if (!Keyed()) return true;
  std::array<uint8_t, kHeaderTagSize> expected;
  HeaderTag(header, block, expected);
  return TagsEqual(expected, header.subspan(kHeaderTagOffset, kHeaderTagSize));
}

}  // namespace dud
