// The binary operators of report expressions and their type rules.
#pragma once

#include <cstdint>

#include "report/ev_result.h"

namespace rep {

// The numbers are the operator codes of a prepared expression.
enum class TRepEvOperator : uint8_t {
  Less = 0,
  LessOrEqual = 1,
  Greater = 2,
  GreaterOrEqual = 3,
  Equal = 4,
  NotEqual = 5,
  Add = 6,
  Subtract = 7,
  Or = 8,
  Multiply = 9,
  Divide = 10,
  And = 11,
};

// An error operand gives that error (the left one when both are). Otherwise operands of different
// kinds meet first: an integer with a float becomes a float, any other mix compares or joins the
// text forms. Comparisons give booleans; strings compare byte by byte. Integer arithmetic that
// leaves 32 bits gives the float result instead of wrapping.
TRepEvResult ApplyOperator(TRepEvOperator op, const TRepEvResult& left, const TRepEvResult& right);

// The boolean negation; any other kind gives "Invalid use of NOT", an error its own message.
TRepEvResult ApplyNot(const TRepEvResult& operand);

}  // namespace rep
