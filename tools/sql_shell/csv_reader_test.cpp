/*
 * Tests CsvReader through ReadAll, which collects every record and, when asked, the line on which
 * each record starts.
 */
#include "tools/sql_shell/csv_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sql_shell {
namespace {

using Records = std::vector<std::vector<std::string>>;

Records ReadAll(const std::string& text, std::vector<int64_t>* lines = nullptr) {
  std::istringstream in(text);
  CsvReader reader(in);
  Records records;
  std::vector<std::string> fields;
  while (reader.Next(fields)) {
    records.push_back(fields);
    if (lines != nullptr) lines->push_back(reader.RecordLine());
  }
  return records;
}

TEST(CsvReader, ReadsQuotedFieldsWithCommasQuotesAndLineBreaks) {
  std::vector<int64_t> lines;
  const Records records =
      ReadAll("a,b,c\r\n\"x, y\",\"he said \"\"hi\"\"\",\"two\nlines\"\n\n,,\nlast", &lines);
  EXPECT_EQ(records,
            (Records{{"a", "b", "c"}, {"x, y", "he said \"hi\"", "two\nlines"}, {"", "", ""}, {"last"}}));
  EXPECT_EQ(lines, (std::vector<int64_t>{1, 2, 5, 6}));
}

TEST(CsvReader, RejectsBrokenQuotingNamingTheLine) {
  for (const char* text : {"ok\nab\"c\n", "ok\n\"abc\"d\n", "ok\n\"abc\n"}) {
    std::istringstream in(text);
    CsvReader reader(in);
    std::vector<std::string> fields;
    ASSERT_TRUE(reader.Next(fields));
    try {
      reader.Next(fields);
      ADD_FAILURE() << text;
    } catch (const CsvError& e) {
      EXPECT_TRUE(std::string(e.what()).starts_with("regel 2")) << e.what();
    }
  }
}

}  // namespace
}  // namespace sql_shell
