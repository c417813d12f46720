// The hashes that turn a database password into a cipher key.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dud {

enum class HashAlgorithm { Ripemd128, Ripemd256 };

size_t DigestSize(HashAlgorithm algorithm);  // 16 or 32 bytes
std::vector<uint8_t> Digest(HashAlgorithm algorithm, std::span<const uint8_t> bytes);

}  // namespace dud
