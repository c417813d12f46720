// Random bytes fit for keys, salts and nonces: drawn from a generator seeded by the operating
// system's entropy source, one per thread. (The engine's other random numbers, platform/os
// random.h, are fine for names but too few and too guessable for these.)
#pragma once

#include <cstdint>
#include <span>

namespace dud {

void SecureRandomBytes(std::span<uint8_t> bytes);

}  // namespace dud
