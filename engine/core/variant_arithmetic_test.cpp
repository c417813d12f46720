/*
 * Checks Add, Multiply, Divide and Negate on TDUDVariant under each locale in the suite's
 * parameter list. It covers the type and value of each result, how NULL passes through, and the
 * error code and message fragment raised on overflow, division by zero and unsupported types.
 * Table cases go through Apply, which works on a copy of the left operand, so the const tables are
 * never changed. A result is judged by DataType, IsNull and Compare with NULL codes, so a NULL
 * result must also match the expected NULL's type.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <functional>

#include "engine/core/testing/values.h"

namespace dud::testing {
namespace {

enum class Op { kAdd, kMultiply, kDivide };

// Takes the left operand by value and mutates that copy, so the in-place Add, Multiply and Divide
// can be driven from a const table. An Op outside the three cases returns the left value
// unchanged.
TDUDVariant Apply(TDUDVariant left, Op op, const TDUDVariant& right) {
  switch (op) {
    case Op::kAdd: left.Add(right); break;
    case Op::kMultiply: left.Multiply(right); break;
    case Op::kDivide: left.Divide(right); break;
  }
  return left;
}

// One table row. The label goes to SCOPED_TRACE so that a failing row names itself.
struct Case {
  const char* label;
  TDUDVariant left;
  Op op;
  TDUDVariant right;
  TDUDVariant expected;  // type and value; NULL of a type for a NULL result
};

using VariantArithmetic = UnderEachLocale;

// None of these results depends on the locale.
TEST_P(VariantArithmetic, ResultsAndTheirTypes) {
  // Day number for the date-time stamps. The carry case adds 2 days and 6:30 to 20:00 on this day:
  // 26:30 wraps to 2:30 with one day carried, giving day + 3.
  const int32_t day = Day(2007, 3, 5);
  const Case cases[] = {
      {"string plus number concatenates", Str("5"), Op::kAdd, Int(3), Str("53")},
      {"number plus string concatenates", Int(3), Op::kAdd, Str("5"), Str("35")},
      {"NULL is an empty string on the right", Str("ab"), Op::kAdd, Null(bftString), Str("ab")},
      {"NULL is an empty string on the left", Null(bftString), Op::kAdd, Str("ab"), Str("ab")},
      {"NULL is unknown to arithmetic", Int(5), Op::kAdd, Null(bftInteger), Null(bftInteger)},
      {"a NULL number stays NULL", Null(bftInteger), Op::kAdd, Int(5), Null(bftInteger)},
      {"wide and narrow text", WStr("\xE2\x82\xAC"), Op::kAdd, Str("5"), WStr("\xE2\x82\xAC" "5")},
      {"integer division truncates", Int(7), Op::kDivide, Int(2), Int(3)},
      {"integer division toward zero", Int(-7), Op::kDivide, Int(2), Int(-3)},
      {"float division is exact", Float(7), Op::kDivide, Int(2), Float(3.5)},
      {"money times an integer", Cur(1.5), Op::kMultiply, Int(3), Cur(4.5)},
      {"byte and shortint meet in smallint", Byte(200), Op::kAdd, Short(100), Small(300)},
      {"cardinal and integer meet in largeint", Card(4000000000u), Op::kAdd, Int(-1), Large(3999999999)},
      {"multiply with NULL", Int(5), Op::kMultiply, Null(bftFloat), Null(bftInteger)},
      {"divide NULL", Null(bftFloat), Op::kDivide, Int(2), Null(bftFloat)},
      {"logical plus is OR", Logical(false), Op::kAdd, Logical(true), Logical(true)},
      {"logical times is OR too", Logical(false), Op::kMultiply, Logical(false), Logical(false)},
      {"date plus days", Date(2007, 2, 28), Op::kAdd, Int(1), Date(2007, 3, 1)},
      {"date-times carry whole days", Stamp(day, Ms(20, 0, 0)), Op::kAdd, Stamp(2, Ms(6, 30, 0)),
       Stamp(day + 3, Ms(2, 30, 0))},
      {"times wrap within the day", Time(23, 0, 0), Op::kAdd, Time(2, 0, 0), Time(1, 0, 0)},
      {"a time minus more than it has", Time(1, 0, 0), Op::kAdd, Int(-Ms(2, 0, 0)), Time(23, 0, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // Apply copies c.left, so a raising or mutating operation cannot disturb the next row.
    TDUDVariant result = Apply(c.left, c.op, c.right);
    EXPECT_EQ(result.DataType(), c.expected.DataType());
    EXPECT_EQ(result.IsNull(), c.expected.IsNull());
    // With NULL codes on, two NULLs give crBothNull, so an expected NULL passes only if the result
    // is NULL. A non-NULL result must give crEqual, and its type is checked above because Compare
    // alone would convert across types.
    EXPECT_EQ(result.Compare(c.expected, true, false, false), c.expected.IsNull() ? crBothNull : crEqual);
  }
}

// Results that would wrap around or divide by zero raise instead.
TEST_P(VariantArithmetic, FaultsRaiseClearErrors) {
  // Pairs a deferred action with the expected error code and a fragment that the raised message
  // must contain.
  struct Fault {
    const char* label;
    std::function<void()> action;
    int32_t code;
    const char* message;
  };
  // Both factories capture their operands by value, so each action owns its copies. negate's
  // lambda is mutable because Negate changes the captured value.
  auto apply = [](TDUDVariant l, Op op, TDUDVariant r) { return [=] { Apply(l, op, r); }; };
  auto negate = [](TDUDVariant v) { return [=]() mutable { v.Negate(); }; };
  const Fault faults[] = {
      {"integer overflow", apply(Int(INT32_MAX), Op::kAdd, Int(1)), 30909, "'+'"},
      {"largeint overflow", apply(Large(INT64_MAX), Op::kAdd, Large(1)), 30909, "'+'"},
      {"shortint sum beyond its type", apply(Short(100), Op::kAdd, Short(100)), 30909, "'+'"},
      {"cardinal product", apply(Card(4000000000u), Op::kMultiply, Card(4000000000u)), 30910, "'*'"},
      {"float product", apply(Float(1e308), Op::kMultiply, Float(10)), 30910, "'*'"},
      {"single product", apply(Single(FLT_MAX), Op::kMultiply, Single(2)), 30910, "'*'"},
      {"integer by zero", apply(Int(1), Op::kDivide, Int(0)), 30128, "Division by zero"},
      {"float by zero", apply(Float(1), Op::kDivide, Float(0)), 30128, "Division by zero"},
      {"zero by zero", apply(Float(0), Op::kDivide, Int(0)), 30128, "Division by zero"},
      {"money by zero", apply(Cur(5), Op::kDivide, Cur(0)), 30128, "Division by zero"},
      {"lowest largeint by -1", apply(Large(INT64_MIN), Op::kDivide, Large(-1)), 30128, "Integer overflow"},
      {"lowest shortint by -1", apply(Short(-128), Op::kDivide, Short(-1)), 30128, "Integer overflow"},
      {"float quotient", apply(Float(1e308), Op::kDivide, Float(1e-308)), 30128, "Floating point overflow"},
      {"negate the lowest integer", negate(Int(INT32_MIN)), 30911, "'-'"},
      {"negate text", negate(Str("a")), 30123, "'STRING'"},
      {"strings do not multiply", apply(Str("5"), Op::kMultiply, Int(3)), 30126, "'*'"},
      {"BLOB has no common type", apply(Int(1), Op::kAdd, Str("x").ConvertedTo(bftBlob)), 30124, "'+'"},
      {"date-times do not divide", apply(Stamp(1, 0), Op::kDivide, Int(2)), 30127, "'/'"},
  };
  // There is no SCOPED_TRACE here, so the label is streamed into each failure. The message only
  // has to contain the expected fragment, not equal it.
  for (const Fault& f : faults) {
    std::string message;
    EXPECT_EQ(RaisedCode(f.action, &message), f.code) << f.label;
    EXPECT_NE(message.find(f.message), std::string::npos) << f.label << ": " << message;
  }
}

// Negate works in place on a copy of each case's value. The unsigned rows show BYTE widening to
// SMALLINT, WORD to INTEGER and CARDINAL to LARGEINT.
TEST_P(VariantArithmetic, Negation) {
  struct Case {
    TDUDVariant value;
    TDUDVariant expected;
  };
  const Case cases[] = {
      {Int(5), Int(-5)},
      {Short(-127), Short(127)},
      {Float(2.5), Float(-2.5)},
      {Cur(1.5), Cur(-1.5)},
      {Logical(true), Logical(false)},
      {Make(bftDate, &TDUDVariant::SetDate, 5), Make(bftDate, &TDUDVariant::SetDate, -5)},
      // Unsigned values move to the next wider signed type, so 10 - BYTE 5 stays 5.
      {Byte(5), Small(-5)},
      {Word(65535), Int(-65535)},
      {Card(4000000000u), Large(-4000000000)},
      {Null(bftInteger), Null(bftInteger)},
  };
  for (const Case& c : cases) {
    TDUDVariant value = c.value;
    value.Negate();
    EXPECT_EQ(value.DataType(), c.expected.DataType());
    // NULLs are compared as order here, so the NULL row passes because two NULLs compare crEqual.
    EXPECT_EQ(value.Compare(c.expected, false, false, false), crEqual);
  }
  // Subtraction is written as Add of a negated value; this checks that the widened SMALLINT
  // combines with an INTEGER.
  TDUDVariant difference = Int(10);
  TDUDVariant subtrahend = Byte(5);
  subtrahend.Negate();
  difference.Add(subtrahend);
  EXPECT_EQ(difference.AsInteger(), 5);
}

// Each test above runs once per locale name, and every result must hold under both.
INSTANTIATE_TEST_SUITE_P(Locales, VariantArithmetic, ::testing::Values("nl_BE", "en_US"));

}  // namespace
}  // namespace dud::testing
