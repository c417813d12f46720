#include "platform/os/code_page.h"

#include <gtest/gtest.h>

namespace os {
namespace {

TEST(CodePage, EveryWin1252ByteSurvivesBothRoundTrips) {
  std::string all;
  for (int b = 1; b < 256; ++b) all.push_back(static_cast<char>(b));
  EXPECT_EQ(Utf8ToWin1252(Win1252ToUtf8(all)), all);
  EXPECT_EQ(Utf16ToWin1252(Win1252ToUtf16(all)), all);
}

TEST(CodePage, KnownCharacters) {
  struct Case {
    std::string win1252;
    std::string utf8;
  };
  const Case cases[] = {
      {"caf\xE9", "caf\xC3\xA9"},            // é is Latin-1
      {"\x80 5", "\xE2\x82\xAC 5"},          // € sits in the 0x80 block
      {"\x9F", "\xC5\xB8"},                  // Ÿ
      {"\x93q\x94", "\xE2\x80\x9Cq\xE2\x80\x9D"},  // curly quotes
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Win1252ToUtf8(c.win1252), c.utf8);
    EXPECT_EQ(Utf8ToWin1252(c.utf8), c.win1252);
    EXPECT_EQ(Utf16ToUtf8(Utf8ToUtf16(c.utf8)), c.utf8);
  }
}

TEST(CodePage, UnrepresentableCharactersBecomeQuestionMarks) {
  EXPECT_EQ(Utf8ToWin1252("\xCE\xA9 \xF0\x9F\x98\x80!"), "? ?!");  // Greek omega, an emoji
  EXPECT_EQ(Utf16ToWin1252(u"\u03A9\U0001F600"), "??");
}

TEST(CodePage, MalformedInputIsReplacedAndNeverOverread) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"\xC3", u"\uFFFD"},                 // truncated two-byte sequence at the end
      {"a\xE2\x82", u"a\uFFFD"},           // truncated three-byte sequence
      {"\xFF\xFE", u"\uFFFD\uFFFD"},       // bytes that start nothing
      {"\xC0\xAF", u"\uFFFD\uFFFD"},       // overlong '/'
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},  // an encoded surrogate
  };
  for (const Case& c : cases) {
    // A copy on the heap lets the address sanitizer catch any read past the view.
    std::string exact(c.utf8);
    std::string_view view(exact.data(), exact.size());
    EXPECT_EQ(Utf8ToUtf16(view), c.utf16);
    EXPECT_EQ(Utf8ToWin1252(view).size(), c.utf16.size());
  }
  const char16_t loneHigh[] = {u'a', 0xD800};
  EXPECT_EQ(Utf16ToUtf8(std::u16string_view(loneHigh, 2)), "a\xEF\xBF\xBD");
  const char16_t loneLow[] = {0xDC00, u'b'};
  EXPECT_EQ(Utf16ToWin1252(std::u16string_view(loneLow, 2)), "?b");
}

}  // namespace
}  // namespace os
