// The clock as report expressions show it: date-time values (days since 1899-12-30, the time of
// day as the fraction); dates show with db::DateText, times here in the engine locale's short
// time format.
#pragma once

#include <string>

namespace rep {

// The current local date and time.
double CurrentDateTimeValue();
std::string ShortTimeText(double dateTime);

}  // namespace rep
