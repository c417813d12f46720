/*
 * Converts field values between numbers, money, dates and text using the engine locale from
 * os::EngineLocale rather than the C library's locale. Date-time values are day counts from
 * kEpochDays with the time of day as the fraction. DecodeDateTime turns such a value into calendar
 * fields with the civil-date arithmetic, and FormatPattern renders those fields by replacing
 * pattern words. Parsing runs the other way: NumberGroups pulls the digit runs out of typed text,
 * DateFieldOrder assigns them to day, month and year, and EncodeDate or EncodeTime check the
 * ranges before building the value. Numbers go through std::to_chars and std::from_chars with '.'
 * swapped for the locale's separator, and money goes through a cached ICU currency formatter.
 */
#include "platform/db/value_text.h"

#include <unicode/locid.h>
#include <unicode/numfmt.h>
#include <unicode/unistr.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/os/locale.h"

namespace db {
namespace {

constexpr int64_t kMsPerDay = 86'400'000;

// Strips only spaces and tabs at both ends; an empty or all-blank view gives an empty view. Once a
// first non-blank is found a last one exists too, so the length never involves npos.
std::string_view Trim(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t") + 1 - first);
}

// Days from 1970-01-01 of a proleptic Gregorian date, and back (the usual era arithmetic).
int64_t DaysFromCivil(int64_t y, int m, int d) {
  // Counting from March puts the leap day at the end of the counted year, so January and February
  // belong to the year before here.
  y -= m <= 2;
  // Floor division for negative years, so each 400-year era starts on a multiple of 400.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // Traced for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306 and doe 135080, and 4 * 146097
  // + 135080 - 719468 gives 0.
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& year, int& month, int& day) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  year = static_cast<int>(yoe + era * 400 + (month <= 2));
}

// Negative, since 1899-12-30 lies before 1970-01-01. Adding it to a date-time day number gives
// days from 1970-01-01 for CivilFromDays, and subtracting it from DaysFromCivil gives the
// date-time day number back.
const int64_t kEpochDays = DaysFromCivil(1899, 12, 30);

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }
int DaysInMonth(int y, int m) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 to 12. EncodeDate checks the month before it calls this, so the table is never
  // indexed outside its range.
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Zero-pads the magnitude to the width and keeps a minus in front of the padding, so 5 at width 4
// gives 0005 and -5 gives -0005.
std::string Padded(int value, int width) {
  const std::string digits = std::to_string(value < 0 ? -value : value);
  std::string text = value < 0 ? "-" : "";
  if (static_cast<int>(digits.size()) < width) text.append(width - digits.size(), '0');
  return text + digits;
}

// Formats with the locale's date pattern words (see os::Locale): YYYY, MONTH, MON, MM, M, DAY, DDD,
// DD, D, HH24, H24, HH, H, NN, N, SS, S, AMPM; quoted text is copied without its quotes.
std::string FormatPattern(std::string_view pattern, const CivilDateTime& t) {
  const os::Locale& locale = os::EngineLocale();
  // Hour 0 and hour 12 both show as 12 on the 12-hour clock, and hour 13 gives 1.
  const int hour12 = t.hour % 12 == 0 ? 12 : t.hour % 12;
  struct Word {
    std::string_view word;
    std::string text;
  };
  // The first word in array order that matches wins, so each word sits before the shorter words it
  // begins with: MONTH before MON and M, HH24 before HH and H, DAY and DDD before DD and D.
  // Otherwise MONTH would come out as the month number followed by ONTH.
  const Word words[] = {
      {"MONTH", locale.LongMonthName(t.month)}, {"HH24", Padded(t.hour, 2)}, {"YYYY", Padded(t.year, 4)},
      {"AMPM", t.hour < 12 ? "AM" : "PM"}, {"DAY", locale.LongDayName(t.dayOfWeek)},
      {"DDD", locale.ShortDayName(t.dayOfWeek)}, {"MON", locale.ShortMonthName(t.month)},
      {"H24", std::to_string(t.hour)}, {"MM", Padded(t.month, 2)}, {"DD", Padded(t.day, 2)},
      {"HH", Padded(hour12, 2)}, {"NN", Padded(t.minute, 2)}, {"SS", Padded(t.second, 2)},
      {"M", std::to_string(t.month)}, {"D", std::to_string(t.day)}, {"H", std::to_string(hour12)},
      {"N", std::to_string(t.minute)}, {"S", std::to_string(t.second)},
  };
  std::string out;
  size_t i = 0;
  while (i < pattern.size()) {
    const char c = pattern[i];
    // A quote runs to the next quote of the same kind. An unclosed quote copies the rest of the
    // pattern, and stop + 1 then ends the loop.
    if (c == '"' || c == '\'') {
      const size_t end = pattern.find(c, i + 1);
      const size_t stop = end == std::string_view::npos ? pattern.size() : end;
      out.append(pattern.substr(i + 1, stop - i - 1));
      i = stop + 1;
      continue;
    }
    bool matched = false;
    for (const Word& w : words) {
      // substr clamps at the end of the pattern, so a word longer than what is left simply fails
      // to match.
      if (pattern.substr(i, w.word.size()) == w.word) {
        out += w.text;
        i += w.word.size();
        matched = true;
        break;
      }
    }
    // Characters that start no word, such as '/', are copied as they are; DD/MM/YYYY on 5 March
    // 2024 gives 05/03/2024.
    if (!matched) out += pattern[i++];
  }
  return out;
}

