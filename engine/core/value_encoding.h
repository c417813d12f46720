// Byte encodings of single values in records: little-endian integers, the 80-bit extended real,
// and dates and times as day numbers and milliseconds.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace dud {

static_assert(std::endian::native == std::endian::little, "record images are little-endian");

template <class T>
  requires std::is_trivially_copyable_v<T>
T LoadLE(const void* p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <class T>
  requires std::is_trivially_copyable_v<T>
void StoreLE(void* p, T value) {
  std::memcpy(p, &value, sizeof value);
}

// Rounds to single precision; magnitudes beyond its range become infinities (as the hardware does)
// rather than undefined behaviour.
float DoubleToSingle(double value);

constexpr int kExtendedSize = 10;
// x87 80-bit extended real: 64-bit mantissa with explicit integer bit, 15-bit exponent, sign.
void DoubleToExtended(double value, uint8_t* out);
double ExtendedToDouble(const uint8_t* in);

// Day number of 1899-12-30, the day 0 of date-time values; 0001-01-01 is day 1.
constexpr int32_t kDateDelta = 693594;
constexpr int32_t kMillisecondsPerDay = 86400000;

// A date-time value (days since 1899-12-30 with the time of day as fraction; negative values
// count days backwards with the fraction still moving forward in the day) split into its
// day number and milliseconds since midnight, rounded to the millisecond. A time that rounds
// up to midnight carries into the next day.
struct DateTimeStamp {
  int32_t date;
  int32_t time;
};
DateTimeStamp DateTimeToStamp(double dateTime);
double StampToDateTime(DateTimeStamp stamp);

}  // namespace dud
