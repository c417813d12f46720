/*
 * Turns a date pattern into a token list once, then uses that list to format timestamps, parse
 * text back, and report the longest output and the result type. The constructor splits the pattern
 * into literal runs and date or time words, matching words case-insensitively and longest first.
 * FormatStamp writes each token from the stamp's date and time parts. Parse feeds the same tokens
 * through a DateReader, strictly or leniently, and collects the fields into a stamp. Month and day
 * names come from the engine locale at call time, so formatting and parsing follow the current
 * locale.
 */
#include "engine/core/date_formater.h"

#include <algorithm>
#include <array>

#include "engine/core/calendar.h"
#include "engine/core/errors.h"
#include "engine/core/variant.h"
#include "platform/os/code_page.h"
#include "platform/os/locale.h"

namespace dud {
namespace {

constexpr int32_t kMsPerHour = 3600000;
constexpr int32_t kMsPerMinute = 60000;
constexpr std::array<const char*, 12> kRomanMonths = {"I",   "II", "III", "IV", "V",  "VI",
                                                      "VII", "VIII", "IX", "X",  "XI", "XII"};

char16_t AsciiUpper16(char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c; }
bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// Leading zeros up to `width` digits; the sign stays in front.
std::string Padded(int64_t value, int width) {
  // Padded(-5, 4) gives "-0005". Padded(123, 2) leaves "123" as it is.
  std::string digits = std::to_string(value < 0 ? -value : value);
  if (static_cast<int>(digits.size()) < width) digits.insert(0, static_cast<size_t>(width) - digits.size(), '0');
  return value < 0 ? "-" + digits : digits;
}

// Counts UTF-16 units, the unit in which MaxLength measures literals.
int32_t Characters(std::string_view utf8) { return static_cast<int32_t>(os::Utf8ToUtf16(utf8).size()); }

// The longest name a locale gives for months 1-12 or days 1-7.
int32_t LongestName(const std::string& (os::Locale::*name)(int) const, int count) {
  int32_t longest = 0;
  for (int i = 1; i <= count; ++i) longest = std::max(longest, Characters((os::EngineLocale().*name)(i)));
  return longest;
}

}  // namespace

// Carries either a stamp, or nothing. wrongAmPm is set only when the AM/PM position held other
// text; ParseStamp reports that failure separately.
struct TDateFormater::Outcome {
  std::optional<DateTimeStamp> stamp;
  std::optional<std::u16string> wrongAmPm;  // what stood where AM or PM was expected
};

// For example, "DD.MM.YYYY" becomes Day2, ".", Month2, "." and Year4. "HH24" is read as one word,
// because the table lists it before "HH".
TDateFormater::TDateFormater(std::string_view pattern) : pattern_(pattern) {
  struct Entry {
    const char16_t* text;
    Word word;
  };
  // Longer words first, so that the first match is the longest.
  static constexpr Entry kWords[] = {
      {u"MONTH", Word::kMonthName}, {u"YYYY", Word::kYear4},      {u"YEAR", Word::kYear4},
      {u"HH12", Word::kHour12Two},  {u"HH24", Word::kHour24Two},   {u"AMPM", Word::kAmPm},
      {u"MON", Word::kMonthShortName}, {u"DDD", Word::kDayShortName}, {u"DAY", Word::kDayName},
      {u"H12", Word::kHour12},      {u"H24", Word::kHour24},       {u"YY", Word::kYear2},
      {u"MM", Word::kMonth2},       {u"RM", Word::kRomanMonth},    {u"DD", Word::kDay2},
      {u"DY", Word::kDayOfYear},    {u"DW", Word::kDayOfWeek},     {u"HH", Word::kHour12Two},
      {u"NN", Word::kMinute2},      {u"SS", Word::kSecond2},       {u"Q", Word::kQuarter},
      {u"M", Word::kMonth},         {u"D", Word::kDay},            {u"H", Word::kHour12},
      {u"N", Word::kMinute},        {u"S", Word::kSecond},
  };
  const std::u16string text = os::Utf8ToUtf16(pattern);
  auto addLiteral = [&](std::u16string_view literal) {
    if (literal.empty()) return;
    if (!tokens_.empty() && tokens_.back().word == Word::kLiteral)
      tokens_.back().literal += literal;
    else
      tokens_.push_back({Word::kLiteral, std::u16string(literal)});
  };
  size_t i = 0;
  while (i < text.size()) {
    const char16_t c = text[i];
    // Text in single or double quotes is taken literally up to the same quote. Without a closing
    // quote the rest of the pattern is literal, and i moves past the end, which ends the loop.
    if (c == u'\'' || c == u'"') {
      const size_t close = text.find(c, i + 1);
      const size_t end = close == std::u16string::npos ? text.size() : close;
      addLiteral(std::u16string_view(text).substr(i + 1, end - i - 1));
      i = end + 1;
      continue;
    }
    const Entry* match = nullptr;
    for (const Entry& entry : kWords) {
      const std::u16string_view word(entry.text);
      if (i + word.size() > text.size()) continue;
      bool equal = true;
      for (size_t k = 0; k < word.size() && equal; ++k) equal = AsciiUpper16(text[i + k]) == word[k];
      if (equal) {
        match = &entry;
        break;
      }
    }
    // A character that starts no word becomes a one-character literal, which addLiteral merges
    // into the run before it.
    if (match == nullptr) {
      addLiteral(std::u16string_view(text).substr(i, 1));
      ++i;
    } else {
      tokens_.push_back({match->word, {}});
      i += std::u16string_view(match->text).size();
    }
  }
}

std::string TDateFormater::FormatValue(const TDUDVariant& value) const {
  if (value.IsNull()) return {};
  return FormatStamp(value.AsDateTime());
}

std::string TDateFormater::FormatStamp(DateTimeStamp stamp) const {
  const os::Locale& locale = os::EngineLocale();
  const CivilDate date = CivilFromDayNumber(stamp.date);
  // For 49530000 ms, hour is 13, minute is 2730000 / 60000 = 45, second is 30000 / 1000 = 30,
  // hour12 is 1, and the AM/PM word gives PM.
  const int64_t hour = stamp.time / kMsPerHour;
  const int64_t minute = stamp.time % kMsPerHour / kMsPerMinute;
  const int64_t second = stamp.time % kMsPerMinute / 1000;
  const int64_t hour12 = hour % 12 == 0 ? 12 : hour % 12;
  std::string out;
  for (const Token& token : tokens_) {
    switch (token.word) {
      case Word::kLiteral: out += os::Utf16ToUtf8(token.literal); break;
      case Word::kYear4: out += Padded(date.year, 4); break;
      // Keeps negative years in 0..99: year -5 gives 95.
      case Word::kYear2: out += Padded((date.year % 100 + 100) % 100, 2); break;
      case Word::kQuarter: out += std::to_string((date.month - 1) / 3 + 1); break;
      case Word::kMonthName: out += locale.LongMonthName(date.month); break;
      case Word::kMonthShortName: out += locale.ShortMonthName(date.month); break;
      case Word::kMonth2: out += Padded(date.month, 2); break;
      case Word::kMonth: out += std::to_string(date.month); break;
      case Word::kRomanMonth: out += kRomanMonths[static_cast<size_t>(date.month - 1)]; break;
      case Word::kDayShortName: out += locale.ShortDayName(DayOfWeek(stamp.date)); break;
      case Word::kDay2: out += Padded(date.day, 2); break;
      case Word::kDayName: out += locale.LongDayName(DayOfWeek(stamp.date)); break;
      case Word::kDayOfYear: out += std::to_string(DayOfYear(stamp.date)); break;
      case Word::kDayOfWeek: out += std::to_string(DayOfWeek(stamp.date)); break;
      case Word::kDay: out += std::to_string(date.day); break;
      case Word::kHour12Two: out += Padded(hour12, 2); break;
      case Word::kHour24Two: out += Padded(hour, 2); break;
      case Word::kHour12: out += std::to_string(hour12); break;
      case Word::kHour24: out += std::to_string(hour); break;
      case Word::kMinute2: out += Padded(minute, 2); break;
      case Word::kMinute: out += std::to_string(minute); break;
      case Word::kSecond2: out += Padded(second, 2); break;
      case Word::kSecond: out += std::to_string(second); break;
      case Word::kAmPm: out += hour > 11 ? "PM" : "AM"; break;
    }
  }
  return out;
}

namespace {

// Reads the text of a date written in a pattern, one word at a time.
class DateReader {
 public:
  DateReader(std::u16string_view text, bool lenient) : text_(text), lenient_(lenient) {}

