/*
 * Runs the "backup" subcommand: it takes exactly two positional arguments, the file and the copy,
 * opens the file through WithDatabase, lets BackupDatabase write the copy, and confirms on
 * success.
 */
#include "tools/database_tool/command_line.h"
#include "tools/database_tool/commands.h"
#include "tools/database_tool/database_backup.h"
#include "tools/database_tool/database_opening.h"

namespace database_tool {
namespace {

constexpr const char* kHelp =
    "gebruik: zavro_database backup BESTAND KOPIE\n"
    "\n"
    "Maakt een samenhangende kopie van het bestand, ook terwijl de kassa ermee werkt: tijdens het\n"
    "kopiëren wacht elke commit (een fractie van een seconde voor een kassabestand), zodat de kopie\n"
    "precies de laatst vastgelegde toestand bevat. Een bestaande KOPIE wordt pas vervangen als de\n"
    "nieuwe volledig op schijf staat. De kopie heeft hetzelfde wachtwoord als het bestand.\n";

}  // namespace

int BackupCommand(const Arguments& arguments, ToolContext& context) {
  const auto parsed = ParseArguments(arguments, {}, {});
  // Returns early for help or a wrong argument count (2 expected), so positional[0] and [1] are
  // read only when both exist.
  if (auto exitCode = HandleHelpAndUsage(parsed, 2, kHelp, context)) return *exitCode;
  const std::string& fileName = parsed->positional[0];
  const std::string& copyName = parsed->positional[1];
  const int exitCode = WithDatabase(fileName, context, "geen kopie gemaakt",
                                    [&](dud::TDUDDatabase& database) { BackupDatabase(database, copyName); });
  // Any code other than kDone is returned unchanged, so the confirmation line is written only
  // after a successful backup.
  if (exitCode != kDone) return exitCode;
  context.out << "Kopie van " << fileName << " gemaakt in " << copyName << "\n";
  return kDone;
}

}  // namespace database_tool
