#include "engine/crypto/message_authentication.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/crypto/key_derivation.h"

namespace dud {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::string Hex(std::span<const uint8_t> bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// Published reference values: HMAC-SHA256 (the second case of its test vectors) and
// PBKDF2-HMAC-SHA256 of "passwd" and "salt".
TEST(MessageAuthentication, ReferenceValues) {
  MessageTag mac(Bytes("Jefe"));
  mac.Update(Bytes("what do ya want "));
  mac.Update(Bytes("for nothing?"));
  std::vector<uint8_t> tag(32);
  mac.Final(tag);
  EXPECT_EQ(Hex(tag), "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843");
  // A cut tag is the digest's start; Final starts the next message.
  std::vector<uint8_t> cut(16);
  mac.Update(Bytes("what do ya want for nothing?"));
  mac.Final(cut);
  EXPECT_EQ(Hex(cut), "5bdcc146bf60754e6a042426089575c7");

  DerivedKey key = DerivePasswordKey(Bytes("passwd"), Bytes("salt"), 1);
  EXPECT_EQ(Hex(key), "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc");
  // Remembered keys are told apart by every input.
  EXPECT_NE(DerivePasswordKey(Bytes("passwd"), Bytes("salt"), 2), key);
  EXPECT_NE(DerivePasswordKey(Bytes("passwd"), Bytes("salT"), 1), key);
  EXPECT_NE(PurposeKey(key, "a"), PurposeKey(key, "b"));
}

TEST(MessageAuthentication, TagsEqualComparesWholeTags) {
  const std::vector<uint8_t> a{1, 2, 3}, b{1, 2, 4}, shorter{1, 2};
  EXPECT_TRUE(TagsEqual(a, a));
  EXPECT_FALSE(TagsEqual(a, b));
  EXPECT_FALSE(TagsEqual(a, shorter));
}

}  // namespace
}  // namespace dud
