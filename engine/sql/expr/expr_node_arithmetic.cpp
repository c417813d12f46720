/*
 * Evaluates arithmetic expressions. + and * fold across every operand in order using the value
 * type's own Add and Multiply; negation and / work on the first operand, / against the second. The
 * function kinds turn one operand into a double and route the result through two helpers:
 * FloatValue maps a non-finite result to NULL, and IntegerOf forces an INTEGER. The declared type
 * for each kind comes from a separate switch, and the NULL result of a function is built from that
 * type.
 */
#include "engine/sql/expr/expr_node_arithmetic.h"

#include <cmath>

#include "engine/core/errors.h"
#include "platform/os/random.h"

namespace dud {
namespace {

// The range check depends on the enum order, where ekAdd through ekDivide include ekNegate and
// ekMultiply; any kind outside that range goes to EvaluateFunction.
bool IsOperator(TDUDExprKind kind) {
  return kind >= ekAdd && kind <= ekDivide;
}

TDUDVariant IntegerOf(double value) {
  // The value is carried as FLOAT first and then converted, so the integer range check happens in
  // ConvertTo and not in a plain C++ cast.
  TDUDVariant result(bftFloat);
  result.SetFloat(value);
  result.ConvertTo(bftInteger);  // raises for a number beyond INTEGER
  return result;
}

TDUDVariant FloatValue(double value) {
  TDUDVariant result(bftFloat);
  // When the value is NaN or infinite the variant is never set and stays a NULL FLOAT; for example
  // SQRT(-1) gives NaN, and so NULL.
  if (std::isfinite(value)) result.SetFloat(value);
  return result;
}

}  // namespace

TDUDExprNodeArithmetic::TDUDExprNodeArithmetic(TDUDExprKind kind, TDUDExprNodes operands)
    : TDUDExprNode(kind, std::move(operands)) {}

const TDUDVariant& TDUDExprNodeArithmetic::GetValue() {
  if (IsOperator(Kind())) {
    EvaluateOperators();
  } else {
    EvaluateFunction();
  }
  return result_;
}

void TDUDExprNodeArithmetic::EvaluateOperators() {
  // The working value is a copy of the first operand, so folding into it leaves the operand node's
  // own result untouched.
  TDUDVariant value(ValueOf(0));
  switch (Kind()) {
    case ekAdd:
      for (int i = 1; i < OperandCount(); ++i) value.Add(ValueOf(i));
      break;
    case ekNegate:
      value.Negate();
      break;
    case ekMultiply:
      for (int i = 1; i < OperandCount(); ++i) value.Multiply(ValueOf(i));
      break;
    case ekDivide:
      // Only the second operand is used as the divisor, even if more operands exist.
      value.Divide(ValueOf(1));
      break;
    default:
      break;
  }
  result_ = std::move(value);
}

void TDUDExprNodeArithmetic::EvaluateFunction() {
  const TDUDVariant& operand = ValueOf(0);
  // Every function, POWER included, returns NULL of its declared type when its first operand is
  // NULL; an unknown kind therefore raises only for a non-NULL operand.
  if (operand.IsNull()) {
    SetNullResult(BaseTypeOf(GetDataType()));
    return;
  }
  const double x = operand.AsFloat();
  switch (Kind()) {
    case ekDud: {
      TDUDVariant value(operand);
      // DUD and SQR keep the operand's own type by working on a copy of the variant, not on the
      // double `x`.
      if (x < 0) value.Negate();
      result_ = std::move(value);
      break;
    }
    case ekSqr: {
      TDUDVariant value(operand);
      value.Multiply(operand);
      result_ = std::move(value);
      break;
    }
    case ekAcos:
      result_ = FloatValue(std::acos(x));
      break;
    case ekAsin:
      result_ = FloatValue(std::asin(x));
      break;
    case ekAtan:
      result_ = FloatValue(std::atan(x));
      break;
    case ekCos:
      result_ = FloatValue(std::cos(x));
      break;
    case ekSin:
      result_ = FloatValue(std::sin(x));
      break;
    case ekExp:
      result_ = FloatValue(std::exp(x));
      break;
    case ekLog:
      result_ = FloatValue(std::log(x));
      break;
    case ekSqrt:
      result_ = FloatValue(std::sqrt(x));
      break;
    case ekPower: {
      const TDUDVariant& exponent = ValueOf(1);
      // A NULL exponent gives a NULL FLOAT; otherwise the power passes through FloatValue, so
      // POWER(-8, 0.5) yields NaN and becomes NULL.
      result_ = exponent.IsNull() ? TDUDVariant(bftFloat) : FloatValue(std::pow(x, exponent.AsFloat()));
      break;
    }
    case ekCeil:
      result_ = IntegerOf(std::ceil(x));
      break;
    case ekFloor:
      result_ = IntegerOf(std::floor(x));
      break;
    case ekRound:
      result_ = IntegerOf(std::nearbyint(x));
      break;  // the default rounding: halves to even
    case ekSign:
      // The literal 1, -1 or 0 is converted to FLOAT and then to INTEGER, so SIGN's result is
      // always an INTEGER whatever type the operand has.
      result_ = IntegerOf(x > 0 ? 1 : x < 0 ? -1 : 0);
      break;
    case ekRand: {
      const int32_t limit = operand.AsInteger();
      // RAND reads its operand as an integer, not as `x`; a limit of zero or below gives 0 without
      // calling the generator, and RAND(6) gives a value from 0 to 5.
      result_ = IntegerOf(limit > 0 ? os::RandomBelow(static_cast<uint32_t>(limit)) : 0);
      break;
    }
    default:
      RaiseError(30121, ExprKindName(Kind()));
  }
}

TDUDAdvancedFieldType TDUDExprNodeArithmetic::GetDataType() const {
  switch (Kind()) {
    case ekAdd:
    case ekNegate:
    case ekMultiply:
    case ekDivide:
      // The operator kinds take their declared type from the base class; this switch only chooses
      // the function results.
      return TDUDExprNode::GetDataType();
    case ekDud:
    case ekSqr:
      return Operand(0).GetDataType();
    case ekCeil:
    case ekFloor:
    case ekRand:
    case ekRound:
    case ekSign:
      return aftInteger;
    default:
      return aftFloat;
  }
}

}  // namespace dud
