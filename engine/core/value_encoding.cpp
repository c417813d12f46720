#include "engine/core/value_encoding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace dud {

float DoubleToSingle(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax || value < -kMax) {
    // Values that still round down to the largest float keep it; the rest overflow to infinity.
    double halfUlp = std::ldexp(1.0, 127 - 24);
    if (std::fabs(value) < kMax + halfUlp) return value > 0 ? std::numeric_limits<float>::max()
                                                          : -std::numeric_limits<float>::max();
    return value > 0 ? INFINITY : -INFINITY;
  }
  return static_cast<float>(value);
}

void DoubleToExtended(double value, uint8_t* out) {
  const uint64_t bits = std::bit_cast<uint64_t>(value);
  const uint16_t sign = static_cast<uint16_t>((bits >> 63) << 15);
  const int exponent = static_cast<int>((bits >> 52) & 0x7FF);
  uint64_t fraction = bits & ((uint64_t{1} << 52) - 1);
  uint64_t mantissa = 0;
  uint16_t extendedExponent = 0;
  if (exponent == 0x7FF) {  // infinity or NaN
    extendedExponent = 0x7FFF;
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
  } else if (exponent == 0) {
    if (fraction != 0) {  // subnormal double: normalise, the extended range holds it
      int shift = std::countl_zero(fraction) - 11;
      mantissa = fraction << (11 + shift);
      extendedExponent = static_cast<uint16_t>(1 - 1023 + 16383 - shift);
    }
  } else {
    mantissa = (uint64_t{1} << 63) | (fraction << 11);
    extendedExponent = static_cast<uint16_t>(exponent - 1023 + 16383);
  }
  StoreLE(out, mantissa);
  StoreLE(out + 8, static_cast<uint16_t>(sign | extendedExponent));
}

double ExtendedToDouble(const uint8_t* in) {
  const uint64_t mantissa = LoadLE<uint64_t>(in);
  const uint16_t top = LoadLE<uint16_t>(in + 8);
  const bool negative = (top & 0x8000) != 0;
  const int exponent = top & 0x7FFF;
  double value;
  if (exponent == 0x7FFF) {
    value = (mantissa << 1) == 0 ? INFINITY : NAN;
  } else if (mantissa == 0) {
    value = 0.0;
  } else {
    // ldexp rounds to the nearest double and saturates to infinity or zero outside its range.
    value = std::ldexp(static_cast<double>(mantissa), exponent - 16383 - 63);
  }
  return negative ? -value : value;
}

DateTimeStamp DateTimeToStamp(double dateTime) {
  // Saturate far outside the calendar (years beyond 9999) instead of overflowing the day number.
  constexpr double kLimit = 2.0e9;
  if (std::isnan(dateTime)) dateTime = 0;
  dateTime = std::fmax(-kLimit, std::fmin(kLimit, dateTime));
  double days = std::trunc(dateTime);
  double fraction = std::fabs(dateTime - days);
  int64_t ms = std::llround(fraction * kMillisecondsPerDay);
  int64_t date = static_cast<int64_t>(days) + kDateDelta;
  if (ms >= kMillisecondsPerDay) {
    ms -= kMillisecondsPerDay;
    date += 1;
  }
  return {static_cast<int32_t>(date), static_cast<int32_t>(ms)};
}

double StampToDateTime(DateTimeStamp stamp) {
  double days = static_cast<double>(stamp.date) - kDateDelta;
  double fraction = static_cast<double>(stamp.time) / kMillisecondsPerDay;
  return days < 0 ? days - fraction : days + fraction;
}

}  // namespace dud
