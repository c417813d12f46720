/*
 * Thin wrappers over POSIX time calls: nanosleep for pausing, CLOCK_REALTIME with localtime_r for
 * the local wall clock, and CLOCK_MONOTONIC for intervals.
 */
#include "platform/os/clock.h"

#include <sched.h>
#include <time.h>

#include <cerrno>

namespace os {

void Sleep(uint32_t milliseconds) {
  if (milliseconds == 0) {
    sched_yield();
    return;
  }
  timespec remaining{static_cast<time_t>(milliseconds / 1000),
                     static_cast<long>(milliseconds % 1000) * 1000000L};
  // nanosleep writes the unslept time back into remaining, so after a signal the pause resumes for
  // what is left instead of starting over.
  while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
  }
}

DateTimeParts CurrentDateTime() {
  timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  tm local;
  localtime_r(&now.tv_sec, &local);
  // Milliseconds are truncated from the nanoseconds, so they run from 0 to 999.
  return {local.tm_year + 1900,
          local.tm_mon + 1,
          local.tm_mday,
          local.tm_hour,
          local.tm_min,
          local.tm_sec,
          static_cast<int>(now.tv_nsec / 1000000)};
}

uint64_t MonotonicNanoseconds() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * 1000000000ULL + static_cast<uint64_t>(now.tv_nsec);
}

}  // namespace os
