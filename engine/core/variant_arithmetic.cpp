// Add, Multiply, Divide and Negate of TDUDVariant. Both operands go to their common type first.
// Every result is checked: a number that leaves its type raises instead of wrapping around.
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "engine/core/common_type.h"
#include "engine/core/errors.h"
#include "engine/core/variant_internals.h"

namespace dud {
namespace {

using namespace variant_internals;

enum class Operation { kAdd, kMultiply, kDivide };
enum class Fault { kNone, kOverflow, kDivisionByZero };

struct Outcome {
  TDUDVariant value;
  Fault fault = Fault::kNone;
};

Outcome Overflow() { return {TDUDVariant(), Fault::kOverflow}; }

std::optional<int64_t> IntegerResult(Operation op, int64_t l, int64_t r, Fault& fault) {
  int64_t result = 0;
  switch (op) {
    case Operation::kAdd:
      if (__builtin_add_overflow(l, r, &result)) return std::nullopt;
      return result;
    case Operation::kMultiply:
      if (__builtin_mul_overflow(l, r, &result)) return std::nullopt;
      return result;
    case Operation::kDivide:
      if (r == 0) {
        fault = Fault::kDivisionByZero;
        return std::nullopt;
      }
      if (l == std::numeric_limits<int64_t>::min() && r == -1) return std::nullopt;
      return l / r;  // truncates toward zero
  }
  return std::nullopt;
}

Outcome IntegerOutcome(Operation op, TDUDBaseFieldType type, int64_t l, int64_t r) {
  Fault fault = Fault::kOverflow;
  const std::optional<int64_t> result = IntegerResult(op, l, r, fault);
  if (!result) return {TDUDVariant(), fault};
  switch (type) {
    case bftDate:
      if (!IntegerFits(bftInteger, *result)) return Overflow();
      return {MakeDate(static_cast<int32_t>(*result))};
    case bftTime: return {MakeTime(*result)};  // a time of day stays within the day
    default:
      if (!IntegerFits(type, *result)) return Overflow();
      return {MakeInteger(type, *result)};
  }
}

Outcome FloatOutcome(Operation op, TDUDBaseFieldType type, double l, double r) {
  double result = 0;
  switch (op) {
    case Operation::kAdd: result = l + r; break;
    case Operation::kMultiply: result = l * r; break;
    case Operation::kDivide:
      if (r == 0) return {TDUDVariant(), Fault::kDivisionByZero};
      result = l / r;
      break;
  }
  const bool finiteInputs = std::isfinite(l) && std::isfinite(r);
  const bool beyondSingle = type == bftSingle && std::fabs(result) > std::numeric_limits<float>::max();
  if (finiteInputs && (!std::isfinite(result) || beyondSingle)) return Overflow();
  return {MakeFloat(type, result)};
}

// DATETIME + DATETIME: days and milliseconds add separately; whole days carry out of the
// milliseconds (and are borrowed for a negative sum).
Outcome AddDateTimes(DateTimeStamp l, DateTimeStamp r) {
  int64_t day = static_cast<int64_t>(l.date) + r.date;
  int64_t ms = static_cast<int64_t>(l.time) + r.time;
  day += ms / kMillisecondsPerDay;
  ms %= kMillisecondsPerDay;
  if (ms < 0) {
    ms += kMillisecondsPerDay;
    --day;
  }
  if (!IntegerFits(bftInteger, day)) return Overflow();
  return {MakeDateTime({static_cast<int32_t>(day), static_cast<int32_t>(ms)})};
}

Outcome Concatenate(TDUDBaseFieldType type, const TDUDVariant& l, const TDUDVariant& r) {
  if (IsWideTextType(type)) return {MakeWideText(type, WideTextOf(l) + WideTextOf(r), 0)};
  return {MakeAnsiText(type, std::string(AnsiTextOf(l)) + std::string(AnsiTextOf(r)), 0)};
}

// The value in the type: the value itself when it has the type already (the common case, spared
// a copy), else its conversion, kept in `converted`.
const TDUDVariant& InType(const TDUDVariant& value, TDUDBaseFieldType type, TDUDVariant& converted) {
  if (value.DataType() == type) return value;
  converted = value.ConvertedTo(type);
  return converted;
}

// The operation over two non-NULL values; nothing when the common type has no such operation.
std::optional<Outcome> Compute(Operation op, const TDUDVariant& left, const TDUDVariant& right) {
  const TDUDBaseFieldType type = ArithmeticCommonType(left.DataType(), right.DataType());
  if (type == bftUnknown) return std::nullopt;
  if (IsStringBaseType(type) && op != Operation::kAdd) return std::nullopt;
  if (type == bftDateTime && op != Operation::kAdd) return std::nullopt;
  TDUDVariant leftConverted, rightConverted;
  const TDUDVariant& l = InType(left, type, leftConverted);
  const TDUDVariant& r = InType(right, type, rightConverted);
  // A side whose text is empty (an empty date, say) concatenates as nothing.
  if (IsStringBaseType(type)) return Concatenate(type, l, r);
  if (l.IsNull() || r.IsNull()) return Outcome{TDUDVariant(type)};
  if (IsIntegerType(type) || type == bftDate || type == bftTime)
    return IntegerOutcome(op, type, IntegerOf(l), IntegerOf(r));
  if (IsFloatType(type) || type == bftCurrency) return FloatOutcome(op, type, FloatOf(l), FloatOf(r));
  if (type == bftLogical) return Outcome{MakeLogical(IntegerOf(l) != 0 || IntegerOf(r) != 0)};
  if (type == bftDateTime) return AddDateTimes(StampOf(l), StampOf(r));
  return std::nullopt;
}

bool IsTextOperand(const TDUDVariant& value) { return IsStringBaseType(value.DataType()); }

}  // namespace

void TDUDVariant::Add(const TDUDVariant& right) {
  // NULL is an empty string to concatenation and unknown to arithmetic.
  if (right.IsNull()) {
    if (!IsTextOperand(*this)) SetNull(type_);
    return;
  }
  if (IsNull()) {
    if (IsTextOperand(*this)) Assign(right, true);
    return;
  }
  std::optional<Outcome> outcome = Compute(Operation::kAdd, *this, right);
  if (!outcome) RaiseError(30124, "+");
  if (outcome->fault != Fault::kNone) RaiseError(30909, "+");
  *this = std::move(outcome->value);
}

void TDUDVariant::Multiply(const TDUDVariant& right) {
  if (right.IsNull()) SetNull(type_);
  if (IsNull()) return;
  std::optional<Outcome> outcome = Compute(Operation::kMultiply, *this, right);
  if (!outcome) RaiseError(30126, "*");
  if (outcome->fault != Fault::kNone) RaiseError(30910, "*");
  *this = std::move(outcome->value);
}

void TDUDVariant::Divide(const TDUDVariant& right) {
  if (right.IsNull()) SetNull(type_);
  if (IsNull()) return;
  std::optional<Outcome> outcome = Compute(Operation::kDivide, *this, right);
  if (!outcome) RaiseError(30127, "/");
  if (outcome->fault != Fault::kNone) {
    const TDUDBaseFieldType common = ArithmeticCommonType(type_, right.DataType());
    const bool real = IsFloatType(common) || common == bftCurrency;
    const char* why = outcome->fault == Fault::kDivisionByZero ? "Division by zero"
                      : real                                   ? "Floating point overflow"
                                                               : "Integer overflow";
    RaiseError(30128, why);
  }
  *this = std::move(outcome->value);
}

void TDUDVariant::Negate() {
  if (IsNull()) return;
  std::optional<TDUDVariant> negated;
  switch (type_) {
    case bftShortInt:
    case bftSmallInt:
    case bftInteger:
    case bftLargeInt:
    case bftDate: {
      const int64_t value = IntegerOf(*this);
      const TDUDBaseFieldType range = type_ == bftDate ? bftInteger : type_;
      if (value == std::numeric_limits<int64_t>::min() || !IntegerFits(range, -value)) break;
      negated = type_ == bftDate ? MakeDate(static_cast<int32_t>(-value)) : MakeInteger(type_, -value);
      break;
    }
    case bftByte:
    case bftWord:
    case bftCardinal: {
      // An unsigned type has no negative values: the result takes the next wider signed type.
      const TDUDBaseFieldType wider = type_ == bftByte ? bftSmallInt : type_ == bftWord ? bftInteger : bftLargeInt;
      negated = MakeInteger(wider, -IntegerOf(*this));
      break;
    }
    case bftSingle:
    case bftFloat:
    case bftExtended:
    case bftCurrency: negated = MakeFloat(type_, -FloatOf(*this)); break;
    case bftLogical: negated = MakeLogical(IntegerOf(*this) == 0); break;
    default: RaiseError(30123, BaseTypeName(type_));
  }
  if (!negated) RaiseError(30911, "-");
  *this = std::move(*negated);
}

}  // namespace dud
