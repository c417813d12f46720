// Time: pausing, the wall clock and a monotonic counter for measuring intervals.
#pragma once

#include <cstdint>

namespace os {

// Pauses the calling thread for at least the given number of milliseconds (0 yields).
void Sleep(uint32_t milliseconds);

// The current local date and time.
struct DateTimeParts {
  int year;
  int month;   // 1 to 12
  int day;     // 1 to 31
  int hour;    // 0 to 23
  int minute;  // 0 to 59
  int second;  // 0 to 59 (60 during a leap second)
  int millisecond;
};
DateTimeParts CurrentDateTime();

// Nanoseconds of a clock that never goes back (unaffected by setting the wall clock); only
// differences between two readings mean anything.
uint64_t MonotonicNanoseconds();

}  // namespace os
