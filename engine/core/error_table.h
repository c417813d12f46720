// The engine's error table, generated at build time from error_table.txt.
#pragma once

#include <cstddef>
#include <cstdint>

namespace dud {

struct ErrorTableEntry {
  int32_t code;
  const char* text;
};

// Sorted by code; one entry per code.
extern const ErrorTableEntry kErrorTable[];
extern const size_t kErrorTableSize;

// The table's text for a code, or nullptr when the code is not in the table.
const char* ErrorText(int32_t code);

}  // namespace dud
