/*
 * Maps the one-byte algorithm code to a Crypto++ cipher, keyed once into an encryption and a
 * decryption object. kCiphers, indexed by code, gives each key size and password hash, and
 * IsEncryptionAlgorithm bounds every lookup. PasswordKey hashes the password and cuts it to the
 * key size; Create checks the key length before keying.
 */
#include "engine/crypto/block_cipher.h"

#include <crypto++/blowfish.h>
#include <crypto++/des.h>
#include <crypto++/rijndael.h>
#include <crypto++/square.h>
#include <crypto++/twofish.h>

#include <array>

namespace dud {
namespace {

struct CipherSpec {
  size_t keySize;
  HashAlgorithm hash;
};

// The index is the algorithm code, so the order must follow the kEncryption constants.
constexpr std::array<CipherSpec, 8> kCiphers = {{
    {16, HashAlgorithm::Ripemd128},  // Rijndael
    {32, HashAlgorithm::Ripemd256},  // Rijndael
    {8, HashAlgorithm::Ripemd128},   // DES
    {16, HashAlgorithm::Ripemd128},  // two-key triple DES
    {32, HashAlgorithm::Ripemd256},  // Blowfish
    {16, HashAlgorithm::Ripemd128},  // Twofish
    {32, HashAlgorithm::Ripemd256},  // Twofish
    {16, HashAlgorithm::Ripemd128},  // Square
}};

using Transformation = std::unique_ptr<CryptoPP::BlockTransformation>;

template <class Cipher>
std::pair<Transformation, Transformation> Keyed(std::span<const uint8_t> key) {
  return {std::make_unique<typename Cipher::Encryption>(key.data(), key.size()),
          std::make_unique<typename Cipher::Decryption>(key.data(), key.size())};
}

std::pair<Transformation, Transformation> KeyedCipher(uint8_t algorithm, std::span<const uint8_t> key) {
  // Square is the default, but Create has already rejected codes past the table, so only code 7
  // reaches it.
  switch (algorithm) {
    case kEncryptionRijndael128:
    case kEncryptionRijndael256:
      return Keyed<CryptoPP::Rijndael>(key);
    case kEncryptionDes:
      return Keyed<CryptoPP::DES>(key);
    case kEncryptionTripleDes:
      return Keyed<CryptoPP::DES_EDE2>(key);
    case kEncryptionBlowfish:
      return Keyed<CryptoPP::Blowfish>(key);
    case kEncryptionTwofish128:
    case kEncryptionTwofish256:
      return Keyed<CryptoPP::Twofish>(key);
    default:
      return Keyed<CryptoPP::Square>(key);
  }
}

}  // namespace

bool IsEncryptionAlgorithm(uint8_t algorithm) {
  return algorithm < kCiphers.size();
}

HashAlgorithm KeyHash(uint8_t algorithm) {
  // Codes past the table get RIPEMD-128 instead of an index beyond kCiphers.
  return IsEncryptionAlgorithm(algorithm) ? kCiphers[algorithm].hash : HashAlgorithm::Ripemd128;
}

size_t CipherKeySize(uint8_t algorithm) {
  return IsEncryptionAlgorithm(algorithm) ? kCiphers[algorithm].keySize : 0;
}

std::vector<uint8_t> PasswordKey(uint8_t algorithm, std::span<const uint8_t> password) {
  if (!IsEncryptionAlgorithm(algorithm)) return {};
  std::vector<uint8_t> key = Digest(KeyHash(algorithm), password);
  // For DES, the 16-byte RIPEMD-128 digest is cut to 8 bytes; for every other code, the digest
  // length already equals the key size.
  key.resize(CipherKeySize(algorithm));
  return key;
}

std::unique_ptr<BlockCipher> BlockCipher::Create(uint8_t algorithm, std::span<const uint8_t> key) {
  // FromPassword with an unknown code passes an empty key, which also ends here with nullptr.
  if (!IsEncryptionAlgorithm(algorithm) || key.size() != CipherKeySize(algorithm)) return nullptr;
  auto [encryptor, decryptor] = KeyedCipher(algorithm, key);
  return std::unique_ptr<BlockCipher>(new BlockCipher(algorithm, std::move(encryptor), std::move(decryptor)));
}

std::unique_ptr<BlockCipher> BlockCipher::FromPassword(uint8_t algorithm, std::span<const uint8_t> password) {
  return Create(algorithm, PasswordKey(algorithm, password));
}

BlockCipher::BlockCipher(uint8_t algorithm, Transformation encryptor, Transformation decryptor)
    : algorithm_(algorithm), encryptor_(std::move(encryptor)), decryptor_(std::move(decryptor)) {}

BlockCipher::~BlockCipher() = default;

size_t BlockCipher::BlockSize() const {
  // The block size comes from the keyed cipher itself: 8 bytes for DES, triple DES and Blowfish,
  // and 16 for Rijndael, Twofish and Square.
  return encryptor_->BlockSize();
}

size_t BlockCipher::KeySize() const {
  return CipherKeySize(algorithm_);
}

bool BlockCipher::EncryptBlock(std::span<const uint8_t> in, std::span<uint8_t> out) const {
  // Both spans must be exactly one block, so a short output buffer is refused rather than overrun.
  if (in.size() != BlockSize() || out.size() != BlockSize()) return false;
  encryptor_->ProcessBlock(in.data(), out.data());
  return true;
}

bool BlockCipher::DecryptBlock(std::span<const uint8_t> in, std::span<uint8_t> out) const {
  if (in.size() != BlockSize() || out.size() != BlockSize()) return false;
  decryptor_->ProcessBlock(in.data(), out.data());
  return true;
}

}  // namespace dud
