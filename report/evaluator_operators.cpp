/*
 * Implements the binary operators and NOT over evaluation results. ApplyOperator passes an error
 * operand straight through, then picks a helper by the operands' kinds. Mixed numeric kinds go to
 * Floats and any other mix goes to Strings on the text forms. Operands of the same kind go to
 * Integers, Floats, Strings or Booleans. Each helper turns an operator its kind does not support
 * into an error message built from Symbol or Verb, and all comparisons share Compare.
 */
#include "report/evaluator_operators.h"

#include <compare>
#include <limits>
#include <string>

namespace rep {
namespace {

const char* Symbol(TRepEvOperator op) {
  switch (op) {
    case TRepEvOperator::Less:
      return "<";
    case TRepEvOperator::LessOrEqual:
      return "<=";
    case TRepEvOperator::Greater:
      return ">";
    case TRepEvOperator::GreaterOrEqual:
      return ">=";
    case TRepEvOperator::Equal:
      return "=";
    case TRepEvOperator::NotEqual:
      return "<>";
    case TRepEvOperator::Add:
      return "+";
    case TRepEvOperator::Subtract:
      return "-";
    case TRepEvOperator::Or:
      return "OR";
    case TRepEvOperator::Multiply:
      return "*";
    case TRepEvOperator::Divide:
      return "/";
    case TRepEvOperator::And:
      return "AND";
  }
  return "?";
}

// The verb of "Cannot %s %s expressions".
const char* Verb(TRepEvOperator op) {
  switch (op) {
    case TRepEvOperator::Add:
      return "add";
    case TRepEvOperator::Subtract:
      return "subtract";
    case TRepEvOperator::Multiply:
      return "multiply";
    default:
      return "divide";
  }
}

// These tests rely on the enum's numbering: the six comparisons are codes 0 to 5 and the four
// orderings are 0 to 3, so reordering the enum changes them.
bool IsComparison(TRepEvOperator op) { return static_cast<uint8_t>(op) <= static_cast<uint8_t>(TRepEvOperator::NotEqual); }
bool IsOrdering(TRepEvOperator op) { return static_cast<uint8_t>(op) <= static_cast<uint8_t>(TRepEvOperator::GreaterOrEqual); }
bool IsLogical(TRepEvOperator op) { return op == TRepEvOperator::Or || op == TRepEvOperator::And; }

TRepEvResult NotCompatible(TRepEvOperator op, const char* kind) {
  return TRepEvResult::Error(std::string("Operator ") + Symbol(op) + " is not compatible with " + kind + " expressions");
}

TRepEvResult Cannot(TRepEvOperator op, const char* kind) {
  return TRepEvResult::Error(std::string("Cannot ") + Verb(op) + " " + kind + " expressions");
}

TRepEvResult Compare(TRepEvOperator op, std::partial_ordering order) {
  switch (op) {
    case TRepEvOperator::Less:
      // When a float is NaN the order is unordered, which makes every test here false except
      // NotEqual, which is true.
      return order < 0;
    case TRepEvOperator::LessOrEqual:
      return order <= 0;
    case TRepEvOperator::Greater:
      return order > 0;
    case TRepEvOperator::GreaterOrEqual:
      return order >= 0;
    case TRepEvOperator::Equal:
      return order == 0;
    default:
      return order != 0;
  }
}

// 32-bit integer arithmetic; a result outside 32 bits becomes a float, as a literal too large for
// 32 bits does.
TRepEvResult Integers(TRepEvOperator op, int32_t a, int32_t b) {
  int64_t wide = 0;
  switch (op) {
    case TRepEvOperator::Add:
      // Widening to 64 bits first keeps the result exact: 2147483647 + 1 gives 2147483648, which
      // the check below turns into a float.
      wide = int64_t{a} + b;
      break;
    case TRepEvOperator::Subtract:
      wide = int64_t{a} - b;
      break;
    case TRepEvOperator::Multiply:
      wide = int64_t{a} * b;
      break;
    case TRepEvOperator::Divide:
      if (b == 0) return TRepEvResult::Error("Cannot divide by 0");
      // Dividing two integers gives a float, so 7 / 2 gives 3.5, not 3.
      return static_cast<double>(a) / b;
    case TRepEvOperator::Or:
      // On two integers OR and AND work bitwise: 6 OR 3 gives 7 and 6 AND 3 gives 2.
      return a | b;
    case TRepEvOperator::And:
      return a & b;
    default:
      return Compare(op, a <=> b);
  }
  if (wide < std::numeric_limits<int32_t>::min() || wide > std::numeric_limits<int32_t>::max()) {
    return static_cast<double>(wide);
  }
  return static_cast<int32_t>(wide);
}

TRepEvResult Floats(TRepEvOperator op, double a, double b) {
  switch (op) {
    case TRepEvOperator::Add:
      return a + b;
    case TRepEvOperator::Subtract:
      return a - b;
    case TRepEvOperator::Multiply:
      return a * b;
    case TRepEvOperator::Divide:
      if (b == 0) return TRepEvResult::Error("Cannot divide by 0");
      return a / b;
    case TRepEvOperator::Or:
    case TRepEvOperator::And:
      return NotCompatible(op, "numeric");
    default:
      return Compare(op, a <=> b);
  }
}

TRepEvResult Strings(TRepEvOperator op, const std::string& a, const std::string& b) {
  if (op == TRepEvOperator::Add) return a + b;
  if (IsLogical(op)) return NotCompatible(op, "string");
  // Once Add and the logical operators are handled, only Subtract, Multiply and Divide reach this
  // line, and Verb has a word for each of them.
  if (!IsComparison(op)) return Cannot(op, "string");
  // std::string compares its bytes as unsigned char, so UTF-8 texts order by code point.
  return Compare(op, a.compare(b) <=> 0);
}

TRepEvResult Booleans(TRepEvOperator op, bool a, bool b) {
  switch (op) {
    case TRepEvOperator::Or:
      return a || b;
    case TRepEvOperator::And:
      return a && b;
    case TRepEvOperator::Equal:
      return a == b;
    case TRepEvOperator::NotEqual:
      return a != b;
    default:
      // Ordering operators get the compatibility message, while arithmetic gets a Cannot message,
      // so adding two booleans gives "Cannot add boolean expressions".
      return IsOrdering(op) ? NotCompatible(op, "boolean") : Cannot(op, "boolean");
  }
}

}  // namespace

TRepEvResult ApplyOperator(TRepEvOperator op, const TRepEvResult& left, const TRepEvResult& right) {
  if (left.IsError()) return left;
  if (right.IsError()) return right;
  if (left.Kind() != right.Kind()) {
    if (left.IsNumeric() && right.IsNumeric()) return Floats(op, left.AsNumber(), right.AsNumber());
    // An integer with a string, or a boolean with a number, is joined or compared as text.
    return Strings(op, left.Text(), right.Text());
  }
  switch (left.Kind()) {
    case TRepEvKind::Integer:
      return Integers(op, left.AsInteger(), right.AsInteger());
    case TRepEvKind::Float:
      return Floats(op, left.AsFloat(), right.AsFloat());
    case TRepEvKind::String:
      return Strings(op, left.AsString(), right.AsString());
    // Only booleans can reach this case, since error operands returned above.
    default:
      return Booleans(op, left.AsBoolean(), right.AsBoolean());
  }
}

TRepEvResult ApplyNot(const TRepEvResult& operand) {
  if (operand.IsError()) return operand;
  if (operand.Kind() != TRepEvKind::Boolean) return TRepEvResult::Error("Invalid use of NOT");
  return !operand.AsBoolean();
}

}  // namespace rep
