/*
 * Converts between the engine's day numbers and proleptic Gregorian dates. Both directions shift
 * the count to start on 0000-03-01, split it into 400-year eras of 146097 days, and solve the date
 * within the era. Week day and day of year are built on the same conversions, and kEpochDayNumber
 * links the engine's numbering to the 1970-based count.
 */
#include "engine/core/calendar.h"

namespace dud {
namespace {

// Day number of 1970-01-01, the epoch of the civil-date algorithms below.
constexpr int64_t kEpochDayNumber = 719163;

// Rounds toward minus infinity, so negative counts land in the earlier era. FloorDiv(-1, 400) is 0
// - 1 = -1, not the 0 that plain division gives.
int64_t FloorDiv(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Days since 1970-01-01 of a civil date (era-based algorithm over 400-year cycles).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // January and February count as the end of the previous year, so the leap day falls last. The
  // doy formula then gives 1 March as 0 and 1 January as 306.
  y -= m <= 2;
  const int64_t era = FloorDiv(y, 400);
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 719468 is the number of days from 0000-03-01 to 1970-01-01. For 1970-01-01, era 4 and doe
  // 135080 sum to 719468, so the result is 0.
  return era * 146097 + doe - 719468;
}

bool IsLeapYear(int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int64_t y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeapYear(y) ? 29 : kDays[m - 1];
}

}  // namespace

CivilDate CivilFromDayNumber(int32_t dayNumber) {
  // Widening to 64 bits keeps INT32_MIN from overflowing. For day number 1, z = 306, era 0, yoe 0,
  // doy 306 and mp 10, giving month 1, day 1 and year 0 + 0 + 1 = 1.
  const int64_t z = static_cast<int64_t>(dayNumber) - kEpochDayNumber + 719468;
  const int64_t era = FloorDiv(z, 146097);
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2), month, day};
}

std::optional<int32_t> DayNumberFromCivil(int64_t year, int month, int day) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month))
    return std::nullopt;
  return static_cast<int32_t>(DaysFromCivil(year, month, day) + kEpochDayNumber);
}

int DayOfWeek(int32_t dayNumber) {
  // 1970-01-01 was a Thursday (5 when Sunday is 1).
  const int64_t sinceEpoch = static_cast<int64_t>(dayNumber) - kEpochDayNumber;
  // The second modulo keeps negative offsets in 0..6. Five days before the epoch gives (-1 % 7 +
  // 7) % 7 = 6, which is 7, a Saturday.
  return static_cast<int>(((sinceEpoch + 4) % 7 + 7) % 7) + 1;
}

int DayOfYear(int32_t dayNumber) {
  const CivilDate date = CivilFromDayNumber(dayNumber);
  return static_cast<int>(DaysFromCivil(date.year, date.month, date.day) - DaysFromCivil(date.year, 1, 1)) + 1;
}

}  // namespace dud
