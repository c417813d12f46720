/*
 * Checks Base64 against the standard vectors in both directions and a single-line encoding of all
 * 256 byte values. It also checks that decoding skips whitespace and rejects malformed text.
 */
#include "engine/crypto/base64.h"

#include <gtest/gtest.h>

namespace dud {
namespace {

std::vector<uint8_t> Bytes(std::string_view text) {
  return {text.begin(), text.end()};
}

TEST(Base64, StandardVectorsBothWays) {
  const struct {
    const char* plain;
    const char* encoded;
  } cases[] = {{"", ""},
               {"f", "Zg=="},
               {"fo", "Zm8="},
               {"foo", "Zm9v"},
               {"foob", "Zm9vYg=="},
               {"fooba", "Zm9vYmE="},
               {"foobar", "Zm9vYmFy"}};
  for (const auto& c : cases) {
    EXPECT_EQ(Base64Encode(Bytes(c.plain)), c.encoded);
    EXPECT_EQ(Base64Decode(c.encoded), Bytes(c.plain)) << c.encoded;
  }
  std::vector<uint8_t> all(256);
  for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
  std::string text = Base64Encode(all);
  EXPECT_EQ(text.find('\n'), std::string::npos) << "one line";
  EXPECT_EQ(Base64Decode(text), all);
}

TEST(Base64, DecodingSkipsLineBreaksAndRefusesGarbage) {
  EXPECT_EQ(Base64Decode("Zm9v\r\nYmFy\n"), Bytes("foobar"));
  EXPECT_EQ(Base64Decode(" Zm9v YmE= "), Bytes("fooba"));
  // These cover a character outside the alphabet, a short quad, data after padding, too much
  // padding, a length not a multiple of four, and a non-ASCII character.
  for (const char* bad : {"Zm9v!mFy", "Zm9", "Zg=a", "Zg==Zg==", "Z===", "Zm9vYg=", "ZÖ9v"})
    EXPECT_EQ(Base64Decode(bad), std::nullopt) << bad;
}

}  // namespace
}  // namespace dud
