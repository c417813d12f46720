/*
 * Converts lengths between native tenths of a millimetre and the other units. NativePerUnit gives
 * the factor, ToNative multiplies by it and FromNative divides by it, so the two are inverses for
 * any context.
 */
#include "report/units.h"

#include <algorithm>
#include <cmath>

namespace rep {

double NativePerUnit(TRepUnits units, TRepAxis axis, const TRepUnitContext& context) {
  switch (units) {
    case TRepUnits::MM:
      return 10;
    case TRepUnits::Inches:
      return 254;
    case TRepUnits::Pixels:
      // A zoom or resolution of 0 would make every length infinite; 1 is the least meaningful value.
      return 254.0 / std::max(1.0, context.screenPixelsPerInch) * 100.0 / std::max(1, context.zoom);
    case TRepUnits::Characters: {
      // The sign is dropped and sizes under 1 point count as 1.
      const double size = std::max(1.0, std::fabs(context.fontPointSize));
      // At 10 points one character is 800 / 25.4 ≈ 31.5 native units wide and 1453 / 25.4 ≈ 57.2
      // tall.
      return (axis == TRepAxis::Horizontal ? 800.0 : 1453.0) / (2.54 * size);
    }
    case TRepUnits::Native:
      break;
  }
  return 1;
}

double ToNative(double value, TRepUnits units, TRepAxis axis, const TRepUnitContext& context) {
  return value * NativePerUnit(units, axis, context);
}

double FromNative(double native, TRepUnits units, TRepAxis axis, const TRepUnitContext& context) {
  return native / NativePerUnit(units, axis, context);
}

}  // namespace rep
