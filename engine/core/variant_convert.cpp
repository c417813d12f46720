// The conversion table of TDUDVariant: what a value of one base type becomes in another.
#include <cmath>

#include "engine/core/date_text.h"
#include "engine/core/errors.h"
#include "engine/core/number_text.h"
#include "engine/core/text.h"
#include "engine/core/variant_internals.h"
#include "platform/os/locale.h"

namespace dud::variant_internals {
namespace {

// CURRENCY is grouped with the integer and float types, so ConvertValue sends all three families
// to FromNumber.
bool IsNumberType(TDUDBaseFieldType type) { return IsIntegerType(type) || IsFloatType(type) || type == bftCurrency; }

// A day number that must fit the 32-bit DATE encoding.
int32_t DayNumber(int64_t value) {
  // The range checked is INTEGER's, but error 30907 names DATE. A day number beyond 32 bits
  // therefore raises before the cast below could wrap it.
  CheckIntegerRange(value, bftInteger, bftDate);
  return static_cast<int32_t>(value);
}

// For text targets, ANSI to ANSI and wide to wide copy without passing through UTF-8; only mixed
// widths go through UTF-8. Other targets parse the UTF-8 text, and each family raises its own code
// on failure: 30900 integer, 30901 float, 30902 currency, 30903 date, 30904 time, 30905 date-time.
TDUDVariant FromText(const TDUDVariant& value, TDUDBaseFieldType target, int32_t size) {
  const TDUDBaseFieldType source = value.DataType();
  if (IsTextType(target)) {
    if (!IsWideTextType(source) && !IsWideTextType(target)) return MakeAnsiText(target, AnsiTextOf(value), size);
    if (IsWideTextType(source) && IsWideTextType(target)) return MakeWideText(target, WideTextOf(value), size);
    return MakeText(target, Utf8TextOf(value), size);
  }
  // Only CHAR and STRING read the fixed date forms and become BLOBs.
  const bool narrowString = source == bftChar || source == bftString;
  const std::string text = Utf8TextOf(value);
  if (IsIntegerType(target)) {
    const auto number = ParseIntegerText(text);
    if (!number) RaiseError(30900, text);
    // A parsed number that the target integer type cannot hold raises 30907 inside MakeInteger.
    return MakeInteger(target, *number);
  }
  if (IsFloatType(target)) {
    // The point is the separator whatever the locale; the locale's own separator is accepted too,
    // so that a number's text reads back.
    auto number = ParseDecimalText(text, ".");
    // The locale attempt runs only when the point form fails: under a comma locale, "1,5" fails
    // with "." and then reads as 1.5.
    if (!number) number = ParseDecimalText(text, os::EngineLocale().DecimalSeparator());
    if (!number) RaiseError(30901, text);
    return MakeFloat(target, *number);
  }
  switch (target) {
    case bftCurrency: {
      // Unlike the float case, CURRENCY text is read only with the locale's separator.
      const auto amount = ParseDecimalText(text, os::EngineLocale().DecimalSeparator());
      if (!amount) RaiseError(30902, text);
      return MakeFloat(target, *amount);
    }
    case bftLogical: {
      const std::string upper = AsciiUpperCase(text);
      // This never raises: any text other than "1" or "true" in any ASCII case gives false, e.g.
      // "yes" gives false.
      return MakeLogical(upper == "1" || upper == "TRUE");
    }
    case bftDate: {
      std::optional<int32_t> day;
      if (narrowString) {
        // For CHAR and STRING, a fixed date-time form is tried first and only its date is kept;
        // then the fixed date form is tried. Every text type then falls back to the locale's
        // date-time form.
        if (auto stamp = ParseFixedDateTime(text)) day = stamp->date;
        if (!day) day = ParseFixedDate(text);
      }
      if (!day)
        if (auto stamp = ParseLocaleDateTime(text)) day = stamp->date;
      if (!day) RaiseError(30903, text);
      return MakeDate(*day);
    }
    case bftTime: {
      std::optional<int32_t> ms;
      if (narrowString) ms = ParseFixedTime(text);
      if (!ms) ms = ParseLocaleTime(text);
      if (!ms) RaiseError(30904, text);
      return MakeTime(*ms);
    }
    case bftDateTime: {
      std::optional<DateTimeStamp> stamp;
      if (narrowString) {
        // A fixed date alone becomes that day at time 0.
        stamp = ParseFixedDateTime(text);
        if (!stamp)
          if (auto day = ParseFixedDate(text)) stamp = DateTimeStamp{*day, 0};
      }
      if (!stamp) stamp = ParseLocaleDateTime(text);
      if (!stamp) RaiseError(30905, text);
      return MakeDateTime(*stamp);
    }
    case bftBlob: {
      // Wide text and MEMO sources break out of the switch and end as NULL at the bottom.
      if (!narrowString) break;
      // The characters and their terminating zero.
      const std::string_view chars = AnsiTextOf(value);
      TDUDVariant blob(bftBlob);
      // The size counts the terminating zero that c_str supplies, so "ab" gives a 3-byte BLOB.
      // Passing true makes the variant own a copy (false borrows, as the storage tests show), so
      // the temporary string may end with this statement.
      blob.SetData(std::string(chars).c_str(), static_cast<int32_t>(chars.size() + 1), true, bftBlob);
      return blob;
    }
    default: break;
  }
  // Targets without a rule here give NULL of the target type.
  return TDUDVariant(target);
}

// An integer source keeps its exact int64 in `whole` and also fills `real` for float targets.
// Float and CURRENCY sources leave `whole` at 0 and use only `real`.
TDUDVariant FromNumber(const TDUDVariant& value, TDUDBaseFieldType target, int32_t size) {
  const TDUDBaseFieldType source = value.DataType();
  const bool integral = IsIntegerType(source);
  const int64_t whole = integral ? IntegerOf(value) : 0;
  const double real = integral ? static_cast<double>(whole) : FloatOf(value);
  if (IsStringBaseType(target) || target == bftMemo || target == bftWideMemo) {
    const std::string& separator = os::EngineLocale().DecimalSeparator();
    std::string text;
    if (integral)
      text = IntegerText(whole);
    else if (source == bftSingle)
      text = SingleText(static_cast<float>(real), separator);
    else if (source == bftCurrency)
      text = CurrencyText(real, separator);
    else
      text = FloatText(real, 15, separator);
    return MakeText(target, text, size);
  }
  // Integers pass through exactly; reals are truncated toward zero (-2.7 gives -2), and
  // MakeInteger raises 30907 when the target cannot hold the result.
  if (IsIntegerType(target)) return MakeInteger(target, integral ? whole : TruncateToInteger(real, target));
  if (IsFloatType(target) || target == bftCurrency) return MakeFloat(target, real);
  switch (target) {
    // Any nonzero number is true, e.g. 0.001 gives true.
    case bftLogical: return MakeLogical(integral ? whole != 0 : real != 0);
    case bftDate: return MakeDate(DayNumber(integral ? whole : TruncateToInteger(real, bftDate)));
    // MakeTime brings the milliseconds into one day.
    case bftTime: return MakeTime(integral ? whole : TruncateToInteger(real, bftTime));
    case bftDateTime: {
      if (integral) return MakeDateTime({DayNumber(whole), 0});
      // The whole part is the day and the fraction is the share of a day: 2.5 gives day 2 at noon.
      // Because of fabs, -2.5 gives day -2, also at noon.
      const double days = std::trunc(real);
      int64_t day = TruncateToInteger(days, bftDateTime);
      // Truncated milliseconds can still come out as a whole day after rounding of the product.
      int64_t ms = static_cast<int64_t>(std::fabs(real - days) * kMillisecondsPerDay);
      // A product equal to a whole day carries into the next day with time 0.
      if (ms >= kMillisecondsPerDay) {
        ms -= kMillisecondsPerDay;
        ++day;
      }
      return MakeDateTime({DayNumber(day), static_cast<int32_t>(ms)});
    }
    default: return TDUDVariant(target);
  }
}

// Narrow text gets the fixed "True"/"False", which FromText's LOGICAL case reads back. Wide text
// gets the locale's word. Neither is cut to a size, and date and time targets give NULL.
TDUDVariant FromLogical(const TDUDVariant& value, TDUDBaseFieldType target) {
  const bool truth = IntegerOf(value) != 0;
  if (target == bftChar || target == bftString) return MakeText(target, truth ? "True" : "False", 0);
  if (target == bftWideChar || target == bftWideString) return MakeText(target, os::EngineLocale().BooleanText(truth), 0);
  if (IsIntegerType(target)) return MakeInteger(target, truth ? 1 : 0);
  if (IsFloatType(target) || target == bftCurrency) return MakeFloat(target, truth ? 1 : 0);
  return TDUDVariant(target);
}

TDUDVariant FromDate(const TDUDVariant& value, TDUDBaseFieldType target, int32_t size) {
  const int32_t day = static_cast<int32_t>(IntegerOf(value));
  if (IsStringBaseType(target)) return MakeText(target, LocaleDateText(day), size);
  if (IsIntegerType(target)) return MakeInteger(target, day);
  if (IsFloatType(target) || target == bftCurrency) return MakeFloat(target, day);
  switch (target) {
    // Only the empty date is false; every real day number is true.
    case bftLogical: return MakeLogical(day != kEmptyDate);
    case bftTime: return MakeTime(0);  // a date has no time of day: midnight
    case bftDateTime: return MakeDateTime({day, 0});
    default: return TDUDVariant(target);
  }
}

// A time converts as its millisecond count; as DATETIME it gets the empty date as its day.
TDUDVariant FromTime(const TDUDVariant& value, TDUDBaseFieldType target, int32_t size) {
  const int32_t ms = static_cast<int32_t>(IntegerOf(value));
  if (IsStringBaseType(target)) return MakeText(target, LocaleTimeText(ms), size);
  if (IsIntegerType(target)) return MakeInteger(target, ms);
  if (IsFloatType(target) || target == bftCurrency) return MakeFloat(target, ms);
  switch (target) {
    case bftLogical: return MakeLogical(ms != 0);
    case bftDateTime: return MakeDateTime({kEmptyDate, ms});
    default: return TDUDVariant(target);
  }
}

// Integer targets keep only the day. Float targets add the time as a fraction of a day, counting
// the empty date as day 0, so a time-only stamp gives a number below 1. LOGICAL takes the default
// and gives NULL.
TDUDVariant FromDateTime(const TDUDVariant& value, TDUDBaseFieldType target, int32_t size) {
  const DateTimeStamp stamp = StampOf(value);
  if (IsStringBaseType(target)) return MakeText(target, LocaleDateTimeText(stamp), size);
  if (IsIntegerType(target)) return MakeInteger(target, stamp.date);
  if (IsFloatType(target) || target == bftCurrency) {
    const double days = stamp.date == kEmptyDate ? 0.0 : stamp.date;
    return MakeFloat(target, days + static_cast<double>(stamp.time) / kMillisecondsPerDay);
  }
  switch (target) {
    case bftDate: return MakeDate(stamp.date);
    case bftTime: return MakeTime(stamp.time);
    default: return TDUDVariant(target);
  }
}

}  // namespace

TDUDVariant ConvertValue(const TDUDVariant& value, TDUDBaseFieldType target, int32_t size) {
  const TDUDBaseFieldType source = value.DataType();
  // NULL is tested before any type rule, so it converts to NULL of any target, even one with no
  // conversion.
  if (value.IsNull()) return TDUDVariant(target);
  if (source == target) {
    // Equal types copy the bytes; only a declared size can make text shorter.
    if (size > 0 && value.StringLength() > size) return FromText(value, target, size);
    return TDUDVariant(value);
  }
  // Text is tested first, then numbers, then each remaining type.
  if (IsTextType(source)) return FromText(value, target, size);
  if (IsNumberType(source)) return FromNumber(value, target, size);
  switch (source) {
    case bftLogical: return FromLogical(value, target);
    case bftDate: return FromDate(value, target, size);
    case bftTime: return FromTime(value, target, size);
    case bftDateTime: return FromDateTime(value, target, size);
    default: return TDUDVariant(target);  // BLOB, BYTES and VARBYTES become nothing else
  }
}

}  // namespace dud::variant_internals
