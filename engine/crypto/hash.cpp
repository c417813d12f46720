/*
 * Computes RIPEMD-128 or RIPEMD-256 digests with Crypto++; the chosen class fixes the digest size.
 */
#include "engine/crypto/hash.h"

#include <crypto++/ripemd.h>

namespace dud {
namespace {

template <class Hash>
std::vector<uint8_t> DigestWith(std::span<const uint8_t> bytes) {
  // Sized from the class's constant, 16 or 32 bytes, then filled by one hashing call.
  std::vector<uint8_t> digest(Hash::DIGESTSIZE);
  Hash().CalculateDigest(digest.data(), bytes.data(), bytes.size());
  return digest;
}

}  // namespace

size_t DigestSize(HashAlgorithm algorithm) {
  return algorithm == HashAlgorithm::Ripemd128 ? size_t{CryptoPP::RIPEMD128::DIGESTSIZE}
                                               : size_t{CryptoPP::RIPEMD256::DIGESTSIZE};
}

std::vector<uint8_t> Digest(HashAlgorithm algorithm, std::span<const uint8_t> bytes) {
  // Any value other than Ripemd128 selects RIPEMD-256, here and in DigestSize.
  return algorithm == HashAlgorithm::Ripemd128 ? DigestWith<CryptoPP::RIPEMD128>(bytes)
                                               : DigestWith<CryptoPP::RIPEMD256>(bytes);
}

}  // namespace dud
