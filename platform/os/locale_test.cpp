/*
 * Checks the engine locale against real ICU data for nl_BE and en_US. The tests cover separators,
 * converted date patterns and names, collation at both strengths, length-keeping case mapping, the
 * refusal of unknown names, the choice of a name from LC_ALL and LANG, and the switching of the
 * shared engine locale. The locale-switching test changes process-wide state and leaves nl_BE
 * current. The last test runs DatePatternWords directly on locale-style patterns.
 */
#include "platform/os/locale.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

#include "platform/os/locale_date_pattern.h"

namespace os {
namespace {

TEST(Locale, FormatsSeparatorsAndNamesOfTheTillsLocaleAndOfEnglish) {
  struct Case {
    const char* name;
    const char* decimal;
    const char* thousands;
    const char* shortDate;
    const char* longTime;
    const char* shortTime;
    const char* march;
    const char* mar;
    const char* sunday;
  };
  // Each expected value comes from ICU's data for the locale, converted to engine words; en_US
  // keeps 12-hour H and AMPM.
  const Case cases[] = {
      {"nl_BE", ",", ".", "D/MM/YYYY", "HH24:NN:SS", "HH24:NN", "maart", "mrt", "zondag"},
      {"en_US", ".", ",", "M/D/YYYY", "H:NN:SS AMPM", "H:NN AMPM", "March", "Mar", "Sunday"},
  };
  for (const Case& c : cases) {
    Locale locale(c.name);
    EXPECT_EQ(locale.Name(), c.name);
    EXPECT_EQ(locale.DecimalSeparator(), c.decimal) << c.name;
    EXPECT_EQ(locale.ThousandSeparator(), c.thousands) << c.name;
    EXPECT_EQ(locale.ShortDateFormat(), c.shortDate) << c.name;
    EXPECT_EQ(locale.LongTimeFormat(), c.longTime) << c.name;
    EXPECT_EQ(locale.ShortTimeFormat(), c.shortTime) << c.name;
    EXPECT_EQ(locale.LongMonthName(3), c.march) << c.name;
    EXPECT_EQ(locale.ShortMonthName(3), c.mar) << c.name;
    EXPECT_EQ(locale.LongDayName(1), c.sunday) << c.name;
    // Index 13 lies past the 13-slot array and index 0 is refused, so both give the empty name.
    EXPECT_EQ(locale.LongMonthName(13), "");
    EXPECT_EQ(locale.ShortDayName(0), "");
    EXPECT_EQ(locale.BooleanText(true), "True");
    EXPECT_EQ(locale.BooleanText(false), "False");
  }
}

TEST(Locale, CollationOrdersAndIgnoresCaseButNotAccents) {
  Locale locale("nl_BE");
  struct Case {
    std::u16string a, b;
    int exact, ignoringCase;
  };
  const Case cases[] = {
      {u"abc", u"abd", -1, -1},
      {u"abc", u"ABC", -1, 0},  // lower case sorts first
      {u"Zebra", u"appel", 1, 1},   // alphabetic, not code-unit order
      {u"e", u"\u00E9", -1, -1},    // é after e, also ignoring case
      {u"\u00C9cole", u"\u00E9COLE", 1, 0},
      {u"ab", u"abc", -1, -1},
      {u"", u"", 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(locale.Compare(c.a, c.b, false), c.exact);
    // Swapping the arguments must negate the exact result, which checks that Compare is
    // antisymmetric.
    EXPECT_EQ(locale.Compare(c.b, c.a, false), -c.exact);
    EXPECT_EQ(locale.Compare(c.a, c.b, true), c.ignoringCase);
  }
  // With case ignored only the accent remains, and é sorts after plain e, giving 1 in the second
  // check.
  EXPECT_EQ(locale.CompareAnsi("caf\xE9", "CAF\xC9", true), 0);
  EXPECT_EQ(locale.CompareAnsi("caf\xE9", "cafe", true), 1);
}

TEST(Locale, CaseMappingKeepsTheLength) {
  Locale locale("nl_BE");
  EXPECT_EQ(locale.Upper(u"stra\u00DFe \u00E9\u03C9"), u"STRA\u00DFE \u00C9\u03A9");
  // The emoji has no case mapping, so its surrogate pair passes through untouched.
  EXPECT_EQ(locale.Lower(u"\u00C9COLE \U0001F600"), u"\u00E9cole \U0001F600");
  // ÿ upper-cases to Ÿ at 0x9F; µ's capital (Greek) is not in the code page, so µ stays.
  EXPECT_EQ(locale.UpperAnsi("abc \xE9\xFF\xB5\xDF"), "ABC \xC9\x9F\xB5\xDF");
  EXPECT_EQ(locale.LowerAnsi("ABC \xC9\x9F\x8A"), "abc \xE9\xFF\x9A");
}

TEST(Locale, UnknownNamesAreRefused) {
  // "" fails the empty-name check; "nl_ZZ" has a known language but a country ICU has no data for.
  for (const char* name : {"xx_YY", "", "nl_ZZ"}) EXPECT_THROW(Locale{name}, std::invalid_argument) << name;
  // Both the encoding and modifier suffix and the hyphen are normalized away.
  EXPECT_EQ(Locale("nl-BE.UTF-8@euro").Name(), "nl_BE");
}

TEST(Locale, DefaultsFromTheEnvironment) {
  struct Case {
    const char* lcAll;
    const char* lang;
    const char* expected;
  };
  const Case cases[] = {
      {nullptr, "nl_BE.UTF-8", "nl_BE"}, {"de_DE@euro", "nl_BE.UTF-8", "de_DE"}, {"C", "nl_BE", "en_US"},
      {"", "POSIX", "en_US"},            {nullptr, nullptr, "en_US"},
  };
  // The values are copied at once, because setenv may invalidate the pointers getenv returned.
  const char* savedAll = std::getenv("LC_ALL");
  const char* savedLang = std::getenv("LANG");
  std::string keepAll = savedAll ? savedAll : "", keepLang = savedLang ? savedLang : "";
  // The {"", "POSIX"} case shows that an empty LC_ALL defers to LANG.
  for (const Case& c : cases) {
    c.lcAll ? setenv("LC_ALL", c.lcAll, 1) : unsetenv("LC_ALL");
    c.lang ? setenv("LANG", c.lang, 1) : unsetenv("LANG");
    EXPECT_EQ(LocaleNameFromEnvironment(), c.expected);
  }
  savedAll ? setenv("LC_ALL", keepAll.c_str(), 1) : unsetenv("LC_ALL");
  savedLang ? setenv("LANG", keepLang.c_str(), 1) : unsetenv("LANG");
}

TEST(Locale, TheEngineLocaleCanBeSwitchedAndSurvivesABadName) {
  SetEngineLocale("nl_BE");
  const Locale& dutch = EngineLocale();
  EXPECT_EQ(dutch.Name(), "nl_BE");
  EXPECT_THROW(SetEngineLocale("xx_YY"), std::invalid_argument);
  // A refused name leaves the very same object current.
  EXPECT_EQ(&EngineLocale(), &dutch);
  SetEngineLocale("en_US");
  EXPECT_EQ(EngineLocale().DecimalSeparator(), ".");
  SetEngineLocale("nl_BE");
  // Switching back returns the identical object, because the registry keeps every locale for the
  // life of the process.
  EXPECT_EQ(&EngineLocale(), &dutch);  // one object per locale, kept for the process
}

TEST(LocaleDatePattern, LocalePatternsBecomeEngineWords) {
  struct Case {
    std::u16string pattern;
    std::string words;
  };
  const Case cases[] = {
      {u"d/MM/yy", "D/MM/YYYY"},
      {u"h:mm:ss\u202Fa", "H:NN:SS AMPM"},
      {u"HH:mm:ss zzzz", "HH24:NN:SS"},
      {u"EEEE d MMMM y 'om' HH:mm", "DAY D MONTH YYYY\" om \"HH24:NN"},
      {u"dd.MM.y G", "DD.MM.YYYY"},
      {u"h 'o''clock' a", "H\" o'clock \"AMPM"},
      {u"MMM d, y", "MON D, YYYY"},
  };
  // In the 'om' case, the blanks around the quoted word join it into one literal, which is
  // double-quoted because it holds letters.
  for (const Case& c : cases) EXPECT_EQ(DatePatternWords(c.pattern), c.words);
}

}  // namespace
}  // namespace os
