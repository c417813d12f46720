/*
 * Checks the option parser on a table of command lines, then runs the built program through a
 * shell to check its help and its refusal of an unknown option. RunZavro builds an `env` command
 * from the given environment changes, reads standard output and standard error together through
 * popen, and returns the exit status. The exit code is -1 when the pipe cannot open or the program
 * did not exit normally.
 */
#include "till/program_options.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace till {
namespace {

TEST(ProgramOptions, ReadsEachOptionAndRefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> arguments;
    bool ok;
    bool fullScreen, demo;
    std::string databaseFile;
  };
  const Case cases[] = {
      {{"zavro"}, true, false, false, ""},
      {{"zavro", "--volledig-scherm", "--demo"}, true, true, true, ""},
      {{"zavro", "--database", "/srv/cafe.dud"}, true, false, false, "/srv/cafe.dud"},
      {{"zavro", "--database=cafe.dud", "--demo"}, true, false, true, "cafe.dud"},
      {{"zavro", "--database"}, false, false, false, ""},
      {{"zavro", "--database", ""}, false, false, false, ""},
      {{"zavro", "--databse", "x"}, false, false, false, ""},
      {{"zavro", "cafe.dud"}, false, false, false, ""},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto options = ParseProgramOptions(c.arguments, error);
    // Each case is traced by its last argument.
    SCOPED_TRACE(c.arguments.back());
    ASSERT_EQ(options.has_value(), c.ok);
    if (!c.ok) {
      // Every refusal message contains "zavro:".
      EXPECT_NE(error.find("zavro:"), std::string::npos);
      continue;
    }
    EXPECT_EQ(options->fullScreen, c.fullScreen);
    EXPECT_EQ(options->demo, c.demo);
    EXPECT_EQ(options->databaseFile, c.databaseFile);
  }
  EXPECT_TRUE(HelpAsked({"zavro", "--demo", "--help"}));
  EXPECT_TRUE(HelpAsked({"zavro", "-h"}));
  // The first element is the program's name, so "--help" there asks nothing.
  EXPECT_FALSE(HelpAsked({"--help"}));  // the program's own name is no option
}

struct ProgramOutput {
  int exitCode;
  std::string text;  // standard output and standard error
};

ProgramOutput RunZavro(const std::string& environment, const std::string& arguments) {
  // ZAVRO_PROGRAM is a string literal joined at compile time; the single quotes keep a path with
  // spaces whole for the shell.
  const std::string command = "env " + environment + " '" ZAVRO_PROGRAM "' " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ProgramOutput output{-1, {}};
  if (pipe == nullptr) return output;
  char buffer[512];
  while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.text.append(buffer, n);
  const int status = pclose(pipe);
  // A program ended by a signal gives -1.
  output.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return output;
}

TEST(ZavroProgram, HelpNeedsNoDisplayAndAnUnknownOptionIsRefused) {
  // An installed till is asked for its help from a terminal, perhaps without any display.
  const ProgramOutput help = RunZavro("-u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM", "--help");
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.text, kProgramHelp);

  // With the offscreen platform the program can start Qt, so the refusal comes from the option
  // parser; the refusal's exit code is 2.
  const ProgramOutput wrong = RunZavro("QT_QPA_PLATFORM=offscreen", "--databse x.dud");
  EXPECT_EQ(wrong.exitCode, 2);
  EXPECT_NE(wrong.text.find("onbekende optie '--databse'"), std::string::npos) << wrong.text;
}

}  // namespace
}  // namespace till
