/*
 * Holds the help text and reads the command line into TProgramOptions. Both functions skip the
 * first argument, the program's name. ParseProgramOptions takes options in any order, a later one
 * overwriting an earlier one, and stops at the first argument it does not know, so a bare file
 * name is refused.
 */
#include "till/program_options.h"

#include "till/screen_mode.h"

namespace till {

const char* const kProgramHelp =
    "gebruik: zavro [--database BESTAND] [--demo] [--volledig-scherm] [--help]\n"
    "\n"
    "De kassa voor cafés en restaurants. Zonder opties opent ze zavro.dud naast het programma,\n"
    "of, wanneer die map niet beschrijfbaar is (een geïnstalleerd programma), in\n"
    "$XDG_DATA_HOME/zavro (standaard ~/.local/share/zavro); daar wordt bij de eerste start een\n"
    "nieuwe database aangemaakt. zavro.ini (scherm, printers) ligt in dezelfde map.\n"
    "\n"
    "  --database BESTAND  opent dit databasebestand (het moet bestaan; maak het met\n"
    "                      zavro_database create BESTAND)\n"
    "  --demo              een database die bij de eerste start wordt aangemaakt, krijgt de\n"
    "                      gegevens van een voorbeeldcafé; een bestaande wordt nooit aangeraakt\n"
    "  --volledig-scherm   volledig scherm, geschaald naar het scherm (ook via zavro.ini:\n"
    "                      [Scherm] VolledigScherm=true)\n"
    "  --help              toont deze tekst\n";

namespace {

// The long and the short form of help.
bool IsHelpOption(const std::string& argument) { return argument == "--help" || argument == "-h"; }

}  // namespace

bool HelpAsked(const std::vector<std::string>& arguments) {
  for (std::size_t i = 1; i < arguments.size(); ++i)
    if (IsHelpOption(arguments[i])) return true;
  return false;
}

std::optional<TProgramOptions> ParseProgramOptions(const std::vector<std::string>& arguments, std::string& error) {
  TProgramOptions options;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (IsHelpOption(argument)) {
      options.help = true;
    } else if (argument == kFullScreenOption) {
      options.fullScreen = true;
    } else if (argument == "--demo") {
      options.demo = true;
    } else if (argument == "--database") {
      // "--database" as the last argument, or followed by an empty one, is an error.
      if (i + 1 == arguments.size() || arguments[i + 1].empty()) {
        error = "zavro: --database verwacht een bestandsnaam";
        return std::nullopt;
      }
      // The value is consumed so it is not read as an option next.
      options.databaseFile = arguments[++i];
    } else if (argument.rfind("--database=", 0) == 0 && argument.size() > 11) {
      options.databaseFile = argument.substr(11);
    } else {
      // The argument is quoted in the message, as the program test looks for.
      error = "zavro: onbekende optie '" + argument + "' (zavro --help toont de opties)";
      return std::nullopt;
    }
  }
  return options;
}

}  // namespace till
