#include "engine/storage/ansi_collation.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/os/locale.h"

namespace dud {
namespace {

// Random strings over an alphabet that meets the collation's traps: case pairs, letters that
// contract in some locales ("ch", "aa", "cs"), spaces and punctuation, digits, a control
// character the collation ignores, and Windows-1252 letters beyond ASCII.
std::string RandomText(std::mt19937& random) {
  static const std::string kAlphabet = "aAbBcChHsSzZiIyY09 -.'_\x01\xE9\xC9\xEB\xDF\xC6";
  std::string text(random() % 6, ' ');
  for (char& c : text) c = kAlphabet[random() % kAlphabet.size()];
  return text;
}

// The fast comparison must give exactly the locale's order, whether a locale's collation fits the
// ASCII tables (English, Dutch) or has contractions that must send every string to the locale
// (Czech "ch", Hungarian "cs", Danish "aa" with upper case first).
TEST(AnsiCollation, OrdersAsTheEngineLocaleDoes) {
  const std::string saved = os::EngineLocale().Name();
  std::mt19937 random(3);
  for (const char* name : {"en_US", "nl_BE", "cs_CZ", "hu_HU", "da_DK"}) {
    SCOPED_TRACE(name);
    os::SetEngineLocale(name);
    const os::Locale& locale = os::EngineLocale();
    for (int i = 0; i < 3000; ++i) {
      const std::string a = RandomText(random), b = i % 7 == 0 ? a : RandomText(random);
      // The same texts in fields of their own: zero-padded, or filling a field of the longer's size.
      const size_t size = i % 3 == 0 ? std::max(a.size(), b.size()) : 8;
      std::string fieldA(a), fieldB(b);
      fieldA.resize(size, '\0');
      fieldB.resize(size, '\0');
      for (bool ignoreCase : {false, true}) {
        const int expected = locale.CompareAnsi(a, b, ignoreCase);
        ASSERT_EQ(CompareAnsiCollated(a, b, ignoreCase), expected)
            << '"' << a << "\" vs \"" << b << "\" ignoring case: " << ignoreCase;
        ASSERT_EQ(CompareAnsiCollatedFields(fieldA.data(), fieldB.data(), size, ignoreCase), expected)
            << "fields \"" << a << "\" vs \"" << b << "\" ignoring case: " << ignoreCase;
      }
    }
    const std::string longText(300, 'x');  // beyond the inline conversion buffer
    EXPECT_EQ(CompareAnsiCollated(longText + "\xE9", longText + "f", false),
              locale.CompareAnsi(longText + "\xE9", longText + "f", false));
  }
  os::SetEngineLocale(saved);
}

}  // namespace
}  // namespace dud
