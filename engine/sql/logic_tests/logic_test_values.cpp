/*
 * Formats integers, reals and texts into the strings both engines' results are compared as.
 */
#include <charconv>
#include <cmath>

#include "engine/sql/logic_tests/logic_test_engine.h"

namespace logic_tests {

std::string IntegerText(int64_t value) {
  return std::to_string(value);
}

std::string RealText(double value) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 3);
  std::string text(buffer, result.ptr);
  // A small negative value such as -0.0004 rounds to "-0.000"; it is folded so it matches 0.0004.
  return text == "-0.000" ? "0.000" : text;
}

std::string TextText(const std::string& value) {
  return value.empty() ? "(empty)" : value;
}

}  // namespace logic_tests
