#include "report/line_builder.h"

#include <gtest/gtest.h>

#include "report/font.h"
#include "report/text_metrics.h"

namespace rep {
namespace {

using Lines = std::vector<std::string>;

// Every character one unit wide, so widths read as character counts.
double CountWidth(std::string_view text) {
  double width = 0;
  for (const char c : text) width += (static_cast<unsigned char>(c) & 0xC0) == 0x80 ? 0 : 1;
  return width;
}

TEST(RepLineBuilder, CutsWordsAfterBlanksAndHyphensAndKeepsThemWithTheWord) {
  struct Case {
    const char* text;
    TRepLineRules rules;
    Lines lines;
  };
  const Case cases[] = {
      // A box one word wide: hyphen-joined words, a blank, a third word give three lines.
      {"koffie-thee melk", {false, true, 7}, {"koffie-", "thee ", "melk"}},
      {"een twee drie", {false, true, 9}, {"een twee ", "drie"}},
      // Without word wrap only the first line remains.
      {"een twee drie", {false, false, 4}, {"een "}},
      // A first word wider than the box keeps only what fits; the rest of it is dropped.
      {"Cappuccino groot", {false, true, 6}, {"Cappuc", "groot"}},
      {"ab\r\ncd\re", {false, true, 10}, {"ab", "cd", "e"}},
      {"ab\rcd", {false, false, 10}, {"ab"}},
      // Kept whole, lines only end at carriage returns.
      {"een twee drie\rvier", {true, false, 3}, {"een twee drie", "vier"}},
      {"", {false, true, 5}, {""}},
      // Characters are never split.
      {"\xC3\xA9\xC3\xA9\xC3\xA9", {false, true, 2}, {"\xC3\xA9\xC3\xA9"}},
  };
  for (const Case& c : cases) EXPECT_EQ(BuildLines(c.text, c.rules, CountWidth), c.lines) << c.text;
}

TEST(RepLineBuilder, UsesRealFontMetrics) {
  const TRepTextMetrics metrics(TRepFont("Arial", 10), 100);
  const auto measure = [&metrics](std::string_view text) { return metrics.Width(text); };
  EXPECT_GT(metrics.Width("WWWW"), metrics.Width("iiii"));
  EXPECT_GT(metrics.LineHeight(), 30);  // a 10 point line is about 4 mm
  EXPECT_LT(metrics.LineHeight(), 60);
  const double oneWord = metrics.Width("Koffie ");
  EXPECT_EQ(BuildLines("Koffie Koffie", {false, true, oneWord}, measure), (Lines{"Koffie ", "Koffie"}));
  EXPECT_EQ(BuildLines("Koffie Koffie", {false, true, oneWord * 3}, measure), (Lines{"Koffie Koffie"}));
}

}  // namespace
}  // namespace rep
