/*
 * Maps algorithm codes to and from their names and dispatches buffer compression and decompression
 * to the zlib, bzip2 or PPM coder that the code selects. Both entry points end in Finish, so a
 * caller sees either a non-empty result or an empty buffer and false.
 */
#include "engine/storage/blobs/compression.h"

#include <array>

#include "engine/core/text.h"
#include "engine/storage/blobs/compression_coders.h"
#include "engine/storage/blobs/ppm_coder.h"

namespace dud {
namespace {

// The array index is the algorithm code, so the order must match the kCompression constants 0 to
// 3.
constexpr std::array<std::string_view, 4> kAlgorithmNames = {"NONE", "ZLIB", "BZIP", "PPM"};

// An empty result counts as a failure too. On failure the output is replaced by an empty vector,
// so a partial result never reaches the caller.
bool Finish(bool succeeded, std::vector<uint8_t>& output) {
  if (succeeded && !output.empty()) return true;
  output = {};
  return false;
}

}  // namespace

uint8_t CompressionAlgorithmFromName(std::string_view name) {
  for (size_t code = 0; code < kAlgorithmNames.size(); ++code)
    if (AsciiEqualIgnoringCase(name, kAlgorithmNames[code])) return static_cast<uint8_t>(code);
  // Any unmatched name, including an empty one, maps to kCompressionNone.
  return kCompressionNone;
}

std::string_view CompressionAlgorithmName(uint8_t algorithm) {
  // Codes past the table, such as 9, are named "NONE".
  return algorithm < kAlgorithmNames.size() ? kAlgorithmNames[algorithm] : kAlgorithmNames[kCompressionNone];
}

bool CompressBuffer(uint8_t algorithm, int level, std::span<const uint8_t> input,
                    std::vector<uint8_t>& output) {
  bool succeeded = false;
  // The 0 to 9 level range is checked for every algorithm. The per-library checks below then
  // refuse level 0 where the library cannot use it.
  if (!input.empty() && level >= 0 && level <= 9) {
    switch (algorithm) {
      case kCompressionZlib:
        succeeded = ZlibCompress(level, input, output);
        break;
      case kCompressionBzip:
        succeeded = BzipCompress(level, input, output);  // the library refuses level 0
        break;
      case kCompressionPpm:
        // The coder refuses level 0; its output must fit the buffer the format allows for it.
        succeeded = PpmCompressBuffer(level, input, output) &&
                    output.size() <= input.size() + input.size() / 20 + 50;
        break;
      default:
        break;
    }
  }
  return Finish(succeeded, output);
}

bool DecompressBuffer(uint8_t algorithm, std::span<const uint8_t> input, size_t expectedSize,
                      std::vector<uint8_t>& output) {
  bool succeeded = false;
  // An empty input fails without any coder being created.
  if (!input.empty()) {
    switch (algorithm) {
      case kCompressionZlib:
        succeeded = ZlibDecompress(input, expectedSize, output);
        break;
      case kCompressionBzip:
        succeeded = BzipDecompress(input, expectedSize, output);
        break;
      case kCompressionPpm:
        succeeded = PpmDecompressBuffer(input, expectedSize, output);
        break;
      default:
        break;
    }
  }
  return Finish(succeeded, output);
}

}  // namespace dud
