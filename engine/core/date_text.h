// Dates and times as text: the fixed forms YYYY-MM-DD HH:MM:SS, YYYY-MM-DD and HH:MM:SS, which
// read the same in every locale, and the engine locale's short date and time formats. Readers
// give nothing for text they cannot read; texts are UTF-8.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/value_encoding.h"

namespace dud {

// The fixed forms. Read digit group by digit group: a group is a run of digits ended by a blank,
// '-' or ':' or the end; a year has exactly 4 digits, every other part 2, and the whole text must
// be used. An impossible date or time gives nothing.
std::optional<DateTimeStamp> ParseFixedDateTime(std::string_view text);
std::optional<int32_t> ParseFixedDate(std::string_view text);
std::optional<int32_t> ParseFixedTime(std::string_view text);

// The locale's forms: the short date format; the long then the short time format; a date-time is
// the date and a time in those formats, or the date alone.
std::optional<int32_t> ParseLocaleDate(std::string_view text);
std::optional<int32_t> ParseLocaleTime(std::string_view text);
std::optional<DateTimeStamp> ParseLocaleDateTime(std::string_view text);

// Texts in the locale's formats. The empty date, and a time of 0 (midnight), give an empty
// text; a date-time shows only the parts it has.
std::string LocaleDateText(int32_t dayNumber);
std::string LocaleTimeText(int32_t milliseconds);
std::string LocaleDateTimeText(DateTimeStamp stamp);

}  // namespace dud
