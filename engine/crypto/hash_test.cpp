/*
 * Checks Digest against known RIPEMD-128 and RIPEMD-256 digests of short and long messages,
 * comparing lowercase hex. It also checks that DigestSize agrees with each expected digest's
 * length.
 */
#include "engine/crypto/hash.h"

#include <gtest/gtest.h>

#include <string>

namespace dud {
namespace {

// Each byte becomes two lowercase digits, high nibble first, so 0x3f gives "3f".
std::string Hex(const std::vector<uint8_t>& bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : bytes) out += {digits[b >> 4], digits[b & 15]};
  return out;
}

// Copies the characters as bytes, so an empty string gives an empty input.
std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// The reference vectors published with the RIPEMD family.
TEST(Hash, RipemdReferenceVectors) {
  const struct {
    HashAlgorithm algorithm;
    std::string message;
    const char* digest;
  } cases[] = {
      {HashAlgorithm::Ripemd128, "", "cdf26213a150dc3ecb610f18f6b38b46"},
      {HashAlgorithm::Ripemd128, "a", "86be7afa339d0fc7cfc785e72f578d33"},
      {HashAlgorithm::Ripemd128, "abc", "c14a12199c66e4ba84636b0f69144c77"},
      {HashAlgorithm::Ripemd128, "message digest", "9e327b3d6e523062afc1132d7df9d1b8"},
      {HashAlgorithm::Ripemd128, std::string(1'000'000, 'a'), "4a7f5723f954eba1216c9d8f6320431f"},
      {HashAlgorithm::Ripemd256, "", "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
      {HashAlgorithm::Ripemd256, "a", "f9333e45d857f5d90a91bab70a1eba0cfb1be4b0783c9acfcd883a9134692925"},
      {HashAlgorithm::Ripemd256, "abc", "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
      {HashAlgorithm::Ripemd256, "message digest",
       "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"},
  };
  for (const auto& c : cases) {
    // Only the first 20 characters of the message are printed on failure, which keeps the
    // million-byte case readable.
    EXPECT_EQ(Hex(Digest(c.algorithm, Bytes(c.message))), c.digest) << c.message.substr(0, 20);
    // Two hex digits per byte, so a 16-byte size must match 32 characters.
    EXPECT_EQ(DigestSize(c.algorithm) * 2, std::string(c.digest).size());
  }
}

}  // namespace
}  // namespace dud
