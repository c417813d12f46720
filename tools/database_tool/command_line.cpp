/*
 * Turns a subcommand's argument list into help, flags, valued options and positional arguments.
 * ParseArguments runs first, and its result, which may be empty, goes to HandleHelpAndUsage before
 * the subcommand does any work.
 */
#include "tools/database_tool/command_line.h"

namespace database_tool {

std::optional<ParsedArguments> ParseArguments(const Arguments& arguments, const std::set<std::string>& valued,
                                              const std::set<std::string>& flags) {
  ParsedArguments parsed;
  for (size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // Help is only noted and parsing goes on. A later unknown option still fails the whole parse,
    // and HandleHelpAndUsage then prints usage on the error stream instead of help.
    if (argument == "--help" || argument == "-h") {
      parsed.help = true;
    } else if (argument.starts_with("--")) {
      const std::string name = argument.substr(2);
      if (flags.count(name) != 0) {
        parsed.flags.insert(name);
      } else if (valued.count(name) != 0 && i + 1 < arguments.size()) {
        parsed.values[name] = arguments[++i];
      } else {
        return std::nullopt;
      }
    } else {
      parsed.positional.push_back(argument);
    }
  }
  return parsed;
}

std::optional<int> HandleHelpAndUsage(const std::optional<ParsedArguments>& parsed, size_t positionalCount,
                                      const char* help, ToolContext& context) {
  if (parsed && parsed->help) {
    context.out << help;
    return kDone;
  }
  if (!parsed || parsed->positional.size() != positionalCount) {
    context.err << help;
    return kUsageError;
  }
  return std::nullopt;
}

}  // namespace database_tool
