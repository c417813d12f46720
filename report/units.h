// Measuring units of report lengths. Every length is held in the native unit of 0.1 mm; the other
// units are views on it, converted when a property is read or written.
#pragma once

namespace rep {

enum class TRepUnits { MM, Inches, Pixels, Characters, Native };

// Characters differ by direction: a character cell is taller than it is wide.
enum class TRepAxis { Horizontal, Vertical };

// What the conversions depend on besides the unit itself.
struct TRepUnitContext {
  double screenPixelsPerInch = 96;
  int zoom = 100;             // percent
  double fontPointSize = 10;  // the report font's size; its sign is ignored
};

// Native units (0.1 mm) in one unit.
double NativePerUnit(TRepUnits units, TRepAxis axis, const TRepUnitContext& context);
double ToNative(double value, TRepUnits units, TRepAxis axis, const TRepUnitContext& context);
double FromNative(double native, TRepUnits units, TRepAxis axis, const TRepUnitContext& context);

}  // namespace rep

namespace rep {

// Whoever decides the units in which an object's lengths are shown and set (the report).
class TRepUnitOwner {
 public:
  virtual ~TRepUnitOwner() = default;
  virtual TRepUnits Units() const = 0;
  virtual TRepUnitContext UnitContext() const = 0;
};

}  // namespace rep
