// The built program end to end: a script on standard input, -c, exit codes and --help.
#include <gtest/gtest.h>

#include "tools/testing/program_run.h"

namespace sql_shell {
namespace {

using tools_testing::ProgramRun;

class ZavroSqlProgramTest : public ::testing::Test {
 protected:
  // Runs the built program through the system shell, so arguments are parsed as shell words; input
  // goes to standard input, and the result holds the exit code and both outputs.
  ProgramRun Run(const std::string& arguments, const std::string& input = "") {
    return tools_testing::RunProgram(ZAVRO_SQL_PROGRAM, arguments, input, directory);
  }

  dud::testing::ScratchDirectory directory;
  // Single quotes keep the path one shell word, even with spaces.
  std::string database = "'" + directory.File("program.dud") + "'";
};

TEST_F(ZavroSqlProgramTest, RunsAScriptFromStandardInputAndStatementsFromTheCommandLine) {
  ProgramRun run = Run(database,
                       "CREATE TABLE t (a INTEGER, b VARCHAR(10));\n"
                       "INSERT INTO t (a, b) VALUES (1, 'een');\n"
                       ".mode csv\n"
                       "SELECT a, b FROM t;\n");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "a,b\r\n1,een\r\n");

  // Each -c runs as its own line, in order; the '\'' sequences put single quotes around twee
  // inside one shell word.
  run = Run(database +
            " -c 'INSERT INTO t (a, b) VALUES (2, '\\''twee'\\'')' -c '.mode json' -c 'SELECT b FROM t WHERE "
            "a = 2'");
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "[\n  {\"b\": \"twee\"}\n]\n");
}

TEST_F(ZavroSqlProgramTest, ExitsWithOneOnTheFirstErrorAndTwoOnAWrongCommandLine) {
  ProgramRun run =
      Run(database, "CREATE TABLE t (a INTEGER);\nINSERT INTO Nergens (a) VALUES (1);\nDROP TABLE t;\n");
  // Exit code 1 on the first error. The DROP after it never ran, which the next run shows by
  // .tables still listing t.
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.err.find("Native error: "), std::string::npos) << run.err;
  run = Run(database + " -c '.tables'");
  EXPECT_EQ(run.out, "t\n") << "the statement after the error never ran";

  EXPECT_EQ(Run(database + " -c 'SELEKT 1'").exitCode, 1);
  // A missing database argument and an unknown option both give exit code 2.
  EXPECT_EQ(Run("").exitCode, 2);
  EXPECT_EQ(Run(database + " -x").exitCode, 2);
  run = Run("--help");
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_TRUE(run.out.starts_with("gebruik: zavro_sql")) << run.out;
}

}  // namespace
}  // namespace sql_shell
