// The framework's variant: one field, parameter or key value of any type, or null. Its alternatives
// are, in order, those of the value type the engine takes from its host program, so the engine
// converts between the two alternative by alternative.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace db {

// Holds no value yet (a parameter never assigned).
struct Empty {
  bool operator==(const Empty&) const = default;
};
// The database NULL.
struct Null {
  bool operator==(const Null&) const = default;
};
// An amount of money.
struct Currency {
  double amount;
  bool operator==(const Currency&) const = default;
};
// A date-time: days since 1899-12-30, the time of day as the fraction.
struct DateTime {
  double value;
  bool operator==(const DateTime&) const = default;
};
using Bytes = std::vector<uint8_t>;

// std::string holds UTF-8 text; std::u16string holds UTF-16 text.
using Variant = std::variant<Empty, Null, int16_t, int32_t, float, double, Currency, DateTime, std::u16string, bool,
                             int8_t, uint8_t, uint16_t, uint32_t, int64_t, std::string, Bytes>;

// Empty or Null.
bool VarIsNull(const Variant& value);

// Conversions between alternatives for callers that want a plain C++ value. They throw
// EVariantError when the value has no such meaning ("abc" as an integer, a null as anything).
// Text parsing uses '.' as well as the engine locale's decimal separator.
int64_t VarToInt64(const Variant& value);
double VarToDouble(const Variant& value);
bool VarToBool(const Variant& value);
// A null gives "" here; numbers use the locale's decimal separator; dates its short date format.
std::string VarToString(const Variant& value);
Bytes VarToBytes(const Variant& value);

}  // namespace db
