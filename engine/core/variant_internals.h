// Helpers shared by the parts of TDUDVariant: reading a value's bytes as a number, text or
// stamp, and making values of a type from them. Callers check the type family first; the
// readers never read past DataSize().
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/core/variant.h"

namespace dud::variant_internals {

bool IsIntegerType(TDUDBaseFieldType type);  // SHORTINT .. CARDINAL
bool IsFloatType(TDUDBaseFieldType type);    // SINGLE, FLOAT, EXTENDED
bool IsTextType(TDUDBaseFieldType type);     // the string types and MEMO, WIDEMEMO
bool IsWideTextType(TDUDBaseFieldType type);  // WIDECHAR, WIDESTRING, WIDEMEMO

// Integer types, DATE and TIME: the stored number; LOGICAL: 1 or 0.
int64_t IntegerOf(const TDUDVariant& value);
// Float types and CURRENCY.
double FloatOf(const TDUDVariant& value);
DateTimeStamp StampOf(const TDUDVariant& value);
// Text types: the characters before the terminating zero (or the end of the bytes).
std::string_view AnsiTextOf(const TDUDVariant& value);
std::u16string WideTextOf(const TDUDVariant& value);
std::string Utf8TextOf(const TDUDVariant& value);

bool IntegerFits(TDUDBaseFieldType type, int64_t value);
// Raises 30907, naming `reportedType`, when `rangeType` (an integer type) cannot hold the number.
void CheckIntegerRange(int64_t value, TDUDBaseFieldType rangeType, TDUDBaseFieldType reportedType);
// An integer-typed value; raises 30907 when the type cannot hold the number.
TDUDVariant MakeInteger(TDUDBaseFieldType type, int64_t value);
// The number truncated toward zero; raises 30908 for a number no integer type holds.
int64_t TruncateToInteger(double value, TDUDBaseFieldType target);
// A float-typed value or CURRENCY; SINGLE raises 30908 when the number is beyond its range.
TDUDVariant MakeFloat(TDUDBaseFieldType type, double value);
// A text-typed value cut to `maxChars` characters (0: no limit); empty text gives NULL.
TDUDVariant MakeText(TDUDBaseFieldType type, std::string_view utf8, int32_t maxChars);
TDUDVariant MakeAnsiText(TDUDBaseFieldType type, std::string_view win1252, int32_t maxChars);
TDUDVariant MakeWideText(TDUDBaseFieldType type, std::u16string_view text, int32_t maxChars);
TDUDVariant MakeDate(int32_t dayNumber);
// Milliseconds brought into one day (a time of day never reaches 24:00).
TDUDVariant MakeTime(int64_t milliseconds);
TDUDVariant MakeDateTime(DateTimeStamp stamp);
TDUDVariant MakeLogical(bool value);

// The value converted to the type; the conversion table lives in variant_convert.cpp.
TDUDVariant ConvertValue(const TDUDVariant& value, TDUDBaseFieldType target, int32_t size);

}  // namespace dud::variant_internals
