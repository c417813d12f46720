#include "engine/storage/pages/journal_owner.h"

#include <algorithm>
#include <vector>

#include "engine/core/value_encoding.h"
#include "engine/crypto/hash.h"
#include "engine/storage/pages/file_io.h"
#include "platform/os/file.h"

namespace dud {

using namespace file_layout;

namespace {

// Header bytes that a version 4.9 file keeps unchanged: everything before the page counts, and
// the encrypted flag.
constexpr int kStableHeaderBytes = 30;
constexpr int kEncryptedFlagOffset = 43;

bool SealedHeader(std::span<const uint8_t, kPagesOffset> start) {
  return std::any_of(start.begin() + kFileIDOffset, start.begin() + kHeaderSize,
                     [](uint8_t b) { return b != 0; });
}

}  // namespace

TDUDJournalOwner TDUDJournalOwner::Of(std::span<const uint8_t, kPagesOffset> start) {
  TDUDJournalOwner owner;
  owner.commitCounter = LoadLE<int32_t>(start.data() + 38);
  if (SealedHeader(start)) {
    std::copy_n(start.begin() + kFileIDOffset, kFileIDSize, owner.fileID.begin());
    return owner;
  }
  std::vector<uint8_t> stable(start.begin(), start.begin() + kStableHeaderBytes);
  stable.push_back(start[kEncryptedFlagOffset]);
  stable.insert(stable.end(), start.begin() + kEncryptionBlockOffset,
                start.begin() + kEncryptionBlockOffset + kEncryptionBlockSize);
  const std::vector<uint8_t> digest = Digest(HashAlgorithm::Ripemd128, stable);
  std::copy_n(digest.begin(), kFileIDSize, owner.fileID.begin());
  return owner;
}

TDUDJournalOwner TDUDJournalOwner::Read(os::File& database, uint64_t base) {
  // A file too short for a header reads as zeros: no journal names such an owner. A read that
  // fails raises: it says nothing about the owner.
  std::array<uint8_t, kPagesOffset> start{};
  if (database.Size() >= base + kPagesOffset) ReadExactly(database, base, start);
  return Of(start);
}

bool TDUDJournalOwner::Accepts(const TDUDJournalOwner& journal) const {
  // Counters compare as the distance modulo 2^32, so that a wrapped counter still counts as later.
  const auto ahead = static_cast<uint32_t>(commitCounter) - static_cast<uint32_t>(journal.commitCounter);
  return fileID == journal.fileID && ahead < (uint32_t{1} << 31);
}

}  // namespace dud
