/*
 * Evaluates the elements of a prepared expression that are not library functions. An operator
 * takes its two operands from the list and hands them to ApplyOperator. A field element looks its
 * field up by name on every call and converts it through FieldValue. A wrapper passes the call on
 * to its environment's named entry. Every failure comes back as an error result, not an exception.
 */
#include "report/evaluator_elements.h"

#include <exception>
#include <limits>

#include "platform/db/dataset.h"
#include "platform/db/field.h"
#include "report/evaluator_environment.h"

namespace rep {
namespace {

TRepEvResult FieldValue(const db::TField& field) {
  // A null reads as the empty value of its kind (0, "", false).
  switch (field.DataType()) {
    case db::ftString:
    case db::ftFixedChar:
    case db::ftWideString:
      return field.AsString();
    case db::ftSmallint:
    case db::ftInteger:
    case db::ftWord:
    case db::ftAutoInc:
      return field.AsInteger();
    case db::ftLargeint: {
      const int64_t value = field.AsLargeInt();
      // A 64-bit value outside the int32 range, such as 3000000000, becomes the float 3e9 so it is
      // not cut short.
      if (value < std::numeric_limits<int32_t>::min() || value > std::numeric_limits<int32_t>::max()) {
        return static_cast<double>(value);
      }
      return static_cast<int32_t>(value);
    }
    case db::ftFloat:
    case db::ftCurrency:
    case db::ftBCD:
    case db::ftFMTBcd:
      return field.AsFloat();
    case db::ftBoolean:
      return field.AsBoolean();
    case db::ftDate:
    case db::ftTime:
    case db::ftDateTime:
    case db::ftTimeStamp:
      return field.DisplayText();
    default:
      return TRepEvResult::Error("Field " + field.FieldName() + " is of unknown type");
  }
}

}  // namespace

TRepEvResult TRepEvElementOperator::Value(TRepFiFo& list) {
  // The left operand's elements come first in the prefix list, so it is taken first. Both operands
  // are taken even when the left one is an error, which keeps the list position right for later
  // elements.
  const TRepEvResult left = list.EvaluateNext();
  const TRepEvResult right = list.EvaluateNext();
  return ApplyOperator(op_, left, right);
}

TRepEvResult TRepEvElementDataField::Value(TRepFiFo&) {
  try {
    const db::TField* field = dataSet_.FindField(fieldName_);
    // A missing field gives the same message as an unknown function name.
    if (field == nullptr) return TRepEvResult::Error(RepUnknownFunctionText(fieldName_));
    return FieldValue(*field);
  } catch (const std::exception& error) {
    // The evaluator never raises: a field that cannot be read gives an error result.
    return TRepEvResult::Error(error.what());
  }
}

TRepEvResult TRepEvElementWrapper::Value(TRepFiFo&) { return environment_.Value(name_); }

}  // namespace rep
