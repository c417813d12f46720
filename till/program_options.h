// The till's command line: `zavro [--database BESTAND] [--demo] [--volledig-scherm] [--help]`.
// `--help` is looked for before the application object exists, so that it needs no display; the
// other options are read from the arguments the application leaves (Qt takes its own, such as
// `-platform`).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace till {

struct TProgramOptions {
  bool help = false;
  // Full screen asked on the command line (zavro.ini may ask it too).
  bool fullScreen = false;
  // A database created on first start in the data directory gets the demo café.
  bool demo = false;
  // The database file to open instead of zavro.dud in the till's directory; empty when not given.
  std::string databaseFile;
};

// The options of `arguments` (the program's name first). nullopt with `error` set to a Dutch
// message when an option is unknown or lacks its value.
std::optional<TProgramOptions> ParseProgramOptions(const std::vector<std::string>& arguments, std::string& error);

// Whether `arguments` (the program's name first) ask for the help text.
bool HelpAsked(const std::vector<std::string>& arguments);

// The text `zavro --help` prints.
extern const char* const kProgramHelp;

}  // namespace till
