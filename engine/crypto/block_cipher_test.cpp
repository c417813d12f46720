/*
 * Tests BlockCipher three ways: against known ciphertexts, against a hand-built relation between
 * two-key triple DES and single DES, and against the sizes and password key of each algorithm
 * code. Keys, plaintexts and expected ciphertexts are written as hex and turned into bytes by
 * FromHex. Encrypt and Decrypt each run one block operation and also expect it to report success.
 * Ciphers come from Create with raw key bytes or from FromPassword, whose key must be the start of
 * the password's digest under KeyHash.
 */
#include "engine/crypto/block_cipher.h"

#include <gtest/gtest.h>

#include <string>

namespace dud {
namespace {

// Reads two hex digits per byte. An odd trailing digit is skipped because the loop needs both
// characters of a pair, so "0a1" gives the single byte 10.
std::vector<uint8_t> FromHex(std::string_view hex) {
  std::vector<uint8_t> out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<uint8_t>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16)));
  return out;
}

// The output is sized like the input, so a block of the wrong length reaches EncryptBlock
// unchanged. A false result is recorded as a failure, but the buffer is still returned.
std::vector<uint8_t> Encrypt(const BlockCipher& cipher, const std::vector<uint8_t>& plain) {
  std::vector<uint8_t> out(plain.size());
  EXPECT_TRUE(cipher.EncryptBlock(plain, out));
  return out;
}

// Mirrors Encrypt: the output is as long as the input, and success is expected.
std::vector<uint8_t> Decrypt(const BlockCipher& cipher, const std::vector<uint8_t>& encrypted) {
  std::vector<uint8_t> out(encrypted.size());
  EXPECT_TRUE(cipher.DecryptBlock(encrypted, out));
  return out;
}

// Known answers from each cipher's published standard or reference vectors.
TEST(BlockCipher, PublishedVectors) {
  // The published Blowfish vectors have 8-byte keys; the engine's keys have 32 bytes. The key
  // schedule cycles through the key bytes, so a key repeated four times is the same key.
  const std::string zeros8 = "0000000000000000", ones8 = "ffffffffffffffff", counting8 = "0123456789abcdef";
  // One known answer: the algorithm code, the key, one plaintext block and the ciphertext it must
  // give.
  const struct {
    const char* source;
    uint8_t algorithm;
    std::string key;
    const char* plain;
    const char* cipher;
  } cases[] = {
      {"FIPS-197 C.1", kEncryptionRijndael128, "000102030405060708090a0b0c0d0e0f",
       "00112233445566778899aabbccddeeff", "69c4e0d86a7b0430d8cdb78070b4c55a"},
      {"FIPS-197 C.3", kEncryptionRijndael256,
       "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "00112233445566778899aabbccddeeff",
       "8ea2b7ca516745bfeafc49904b496089"},
      {"FIPS 81 ECB example", kEncryptionDes, "0123456789abcdef", "4e6f772069732074", "3fa40e8a984d4815"},
      {"DES worked example", kEncryptionDes, "133457799bbcdff1", "0123456789abcdef", "85e813540f0ab405"},
      {"Blowfish zero key", kEncryptionBlowfish, zeros8 + zeros8 + zeros8 + zeros8, "0000000000000000",
       "4ef997456198dd78"},
      {"Blowfish ones key", kEncryptionBlowfish, ones8 + ones8 + ones8 + ones8, "ffffffffffffffff",
       "51866fd5b85ecb8a"},
      {"Blowfish counting key", kEncryptionBlowfish, counting8 + counting8 + counting8 + counting8,
       "1111111111111111", "61f9c3802281b096"},
      {"Twofish 128 I=1", kEncryptionTwofish128, "00000000000000000000000000000000",
       "00000000000000000000000000000000", "9f589f5cf6122c32b6bfec2f2ae8c35a"},
      {"Twofish 128 I=2", kEncryptionTwofish128, "00000000000000000000000000000000",
       "9f589f5cf6122c32b6bfec2f2ae8c35a", "d491db16e7b1c39e86cb086b789f5419"},
      {"Twofish 256", kEncryptionTwofish256,
       "0123456789abcdeffedcba987654321000112233445566778899aabbccddeeff", "00000000000000000000000000000000",
       "37527be0052334b89f0cfccae87cfa20"},
      {"Square", kEncryptionSquare, "000102030405060708090a0b0c0d0e0f", "000102030405060708090a0b0c0d0e0f",
       "7c3491d94994e70f0ec2e7a5ccb5a14f"},
  };
  // Each case checks both directions: the expected ciphertext must also decrypt back to the
  // plaintext with the same cipher object.
  for (const auto& c : cases) {
    // Names the case in any failure message raised inside this iteration.
    SCOPED_TRACE(c.source);
    // A null cipher ends the whole test at the ASSERT, since ASSERT returns from the test body and
    // skips the later cases.
    std::unique_ptr<BlockCipher> cipher = BlockCipher::Create(c.algorithm, FromHex(c.key));
    ASSERT_NE(cipher, nullptr);
    std::vector<uint8_t> plain = FromHex(c.plain), expected = FromHex(c.cipher);
    EXPECT_EQ(Encrypt(*cipher, plain), expected);
    EXPECT_EQ(Decrypt(*cipher, expected), plain);
  }
}

