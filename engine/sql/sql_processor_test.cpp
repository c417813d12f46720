/*
 * Tests the processor's command dispatch and error codes, the summing of rows affected, parsing
 * before running, and parameters read at run time. Each test runs once with disk storage and once
 * in memory.
 */
#include <gtest/gtest.h>

#include "engine/sql/sql_processor_test_fixture.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::SqlProcessorTest;
using testing::Storage;

class SqlProcessor : public SqlProcessorTest {};

TEST_P(SqlProcessor, TextWithoutCommandRaisesBlankCommand) {
  // Blanks, semicolons and a comment alone hold no command, so each raises 30145.
  for (const char* text : {"", "   ", ";", " ; ;", "/* nothing */"}) EXPECT_EQ(CodeOfRun(text), 30145) << text;
}

// The first words choose the statement; unknown commands and incomplete dispatch words raise at
// the token that did not fit.
TEST_P(SqlProcessor, DispatchErrors) {
  struct Case {
    const char* sql;
    int32_t code;
    const char* message;
  };
  // Each case gives a text, the code it must raise and the leading part of its message; an empty
  // message means only the code is checked.
  const Case cases[] = {
      {"CREATE DOMAIN d", 30147, "Object type keyword expected, but 'DOMAIN' found at line 1, column 8"},
      {"create", 30148, "Unexpected end of SQL command found at line 1, column 1"},
      {"DROP DATABASE x", 30149, "Object type keyword expected, but 'DATABASE' found at line 1, column 6"},
      {"DROP", 30150, ""},
      {"ALTER INDEX x", 30151, ""},
      {"ALTER", 30152, ""},
      {"GRANT ALL", 30153, "SQL token expected, but 'GRANT' found at line 1, column 1"},
      {"frobnicate t", 30154, "SQL token expected, but 'frobnicate' found at line 1, column 1"},
      {"RENAME TABLE", 30353, ""},
      {"  \n  42", 30154, "SQL token expected, but '42' found at line 2, column 3"},
  };
  for (const Case& c : cases) {
    processor.SetSQL(c.sql);
    try {
      processor.Execute();
      ADD_FAILURE() << c.sql << " raised nothing";
    } catch (const EDUDException& e) {
      EXPECT_EQ(e.NativeError(), c.code) << c.sql;
      // Only a prefix of the message is compared.
      if (*c.message) {
        EXPECT_EQ(std::string(e.what()).substr(0, std::string(c.message).size()), c.message) << c.sql;
      }
    }
  }
}

TEST_P(SqlProcessor, RowsAffectedAddUpOverTheStatementsOfOneText) {
  // CREATE counts 0 and the inserts count 2 and 1, giving 3.
  EXPECT_EQ(Run("create table t# (a integer); insert into t# values (1), (2); insert into t# (a) values (3)"), 3);
  // The insert counts 1 and TRUNCATE adds nothing, but the table ends up empty.
  EXPECT_EQ(Run("insert into t# values (4); truncate t#"), 1);
  EXPECT_TRUE(Rows("t").empty());
  // A statement without rows counts 0 and a new run starts from 0.
  EXPECT_EQ(Run("drop table t#"), 0);
}

TEST_P(SqlProcessor, StatementsWithoutResultGiveNoCursor) {
  processor.SetSQL(Sql("create table t# (a integer); insert into t# values (1)"));
  // No statement yields a cursor, and ReadOnly keeps the true it was reset to.
  EXPECT_EQ(processor.Execute(), nullptr);
  EXPECT_TRUE(processor.ReadOnly());
}

// Every statement of the text is read before the first one runs: a syntax error anywhere leaves
// the database untouched.
TEST_P(SqlProcessor, SyntaxErrorInALaterStatementRunsNothing) {
  Run("create table t# (a integer)");
  // The second statement is malformed (an unclosed row, then a missing INTO), so parsing raises
  // before the first insert runs.
  EXPECT_EQ(CodeOfRun("insert into t# values (1); insert into t# values (2"), 30059);
  EXPECT_EQ(CodeOfRun("insert into t# values (1); insert t# values (2)"), 30206);
  EXPECT_TRUE(Rows("t").empty());
}

// Statements run without an enclosing transaction: those before a failing one stay done.
TEST_P(SqlProcessor, StatementsBeforeAFailingOneStayDone) {
  Run("create table t# (a integer)");
  // The second insert fails at run time on a missing table; the first stays posted and the third
  // never runs.
  EXPECT_NE(CodeOfRun("insert into t# values (1); insert into nosuch# values (2); insert into t# values (3)"), 0);
  EXPECT_EQ(Rows("t"), std::vector<std::string>{"1"});
}

TEST_P(SqlProcessor, ParametersAreReadWhenTheTextRuns) {
  Run("create table t# (a integer, b varchar(10))");
  processor.SetSQL(Sql("insert into t# values (:a, :b)"));
  processor.Params().AddParam().SetName("a");
  processor.Params().AddParam().SetName("b");
  for (int i = 1; i <= 2; ++i) {
    // The values are set before each run, and each run lexes the text anew with the current
    // values.
    processor.Params().Items(0).SetInteger(i);
    processor.Params().Items(1).SetString("rij " + std::to_string(i));
    processor.ExecuteNoResult();
  }
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|rij 1", "2|rij 2"}));
  processor.Params().Clear();
  // After Clear, the markers find no parameter and the run raises 30358.
  EXPECT_EQ(CodeOf([&] { processor.Execute(); }), 30358);
}

// Each test runs once on Disk and once in Memory.
INSTANTIATE_TEST_SUITE_P(Storages, SqlProcessor, ::testing::Values(Storage::Disk, Storage::Memory),
                         testing::StorageName);

}  // namespace
}  // namespace dud
