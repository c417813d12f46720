/*
 * Checks WriteResult's exact output for every mode on a small sample, then JSON escaping, a
 * non-finite number in a Number column, and results without rows. The sample puts a NULL in each
 * column, plus a quote, a comma and "é", which is two bytes but one character.
 */
#include "tools/sql_shell/result_writer.h"

#include <gtest/gtest.h>

#include <sstream>

namespace sql_shell {
namespace {

// Two columns, a number and a text, with a NULL, a quote, a comma and a non-ASCII letter.
ResultSet Sample() {
  // Two columns and three rows, the last row with a NULL number.
  return {{{"nr", ColumnKind::Number}, {"naam", ColumnKind::Text}},
          {{"7", "Café \"t\""}, {"12", std::nullopt}, {std::nullopt, "a,b"}}};
}

std::string Written(const ResultSet& result, OutputMode mode, bool headers = true) {
  std::ostringstream out;
  WriteResult(result, mode, headers, out);
  return out.str();
}

// The nr width is 4, taken from "NULL". The naam width is 8, because 'Café "t"' counts 8
// characters although it is 9 bytes.
TEST(ResultWriter, WritesEveryMode) {
  EXPECT_EQ(Written(Sample(), OutputMode::Table),
            "+------+----------+\n"
            "| nr   | naam     |\n"
            "+------+----------+\n"
            "|    7 | Café \"t\" |\n"
            "|   12 | NULL     |\n"
            "| NULL | a,b      |\n"
            "+------+----------+\n");
  // The NULL name of row two ends that row as "12,", and the NULL number starts the last row with
  // a bare comma.
  EXPECT_EQ(Written(Sample(), OutputMode::Csv), "nr,naam\r\n7,\"Café \"\"t\"\"\"\r\n12,\r\n,\"a,b\"\r\n");
  EXPECT_EQ(Written(Sample(), OutputMode::Csv, false), "7,\"Café \"\"t\"\"\"\r\n12,\r\n,\"a,b\"\r\n");
  EXPECT_EQ(Written(Sample(), OutputMode::Json),
            "[\n"
            "  {\"nr\": 7, \"naam\": \"Café \\\"t\\\"\"},\n"
            "  {\"nr\": 12, \"naam\": null},\n"
            "  {\"nr\": null, \"naam\": \"a,b\"}\n"
            "]\n");
  // "nr" is padded by two spaces to the width of "naam".
  EXPECT_EQ(Written(Sample(), OutputMode::Line),
            "  nr = 7\nnaam = Café \"t\"\n\n  nr = 12\nnaam = NULL\n\n  nr = NULL\nnaam = a,b\n");
}

TEST(ResultWriter, EscapesWhatJsonCannotHoldAndWritesEmptyResults) {
  const ResultSet text{{{"t", ColumnKind::Text}, {"x", ColumnKind::Number}}, {{"a\nb\t\x01\\", "NaN"}}};
  EXPECT_EQ(Written(text, OutputMode::Json), "[\n  {\"t\": \"a\\nb\\t\\u0001\\\\\", \"x\": \"NaN\"}\n]\n");
  const ResultSet empty{{{"t", ColumnKind::Text}}, {}};
  EXPECT_EQ(Written(empty, OutputMode::Json), "[]\n");
  // With no rows, the table stops after the rule under its header.
  EXPECT_EQ(Written(empty, OutputMode::Table), "+---+\n| t |\n+---+\n");
  // Line mode writes nothing at all for no rows.
  EXPECT_EQ(Written(empty, OutputMode::Line), "");
}

}  // namespace
}  // namespace sql_shell
