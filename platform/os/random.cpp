/*
 * Uniform numbers below a limit from a per-thread Mersenne Twister seeded from std::random_device.
 */
#include "platform/os/random.h"

#include <random>

namespace os {

uint32_t RandomBelow(uint32_t limit) {
  if (limit == 0) return 0;
  thread_local std::mt19937 generator{std::random_device{}()};
  return std::uniform_int_distribution<uint32_t>(0, limit - 1)(generator);
}

}  // namespace os