  bool AtEnd() const { return pos_ == text_.size(); }

  // A fixed-width number: exactly `width` digits (lenient: 1 to `width`).
  std::optional<int> Fixed(size_t width) { return Number(lenient_ ? 1 : width, width); }
  // A number of `least` to `most` digits, as many as there are.
  std::optional<int> Number(size_t least, size_t most) {
    // Takes digits greedily, up to most. On "123", Number(1, 2) reads 12 and leaves "3". Strict
    // Fixed(2) rejects "5.", while lenient Fixed(2) reads 5.
    size_t n = 0;
    while (n < most && pos_ + n < text_.size() && IsDigit(text_[pos_ + n])) ++n;
    if (n == 0 || n < least) return std::nullopt;
    int value = 0;
    for (size_t k = 0; k < n; ++k) value = value * 10 + (text_[pos_ + k] - u'0');
    pos_ += n;
    lastWidth_ = n;
    return value;
  }
  size_t LastWidth() const { return lastWidth_; }

  // Checks only that count characters remain, then moves past them.
  bool Skip(size_t count) {
    if (text_.size() - pos_ < count) return false;
    pos_ += count;
    return true;
  }

  // The 1-based index of the longest of the names that the text continues with, ignoring case.
  std::optional<int> Name(const std::vector<std::u16string>& names) {
    const os::Locale& locale = os::EngineLocale();
    std::optional<int> best;
    size_t bestLength = 0;
    for (size_t i = 0; i < names.size(); ++i) {
      const std::u16string& name = names[i];
      // Only a strictly longer name can replace the best one. When a long name and its prefix both
      // match, the long one wins.
      if (name.empty() || name.size() <= bestLength || text_.size() - pos_ < name.size()) continue;
      if (locale.Upper(text_.substr(pos_, name.size())) == locale.Upper(name)) {
        best = static_cast<int>(i) + 1;
        bestLength = name.size();
      }
    }
    // With no match, bestLength is 0 and the position stays where it was.
    pos_ += bestLength;
    return best;
  }

