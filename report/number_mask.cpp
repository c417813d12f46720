/*
 * Formats a number through a mask of up to three semicolon-separated sections, for positive,
 * negative and zero values. The chosen section is first read into a shape, the value is rounded
 * into digit strings by that shape, and a writer walks the section again laying out digits, locale
 * separators, exponent and quoted literals. A minus is prefixed only when no negative section is
 * chosen and the printed digits are not all zero.
 */
#include "report/number_mask.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "platform/os/locale.h"

namespace rep {
namespace {

// Semicolons inside single or double quotes do not split: "0;'a;b'" gives the two sections "0" and
// "'a;b'".
std::vector<std::string_view> Sections(std::string_view mask) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < mask.size(); ++i) {
    if (quote != 0) {
      if (mask[i] == quote) quote = 0;
    } else if (mask[i] == '"' || mask[i] == '\'') {
      quote = mask[i];
    } else if (mask[i] == ';') {
      sections.push_back(mask.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(mask.substr(start));
  return sections;
}

// What a section asks for, read before the number is formatted.
struct SectionShape {
  int integerPlaceholders = 0;
  int integerZeros = 0;
  int minDecimals = 0;
  int maxDecimals = 0;
  bool thousands = false;
  bool scientific = false;
};

// An E or e counts only when a sign follows, so a lone E in the mask prints as a literal.
bool StartsExponent(std::string_view section, std::size_t i) {
  return (section[i] == 'E' || section[i] == 'e') && i + 1 < section.size() &&
         (section[i + 1] == '+' || section[i + 1] == '-');
}

SectionShape ShapeOf(std::string_view section) {
  SectionShape shape;
  bool afterPoint = false;
  char quote = 0;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    if (quote != 0) {
      if (c == quote) quote = 0;
    } else if (c == '"' || c == '\'') {
      quote = c;
    } else if (StartsExponent(section, i)) {
      shape.scientific = true;
      // Placeholders after the exponent set the exponent's width, not the mantissa's.
      break;
    } else if (c == '.') {
      afterPoint = true;
    } else if (c == ',' && !afterPoint) {
      // A comma before the point only sets the thousands flag.
      shape.thousands = true;
    } else if (c == '0' || c == '#') {
      if (afterPoint) {
        ++shape.maxDecimals;
        // minDecimals is the position of the last 0: "0.0#0" gives maxDecimals 3 and minDecimals
        // 3, "0.0#" gives 2 and 1.
        if (c == '0') shape.minDecimals = shape.maxDecimals;
      } else {
        ++shape.integerPlaceholders;
        if (c == '0') ++shape.integerZeros;
      }
    }
  }
  return shape;
}

// Digits of a non-negative value rounded to `decimals` places: integer part ("" for 0 unless
// zeros are asked for) and fraction trimmed to the least significant digit that must show.
struct Digits {
  std::string integer;
  std::string fraction;
};

Digits DigitsOf(double value, const SectionShape& shape) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, shape.maxDecimals);
  // If to_chars fails the text is empty.
  std::string text(buffer, result.ec == std::errc() ? result.ptr : buffer);
  Digits digits;
  const std::size_t point = text.find('.');
  digits.integer = text.substr(0, point);
  if (point != std::string::npos) digits.fraction = text.substr(point + 1);
  // Trailing zeros beyond minDecimals go: 2.5 with "0.0#" rounds to "2.50" and keeps fraction "5".
  while (static_cast<int>(digits.fraction.size()) > shape.minDecimals && digits.fraction.back() == '0') {
    digits.fraction.pop_back();
  }
  // A zero integer part prints nothing unless 0 placeholders pad it: 0.5 with "#.#" gives ".5",
  // with "0.#" "0.5".
  if (digits.integer == "0") digits.integer.clear();
  while (static_cast<int>(digits.integer.size()) < shape.integerZeros) digits.integer.insert(0, "0");
  return digits;
}

class SectionWriter {
 public:
  SectionWriter(std::string_view section, const SectionShape& shape, const Digits& digits, int exponent)
      : section_(section), shape_(shape), digits_(digits), exponent_(exponent) {}

