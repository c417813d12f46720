#include "engine/storage/btree/ansi_collation.h"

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

// Field texts are passed over a word of eight characters at a time: differences and ends just
// before, at and after word edges, characters just outside printable ASCII (and ones the collation
// ignores or contracts) behind full words, and fields filled to their last byte.
TEST(AnsiCollation, LongFieldsOrderAsTheEngineLocaleDoes) {
  struct Case {
    std::string a, b;
    size_t size;
  };
  const Case cases[] = {
      {"Koffie 0000000123", "Koffie 0000000124", 41},
      {"Koffie 00000001", "Koffie 000000012", 41},
      {"Espresso 1", "Espresso 1", 41},
      {"abcdefgh", "abcdefgH", 8},
      {"abcdefgh", "abcdefgh", 8},
      {"abcdefg", "abcdefgh", 8},
      {"abcdefghi", "abcdefgh", 16},
      {"abcdefgh", "abcdefghI", 9},
      {"abcdefghijklmnop", "abcdefghijklmnoP", 16},
      {"ABCDEFGHijklmnop", "abcdefghijklmnoq", 16},
      {"ABCDEFGHijklmnoq", "abcdefghijklmnop", 24},
      {"abcdefgh\xE9", "abcdefghf", 16},
      {"abcdefgh\xE9t\xE9", "abcdefgh\xC9T\xC9", 16},
      {"abcdefgh\x01z", "abcdefghy", 16},
      {"abcdefgh\x01", "abcdefgh", 16},
      {"abcdefg\x7F", "abcdefg~", 8},
      {"abcdefg\x1F", "abcdefg ", 8},
      {"abcdefgh~", "abcdefgh\x7F", 16},
      {"co-op 12345678", "coop 12345678", 24},
      {"chata 12345678", "hrad 12345678", 24},
      {"aaaaaaaaaaaaaaaa", "aaaaaaaaaaaaaaab", 16},
      {"0123456789abcdef0123", "0123456789abcdef012", 20},
      {"Koffie 0123456789", "Thee 0123456789", 22},
      {"Koffie 012345678\xE9", "Koffie 012345678a", 22},
      {"Koffie 0123456789\x01", "Koffie 0123456789", 22},
      {"Koffie 012345678A", "Koffie 012345678a", 22},
      // A difference between printable characters before characters the model does not know.
      {"Koffie 1\xE6", "Koffie 2", 16},
      {"ab\xADz", "ac", 8},
      {"ab\x01", "aC\xE9", 8},
      {"abcdefgy\xC6\xE9", "abcdefgZ", 16},
  };
  const std::string saved = os::EngineLocale().Name();
  for (const char* name : {"en_US", "nl_BE", "cs_CZ", "da_DK"}) {
    os::SetEngineLocale(name);
    const os::Locale& locale = os::EngineLocale();
    for (const Case& c : cases) {
      std::string fieldA(c.a), fieldB(c.b);
      fieldA.resize(c.size, '\0');
      fieldB.resize(c.size, '\0');
      for (bool ignoreCase : {false, true}) {
        for (bool swapped : {false, true}) {
          const std::string& a = swapped ? c.b : c.a;
          const std::string& b = swapped ? c.a : c.b;
          EXPECT_EQ(CompareAnsiCollatedFields((swapped ? fieldB : fieldA).data(), (swapped ? fieldA : fieldB).data(),
                                              c.size, ignoreCase),
                    locale.CompareAnsi(a, b, ignoreCase))
              << name << ": \"" << a << "\" vs \"" << b << "\" in " << c.size << " bytes, ignoring case: " << ignoreCase;
        }
      }
    }
  }
  os::SetEngineLocale(saved);
}

}  // namespace
}  // namespace dud
