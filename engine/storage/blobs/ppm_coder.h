// The engine's PPM buffer compressor: a PPMd (variant G) context model driving a carry-less range
// coder. A stream is a 4-byte little-endian header word — bits 0-3 the model order - 1, bits 4-11
// the model memory in MiB - 1, bits 12-15 the variant, 6 — followed by the range coder's output,
// which ends with an end mark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace dud {

// Compresses with the engine's PPMd coder at level 1..9 (model order and memory from the level table).
// The output is the 4-byte little-endian header word followed by the range coder's output.
// False (output left empty) for a level outside 1..9, empty input, or model memory that cannot be allocated.
bool PpmCompressBuffer(int level, std::span<const uint8_t> input, std::vector<uint8_t>& output);
// Reverses PpmCompressBuffer. `expectedSize` sizes the output (the caller compares the result with it).
// False for empty input, a header whose variant value is not 6, an order or memory outside what the levels
// use, or a corrupt stream.
bool PpmDecompressBuffer(std::span<const uint8_t> input, size_t expectedSize, std::vector<uint8_t>& output);

}  // namespace dud
