#include "engine/crypto/key_derivation.h"

#include <gtest/gtest.h>

#include <string_view>

namespace dud {
namespace {

std::span<const uint8_t> Bytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// A published PBKDF2-HMAC-SHA256 vector (password "passwd", salt "salt", one round), asked again
// after another password was remembered with the same salt and rounds: each password keeps its
// own key, from the derivation or from what the process remembers.
TEST(KeyDerivation, EveryPasswordKeepsItsOwnKeyWhenRemembered) {
  const DerivedKey expected = {0x55, 0xac, 0x04, 0x6e, 0x56, 0xe3, 0x08, 0x9f, 0xec, 0x16, 0x91,
                               0xc2, 0x25, 0x44, 0xb6, 0x05, 0xf9, 0x41, 0x85, 0x21, 0x6d, 0xde,
                               0x04, 0x65, 0xe6, 0x8b, 0x9d, 0x57, 0xc2, 0x0d, 0xac, 0xbc};
  EXPECT_EQ(DerivePasswordKey(Bytes("passwd"), Bytes("salt"), 1), expected);
  const DerivedKey other = DerivePasswordKey(Bytes("passwe"), Bytes("salt"), 1);
  EXPECT_NE(other, expected);
  EXPECT_EQ(DerivePasswordKey(Bytes("passwd"), Bytes("salt"), 1), expected);
  EXPECT_EQ(DerivePasswordKey(Bytes("passwe"), Bytes("salt"), 1), other);
  EXPECT_NE(DerivePasswordKey(Bytes("passwd"), Bytes("salt"), 2), expected);
}

}  // namespace
}  // namespace dud