// Two-key triple DES is E(K1) D(K2) E(K1) of the DES checked above; with K1 = K2 it is DES.
TEST(BlockCipher, TwoKeyTripleDesIsEncryptDecryptEncrypt) {
  const std::vector<uint8_t> k1 = FromHex("0123456789abcdef"), k2 = FromHex("fedcba9876543210");
  const std::vector<uint8_t> plain = FromHex("4e6f772069732074");
  std::vector<uint8_t> key = k1;
  // The triple DES key is K1 followed by K2, 16 bytes in all.
  key.insert(key.end(), k2.begin(), k2.end());
  auto triple = BlockCipher::Create(kEncryptionTripleDes, key);
  auto des1 = BlockCipher::Create(kEncryptionDes, k1);
  auto des2 = BlockCipher::Create(kEncryptionDes, k2);
  ASSERT_TRUE(triple && des1 && des2);
  // The expected block is built by hand from single DES: encrypt under K1, decrypt under K2,
  // encrypt under K1 again.
  EXPECT_EQ(Encrypt(*triple, plain), Encrypt(*des1, Decrypt(*des2, Encrypt(*des1, plain))));
  EXPECT_EQ(Decrypt(*triple, Encrypt(*triple, plain)), plain);

  // With K1 given twice, decrypting under K1 undoes the first encryption and leaves one DES
  // encryption. The expected block is therefore the single-DES case above with the same key and
  // plaintext.
  std::vector<uint8_t> sameTwice = k1;
  sameTwice.insert(sameTwice.end(), k1.begin(), k1.end());
  EXPECT_EQ(Encrypt(*BlockCipher::Create(kEncryptionTripleDes, sameTwice), plain),
            FromHex("3fa40e8a984d4815"));
}

// For every algorithm code in the table this checks the password hash, the password key, the
// reported sizes, an in-place round trip, and that wrong block and key lengths are refused.
TEST(BlockCipher, SizesAndPasswordKeysOfEveryCode) {
  const struct {
    uint8_t algorithm;
    size_t blockSize;
    size_t keySize;
    HashAlgorithm hash;
  } cases[] = {
      {kEncryptionRijndael128, 16, 16, HashAlgorithm::Ripemd128},
      {kEncryptionRijndael256, 16, 32, HashAlgorithm::Ripemd256},
      {kEncryptionDes, 8, 8, HashAlgorithm::Ripemd128},
      {kEncryptionTripleDes, 8, 16, HashAlgorithm::Ripemd128},
      {kEncryptionBlowfish, 8, 32, HashAlgorithm::Ripemd256},
      {kEncryptionTwofish128, 16, 16, HashAlgorithm::Ripemd128},
      {kEncryptionTwofish256, 16, 32, HashAlgorithm::Ripemd256},
      {kEncryptionSquare, 16, 16, HashAlgorithm::Ripemd128},
  };
  const std::vector<uint8_t> password = {'g', 'e', 'h', 'e', 'i', 'm'};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.algorithm));
    EXPECT_EQ(KeyHash(c.algorithm), c.hash);
    std::vector<uint8_t> key = PasswordKey(c.algorithm, password);
    std::vector<uint8_t> digest = Digest(c.hash, password);
    ASSERT_EQ(key.size(), c.keySize);
    // std::equal compares only key.size() bytes. For DES, the 8-byte key is the first half of the
    // 16-byte RIPEMD-128 digest.
    EXPECT_TRUE(std::equal(key.begin(), key.end(), digest.begin())) << "the key is the password's digest";

    auto cipher = BlockCipher::FromPassword(c.algorithm, password);
    ASSERT_NE(cipher, nullptr);
    EXPECT_EQ(cipher->Algorithm(), c.algorithm);
    EXPECT_EQ(cipher->BlockSize(), c.blockSize);
    EXPECT_EQ(cipher->KeySize(), c.keySize);

    // Encrypting in place and back restores the block; another password gives another block.
    std::vector<uint8_t> block(c.blockSize, 0x5C), original = block;
    // The same buffer serves as input and output, so encryption must work in place.
    ASSERT_TRUE(cipher->EncryptBlock(block, block));
    EXPECT_NE(block, original);
    // A cipher made from the one-byte password must turn the same original into a different block.
    EXPECT_NE(block, Encrypt(*BlockCipher::FromPassword(c.algorithm, std::vector<uint8_t>{'x'}), original));
    ASSERT_TRUE(cipher->DecryptBlock(block, block));
    EXPECT_EQ(block, original);

    // One block is a byte short and the other a byte long; both must be refused.
    std::vector<uint8_t> shortBlock(c.blockSize - 1), wideBlock(c.blockSize + 1);
    EXPECT_FALSE(cipher->EncryptBlock(shortBlock, shortBlock));
    EXPECT_FALSE(cipher->DecryptBlock(wideBlock, wideBlock));
    // A key one byte longer than the algorithm's key size makes Create return null.
    EXPECT_EQ(BlockCipher::Create(c.algorithm, std::vector<uint8_t>(c.keySize + 1)), nullptr);
  }
  // Codes 8 and 255 lie outside the table: each must be unknown, give no cipher and give an empty
  // password key.
  for (uint8_t unknown : {uint8_t{8}, uint8_t{255}}) {
    EXPECT_FALSE(IsEncryptionAlgorithm(unknown));
    EXPECT_EQ(BlockCipher::FromPassword(unknown, password), nullptr);
    EXPECT_TRUE(PasswordKey(unknown, password).empty());
  }
}

}  // namespace
}  // namespace dud
