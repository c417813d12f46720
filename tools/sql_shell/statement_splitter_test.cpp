/*
 * Drives the splitter with lists of lines and compares every statement it completes, in order. The
 * checks cover where statements end, that quotes and comments shield a ";", that joined lines keep
 * their line breaks, that empty statements vanish, and what TakeRest returns once the input ends.
 */
#include "tools/sql_shell/statement_splitter.h"

#include <gtest/gtest.h>

namespace sql_shell {
namespace {

// rest is optional; without it, text still waiting for its ";" is simply dropped.
std::vector<std::string> Split(const std::vector<std::string>& lines, std::string* rest = nullptr) {
  StatementSplitter splitter;
  std::vector<std::string> statements;
  for (const std::string& line : lines)
    for (std::string& statement : splitter.AddLine(line)) statements.push_back(std::move(statement));
  if (rest != nullptr) *rest = splitter.TakeRest();
  return statements;
}

TEST(StatementSplitter, EndsStatementsOnlyAtSemicolonsOutsideQuotesAndComments) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> statements;
  };
  // The expected texts keep the space after a previous ";" and any blank before the closing ";",
  // because the splitter trims nothing.
  const Case cases[] = {
      {"two on a line", {"select 1; select 2;"}, {"select 1", " select 2"}},
      {"over lines", {"select", "  1", ";"}, {"select\n  1\n"}},
      {"quoted texts",
       {"insert into t values ('a;b', \"c;d\", [e;f], `g\\`;h`);"},
       {"insert into t values ('a;b', \"c;d\", [e;f], `g\\`;h`)"}},
      {"doubled quote", {"select 'it''s;' ;"}, {"select 'it''s;' "}},
      {"quote over lines", {"select 'a", ";b';"}, {"select 'a\n;b'"}},
      {"line comment", {"select 1 -- no; end", ";"}, {"select 1 -- no; end\n"}},
      {"block comment", {"select /* ; ", " ; */ 2;"}, {"select /* ; \n ; */ 2"}},
      {"empty statements dropped", {";;", "  ;", "-- only a comment;", "/* x */ ;"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split(c.lines), c.statements) << c.what;
}

TEST(StatementSplitter, KeepsWhatWaitsForItsSemicolon) {
  StatementSplitter splitter;
  // A line without a ";" returns nothing but leaves its text pending until TakeRest.
  EXPECT_TRUE(splitter.AddLine("select 1").empty());
  EXPECT_TRUE(splitter.Pending());
  EXPECT_EQ(splitter.TakeRest(), "select 1");
  EXPECT_FALSE(splitter.Pending());
  // Blank lines and comments between statements leave nothing waiting.
  EXPECT_TRUE(splitter.AddLine("  -- note").empty());
  EXPECT_FALSE(splitter.Pending());
  EXPECT_EQ(splitter.TakeRest(), "");
}

}  // namespace
}  // namespace sql_shell
