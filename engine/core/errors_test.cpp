/*
 * Tests the engine's error messages and the format filler. It covers the two message forms and
 * their code padding, the fallback when arguments do not fit, single conversions, a random stress
 * run of formats, and the shape of the generated error table. A scan of the source tree ties every
 * raise site to a table code. Most checks go through MessageOf, which runs a raising callable and
 * captures the message and code of the EDUDException.
 */
#include "engine/core/errors.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <sstream>

#include "engine/core/error_table.h"

namespace dud {
namespace {

// Returns what() of the raised EDUDException and, when code is given, stores its NativeError. A
// callable that returns normally records a test failure and yields an empty string.
std::string MessageOf(const std::function<void()>& raise, int32_t* code = nullptr) {
  try {
    raise();
  } catch (const EDUDException& e) {
    if (code) *code = e.NativeError();
    return e.what();
  }
  ADD_FAILURE() << "nothing was raised";
  return {};
}

TEST(EngineErrors, PlainAndFormattedMessages) {
  int32_t code = 0;
  EXPECT_EQ(MessageOf([] { RaiseError(10026); }, &code), "Cannot retreive record - Native error: 10026");
  EXPECT_EQ(code, 10026);
  EXPECT_EQ(MessageOf([] { RaiseError(20002, "X"); }, &code), "Invalid session name 'X' - Native error: 20002");
  EXPECT_EQ(code, 20002);
  // Any integer argument reaches the filler as int64_t through ToMessageArg, so the int literals 7
  // and 3 fill both numbers.
  EXPECT_EQ(MessageOf([] { RaiseError(10000, 7, 3); }),
            "Invalid field number - FieldNo = 7, FieldCount = 3 - Native error: 10000");
  // Below five digits the two forms differ: "%.5d" pads with zeros, "%5d" with blanks.
  EXPECT_EQ(PlainErrorMessage(2011, "x"), "x - Native error: 02011");
  // With arguments the raise goes through RaiseErrorWith, so 2011 is printed as "%5d" with one
  // leading blank, unlike the zero-padded line above.
  EXPECT_EQ(MessageOf([] { RaiseError(2011, "y", 1, 2); }),
            "'NULL' expected (for NOT NULL), but 'y' found at line 1, column 2 - Native error:  2011");
  // The sign comes before the five zero-padded digits.
  EXPECT_EQ(PlainErrorMessage(-4, "x"), "x - Native error: -00004");
}

TEST(EngineErrors, ArgumentsThatDoNotFitKeepTheFormat) {
  struct Case {
    int32_t code;
    std::function<void()> raise;
  };
  const Case cases[] = {
      {10000, [] { RaiseError(10000, 1); }},             // too few
      {10000, [] { RaiseError(10000, "one", "two"); }},  // text for %d
      {20002, [] { RaiseError(20002, 5); }},             // number for %s
      {30388, [] { RaiseError(30388, 1, 2, 3); }},       // "% bytes" is no conversion
  };
  // Each fallback keeps the table text unfilled and appends " Arguments are invalid!". The
  // expected code is built with to_string, which matches only because these codes have five digits
  // and "%5d" adds no padding.
  for (const Case& c : cases) {
    std::string message = MessageOf(c.raise);
    std::string expected = std::string(ErrorText(c.code)) + " Arguments are invalid! - Native error: " +
                           std::to_string(c.code);
    EXPECT_EQ(message, expected);
  }
}

TEST(EngineErrors, FormatConversions) {
  struct Case {
    std::string format;
    std::vector<MessageArg> args;
    std::optional<std::string> expected;
  };
  // The cases pin the filler's rules: width, with "-" for left alignment, and precision as minimum
  // digits for integers and maximum characters for strings. "%x" prints in upper case and "%u" of
  // -1 prints 4294967295. "%n:" picks the argument by index, and the next plain conversion takes
  // the following one. "%f" uses two decimals and "%%" is a literal percent. A dangling "%", a
  // bare precision, an oversized width or running out of arguments all give nullopt.
  const Case cases[] = {
      {"%5d|%-5d|%.3d", {int64_t{42}, int64_t{42}, int64_t{7}}, "   42|42   |007"},
      {"%d", {std::numeric_limits<int64_t>::min()}, "-9223372036854775808"},
      {"%x %u", {int64_t{255}, int64_t{-1}}, "FF 4294967295"},
      {"%.2s|%4s|%-4s|", {std::string("abc"), std::string("ab"), std::string("ab")}, "ab|  ab|ab  |"},
      {"%1:s %0:s %s", {std::string("a"), std::string("b")}, "b a b"},
      {"%1:s %s", {std::string("a"), std::string("b")}, std::nullopt},  // index 1, then past the end
      {"%f %.1f %g", {1.5, 2.25, 0.1}, "1.50 2.2 0.1"},
      {"100%% %s", {std::string("x")}, "100% x"},
      {"tail %", {}, std::nullopt},
      {"%.", {int64_t{1}}, std::nullopt},
      {"%999999999999d", {int64_t{1}}, std::nullopt},
      {"no conversions", {int64_t{1}}, "no conversions"},  // extra arguments are ignored
  };
  for (const Case& c : cases) EXPECT_EQ(FormatMessage(c.format, c.args), c.expected) << c.format;
}

TEST(EngineErrors, FormattingSurvivesArbitraryFormats) {
  // A fixed seed makes the 20000 formats the same on every run. Formats are 0 to 11 characters
  // long, from an alphabet that repeats "%" to make conversions more frequent.
  std::mt19937 random(7);
  const std::string alphabet = "%%%-.:0123456789dsxufgenpz ";
  const std::vector<MessageArg> args = {int64_t{1}, std::string("s"), 2.5};
  for (int i = 0; i < 20000; ++i) {
    std::string format(random() % 12, ' ');
    for (char& c : format) c = alphabet[random() % alphabet.size()];
    std::string message = FormattedErrorMessage(30000, format, args);
    // Whatever the format, the message must still contain the native-error suffix, so no format
    // may throw or drop the suffix.
    EXPECT_NE(message.find(" - Native error: 30000"), std::string::npos);
  }
}

TEST(EngineErrors, TableHoldsEveryCodeOnceAndSorted) {
  ASSERT_GT(kErrorTableSize, 700u);
  // Strictly increasing codes mean the table is sorted and free of duplicates, which the binary
  // search in ErrorText relies on.
  for (size_t i = 1; i < kErrorTableSize; ++i) EXPECT_LT(kErrorTable[i - 1].code, kErrorTable[i].code);
  EXPECT_STREQ(ErrorText(-4), "Error updating record - record was modified by other process");
  // 10084 is a gap in the table, so its lookup yields nullptr.
  EXPECT_STREQ(ErrorText(10084), nullptr);
  // The text keeps its "%s" and trailing "\r\n" exactly as stored.
  EXPECT_STREQ(ErrorText(10403), "Error importing table. Cannot copy data due to error: %s\r\n");
  EXPECT_STREQ(ErrorText(20267), "comma (\",\") expected but not found at line %d, column %d");
}

// Every raise site in the product's sources names a code of the table, and no code is raised from
// two places (a code identifies the place that raised it).
TEST(EngineErrors, RaiseSitesUseCodesOfTheTable) {
  namespace fs = std::filesystem;
  // Captures the first argument of RaiseError or RaiseErrorWith only when it is an integer
  // literal; a code passed through a name is not seen by this scan.
  const std::regex raiseSite(R"(\bRaiseError(?:With)?\s*\(\s*(-?\d+))");
  std::map<long, std::string> seen;
  size_t sites = 0;
  // Folders that do not exist are skipped, so the final check on sites guards against a scan that
  // found nothing at all.
  for (const char* folder : {"engine", "platform", "report", "till", "tools"}) {
    fs::path root = fs::path(ZAVRO_SOURCE_DIR) / folder;
    if (!fs::exists(root)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
      std::string name = entry.path().filename().string();
      bool source = name.ends_with(".cpp") || name.ends_with(".h");
      // Test files are left out; the tests in this file alone raise 10000 and 20002 more than
      // once.
      if (!entry.is_regular_file() || !source || name.ends_with("_test.cpp")) continue;
      std::ifstream in(entry.path());
      std::stringstream text;
      text << in.rdbuf();
      std::string content = text.str();
      for (auto it = std::sregex_iterator(content.begin(), content.end(), raiseSite); it != std::sregex_iterator();
           ++it) {
        long code = std::stol((*it)[1]);
        std::string where = entry.path().lexically_relative(ZAVRO_SOURCE_DIR).string();
        ++sites;
        EXPECT_NE(ErrorText(static_cast<int32_t>(code)), nullptr) << where << " raises " << code;
        // emplace keeps the first place a code was seen, so the failure message names both the
        // earlier file and the current one.
        auto [previous, fresh] = seen.emplace(code, where);
        EXPECT_TRUE(fresh) << "code " << code << " is raised in " << previous->second << " and " << where;
      }
    }
  }
  EXPECT_GT(sites, 0u);
}

}  // namespace
}  // namespace dud
