// Formats and parses date/time values with a pattern of date words (the SQL TOSTRING and TODATE
// functions, and the locale's own date and time formats).
//
// Pattern words, matched case-insensitively, the longest first (at most 5 letters):
//   YYYY YEAR  4-digit year          YY  2-digit year (parsing: 00-29 are 20xx, 30-99 19xx)
//   Q          quarter 1-4 (parsing: the quarter's first month)
//   MONTH MON  long / short month name            MM M   month with / without leading zero
//   RM         month in Roman numerals
//   DAY DDD    long / short day name              DD D   day of month with / without zero
//   DY         day of the year (1 = 1 January)    DW     day of the week, 1 = Sunday
//   HH HH12 / H H12   hour on the 12-hour clock (1-12) with / without leading zero
//   HH24 / H24        hour 0-23 with / without leading zero
//   NN N  minute      SS S  second      AMPM  "AM" or "PM"
// Text between single or double quotes is literal, as is any character that starts no word.
// Parsing reads fixed-width words digit by digit ("DD" two digits; "D" one or two), names and Roman
// months as the locale spells them (ignoring case), and skips as many characters as a literal has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/field_types.h"
#include "engine/core/value_encoding.h"

namespace dud {

class TDUDVariant;

class TDateFormater {
 public:
  // `pattern` is UTF-8; it is cut into words once.
  explicit TDateFormater(std::string_view pattern);

  // The value (converted to DATETIME) as text, UTF-8; NULL gives an empty text.
  std::string FormatValue(const TDUDVariant& value) const;
  std::string FormatStamp(DateTimeStamp stamp) const;

  // Reads text written in the pattern; returns a platform date value (days since 1899-12-30).
  // A date that the text leaves without year, month or day is 1899-12-30. Raises 30129 when an
  // AMPM word reads something else, and 30906 when the text does not fit the pattern or names an
  // impossible date or time.
  double ParseText(std::string_view text) const;
  DateTimeStamp ParseStamp(std::string_view text) const;
  // The reading of the locale's formats: as ParseStamp, but every number word reads 1 or 2 digits
  // (a year 1 to 4, where 1 or 2 digits follow the YY rule), and a failure gives nothing.
  std::optional<DateTimeStamp> ParseLenient(std::string_view text) const;

  // The longest text FormatValue can give, in characters.
  int32_t MaxLength() const;
  // aftDate when the pattern holds date words only, aftTime when time words only, else aftDateTime.
  TDUDAdvancedFieldType ResultType() const;

 private:
  enum class Word {
    kLiteral, kYear4, kYear2, kQuarter, kMonthName, kMonthShortName, kMonth2, kMonth, kRomanMonth,
    kDayShortName, kDay2, kDayName, kDayOfYear, kDayOfWeek, kDay, kHour12Two, kHour24Two, kHour12,
    kHour24, kMinute2, kMinute, kSecond2, kSecond, kAmPm,
  };
  struct Token {
    Word word;
    std::u16string literal;
  };
  struct Outcome;

  Outcome Parse(std::string_view text, bool lenient) const;

  std::string pattern_;
  std::vector<Token> tokens_;
};

}  // namespace dud