  std::string Write() {
    const auto& locale = os::EngineLocale();
    bool afterPoint = false;
    bool pointWritten = false;
    int integerIndex = 0;
    std::size_t fractionIndex = 0;
    for (std::size_t i = 0; i < section_.size(); ++i) {
      const char c = section_[i];
      if (c == '"' || c == '\'') {
        const std::size_t end = section_.find(c, i + 1);
        out_ += section_.substr(i + 1, (end == std::string_view::npos ? section_.size() : end) - i - 1);
        if (end == std::string_view::npos) break;
        i = end;
      } else if (StartsExponent(section_, i)) {
        i = WriteExponent(i);
      } else if (c == '.') {
        // The separator is written only if fraction digits follow it, so 3 with "0.##" prints "3".
        if (!afterPoint && !digits_.fraction.empty()) {
          out_ += locale.DecimalSeparator();
          pointWritten = true;
        }
        afterPoint = true;
      } else if (c == ',') {
        // A flag, not a literal.
      } else if (c == '0' || c == '#') {
        if (afterPoint) {
          if (pointWritten && fractionIndex < digits_.fraction.size()) out_ += digits_.fraction[fractionIndex++];
        } else {
          WriteIntegerPlaceholder(integerIndex++);
        }
      } else {
        out_ += c;
      }
    }
    return out_;
  }

 private:
  // The placeholders print the integer's last digits; the first also prints any digits beyond them.
  void WriteIntegerPlaceholder(int index) {
    const int length = static_cast<int>(digits_.integer.size());
    // Integer "12345" with "#,##0" has four placeholders: placeholder 0 prints "12" plus a
    // separator, and placeholders 1 to 3 print 3, 4 and 5, giving 12,345.
    const int first = length - shape_.integerPlaceholders + index;
    const int from = index == 0 ? 0 : first;
    for (int d = std::max(0, from); d <= first && d < length; ++d) {
      out_ += digits_.integer[d];
      const int remaining = length - d - 1;
      if (shape_.thousands && remaining > 0 && remaining % 3 == 0) out_ += os::EngineLocale().ThousandSeparator();
    }
  }

  std::size_t WriteExponent(std::size_t i) {
    out_ += section_[i];
    // A '+' after E always shows a sign; '-' shows one only for negative exponents.
    const bool alwaysSign = section_[i + 1] == '+';
    if (exponent_ < 0) {
      out_ += '-';
    } else if (alwaysSign) {
      out_ += '+';
    }
    std::size_t end = i + 2;
    int width = 0;
    // The zeros after the sign set the minimum exponent width: exponent 5 with E+00 writes 05.
    while (end < section_.size() && section_[end] == '0') {
      ++width;
      ++end;
    }
    std::string text = std::to_string(std::abs(exponent_));
    while (static_cast<int>(text.size()) < width) text.insert(0, "0");
    out_ += text;
    // Returns the last character consumed so the caller's ++i resumes after it.
    return end - 1;
  }

  std::string_view section_;
  const SectionShape& shape_;
  const Digits& digits_;
  int exponent_;
  std::string out_;
};

}  // namespace

std::string FormatNumberMask(double value, std::string_view mask) {
  if (!std::isfinite(value)) return "";
  const std::vector<std::string_view> sections = Sections(mask);
  std::string_view section = sections[0];
  bool writeSign = value < 0;
  // An empty negative section falls back to the first one with a minus; a chosen negative section
  // supplies its own signs.
  if (value < 0 && sections.size() > 1 && !sections[1].empty()) {
    section = sections[1];
    writeSign = false;
  } else if (value == 0 && sections.size() > 2 && !sections[2].empty()) {
    section = sections[2];
  }
  const SectionShape shape = ShapeOf(section);
  double magnitude = std::fabs(value);
  int exponent = 0;
  if (shape.scientific && magnitude != 0) {
    // The exponent leaves as many integer digits as placeholders: 12345 with "00.0E+0" gives
    // exponent 4 - 1 = 3 and mantissa 12.345.
    exponent = static_cast<int>(std::floor(std::log10(magnitude))) - (std::max(1, shape.integerPlaceholders) - 1);
    magnitude /= std::pow(10.0, exponent);
  }
  const Digits digits = DigitsOf(magnitude, shape);
  std::string text = SectionWriter(section, shape, digits, exponent).Write();
  // A value that rounds to zero prints no minus: -0.004 with "0.00" gives 0.00.
  const bool allZero = digits.integer.find_first_not_of('0') == std::string::npos &&
                       digits.fraction.find_first_not_of('0') == std::string::npos;
  if (writeSign && !allZero) text.insert(0, "-");
  return text;
}

}  // namespace rep
