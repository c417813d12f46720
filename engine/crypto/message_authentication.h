// Tags over messages given in pieces: a keyed MAC (HMAC-SHA256) for what an attacker must not be
// able to change unnoticed, its tag cut to the length the caller keeps.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace CryptoPP {
class HashTransformation;
}

namespace dud {

class MessageTag {
 public:
  // HMAC-SHA256 under the key.
  explicit MessageTag(std::span<const uint8_t> key);
  ~MessageTag();
  MessageTag(MessageTag&&) noexcept;
  MessageTag& operator=(MessageTag&&) noexcept;

  void Update(std::span<const uint8_t> bytes);
  // The tag of everything given since the last Final, cut to (or padded with zeros to) the size of
  // `tag`; starts the next message.
  void Final(std::span<uint8_t> tag);

 private:
  std::unique_ptr<CryptoPP::HashTransformation> hash_;
};

// Compares without stopping at the first difference, so that the time taken tells nothing of
// where a forged tag went wrong.
bool TagsEqual(std::span<const uint8_t> a, std::span<const uint8_t> b);

}  // namespace dud
