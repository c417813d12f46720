// Whole-region reads and writes of the database file and its journal: a short or failed transfer
// raises the engine's read or write error with the file's name, position, count and size.
#pragma once

#include <cstdint>
#include <span>

namespace os {
class File;
}

namespace dud {

void ReadExactly(os::File& file, uint64_t offset, std::span<uint8_t> buffer);
void WriteExactly(os::File& file, uint64_t offset, std::span<const uint8_t> data);

}  // namespace dud
