// The engine's pseudo-random source (name suffixes of generated constraints and temporary indexes,
// the SQL RANDOM function). One generator per thread, seeded from the operating system.
#pragma once

#include <cstdint>

namespace os {

// A number in 0 .. limit - 1; 0 when limit is 0.
uint32_t RandomBelow(uint32_t limit);

}  // namespace os
