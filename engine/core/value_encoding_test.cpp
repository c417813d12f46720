/*
 * Checks the value encodings against fixed expected numbers: a list of doubles must survive the
 * trip through the 10-byte extended form with their signs, NaN must stay NaN, and 1.0 must have a
 * known byte image. Oversized extended exponents and single narrowing must saturate to infinity,
 * and date-time values must split into day number and milliseconds and join back.
 */
#include "engine/core/value_encoding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace dud {
namespace {

TEST(ValueEncoding, ExtendedRealRoundTripsEveryDouble) {
  const double values[] = {0.0,
                           -0.0,
                           1.0,
                           -2.5,
                           3.141592653589793,
                           1e308,
                           -1e-308,
                           std::numeric_limits<double>::denorm_min(),
                           std::numeric_limits<double>::max(),
                           INFINITY,
                           -INFINITY};
  for (double v : values) {
    uint8_t bytes[10];
    DoubleToExtended(v, bytes);
    double back = ExtendedToDouble(bytes);
    EXPECT_EQ(back, v);
    // The sign check is separate because EXPECT_EQ treats 0.0 and -0.0 as equal, so only signbit
    // shows a lost sign on -0.0.
    EXPECT_EQ(std::signbit(back), std::signbit(v));
  }
  uint8_t bytes[10];
  // NaN is checked outside the loop because it never compares equal to itself, so EXPECT_EQ would
  // fail even on a correct round trip.
  DoubleToExtended(NAN, bytes);
  EXPECT_TRUE(std::isnan(ExtendedToDouble(bytes)));
  // 1.0 is exponent 16383 with the explicit integer bit set.
  DoubleToExtended(1.0, bytes);
  EXPECT_EQ(LoadLE<uint64_t>(bytes), uint64_t{1} << 63);
  EXPECT_EQ(LoadLE<uint16_t>(bytes + 8), 0x3FFF);
  // Extended values beyond the double range saturate instead of misbehaving.
  StoreLE<uint64_t>(bytes, uint64_t{1} << 63);
  // 0x7000 less the bias 0x3FFF is a binary exponent of 12289, far beyond the double maximum of
  // 1023.
  StoreLE<uint16_t>(bytes + 8, 0x7000);
  EXPECT_EQ(ExtendedToDouble(bytes), INFINITY);
}

TEST(ValueEncoding, SingleNarrowingSaturates) {
  EXPECT_EQ(DoubleToSingle(1e300), INFINITY);
  EXPECT_EQ(DoubleToSingle(-1e300), -INFINITY);
  EXPECT_EQ(DoubleToSingle(0.5), 0.5f);
}

TEST(ValueEncoding, DateTimeStamps) {
  struct Case {
    double dateTime;
    int32_t date;
    int32_t time;
  };
  // Negative values count whole days back and the fraction forward: -1.25 is day -1 plus 0.25 of a
  // day, 0.25 × 86400000 = 21600000 ms, on day 693594 - 1 = 693593.
  const Case cases[] = {
      {0.5, 693594, 43200000},                 // noon on 1899-12-30
      {-693593.0, 1, 0},                       // 0001-01-01
      {-1.25, 693593, 21600000},               // 1899-12-29 06:00
      {39146.0, 693594 + 39146, 0},            // 2007-03-05
      {1.0 - 1e-12, 693595, 0},                // rounds up to midnight: carries into the next day
      {1e300, 2000000000 + 693594, 0},         // far outside the calendar: saturates
  };
  for (const Case& c : cases) {
    DateTimeStamp stamp = DateTimeToStamp(c.dateTime);
    // Streaming c.dateTime names the failing input, since the loop gives no other clue which case
    // failed.
    EXPECT_EQ(stamp.date, c.date) << c.dateTime;
    EXPECT_EQ(stamp.time, c.time) << c.dateTime;
  }
  EXPECT_DOUBLE_EQ(StampToDateTime({693594, 43200000}), 0.5);
  EXPECT_DOUBLE_EQ(StampToDateTime({693593, 21600000}), -1.25);
}

}  // namespace
}  // namespace dud
