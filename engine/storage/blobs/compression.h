// Buffer compression: one block of bytes into one compressed block and back, with the algorithm
// a field or a table file names. The algorithm code is stored as one byte in table metadata.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace dud {

constexpr uint8_t kCompressionNone = 0;
constexpr uint8_t kCompressionZlib = 1;  // deflate in the zlib stream format; level = zlib's level
constexpr uint8_t kCompressionBzip = 2;  // bzip2; level = block size in units of 100 000 bytes
constexpr uint8_t kCompressionPpm = 3;

// "NONE", "ZLIB", "BZIP" or "PPM", matched ignoring case; any other name is 0.
uint8_t CompressionAlgorithmFromName(std::string_view name);
// The name of a code; "NONE" for codes that name no algorithm.
std::string_view CompressionAlgorithmName(uint8_t algorithm);

// Both fill `output` with the result and return true, or leave `output` empty and return false:
// for algorithm 0 or an unknown one, an empty input, a level outside 0 to 9 (level 0 only suits
// ZLIB), a library error, or an empty result.
bool CompressBuffer(uint8_t algorithm, int level, std::span<const uint8_t> input,
                    std::vector<uint8_t>& output);
// `expectedSize` sizes the output; the caller compares the result with what it expected. A
// stream that would decode to more than the expected size plus 64 KiB, or to more than 1 GiB,
// fails instead of growing without bound; truncated and corrupt streams fail.
bool DecompressBuffer(uint8_t algorithm, std::span<const uint8_t> input, size_t expectedSize,
                      std::vector<uint8_t>& output);

}  // namespace dud
