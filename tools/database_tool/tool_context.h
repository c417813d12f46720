// What every zavro_database subcommand gets: its arguments (after the subcommand's name), where
// it writes, and how it asks for a password. A subcommand returns the process's exit code:
// 0 done, 1 failed (or, for check, damage found), 2 a wrong command line.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace database_tool {

using Arguments = std::vector<std::string>;

struct ToolContext {
  std::ostream& out;
  std::ostream& err;
  // Asks for a secret with the prompt; none when there is no answer.
  std::function<std::optional<std::string>(const std::string& prompt)> askPassword;
};

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kUsageError = 2;

}  // namespace database_tool
