// The proleptic Gregorian calendar over the engine's day numbers (1 = 0001-01-01, see
// value_encoding.h). Works for every 32-bit day number, so damaged values still give a text.
#pragma once

#include <cstdint>
#include <optional>

namespace dud {

struct CivilDate {
  int64_t year;
  int month;  // 1 .. 12
  int day;    // 1 .. 31
};

CivilDate CivilFromDayNumber(int32_t dayNumber);
// The day number of a date of the years 1 to 9999; nothing for an impossible date.
std::optional<int32_t> DayNumberFromCivil(int64_t year, int month, int day);

// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(int32_t dayNumber);
// 1 = 1 January.
int DayOfYear(int32_t dayNumber);

}  // namespace dud
