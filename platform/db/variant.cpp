/*
 * Converts a Variant to plain C++ values, dispatching on the held alternative with std::visit and
 * if constexpr. Text alternatives are first brought to UTF-8 by TextOf and then parsed with the
 * locale-aware functions of value_text. Numeric alternatives convert directly, and a conversion
 * with no meaning throws EConvertError through CannotConvert.
 */
#include "platform/db/variant.h"

#include <cmath>
#include <limits>
#include <type_traits>

#include "platform/db/errors.h"
#include "platform/db/value_text.h"
#include "platform/os/code_page.h"

namespace db {
namespace {

// bool is an integral type in C++, so it is excluded here to get a branch of its own in the
// visitors.
template <class T>
constexpr bool kIsInteger = std::is_integral_v<T> && !std::is_same_v<T, bool>;

[[noreturn]] void CannotConvert(const char* target) {
  throw EConvertError(std::string("Invalid variant type conversion to ") + target);
}

std::string TextOf(const Variant& value) {
  if (const auto* text = std::get_if<std::string>(&value)) return *text;
  if (const auto* wide = std::get_if<std::u16string>(&value)) return os::Utf16ToUtf8(*wide);
  // Non-text alternatives give an empty string; the callers check IsText first.
  return {};
}

bool IsText(const Variant& value) {
  return std::holds_alternative<std::string>(value) || std::holds_alternative<std::u16string>(value);
}

}  // namespace

bool VarIsNull(const Variant& value) {
  return std::holds_alternative<Empty>(value) || std::holds_alternative<Null>(value);
}

double VarToDouble(const Variant& value) {
  if (IsText(value)) {
    const std::string text = TextOf(value);
    if (auto number = ParseFloatText(text)) return *number;
    throw EConvertError("'" + text + "' is not a valid floating point value");
  }
  return std::visit(
      [](const auto& v) -> double {
        using T = std::decay_t<decltype(v)>;
        if constexpr (kIsInteger<T> || std::is_floating_point_v<T>) {
          return static_cast<double>(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          // True converts to -1, not 1.
          return v ? -1.0 : 0.0;
        } else if constexpr (std::is_same_v<T, Currency>) {
          return v.amount;
        } else if constexpr (std::is_same_v<T, DateTime>) {
          return v.value;
        } else {
          // Empty, Null and Bytes reach this branch and throw.
          CannotConvert("a number");
        }
      },
      value);
}

int64_t VarToInt64(const Variant& value) {
  if (IsText(value)) {
    const std::string text = TextOf(value);
    if (auto number = ParseIntegerText(text)) return *number;
    throw EConvertError("'" + text + "' is not a valid integer value");
  }
  // uint32_t and int64_t are returned directly, because a trip through double loses precision
  // above 2^53, for example 2^53 + 1. The smaller integer types fit a double exactly.
  if (const auto* u = std::get_if<uint32_t>(&value)) return *u;
  if (const auto* i = std::get_if<int64_t>(&value)) return *i;
  const double number = VarToDouble(value);
  // Rounds half to even like the platform's variant conversion.
  const double rounded = std::nearbyint(number);
  // The bound is 2^63, the first double past int64's maximum. A NaN fails both comparisons and is
  // refused too.
  if (!(rounded >= -9.2233720368547758e18 && rounded < 9.2233720368547758e18)) CannotConvert("an integer");
  return static_cast<int64_t>(rounded);
}

bool VarToBool(const Variant& value) {
  if (const auto* b = std::get_if<bool>(&value)) return *b;
  if (IsText(value)) {
    const std::string text = TextOf(value);
    std::string lower;
    // Only ASCII letters are folded, so 'TRUE' and 'True' match while letters outside ASCII stay
    // as they are.
    for (char c : text) lower += static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (lower == "true") return true;
    if (lower == "false") return false;
    // Other text counts as a number, so '0', or '0,0' with a comma separator, gives false and '2'
    // gives true.
    if (auto number = ParseFloatText(text)) return *number != 0;
    throw EConvertError("'" + text + "' is not a valid boolean value");
  }
  // Non-text values go through VarToDouble, so Empty and Null throw, and true is non-zero through
  // its -1.
  return VarToDouble(value) != 0;
}

std::string VarToString(const Variant& value) {
  return std::visit(
      [](const auto& v) -> std::string {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, Empty> || std::is_same_v<T, Null>) {
          return {};
        } else if constexpr (std::is_same_v<T, std::string>) {
          return v;
        } else if constexpr (std::is_same_v<T, std::u16string>) {
          return os::Utf16ToUtf8(v);
        } else if constexpr (std::is_same_v<T, bool>) {
          return v ? "True" : "False";
        } else if constexpr (kIsInteger<T>) {
          return std::to_string(v);
        } else if constexpr (std::is_floating_point_v<T>) {
          return FloatText(v);
        } else if constexpr (std::is_same_v<T, Currency>) {
          // Currency shows as a plain number, not in the locale's currency format.
          return FloatText(v.amount);
        } else if constexpr (std::is_same_v<T, DateTime>) {
          return DateTimeText(v.value);
        } else {
          // Only Bytes is left here: each byte becomes one char unchanged.
          return std::string(v.begin(), v.end());
        }
      },
      value);
}

Bytes VarToBytes(const Variant& value) {
  if (const auto* bytes = std::get_if<Bytes>(&value)) return *bytes;
  if (IsText(value)) {
    const std::string text = TextOf(value);
    // The bytes are the UTF-8 form of the text, so UTF-16 text is converted before its bytes are
    // taken.
    return Bytes(text.begin(), text.end());
  }
  CannotConvert("bytes");
}

}  // namespace db
