// The engine's CRC-32 (page and password checks, BLOB blocks): the table-driven CRC with the
// reflected polynomial 0xEDB88320, but the register starts at the caller's value (0 in practice)
// and the result is not inverted, so it differs from the usual CRC-32 of the same bytes.
#pragma once

#include <cstdint>
#include <span>

namespace dud {

uint32_t Crc32(uint32_t start, std::span<const uint8_t> bytes);

}  // namespace dud
