#include "engine/storage/crc32.h"

#include <zlib.h>

namespace dud {

// zlib's CRC-32 is the same table-driven CRC with the register inverted before and after; undoing
// both inversions gives ours, computed several bytes at a time.
uint32_t Crc32(uint32_t start, std::span<const uint8_t> bytes) {
  if (bytes.empty()) return start;  // zlib answers 0 for a buffer without bytes
  return ~static_cast<uint32_t>(crc32_z(~static_cast<uLong>(start) & 0xFFFFFFFFu, bytes.data(), bytes.size()));
}

}  // namespace dud
