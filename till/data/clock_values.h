// The present as the engine's date-time values (days since 1899-12-30, the time as the fraction).
#pragma once

#include "platform/db/value_text.h"
#include "platform/os/clock.h"

namespace till {

inline double Today() {
  const os::DateTimeParts now = os::CurrentDateTime();
  return *db::EncodeDate(now.year, now.month, now.day);
}

inline double Now() {
  const os::DateTimeParts now = os::CurrentDateTime();
  return Today() + *db::EncodeTime(now.hour, now.minute, now.second, 0);
}

}  // namespace till
