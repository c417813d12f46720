// The command-line conventions the subcommands share: "--help" anywhere shows the subcommand's
// help; options are "--name value"; everything else is positional.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "tools/database_tool/tool_context.h"

namespace database_tool {

struct ParsedArguments {
  bool help = false;
  std::vector<std::string> positional;
  // Options with a value, by name without the dashes.
  std::map<std::string, std::string> values;
  // Options without a value that were given.
  std::set<std::string> flags;
};

// Parses against the options the subcommand knows: `valued` take the next argument, `flags` none.
// An unknown option or a missing value gives none.
std::optional<ParsedArguments> ParseArguments(const Arguments& arguments, const std::set<std::string>& valued,
                                              const std::set<std::string>& flags);

// Handles the common first steps: help asked (shown, returns kDone), or an argument list that
// does not parse or has not `positionalCount` positional arguments (usage shown, returns
// kUsageError); returns nothing when the subcommand should go on.
std::optional<int> HandleHelpAndUsage(const std::optional<ParsedArguments>& parsed, size_t positionalCount,
                                      const char* help, ToolContext& context);

}  // namespace database_tool
