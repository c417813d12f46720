// The block ciphers of page encryption, chosen by the one-byte algorithm code that the database
// file stores in its encryption block and in every page header. Each code names a cipher and the
// hash that turns the password into its key:
//   0 Rijndael, 128-bit key, RIPEMD-128      4 Blowfish, 256-bit key, RIPEMD-256
//   1 Rijndael, 256-bit key, RIPEMD-256      5 Twofish, 128-bit key, RIPEMD-128
//   2 DES (first 8 bytes of RIPEMD-128)      6 Twofish, 256-bit key, RIPEMD-256
//   3 two-key triple DES, RIPEMD-128         7 Square, 128-bit key, RIPEMD-128
// This layer only encrypts and decrypts single blocks; chaining over a page is its caller's.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/crypto/hash.h"

namespace CryptoPP {
class BlockTransformation;
}

namespace dud {

constexpr uint8_t kEncryptionRijndael128 = 0;
constexpr uint8_t kEncryptionRijndael256 = 1;
constexpr uint8_t kEncryptionDes = 2;
constexpr uint8_t kEncryptionTripleDes = 3;
constexpr uint8_t kEncryptionBlowfish = 4;
constexpr uint8_t kEncryptionTwofish128 = 5;
constexpr uint8_t kEncryptionTwofish256 = 6;
constexpr uint8_t kEncryptionSquare = 7;

// False for codes that name no cipher (data under such a code is stored unchanged).
bool IsEncryptionAlgorithm(uint8_t algorithm);
// The key hash of a cipher code (only meaningful when IsEncryptionAlgorithm).
HashAlgorithm KeyHash(uint8_t algorithm);
// The key of a cipher code made from a password: the password's digest, cut to the key size.
// Empty for codes that name no cipher.
std::vector<uint8_t> PasswordKey(uint8_t algorithm, std::span<const uint8_t> password);

class BlockCipher {
 public:
  // Nothing when the code names no cipher or the key does not have the cipher's key size.
  static std::unique_ptr<BlockCipher> Create(uint8_t algorithm, std::span<const uint8_t> key);
  static std::unique_ptr<BlockCipher> FromPassword(uint8_t algorithm, std::span<const uint8_t> password);
  ~BlockCipher();

  uint8_t Algorithm() const { return algorithm_; }
  size_t BlockSize() const;
  size_t KeySize() const;

  // One block from `in` to `out` (which may be the same bytes); false when either is not
  // exactly one block long.
  bool EncryptBlock(std::span<const uint8_t> in, std::span<uint8_t> out) const;
  bool DecryptBlock(std::span<const uint8_t> in, std::span<uint8_t> out) const;

 private:
  BlockCipher(uint8_t algorithm, std::unique_ptr<CryptoPP::BlockTransformation> encryptor,
              std::unique_ptr<CryptoPP::BlockTransformation> decryptor);

  uint8_t algorithm_;
  std::unique_ptr<CryptoPP::BlockTransformation> encryptor_;
  std::unique_ptr<CryptoPP::BlockTransformation> decryptor_;
};

// The key size in bytes of a cipher code; 0 for codes that name no cipher.
size_t CipherKeySize(uint8_t algorithm);

}  // namespace dud
