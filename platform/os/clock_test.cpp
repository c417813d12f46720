#include "platform/os/clock.h"

#include <gtest/gtest.h>
#include <time.h>
#include <unistd.h>

#include "platform/os/memory.h"

namespace os {
namespace {

TEST(Clock, SleepLastsAtLeastItsTimeOnTheMonotonicCounter) {
  uint64_t before = MonotonicNanoseconds();
  Sleep(15);
  uint64_t after = MonotonicNanoseconds();
  EXPECT_GE(after - before, 15'000'000u);
  Sleep(0);
  EXPECT_GE(MonotonicNanoseconds(), after);
}

TEST(Clock, CurrentDateTimeIsTheLocalTime) {
  // Read the clock between two readings of the same second (a few tries cover a second turning).
  // time() reads a coarser clock that can lag the precise one by a tick, so the seconds are taken
  // from the same clock the engine reads.
  auto seconds = [] {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts.tv_sec;
  };
  for (int attempt = 0; attempt < 3; ++attempt) {
    time_t before = seconds();
    DateTimeParts now = CurrentDateTime();
    if (seconds() != before) continue;
    tm local;
    localtime_r(&before, &local);
    EXPECT_EQ(now.year, local.tm_year + 1900);
    EXPECT_EQ(now.month, local.tm_mon + 1);
    EXPECT_EQ(now.day, local.tm_mday);
    EXPECT_EQ(now.hour, local.tm_hour);
    EXPECT_EQ(now.minute, local.tm_min);
    EXPECT_EQ(now.second, local.tm_sec);
    EXPECT_GE(now.millisecond, 0);
    EXPECT_LT(now.millisecond, 1000);
    return;
  }
  FAIL() << "the second kept turning";
}

TEST(Memory, AvailableMemoryIsPartOfThePhysicalMemory) {
  uint64_t total =
      static_cast<uint64_t>(sysconf(_SC_PHYS_PAGES)) * static_cast<uint64_t>(sysconf(_SC_PAGESIZE));
  uint64_t available = AvailablePhysicalMemory();
  EXPECT_GT(available, 0u);
  EXPECT_LE(available, total);
}

}  // namespace
}  // namespace os
