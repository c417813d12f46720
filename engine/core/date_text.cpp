/*
 * Reads and writes dates and times as text. The fixed forms go through a small digit-group scanner
 * followed by range checks. The locale forms build a TDateFormater from the engine locale's
 * current formats on each call. Readers of the locale forms use ParseLenient and try their
 * patterns in a set order, taking the first that reads. Writers give an empty text for the empty
 * date and for midnight, and the date-time writer joins whichever parts remain.
 */
#include "engine/core/date_text.h"

#include <initializer_list>
#include <vector>

#include "engine/core/calendar.h"
#include "engine/core/date_formater.h"
#include "engine/core/variant.h"
#include "platform/os/locale.h"

namespace dud {
namespace {

// The digit groups of a fixed form, when their widths are exactly `widths`.
std::optional<std::vector<int>> DigitGroups(std::string_view text, std::initializer_list<size_t> widths) {
  std::vector<int> values;
  size_t pos = 0;
  for (size_t width : widths) {
    // pos passes the end by one after a group that ends the text. A later group then fails here:
    // "2007-03" with widths 4, 2, 2 reaches pos 8 of 7.
    if (pos > text.size()) return std::nullopt;
    size_t end = pos;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    // Widths must match exactly, so "2007-3-05" fails at its one-digit month.
    if (end - pos != width) return std::nullopt;
    int value = 0;
    for (size_t k = pos; k < end; ++k) value = value * 10 + (text[k] - '0');
    values.push_back(value);
    // Any of the three separators is accepted between any two groups, so "2007:03:05" reads like
    // "2007-03-05".
    if (end < text.size() && text[end] != ' ' && text[end] != '-' && text[end] != ':') return std::nullopt;
    pos = end + 1;  // past the separator, or past the end
  }
  // After the last group pos is end + 1. It lies past the text only when the digits ran to the
  // end, and anything shorter means characters remain.
  if (pos < text.size()) return std::nullopt;  // text left over
  // "2007-03-05 " stops here: pos 11 equals its length, so the text ends in a separator.
  if (pos == text.size() && !text.empty()) return std::nullopt;  // a separator ends the text
  return values;
}

std::optional<int32_t> Milliseconds(int hour, int minute, int second) {
  // Only upper bounds are checked, since groups are built from digits and cannot be negative. For
  // example, 14:07:09 gives (50400 + 420 + 9) * 1000 = 50,829,000.
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  return (hour * 3600 + minute * 60 + second) * 1000;
}

// The date-time pattern is the short date format, a blank, then the given time format.
std::string DateTimePattern(const std::string& time) { return os::EngineLocale().ShortDateFormat() + " " + time; }

}  // namespace

std::optional<DateTimeStamp> ParseFixedDateTime(std::string_view text) {
  // Six groups, as in "2007-03-05 14:07:09".
  auto groups = DigitGroups(text, {4, 2, 2, 2, 2, 2});
  if (!groups) return std::nullopt;
  const std::vector<int>& g = *groups;
  auto day = DayNumberFromCivil(g[0], g[1], g[2]);
  auto time = Milliseconds(g[3], g[4], g[5]);
  // An impossible date or time gives nothing, as does text that does not fit.
  if (!day || !time) return std::nullopt;
  return DateTimeStamp{*day, *time};
}

std::optional<int32_t> ParseFixedDate(std::string_view text) {
  auto groups = DigitGroups(text, {4, 2, 2});
  if (!groups) return std::nullopt;
  return DayNumberFromCivil((*groups)[0], (*groups)[1], (*groups)[2]);
}

std::optional<int32_t> ParseFixedTime(std::string_view text) {
  auto groups = DigitGroups(text, {2, 2, 2});
  if (!groups) return std::nullopt;
  return Milliseconds((*groups)[0], (*groups)[1], (*groups)[2]);
}

std::optional<int32_t> ParseLocaleDate(std::string_view text) {
  auto stamp = TDateFormater(os::EngineLocale().ShortDateFormat()).ParseLenient(text);
  if (!stamp) return std::nullopt;
  return stamp->date;
}

std::optional<int32_t> ParseLocaleTime(std::string_view text) {
  const os::Locale& locale = os::EngineLocale();
  // The long time format is tried first; the short one is tried only when the long one fails.
  for (const std::string* pattern : {&locale.LongTimeFormat(), &locale.ShortTimeFormat()})
    if (auto stamp = TDateFormater(*pattern).ParseLenient(text)) return stamp->time;
  return std::nullopt;
}

std::optional<DateTimeStamp> ParseLocaleDateTime(std::string_view text) {
  const os::Locale& locale = os::EngineLocale();
  // A date with the long time, then with the short time, then the date alone; the first pattern
  // that reads wins.
  for (const std::string& pattern : {DateTimePattern(locale.LongTimeFormat()), DateTimePattern(locale.ShortTimeFormat()),
                                     locale.ShortDateFormat()})
    if (auto stamp = TDateFormater(pattern).ParseLenient(text)) return stamp;
  return std::nullopt;
}

std::string LocaleDateText(int32_t dayNumber) {
  // The empty date gives an empty text and is not formatted as a day.
  if (dayNumber == kEmptyDate) return {};
  return TDateFormater(os::EngineLocale().ShortDateFormat()).FormatStamp({dayNumber, 0});
}

std::string LocaleTimeText(int32_t milliseconds) {
  // Midnight gives an empty text. Any other time is formatted on the zero date, which only the
  // time words of the pattern read.
  if (milliseconds == 0) return {};
  return TDateFormater(os::EngineLocale().LongTimeFormat()).FormatStamp({kDateDelta, milliseconds});
}

std::string LocaleDateTimeText(DateTimeStamp stamp) {
  const std::string date = LocaleDateText(stamp.date);
  const std::string time = LocaleTimeText(stamp.time);
  // When one part is empty the other is returned alone, with no stray blank; when both are empty
  // the result is empty.
  if (date.empty() || time.empty()) return date + time;
  return date + " " + time;
}

}  // namespace dud