// Returns the runs of ASCII digits as numbers and skips everything else, so signs are dropped and
// '31.12.2024' gives 31, 12 and 2024. ok turns false when a run does not fit in an int; from_chars
// still moves past the whole run, so scanning continues after it.
std::vector<int> NumberGroups(std::string_view text, bool& ok) {
  std::vector<int> groups;
  ok = true;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] < '0' || text[i] > '9') {
      ++i;
      continue;
    }
    int value = 0;
    const auto r = std::from_chars(text.data() + i, text.data() + text.size(), value);
    if (r.ec != std::errc()) ok = false;
    groups.push_back(value);
    i = r.ptr - text.data();
  }
  return groups;
}

// The order of day, month and year in the short date format, as the letters 'D', 'M' and 'Y'.
std::string DateFieldOrder() {
  std::string order;
  for (char c : os::EngineLocale().ShortDateFormat()) {
    // Only the first occurrence of each letter counts, so YYYY-MM-DD gives YMD. A format that
    // lacks any of the three letters falls back to DMY.
    if ((c == 'D' || c == 'M' || c == 'Y') && order.find(c) == std::string::npos) order += c;
  }
  return order.size() == 3 ? order : "DMY";
}

}  // namespace

std::string FloatText(double value) {
  // Non-finite values get fixed words instead of the text to_chars would produce.
  if (!std::isfinite(value)) return std::isnan(value) ? "NAN" : value > 0 ? "INF" : "-INF";
  if (value == 0) value = 0;  // no "-0"
  char buffer[64];
  // 64 chars hold any 15-digit general form with its sign and exponent, so the conversion has room
  // for every value.
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15).ptr;
  // Built character by character: std::string::replace here trips a false -Wrestrict at -O3.
  std::string text;
  for (const char* c = buffer; c != end; ++c) {
    if (*c == '.') {
      // The separator is a string and may be longer than one char.
      text += os::EngineLocale().DecimalSeparator();
    } else {
      text += *c == 'e' ? 'E' : *c;
    }
  }
  return text;
}

std::optional<double> ParseFloatText(std::string_view text) {
  text = Trim(text);
  // from_chars takes no leading '+', so one is dropped here.
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  // The locale's separator becomes '.' for from_chars (once; a second one makes the text invalid).
  const std::string& separator = os::EngineLocale().DecimalSeparator();
  // With '.' as the separator nothing is replaced. Otherwise only the first separator becomes '.',
  // so '1,5' with ',' gives 1.5, and a '.' already in the text passes through unchanged.
  const size_t at = separator == "." ? std::string_view::npos : text.find(separator);
  std::string plain;
  if (at == std::string_view::npos) {
    plain = std::string(text);
  } else {
    plain = std::string(text.substr(0, at));
    plain += '.';
    plain += text.substr(at + separator.size());
  }
  double value = 0;
  const auto r = std::from_chars(plain.data(), plain.data() + plain.size(), value);
  // The whole text must be consumed, so '1,5x' fails. from_chars also reads 'inf' and 'nan', which
  // the finiteness check turns away.
  if (r.ec != std::errc() || r.ptr != plain.data() + plain.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::optional<int64_t> ParseIntegerText(std::string_view text) {
  text = Trim(text);
  if (!text.empty() && text[0] == '+') text.remove_prefix(1);
  int64_t value = 0;
  // Base 10 into int64 only: a decimal part stops the parse early and fails the end check, and a
  // value beyond the int64 range fails with result_out_of_range.
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string CurrencyText(double amount) {
  // One formatter is cached for all callers. The mutex covers the cache and the formatting call,
  // because the single ICU NumberFormat is shared across threads.
  static std::mutex mutex;
  static std::string formatLocale;
  static std::unique_ptr<icu::NumberFormat> format;
  const std::string& name = os::EngineLocale().Name();
  std::lock_guard lock(mutex);
  // The formatter is rebuilt when the engine locale's name changes. A failed build leaves format
  // empty but records the name, so it is not tried again until the name changes.
  if (!format || formatLocale != name) {
    UErrorCode status = U_ZERO_ERROR;
    format.reset(icu::NumberFormat::createCurrencyInstance(icu::Locale(name.c_str()), status));
    if (U_FAILURE(status)) format.reset();
    formatLocale = name;
  }
  // Without a formatter the amount is rounded to cents and shown as a plain number: 3.14159
  // becomes 314.159, rounds to 314 and prints as 3.14 with the locale's separator.
  if (!format) return FloatText(std::round(amount * 100) / 100);
  icu::UnicodeString text;
  format->format(amount, text);
  // Locale data separates the symbol with no-break spaces; the till shows plain ones.
  text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x00A0)), icu::UnicodeString(u' '));
  text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(u' '));
  std::string out;
  text.toUTF8String(out);
  return out;
}

