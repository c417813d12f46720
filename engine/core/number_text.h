// Numbers as text, with std::from_chars/to_chars and the engine locale's decimal separator
// (never the C library's locale). Parsing accepts blanks around the number and a leading sign.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace dud {

// Decimal integer text; nothing for anything else or a number beyond 64 bits.
std::optional<int64_t> ParseIntegerText(std::string_view text);
// Decimal text with `decimalSeparator` as the only separator, optionally with an exponent;
// nothing for anything else, and for infinities and NaN.
std::optional<double> ParseDecimalText(std::string_view text, std::string_view decimalSeparator);

std::string IntegerText(int64_t value);
// The shortest text of the number rounded to `significantDigits` digits, in scientific notation
// ("1,5E+20") only for very large or small magnitudes.
std::string FloatText(double value, int significantDigits, std::string_view decimalSeparator);
// A float's own shortest text (a SINGLE shows as "0,1", not as the double nearest to it).
std::string SingleText(float value, std::string_view decimalSeparator);
// An amount rounded to 4 decimals (the precision of the engine's money type).
std::string CurrencyText(double amount, std::string_view decimalSeparator);

}  // namespace dud