  // Takes fewer than count characters when the text ends sooner.
  std::u16string Take(size_t count) {
    std::u16string taken(text_.substr(pos_, std::min(count, text_.size() - pos_)));
    pos_ += taken.size();
    return taken;
  }

 private:
  std::u16string_view text_;
  bool lenient_;
  size_t pos_ = 0;
  size_t lastWidth_ = 0;
};

// Long names come first and short names after them. With 12 months, index 14 is the second short
// name.
std::vector<std::u16string> LocaleNames(const std::string& (os::Locale::*longName)(int) const,
                                        const std::string& (os::Locale::*shortName)(int) const, int count) {
  const os::Locale& locale = os::EngineLocale();
  std::vector<std::u16string> names;
  for (int i = 1; i <= count; ++i) names.push_back(os::Utf8ToUtf16((locale.*longName)(i)));
  for (int i = 1; i <= count; ++i) names.push_back(os::Utf8ToUtf16((locale.*shortName)(i)));
  return names;
}

// Two-digit years below 30 go to the 2000s: 29 gives 2029, and 30 gives 1930.
int CenturyWindow(int twoDigitYear) { return twoDigitYear < 30 ? 2000 + twoDigitYear : 1900 + twoDigitYear; }

}  // namespace

// Any field the pattern lacks stays 0. A time-only pattern such as "HH24:NN" therefore gets the
// day number of kDateDelta.
TDateFormater::Outcome TDateFormater::Parse(std::string_view utf8, bool lenient) const {
  const std::u16string text = os::Utf8ToUtf16(utf8);
  DateReader reader(text, lenient);
  int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::optional<bool> pm;
  for (const Token& token : tokens_) {
    std::optional<int> read;
    switch (token.word) {
      case Word::kLiteral:
        // A literal is passed over by its length alone.
        if (!reader.Skip(token.literal.size())) return {};
        continue;
      case Word::kYear4:
        if (!(read = reader.Fixed(4))) return {};
        // Only in lenient mode is a year of one or two digits read through the century window, so
        // "7" gives 2007. A strict four-digit read keeps the value as written.
        year = reader.LastWidth() <= 2 && lenient ? CenturyWindow(*read) : *read;
        continue;
      case Word::kYear2:
        if (!(read = reader.Fixed(2))) return {};
        year = CenturyWindow(*read);
        continue;
      case Word::kQuarter:
        if (!(read = reader.Number(1, 1)) || *read < 1 || *read > 4) return {};
        // The quarter sets the first month of its quarter: 3 gives 7.
        month = (*read - 1) * 3 + 1;
        continue;
      case Word::kMonthName:
      case Word::kMonthShortName:
        // Long names count 1 to 12, the short names after them 13 to 24.
        if (!(read = reader.Name(LocaleNames(&os::Locale::LongMonthName, &os::Locale::ShortMonthName, 12))))
          return {};
        // Long and short names map to the same month: 2 and 14 both give 2.
        month = (*read - 1) % 12 + 1;
        continue;
      case Word::kRomanMonth: {
        std::vector<std::u16string> roman;
        for (const char* r : kRomanMonths) roman.push_back(os::Utf8ToUtf16(r));
        // Name prefers the longest match, so "VIII" is read as 8 and not as "V" followed by
        // leftover text.
        if (!(read = reader.Name(roman))) return {};
        month = *read;
        continue;
      }
      case Word::kDayShortName:
      case Word::kDayName:
        // The week day follows from the date; it is read only to get past it.
        if (!reader.Name(LocaleNames(&os::Locale::LongDayName, &os::Locale::ShortDayName, 7))) return {};
        continue;
      case Word::kDayOfYear:
        if (!reader.Number(1, 3)) return {};
        continue;
      case Word::kDayOfWeek:
        if (!reader.Number(1, 1)) return {};
        continue;
      case Word::kAmPm: {
        const std::u16string word = reader.Take(2);
        const std::u16string upper = os::EngineLocale().Upper(word);
        if (upper != u"AM" && upper != u"PM") return {.stamp = std::nullopt, .wrongAmPm = word};
        pm = upper == u"PM";
        continue;
      }
      case Word::kMonth2: read = reader.Fixed(2); break;
      case Word::kMonth: read = reader.Number(1, 2); break;
      case Word::kDay2: read = reader.Fixed(2); break;
      case Word::kDay: read = reader.Number(1, 2); break;
      case Word::kHour12Two:
      case Word::kHour12:
      case Word::kHour24: read = reader.Number(1, 2); break;
      case Word::kHour24Two: read = reader.Fixed(2); break;
      case Word::kMinute2: read = reader.Fixed(2); break;
      case Word::kMinute: read = reader.Number(1, 2); break;
      case Word::kSecond2: read = reader.Fixed(2); break;
      case Word::kSecond: read = reader.Number(1, 2); break;
    }
    // Reached only by the numeric words; the switch below stores the value. Its default case
    // stores all four hour words.
    if (!read) return {};
    switch (token.word) {
      case Word::kMonth2:
      case Word::kMonth: month = *read; break;
      case Word::kDay2:
      case Word::kDay: day = *read; break;
      case Word::kMinute2:
      case Word::kMinute: minute = *read; break;
      case Word::kSecond2:
      case Word::kSecond: second = *read; break;
      default: hour = *read; break;
    }
  }
  // Text left after the last token makes the parse fail.
  if (!reader.AtEnd()) return {};
  if (pm) {
    // The 12-hour clock: 12 AM is midnight, 12 PM noon.
    if (hour > 12) return {};
    // Applied only when the pattern has AM/PM. 12 AM becomes 0, 12 PM stays 12, and 1 PM becomes
    // 13; above 12 fails.
    hour = hour % 12 + (*pm ? 12 : 0);
  }
  if (hour > 23 || minute > 59 || second > 59) return {};
  // The day number of 1899-12-30, used unless year, month and day are all non-zero.
  int32_t dayNumber = kDateDelta;
  if (year != 0 && month != 0 && day != 0) {
    std::optional<int32_t> valid = DayNumberFromCivil(year, month, day);
    if (!valid) return {};
    dayNumber = *valid;
  }
  // 13:45:30 gives (46800 + 2700 + 30) * 1000 = 49530000 ms.
  return {.stamp = DateTimeStamp{dayNumber, (hour * 3600 + minute * 60 + second) * 1000}, .wrongAmPm = std::nullopt};
}

// A bad AM/PM word raises 30129 with the text found there. Any other failure raises 30906 with the
// text and the pattern.
DateTimeStamp TDateFormater::ParseStamp(std::string_view text) const {
  Outcome outcome = Parse(text, false);
  if (outcome.wrongAmPm) RaiseError(30129, os::Utf16ToUtf8(*outcome.wrongAmPm));
  if (!outcome.stamp) RaiseError(30906, text, pattern_);
  return *outcome.stamp;
}

// Converts the parsed stamp to the floating date/time form through StampToDateTime.
double TDateFormater::ParseText(std::string_view text) const { return StampToDateTime(ParseStamp(text)); }

// Lenient widths. A failure gives nothing instead of raising, and the AM/PM detail is dropped.
std::optional<DateTimeStamp> TDateFormater::ParseLenient(std::string_view text) const {
  return Parse(text, true).stamp;
}

// Sums the widest output of each token in UTF-16 units. "DD.MM.YYYY" gives 2 + 1 + 2 + 1 + 4 = 10.
int32_t TDateFormater::MaxLength() const {
  int32_t length = 0;
  for (const Token& token : tokens_) {
    switch (token.word) {
      case Word::kLiteral: length += static_cast<int32_t>(token.literal.size()); break;
      case Word::kYear4: length += 4; break;
      case Word::kQuarter:
      case Word::kDayOfWeek: length += 1; break;
      case Word::kDayOfYear: length += 3; break;
      case Word::kRomanMonth: length += 4; break;  // VIII
      // Name widths have a floor even when the locale's names are shorter.
      case Word::kMonthName: length += std::max(9, LongestName(&os::Locale::LongMonthName, 12)); break;
      case Word::kMonthShortName: length += std::max(3, LongestName(&os::Locale::ShortMonthName, 12)); break;
      case Word::kDayShortName: length += std::max(3, LongestName(&os::Locale::ShortDayName, 7)); break;
      case Word::kDayName: length += std::max(12, LongestName(&os::Locale::LongDayName, 7)); break;
      // Two covers every remaining word: two-digit fields and the one- or two-digit numbers.
      default: length += 2; break;
    }
  }
  return length;
}

TDUDAdvancedFieldType TDateFormater::ResultType() const {
  bool date = false, time = false;
  for (const Token& token : tokens_) {
    if (token.word == Word::kLiteral) continue;
    // Counts every word at or after kHour12Two in the enum as a time word, and every other word as
    // a date word.
    if (token.word >= Word::kHour12Two)
      time = true;
    else
      date = true;
  }
  // "DD.MM.YYYY" gives aftDate and "HH24:NN" gives aftTime. A pattern with both kinds, or with
  // only literals, gives aftDateTime.
  if (date && !time) return aftDate;
  if (time && !date) return aftTime;
  return aftDateTime;
}

}  // namespace dud
