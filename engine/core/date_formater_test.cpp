/*
 * Checks TDateFormater under each locale the suite is run with (Dutch and US English): formatting
 * with every pattern word, parsing text back into a day number and milliseconds, the error codes
 * for text that does not fit, and the length and result type taken from a pattern. Each test walks
 * a table of cases and streams the pattern and text into the failure message, so the failing row
 * can be named. Only names of days and months differ between the locales, and Dutch() picks the
 * expected column.
 */
#include "engine/core/date_formater.h"

#include <gtest/gtest.h>

#include "engine/core/testing/values.h"
#include "platform/os/code_page.h"

namespace dud::testing {
namespace {

using DateFormater = UnderEachLocale;

TEST_P(DateFormater, FormatsEveryWord) {
  // 5 March 2007 is a Monday, so DW gives 2 (Sunday is 1) and DAY and DDD give each locale's
  // Monday names.
  const DateTimeStamp monday{Day(2007, 3, 5), Ms(14, 7, 9)};
  struct Case {
    const char* pattern;
    DateTimeStamp moment;
    const char* dutch;
    // A case needs a second column only where it writes a locale's day or month name.
    const char* english;  // nullptr: as in Dutch
  };
  // DY counts from 1 January: 31 + 28 + 5 = 64 for 5 March 2007, and the leap year 2008 ends on
  // day 366. The 12-hour words write 14 as 02, keep 12 for noon and write midnight as 12 AM.
  const Case cases[] = {
      {"YYYY-MM-DD HH24:NN:SS", monday, "2007-03-05 14:07:09", nullptr},
      {"year/yy q", monday, "2007/07 1", nullptr},
      {"D-M-YYYY H24.N.S", {Day(2007, 3, 5), Ms(9, 5, 3)}, "5-3-2007 9.5.3", nullptr},
      {"RM DY DW", monday, "III 64 2", nullptr},
      {"DW", {Day(2007, 3, 4), 0}, "1", nullptr},  // a Sunday
      {"DY", {Day(2008, 12, 31), 0}, "366", nullptr},
      {"HH:NN AMPM", monday, "02:07 PM", nullptr},
      {"HH:NN AMPM", {Day(2007, 3, 5), Ms(12, 30, 0)}, "12:30 PM", nullptr},
      {"H12:NN AMPM", {Day(2007, 3, 5), Ms(0, 30, 0)}, "12:30 AM", nullptr},
      {"HH", {Day(2007, 3, 5), Ms(12, 30, 0)}, "12", nullptr},
      {"HH12", {Day(2007, 3, 5), Ms(23, 0, 0)}, "11", nullptr},
      {"\"Day\" D 'of \"MONTH\"' MONTH", monday, "Day 5 of \"MONTH\" maart", "Day 5 of \"MONTH\" March"},
      {"DAY DDD MON", monday, "maandag ma mrt", "Monday Mon Mar"},
      {"YYYY", {1, 0}, "0001", nullptr},
  };
  for (const Case& c : cases) {
    // When no English text is given, the Dutch one is expected in both locales.
    const char* expected = Dutch() || c.english == nullptr ? c.dutch : c.english;
    EXPECT_EQ(TDateFormater(c.pattern).FormatStamp(c.moment), expected) << c.pattern;
  }
  EXPECT_EQ(TDateFormater("YYYY-MM-DD").FormatValue(Date(2007, 3, 5)), "2007-03-05");
  // A string is converted to DATETIME first, so its time part is dropped by a date-only pattern.
  EXPECT_EQ(TDateFormater("YYYY-MM-DD").FormatValue(Str("2007-03-05 10:00:00")), "2007-03-05");
  EXPECT_EQ(TDateFormater("YYYY").FormatValue(Null(bftDate)), "");
}

TEST_P(DateFormater, ParsesTextWrittenInThePattern) {
  struct Case {
    const char* pattern;
    const char* text;
    // The parsed day and time are compared with the stamp's day number and milliseconds directly.
    int32_t day;  // the platform's zero date when the pattern holds no full date
    int32_t ms;
  };
  // A pattern with no date words leaves the date at 1899-12-30, which is kDateDelta in stamp day
  // numbers.
  const int32_t zeroDate = kDateDelta;
  // The two-digit year 30 reads as 1930 by the YY rule. Quarter 2 reads as April, its first month,
  // so DD then gives 10 April.
  const Case cases[] = {
      {"DD/MM/YY", "05/03/07", Day(2007, 3, 5), 0},
      {"DD/MM/YY", "05/03/30", Day(1930, 3, 5), 0},
      {"D.M.YYYY", "5.3.2007", Day(2007, 3, 5), 0},
      {"YYYY-MM-DD HH24:NN:SS", "2007-03-05 14:07:09", Day(2007, 3, 5), Ms(14, 7, 9)},
      {"HH:NN AMPM", "01:30 PM", zeroDate, Ms(13, 30, 0)},
      {"HH:NN AMPM", "12:30 pm", zeroDate, Ms(12, 30, 0)},
      {"HH:NN AMPM", "12:30 AM", zeroDate, Ms(0, 30, 0)},
      {"H:N AMPM", "9:5 AM", zeroDate, Ms(9, 5, 0)},
      {"Q-YYYY-DD", "2-2007-10", Day(2007, 4, 10), 0},
      {"DD RM YYYY", "05 xii 2007", Day(2007, 12, 5), 0},
      {"DY DW DD-MM-YYYY", "64 2 05-03-2007", Day(2007, 3, 5), 0},
      {"'at' HH24", "at 07", zeroDate, Ms(7, 0, 0)},
  };
  for (const Case& c : cases) {
    const DateTimeStamp stamp = TDateFormater(c.pattern).ParseStamp(c.text);
    EXPECT_EQ(stamp.date, c.day) << c.pattern << " " << c.text;
    EXPECT_EQ(stamp.time, c.ms) << c.pattern << " " << c.text;
  }
  // 18:00 is 18/24 = 0.75 of a day, on the zero date.
  EXPECT_DOUBLE_EQ(TDateFormater("HH24:NN").ParseText("18:00"), 0.75);
  // 1 January 1900 is two days after the 1899-12-30 zero date.
  EXPECT_DOUBLE_EQ(TDateFormater("YYYY-MM-DD").ParseText("1900-01-01"), 2.0);
}

TEST_P(DateFormater, ReadsTheLocalesNames) {
  // The capitalised "Maandag" and the upper-case "MARCH" check that names are matched without
  // regard to case.
  const DateTimeStamp stamp = Dutch() ? TDateFormater("DAY D MONTH YYYY").ParseStamp("Maandag 5 maart 2007")
                                      : TDateFormater("DAY D MONTH YYYY").ParseStamp("Monday 5 MARCH 2007");
  EXPECT_EQ(stamp.date, Day(2007, 3, 5));
  const char* shortText = Dutch() ? "05-okt-2007" : "05-Oct-2007";
  EXPECT_EQ(TDateFormater("DD-MON-YYYY").ParseStamp(shortText).date, Day(2007, 10, 5));
}

TEST_P(DateFormater, TextThatDoesNotFitRaises) {
  struct Case {
    const char* pattern;
    const char* text;
    int32_t code;
  };
  // AMPM errors raise 30129, and every other mismatch raises 30906. An empty pattern cannot
  // consume "x", so that text counts as left over.
  const Case cases[] = {
      {"HH:NN AMPM", "01:30 XM", 30129},
      {"HH:NN AMPM", "01:30 P", 30129},  // too little where AM or PM belongs
      {"HH:NN AMPM", "13:30 PM", 30906},
      {"YYYY-MM-DD", "2007-02-29", 30906},  // not a leap year
      {"YYYY-MM-DD", "2007-3-05", 30906},   // MM takes two digits
      {"YYYY-MM-DD", "2007-03", 30906},     // too short
      {"YYYY-MM-DD", "2007-03-05 12:00", 30906},  // text left over
      {"HH24:NN", "24:00", 30906},
      {"DD-MON-YYYY", "05-xyz-2007", 30906},
      {"Q", "5", 30906},
      {"", "x", 30906},
  };
  for (const Case& c : cases) {
    std::string message;
    // RaisedCode runs the call and returns the engine error code it raises, with the message kept
    // for the failure output.
    EXPECT_EQ(RaisedCode([&] { TDateFormater(c.pattern).ParseText(c.text); }, &message), c.code)
        << c.pattern << " " << c.text << ": " << message;
  }
}

TEST_P(DateFormater, LengthAndResultType) {
  struct Case {
    const char* pattern;
    int32_t maxLength;
    TDUDAdvancedFieldType type;
  };
  // Lengths add up word by word: "HH24:NN:SS AMPM" is 2+1+2+1+2+1+2 = 11, and "RM DY Q DW" is 4
  // (VIII) + 1 + 3 + 1 + 1 + 1 + 1 = 12. A pattern of literals alone has neither date nor time
  // words and gives aftDateTime.
  const Case cases[] = {
      {"YYYY-MM-DD", 10, aftDate},  {"HH24:NN:SS AMPM", 11, aftTime}, {"DD HH", 5, aftDateTime},
      {"MONTH DAY", 22, aftDate},   {"MON DDD", 7, aftDate},          {"RM DY Q DW", 12, aftDate},
      {"'literal'", 7, aftDateTime},
  };
  for (const Case& c : cases) {
    TDateFormater formater(c.pattern);
    EXPECT_EQ(formater.MaxLength(), c.maxLength) << c.pattern;
    EXPECT_EQ(formater.ResultType(), c.type) << c.pattern;
  }
  // Every text the formatter writes fits its length.
  TDateFormater longest("DAY D MONTH YYYY");
  for (int month = 1; month <= 12; ++month) {
    // Day 20 + month % 7 moves the weekday from month to month, so longer and shorter day names
    // are written alongside every month name.
    const std::string text = longest.FormatStamp({Day(2007, month, 20 + month % 7), 0});
    // MaxLength counts characters, so the UTF-8 text is measured in UTF-16 units rather than in
    // bytes.
    EXPECT_LE(static_cast<int32_t>(os::Utf8ToUtf16(text).size()), longest.MaxLength()) << text;
  }
}

// Every TEST_P above runs once under each of these two locales.
INSTANTIATE_TEST_SUITE_P(Locales, DateFormater, ::testing::Values("nl_BE", "en_US"));

}  // namespace
}  // namespace dud::testing