CivilDateTime DecodeDateTime(double dateTime) {
  double whole = std::floor(dateTime);
  // The fraction is rounded to whole milliseconds. A value just short of the next day, such as
  // 0.9999999999, rounds to 86,400,000 ms and carries into the next date at 00:00:00.000.
  int64_t ms = std::llround((dateTime - whole) * kMsPerDay);
  if (ms >= kMsPerDay) {
    whole += 1;
    ms -= kMsPerDay;
  }
  const int64_t days = static_cast<int64_t>(whole);
  CivilDateTime t{};
  CivilFromDays(days + kEpochDays, t.year, t.month, t.day);
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  // Day 0 (1899-12-30) gives 7, Saturday. The + 7 keeps C++'s remainder non-negative for earlier
  // days, so day -1 gives 6, Friday.
  t.dayOfWeek = static_cast<int>(((days % 7) + 7 + 6) % 7) + 1;
  return t;
}

std::optional<double> EncodeDate(int year, int month, int day) {
  // Years are limited to 1 to 9999 and days to the month's length, so 2023-02-29 and 2024-13-01
  // give nothing while 2024-02-29 passes.
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month)) {
    return std::nullopt;
  }
  return static_cast<double>(DaysFromCivil(year, month, day) - kEpochDays);
}

std::optional<double> EncodeTime(int hour, int minute, int second, int millisecond) {
  if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || millisecond < 0 ||
      millisecond > 999) {
    return std::nullopt;
  }
  // With every field in range the millisecond count stays below 86,400,000 and fits an int;
  // 06:00:00.000 gives 21,600,000 / 86,400,000 = 0.25.
  return static_cast<double>(((hour * 60 + minute) * 60 + second) * 1000 + millisecond) / kMsPerDay;
}

std::string DateText(double dateTime) {
  return FormatPattern(os::EngineLocale().ShortDateFormat(), DecodeDateTime(dateTime));
}

std::string TimeText(double dateTime) {
  return FormatPattern(os::EngineLocale().LongTimeFormat(), DecodeDateTime(dateTime));
}

std::string DateTimeText(double dateTime) {
  const CivilDateTime t = DecodeDateTime(dateTime);
  std::string text = FormatPattern(os::EngineLocale().ShortDateFormat(), t);
  // Midnight has a zero time of day, so a pure date shows no time part.
  if (t.hour != 0 || t.minute != 0 || t.second != 0 || t.millisecond != 0) {
    text += ' ';
    text += FormatPattern(os::EngineLocale().LongTimeFormat(), t);
  }
  return text;
}

std::optional<double> ParseDateText(std::string_view text) {
  bool ok = false;
  const std::vector<int> groups = NumberGroups(Trim(text), ok);
  // Exactly three numbers are needed, so '5/3' and '5/3/2024/1' both give nothing.
  if (!ok || groups.size() != 3) return std::nullopt;
  const std::string order = DateFieldOrder();
  int day = 0, month = 0, year = 0;
  // Numbers are assigned in the order of the short date format: with DMY '5/3/2024' is 5 March
  // 2024, and with MDY it is 3 May 2024.
  for (size_t i = 0; i < 3; ++i) {
    (order[i] == 'D' ? day : order[i] == 'M' ? month : year) = groups[i];
  }
  return EncodeDate(year, month, day);
}

std::optional<double> ParseTimeText(std::string_view text) {
  bool ok = false;
  const std::vector<int> groups = NumberGroups(Trim(text), ok);
  // One to three numbers: the hour, then minute and second that default to 0. So '9' gives 09:00
  // and '9:30' gives 09:30; milliseconds are never read.
  if (!ok || groups.empty() || groups.size() > 3) return std::nullopt;
  return EncodeTime(groups[0], groups.size() > 1 ? groups[1] : 0, groups.size() > 2 ? groups[2] : 0, 0);
}

std::optional<double> ParseDateTimeText(std::string_view text) {
  text = Trim(text);
  // Splits at the first blank after trimming. Extra blanks before the time are trimmed by
  // ParseTimeText, and text with no blank is a date alone.
  const size_t blank = text.find(' ');
  const auto date = ParseDateText(text.substr(0, blank));
  if (!date || blank == std::string_view::npos) return date;
  const auto time = ParseTimeText(text.substr(blank + 1));
  if (!time) return std::nullopt;
  // EncodeDate returns whole day counts, so adding the time fraction gives the combined value.
  return *date + *time;
}

}  // namespace db
