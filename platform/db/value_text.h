// Field values as text in the engine locale: numbers in the shortest general form, money in the
// locale's currency format, dates and times in the locale's formats; and the reverse parsing for
// text typed into fields. Never the C library's locale (the UI toolkit sets it for the process).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace db {

// At most 15 significant digits, trailing zeros dropped, the locale's decimal separator; very large
// or small magnitudes in scientific notation ("1,5E+20").
std::string FloatText(double value);
// Decimal text with the locale's decimal separator (a '.' is accepted too), an optional sign and
// exponent, blanks around it; nothing for anything else.
std::optional<double> ParseFloatText(std::string_view text);
std::optional<int64_t> ParseIntegerText(std::string_view text);

// The amount in the locale's currency format ("€ 1.234,50" in nl_BE).
std::string CurrencyText(double amount);

// Date-time values are days since 1899-12-30 with the time of day as the fraction. The date is the
// floor of the value (so negative values lie before 1899-12-30 with a positive time of day), and a
// time that rounds to a whole day carries into the next date.
std::string DateText(double dateTime);      // short date format
std::string TimeText(double dateTime);      // long time format
std::string DateTimeText(double dateTime);  // date, and the time when it is not midnight

// Parsing in the order of the locale's short date format (day, month, year as numbers with any
// separators) and "H:NN[:SS]" times; nothing for text that is no valid date or time.
std::optional<double> ParseDateText(std::string_view text);
std::optional<double> ParseTimeText(std::string_view text);
// A date, optionally followed by a blank and a time.
std::optional<double> ParseDateTimeText(std::string_view text);

// Calendar arithmetic on the same scale.
struct CivilDateTime {
  int year, month, day, hour, minute, second, millisecond;
  int dayOfWeek;  // 1 = Sunday ... 7 = Saturday
};
CivilDateTime DecodeDateTime(double dateTime);
// Nothing for a month or day out of range.
std::optional<double> EncodeDate(int year, int month, int day);
std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond);

}  // namespace db
