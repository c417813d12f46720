/*
 * Pins known dates, week days and rejected dates. It then round-trips every 997th day number up to
 * 9999-12-31, and checks that damaged day numbers still give an in-range month, day and week day.
 */
#include "engine/core/calendar.h"

#include <gtest/gtest.h>

#include <climits>

#include "engine/core/value_encoding.h"

namespace dud {
namespace {

TEST(Calendar, KnownDays) {
  EXPECT_EQ(DayNumberFromCivil(1, 1, 1), 1);
  // Ties kDateDelta from value_encoding.h to the day number of 1899-12-30.
  EXPECT_EQ(DayNumberFromCivil(1899, 12, 30), kDateDelta);
  EXPECT_EQ(DayOfWeek(*DayNumberFromCivil(2007, 3, 4)), 1);  // a Sunday
  EXPECT_EQ(DayOfWeek(*DayNumberFromCivil(2000, 1, 1)), 7);  // a Saturday
  EXPECT_EQ(DayOfYear(*DayNumberFromCivil(2000, 12, 31)), 366);
  EXPECT_EQ(DayNumberFromCivil(1900, 2, 29), std::nullopt);
  EXPECT_TRUE(DayNumberFromCivil(2000, 2, 29).has_value());
  EXPECT_EQ(DayNumberFromCivil(0, 1, 1), std::nullopt);
  EXPECT_EQ(DayNumberFromCivil(2007, 13, 1), std::nullopt);
}

TEST(Calendar, DayNumbersAndDatesRoundTripAcrossTheYears) {
  for (int32_t day = 1; day <= *DayNumberFromCivil(9999, 12, 31); day += 997) {
    const CivilDate date = CivilFromDayNumber(day);
    EXPECT_EQ(DayNumberFromCivil(date.year, date.month, date.day), day);
    // Week days advance by one modulo 7, so Saturday 7 followed by Sunday 1 gives 1 on both sides.
    EXPECT_EQ(DayOfWeek(day + 1) % 7, (DayOfWeek(day) + 1) % 7);
  }
  // Damaged day numbers still give some date rather than failing.
  for (int32_t day : {INT32_MIN, -1, 0, INT32_MAX}) {
    const CivilDate date = CivilFromDayNumber(day);
    EXPECT_TRUE(date.month >= 1 && date.month <= 12 && date.day >= 1 && date.day <= 31);
    EXPECT_TRUE(DayOfWeek(day) >= 1 && DayOfWeek(day) <= 7);
  }
}

}  // namespace
}  // namespace dud
