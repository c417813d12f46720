// Runs a built command-line program for an end-to-end test: arguments as shell words, a text on
// standard input, and what it wrote to standard output and standard error.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "engine/testing/disk_test_support.h"

namespace tools_testing {

struct ProgramRun {
  int exitCode;
  std::string out;
  std::string err;
};

// `directory` holds the files of the redirections.
inline ProgramRun RunProgram(const std::string& program, const std::string& arguments,
                             const std::string& input, const dud::testing::ScratchDirectory& directory) {
  const std::string in = directory.File("in.txt"), out = directory.File("out.txt"),
                    err = directory.File("err.txt");
  std::ofstream(in, std::ios::binary) << input;
  const std::string command =
      "'" + program + "' " + arguments + " < '" + in + "' > '" + out + "' 2> '" + err + "'";
  const int status = std::system(command.c_str());
  auto read = [](const std::string& name) {
    std::ifstream file(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  };
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, read(out), read(err)};
}

}  // namespace tools_testing
