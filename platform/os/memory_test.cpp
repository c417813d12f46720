#include "platform/os/memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace os {
namespace {

constexpr uint64_t kMiB = 1024 * 1024;

// Touching 64 MB raises the peak by as much; once it is given back, a reset starts the peak again
// from the resident size of that moment.
TEST(ProcessMemory, PeakFollowsTouchedMemoryAndStartsAgainOnReset) {
  ResetPeakResidentMemory();
  const uint64_t before = ResidentMemory();
  ASSERT_GT(before, 0u);
  {
    constexpr size_t kBytes = 64 * kMiB;
    auto block = std::make_unique<char[]>(kBytes);
    std::memset(block.get(), 1, kBytes);
    EXPECT_GE(PeakResidentMemory(), before + kBytes - 8 * kMiB);
    EXPECT_GE(PeakResidentMemory(), ResidentMemory());
  }
  ResetPeakResidentMemory();
  EXPECT_LE(PeakResidentMemory(), ResidentMemory() + 4 * kMiB);
}

}  // namespace
}  // namespace os
