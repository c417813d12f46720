/*
 * Checks the number-text parsers and formatters on fixed inputs: blanks, signs, the int64_t
 * bounds, a comma separator and the switch to scientific notation. It also checks that FloatText
 * output, read back by ParseDecimalText with the same separator, lands within a relative 1e-14 of
 * the value.
 */
#include "engine/core/number_text.h"

#include <gtest/gtest.h>

#include <cmath>

namespace dud {
namespace {

TEST(NumberText, Parsing) {
  EXPECT_EQ(ParseIntegerText("  -42 "), -42);
  EXPECT_EQ(ParseIntegerText("+7"), 7);
  EXPECT_EQ(ParseIntegerText("9223372036854775807"), INT64_MAX);
  for (const char* bad : {"", " ", "+-1", "1 2", "0x10", "9223372036854775808", "1.0"})
    EXPECT_EQ(ParseIntegerText(bad), std::nullopt) << bad;

  EXPECT_EQ(ParseDecimalText(" 1.5 ", "."), 1.5);
  EXPECT_EQ(ParseDecimalText("-1,5", ","), -1.5);
  EXPECT_EQ(ParseDecimalText("2E3", "."), 2000);
  // Every case here uses ',' as the separator, so "1.5" and "." fail on their point.
  for (const char* bad : {"1.5", "1,5,0", "nan", "inf", "1e999", "", "."})
    EXPECT_EQ(ParseDecimalText(bad, ","), std::nullopt) << bad;
}

TEST(NumberText, Formatting) {
  EXPECT_EQ(FloatText(1.5, 15, ","), "1,5");
  EXPECT_EQ(FloatText(-0.0, 15, "."), "0");
  EXPECT_EQ(FloatText(123456789012345678.0, 15, "."), "1.23456789012346E+17");
  EXPECT_EQ(FloatText(1e-7, 15, ","), "1E-07");
  EXPECT_EQ(SingleText(0.1f, ","), "0,1");
  EXPECT_EQ(CurrencyText(2.00004, "."), "2");
  EXPECT_EQ(CurrencyText(-0.125, ","), "-0,125");
  EXPECT_EQ(IntegerText(INT64_MIN), "-9223372036854775808");
  // Text written with a separator reads back with it.
  for (double v : {0.1, 1.0 / 3, -2.5e-12, 6.02e23})
    EXPECT_NEAR(*ParseDecimalText(FloatText(v, 15, ","), ","), v, std::fabs(v) * 1e-14);
}

}  // namespace
}  // namespace dud
