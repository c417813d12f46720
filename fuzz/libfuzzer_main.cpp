// The entry libFuzzer calls, for the target named by ZAVRO_FUZZ_TARGET at build time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "fuzz/fuzz_targets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const fuzz::TFuzzTarget* const target = [] {
    for (const fuzz::TFuzzTarget& candidate : fuzz::FuzzTargets())
      if (candidate.name == ZAVRO_FUZZ_TARGET) return &candidate;
    std::abort();
  }();
  target->run(std::span<const uint8_t>(data, size));
  return 0;
}
