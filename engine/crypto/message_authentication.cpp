/*
 * Wraps Crypto++ HMAC-SHA256 in MessageTag: Update feeds a message in pieces and Final closes it.
 * It also offers a comparison of tags that does not stop early.
 */
#include "engine/crypto/message_authentication.h"

#include <cryptopp/hmac.h>
#include <cryptopp/sha.h>

#include <algorithm>
#include <array>

namespace dud {

MessageTag::MessageTag(std::span<const uint8_t> key)
    : hash_(std::make_unique<CryptoPP::HMAC<CryptoPP::SHA256>>(key.data(), key.size())) {}

// These are defined here, where the HMAC type is complete, so the unique_ptr can be destroyed and
// moved.
MessageTag::~MessageTag() = default;
MessageTag::MessageTag(MessageTag&&) noexcept = default;
MessageTag& MessageTag::operator=(MessageTag&&) noexcept = default;

void MessageTag::Update(std::span<const uint8_t> bytes) {
  hash_->Update(bytes.data(), bytes.size());
}

void MessageTag::Final(std::span<uint8_t> tag) {
  std::array<uint8_t, CryptoPP::SHA256::DIGESTSIZE> full{};
  // Crypto++ Final also restarts the HMAC under the same key, so the next Update begins a new
  // message.
  hash_->Final(full.data());
  const size_t digestSize = hash_->DigestSize();
  // Zeros go in first, so the bytes of a tag longer than 32 stay zero. A 16-byte tag gets the
  // first 16 digest bytes.
  std::fill(tag.begin(), tag.end(), uint8_t{0});
  std::copy_n(full.begin(), std::min(tag.size(), digestSize), tag.begin());
}

bool TagsEqual(std::span<const uint8_t> a, std::span<const uint8_t> b) {
  // Different sizes are refused at once; only contents of equal length are compared in full.
  if (a.size() != b.size()) return false;
  uint8_t difference = 0;
  // Two empty spans compare equal.
  for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<uint8_t>(a[i] ^ b[i]);
  return difference == 0;
}

}  // namespace dud
