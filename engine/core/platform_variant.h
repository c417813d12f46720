// The host program's variant: the value type through which datasets and parameters hand single
// values to the engine and take them back (see TDUDVariant::FromPlatformVariant).
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace dud {

// Holds no value yet.
struct PlatformEmpty {
  bool operator==(const PlatformEmpty&) const = default;
};
// Holds the database NULL.
struct PlatformNull {
  bool operator==(const PlatformNull&) const = default;
};
// An amount of money.
struct PlatformCurrency {
  double amount;
  bool operator==(const PlatformCurrency&) const = default;
};
// A platform date value: days since 1899-12-30 with the time of day as the fraction.
struct PlatformDate {
  double value;
  bool operator==(const PlatformDate&) const = default;
};
// Raw bytes (BLOB, BYTES and VARBYTES values).
using PlatformBytes = std::vector<uint8_t>;

// 8-bit strings (std::string) are UTF-8 text; wide strings are UTF-16.
using PlatformVariant = std::variant<PlatformEmpty, PlatformNull, int16_t, int32_t, float, double, PlatformCurrency,
                                     PlatformDate, std::u16string, bool, int8_t, uint8_t, uint16_t, uint32_t, int64_t,
                                     std::string, PlatformBytes>;

}  // namespace dud
