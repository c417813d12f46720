/*
 * Evaluates the date and time functions: current date, time or both, text parsed into a date or
 * time by pattern, a value formatted as text by pattern, and extraction of one date or time part.
 * The node's kind selects the branch in both GetValue and GetDataType. formater_ holds the pattern
 * for parsing and formatting, and part_ holds the part for extraction.
 */
#include "engine/sql/expr/expr_node_date.h"

#include <algorithm>

#include "engine/core/calendar.h"
#include "engine/core/errors.h"
#include "platform/os/clock.h"

namespace dud {
namespace {

// Time is milliseconds since midnight, with seconds capped at 59. Example: 13:05:07.250 gives
// ((13*60+5)*60+7)*1000+250 = 47107250. A date the calendar rejects becomes kDateDelta.
DateTimeStamp CurrentStamp() {
  const os::DateTimeParts now = os::CurrentDateTime();
  const int32_t day = DayNumberFromCivil(now.year, now.month, now.day).value_or(kDateDelta);
  return {day, ((now.hour * 60 + now.minute) * 60 + std::min(now.second, 59)) * 1000 + now.millisecond};
}

}  // namespace

// A function with no operand gets an empty pattern.
TDUDExprNodeDateFunction::TDUDExprNodeDateFunction(TDUDExprKind kind)
    : TDUDExprNode(kind, {}), formater_("") {}

TDUDExprNodeDateFunction::TDUDExprNodeDateFunction(TDUDExprKind kind, TDUDExprNodePtr operand,
                                                   std::string_view pattern)
    : TDUDExprNode(kind, MakeOperands(std::move(operand))), formater_(pattern) {}

TDUDExprNodeDateFunction::TDUDExprNodeDateFunction(TDUDExtractPart part, TDUDExprNodePtr operand)
    : TDUDExprNode(ekExtract, MakeOperands(std::move(operand))), formater_(""), part_(part) {}

const TDUDVariant& TDUDExprNodeDateFunction::GetValue() {
  switch (Kind()) {
    case ekNow:
      // A fresh typed variant on each call, so no type is left over from an earlier result.
      result_ = TDUDVariant(bftDateTime);
      result_.SetDateTime(CurrentStamp());
      break;
    case ekCurrentDate:
      result_ = TDUDVariant(bftDate);
      result_.SetDate(CurrentStamp().date);
      break;
    case ekCurrentTime:
      result_ = TDUDVariant(bftTime);
      result_.SetTime(CurrentStamp().time);
      break;
    case ekToDate:
      ToDate(ValueOf(0));
      break;
    case ekToString: {
      const TDUDVariant& value = ValueOf(0);
      result_ = TDUDVariant(bftString);
      // A NULL input leaves the fresh string value unset.
      if (!value.IsNull()) result_.SetString(formater_.FormatValue(value));
      break;
    }
    case ekExtract:
      Extract(ValueOf(0));
      break;
    default:
      RaiseError(30130, ExprKindName(Kind()));
  }
  return result_;
}

void TDUDExprNodeDateFunction::ToDate(const TDUDVariant& text) {
  if (text.IsNull()) {
    SetNullResult(BaseTypeOf(formater_.ResultType()));
    return;
  }
  const DateTimeStamp stamp = formater_.ParseStamp(text.AsString());
  // kDateDelta as the date means a time only and time 0 means a date only. So a parsed datetime at
  // exactly midnight comes back as a DATE.
  if (stamp.date == kDateDelta) {
    result_ = TDUDVariant(bftTime);
    result_.SetTime(stamp.time);
  } else if (stamp.time == 0) {
    result_ = TDUDVariant(bftDate);
    result_.SetDate(stamp.date);
  } else {
    result_ = TDUDVariant(bftDateTime);
    result_.SetDateTime(stamp);
  }
}

void TDUDExprNodeDateFunction::Extract(const TDUDVariant& value) {
  result_ = TDUDVariant(bftWord);
  // A NULL input leaves the fresh WORD value unset.
  if (value.IsNull()) return;
  int part = 0;
  if (part_ == TDUDExtractPart::Year || part_ == TDUDExtractPart::Month || part_ == TDUDExtractPart::Day) {
    const CivilDate date = CivilFromDayNumber(value.AsDate());
    part = part_ == TDUDExtractPart::Year    ? static_cast<int>(date.year)
           : part_ == TDUDExtractPart::Month ? date.month
                                             : date.day;
  } else {
    // Example: 47107250 ms gives 47107 s, so hour 13, minute 785 % 60 = 5 and second 7.
    const int32_t seconds = value.AsTime() / 1000;
    part = part_ == TDUDExtractPart::Hour     ? seconds / 3600
           : part_ == TDUDExtractPart::Minute ? seconds / 60 % 60
                                              : seconds % 60;
  }
  result_.SetWord(static_cast<uint16_t>(part));
}

TDUDAdvancedFieldType TDUDExprNodeDateFunction::GetDataType() const {
  switch (Kind()) {
    case ekNow:
      return aftDateTime;
    case ekCurrentDate:
      return aftDate;
    case ekCurrentTime:
      return aftTime;
    case ekToDate:
      // The type depends on the pattern held by formater_.
      return formater_.ResultType();
    case ekToString:
      return aftString;
    case ekExtract:
      return aftWord;
    default:
      return TDUDExprNode::GetDataType();
  }
}

int32_t TDUDExprNodeDateFunction::GetDataSize() const {
  // Only formatting to text has a size, the pattern's maximum length.
  return Kind() == ekToString ? formater_.MaxLength() : 0;
}

}  // namespace dud
