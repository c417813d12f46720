/*
 * Converts between numbers and text with std::from_chars and std::to_chars, which ignore the C
 * library's locale. The parsers trim blanks and one leading '+', then require the whole rest to be
 * consumed. ParseDecimalText swaps the caller's separator for '.' before reading, and
 * WithSeparator does the reverse for formatted text, also writing the exponent marker as 'E'.
 */
#include "engine/core/number_text.h"

#include <charconv>
#include <cmath>

namespace dud {
namespace {

std::string_view TrimBlanks(std::string_view text) {
  // Only spaces and tabs are trimmed; all-blank text becomes empty and then fails to parse.
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// from_chars takes no '+'; a '+' followed by '-' must not pass as a negative number.
std::string_view WithoutPlus(std::string_view text) {
  // Example: "+7" becomes "7", while "+-1" and a lone "+" stay as they are and fail.
  if (text.size() > 1 && text[0] == '+' && text[1] != '-') return text.substr(1);
  return text;
}

std::string WithSeparator(std::string text, std::string_view decimalSeparator) {
  const size_t dot = text.find('.');
  if (dot != std::string::npos) text = text.substr(0, dot) + std::string(decimalSeparator) + text.substr(dot + 1);
  const size_t e = text.find('e');
  if (e != std::string::npos) text[e] = 'E';
  return text;
}

}  // namespace

std::optional<int64_t> ParseIntegerText(std::string_view text) {
  text = WithoutPlus(TrimBlanks(text));
  int64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Any unread rest fails: "1 2" stops at the inner space and "0x10" stops at the 'x'.
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<double> ParseDecimalText(std::string_view text, std::string_view decimalSeparator) {
  std::string plain(WithoutPlus(TrimBlanks(text)));
  if (decimalSeparator != ".") {
    // Under another separator a '.' is refused. Only the first separator is swapped, so in "1,5,0"
    // the second ',' fails the character check.
    if (plain.find('.') != std::string::npos) return std::nullopt;
    const size_t at = plain.find(decimalSeparator);
    if (at != std::string::npos) plain = plain.substr(0, at) + "." + plain.substr(at + decimalSeparator.size());
  }
  // Only digits, one point, an exponent and signs: from_chars would also read "inf" and "nan".
  if (plain.empty() || plain.find_first_not_of("0123456789.eE+-") != std::string::npos) return std::nullopt;
  double value = 0;
  auto [end, error] = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  if (error != std::errc() || end != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string IntegerText(int64_t value) {
  char buffer[24];
  return std::string(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

std::string FloatText(double value, int significantDigits, std::string_view decimalSeparator) {
  char buffer[64];
  if (value == 0) value = 0;  // no "-0"
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, significantDigits).ptr;
  return WithSeparator(std::string(buffer, end), decimalSeparator);
}

std::string SingleText(float value, std::string_view decimalSeparator) {
  char buffer[64];
  if (value == 0) value = 0;  // no "-0"
  auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general).ptr;
  return WithSeparator(std::string(buffer, end), decimalSeparator);
}

std::string CurrencyText(double amount, std::string_view decimalSeparator) {
  // Example: 2.00004 becomes round(20000.4) / 10000 = 2, printed as "2"; magnitudes from 1e15 up
  // are not scaled.
  const double rounded = std::fabs(amount) < 1e15 ? std::round(amount * 10000) / 10000 : amount;
  return FloatText(rounded, 15, decimalSeparator);
}

}  // namespace dud
