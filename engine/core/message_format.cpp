/*
 * Fills a format text from a list of typed arguments in one pass, copying plain characters as they
 * come. Each '%' starts a conversion that ReadNumber helps parse into a Conversion. IntegerText or
 * RealText turns the chosen argument into text, and Pad widens it to the width. Conversions share
 * one argument cursor: an explicit index moves it, and later conversions without one continue
 * after that argument. A malformed conversion, a missing argument or an argument of the wrong kind
 * makes the whole call return no value.
 */
#include "engine/core/message_format.h"

#include <charconv>
#include <cmath>

namespace dud {
namespace {

// One parsed conversion; -1 in width or precision means the format gave none.
struct Conversion {
  bool leftAlign = false;
  int width = -1;
  int precision = -1;
  char type = 0;
};

// Reads a run of decimal digits (at most 9, so it cannot overflow); -1 when there is none.
int ReadNumber(std::string_view f, size_t& pos) {
  int value = -1;
  // A tenth digit stays unread at pos. Example: "12:" gives 12 and leaves pos on the ':'.
  for (int digits = 0; pos < f.size() && f[pos] >= '0' && f[pos] <= '9' && digits < 9; ++pos, ++digits)
    value = (value < 0 ? 0 : value * 10) + (f[pos] - '0');
  return value;
}

std::string Pad(std::string text, const Conversion& conversion) {
  // Width only adds spaces and never cuts: "42" with width 5 becomes "   42", or "42   " when
  // left-aligned.
  if (conversion.width > 0 && static_cast<size_t>(conversion.width) > text.size()) {
    std::string fill(static_cast<size_t>(conversion.width) - text.size(), ' ');
    text = conversion.leftAlign ? text + fill : fill + text;
  }
  return text;
}

std::string IntegerText(int64_t value, const Conversion& conversion) {
  char buf[32];
  bool negative = value < 0;
  // Unsigned magnitude avoids overflow on the most negative value.
  uint64_t magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  int base = 10;
  // 'x' prints the two's-complement bits, so -1 gives FFFFFFFFFFFFFFFF; 'u' keeps the low 32 bits,
  // so -1 gives 4294967295.
  if (conversion.type == 'x') {
    base = 16;
    magnitude = static_cast<uint64_t>(value);
    negative = false;
  } else if (conversion.type == 'u') {
    magnitude = static_cast<uint32_t>(value);
    negative = false;
  }
  auto end = std::to_chars(buf, buf + sizeof buf, magnitude, base).ptr;
  std::string digits(buf, end);
  if (conversion.type == 'x')
    for (char& c : digits) c = static_cast<char>(c >= 'a' ? c - 'a' + 'A' : c);
  // Zeros go between the sign and the digits: -7 with precision 3 gives "-007".
  if (conversion.precision > 0 && static_cast<size_t>(conversion.precision) > digits.size())
    digits.insert(0, static_cast<size_t>(conversion.precision) - digits.size(), '0');
  return (negative ? "-" : "") + digits;
}

std::string RealText(double value, const Conversion& conversion) {
  if (std::isnan(value)) return "NAN";
  if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
  char buf[512];
  std::to_chars_result r{};
  // Without a precision, e gives 14 digits after the point, g gives 15 significant digits, and f
  // or n give 2 decimals; a given precision is capped at 40.
  switch (conversion.type) {
    case 'e':
      r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific,
                        conversion.precision < 0 ? 14 : std::min(conversion.precision, 40));
      break;
    case 'g':
      r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general,
                        conversion.precision < 0 ? 15 : std::min(conversion.precision, 40));
      break;
    default:  // f and n
      r = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed,
                        conversion.precision < 0 ? 2 : std::min(conversion.precision, 40));
      break;
  }
  if (r.ec != std::errc()) return "?";
  return std::string(buf, r.ptr);
}

}  // namespace

std::optional<std::string> FormatMessage(std::string_view f, std::span<const MessageArg> args) {
  std::string out;
  size_t next = 0;
  size_t pos = 0;
  while (pos < f.size()) {
    char c = f[pos++];
    if (c != '%') {
      out += c;
      continue;
    }
    if (pos >= f.size()) return std::nullopt;
    if (f[pos] == '%') {
      out += '%';
      ++pos;
      continue;
    }
    Conversion conversion;
    size_t mark = pos;
    // An index counts only when a ':' follows it. Otherwise pos goes back to mark and the same
    // digits are read again as the width, so "%2:5d" takes argument 2 at width 5 and "%5d" has
    // width 5.
    int index = ReadNumber(f, pos);
    if (index >= 0 && pos < f.size() && f[pos] == ':') {
      next = static_cast<size_t>(index);
      ++pos;
    } else {
      pos = mark;
    }
    if (pos < f.size() && f[pos] == '-') {
      conversion.leftAlign = true;
      ++pos;
    }
    conversion.width = ReadNumber(f, pos);
    if (pos < f.size() && f[pos] == '.') {
      ++pos;
      conversion.precision = ReadNumber(f, pos);
      // A '.' needs digits after it.
      if (conversion.precision < 0) return std::nullopt;
    }
    if (pos >= f.size()) return std::nullopt;
    conversion.type = static_cast<char>(f[pos] | 0x20);  // conversion letters are case-insensitive
    ++pos;
    if (next >= args.size()) return std::nullopt;
    const MessageArg& arg = args[next++];
    switch (conversion.type) {
      case 'd':
      case 'u':
      case 'x':
        if (!std::holds_alternative<int64_t>(arg)) return std::nullopt;
        out += Pad(IntegerText(std::get<int64_t>(arg), conversion), conversion);
        break;
      case 's': {
        if (!std::holds_alternative<std::string>(arg)) return std::nullopt;
        // Precision cuts the text to that many bytes before padding: "%.3s" of "abcdef" gives
        // "abc".
        std::string text = std::get<std::string>(arg);
        if (conversion.precision >= 0 && static_cast<size_t>(conversion.precision) < text.size())
          text.resize(static_cast<size_t>(conversion.precision));
        out += Pad(std::move(text), conversion);
        break;
      }
      case 'e':
      case 'f':
      case 'g':
      case 'n':
        if (!std::holds_alternative<double>(arg)) return std::nullopt;
        out += Pad(RealText(std::get<double>(arg), conversion), conversion);
        break;
      default:
        return std::nullopt;
    }
  }
  return out;
}

}  // namespace dud
