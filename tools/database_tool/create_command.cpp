/*
 * Implements the create subcommand. It creates a new till database file, then fills it with either
 * starter data or demo data, and removes the file when the filling fails.
 */
#include <filesystem>

#include "till/data/till_database.h"
#include "tools/database_tool/command_line.h"
#include "tools/database_tool/commands.h"

namespace database_tool {
namespace {

constexpr const char* kHelp =
    "gebruik: zavro_database create BESTAND [--demo]\n"
    "\n"
    "Maakt een nieuw databasebestand voor de kassa met alle tabellen, de zes hoofdgroepen met elk\n"
    "zes subgroepen en de btw-codes; met --demo ook een voorbeeldcafé (obers, zones, tafels,\n"
    "artikelen). Een bestaand bestand wordt nooit aangeraakt.\n";

}  // namespace

int CreateCommand(const Arguments& arguments, ToolContext& context) {
  const auto parsed = ParseArguments(arguments, {}, {"demo"});
  if (auto exitCode = HandleHelpAndUsage(parsed, 1, kHelp, context)) return *exitCode;
  const std::string& fileName = parsed->positional[0];
  const bool demo = parsed->flags.count("demo") != 0;
  // Creation is kept apart from the filling below. A failing creation therefore never reaches the
  // remove call, which could otherwise delete a file of that name that was already there.
  try {
    till::CreateTillDatabase(fileName);
  } catch (const std::exception& e) {
    context.err << "zavro_database: " << e.what() << "\n";
    return kFailed;
  }
  try {
    if (demo)
      till::FillDemoData(fileName);
    else
      till::FillStarterData(fileName);
  } catch (const std::exception& e) {
    // A half-filled file would pass for a finished one.
    std::filesystem::remove(fileName);
    context.err << "zavro_database: " << e.what() << "\n";
    return kFailed;
  }
  context.out << "Database " << fileName << (demo ? " aangemaakt met demogegevens\n" : " aangemaakt\n");
  return kDone;
}

}  // namespace database_tool
