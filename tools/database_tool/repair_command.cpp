#include "tools/database_tool/command_line.h"
#include "tools/database_tool/commands.h"
#include "tools/database_tool/database_opening.h"

namespace database_tool {
namespace {

constexpr const char* kHelp =
    "gebruik: zavro_database repair BESTAND\n"
    "\n"
    "Bouwt het bestand opnieuw op: elke tabel wordt met haar records en indexen gekopieerd naar een\n"
    "nieuw bestand (BESTAND.tmp) dat het bestand pas vervangt als alles gekopieerd is. Records die\n"
    "niet te lezen zijn, worden overgeslagen en gemeld. Mislukt het, dan blijft het bestand zoals\n"
    "het was. De kassa moet gesloten zijn.\n";

}  // namespace

int RepairCommand(const Arguments& arguments, ToolContext& context) {
  const auto parsed = ParseArguments(arguments, {}, {});
  if (auto exitCode = HandleHelpAndUsage(parsed, 1, kHelp, context)) return *exitCode;
  const std::string& fileName = parsed->positional[0];
  std::string notes;
  bool repaired = false;
  const int exitCode =
      WithDatabase(fileName, context, fileName + " is niet hersteld",
                   [&](dud::TDUDDatabase& database) { repaired = database.RepairDatabase(notes); });
  if (exitCode != kDone) return exitCode;
  // The notes end each line with CR LF.
  std::erase(notes, '\r');
  if (!notes.empty()) (repaired ? context.out : context.err) << notes << (notes.ends_with('\n') ? "" : "\n");
  if (!repaired) {
    context.err << "zavro_database: " << fileName << " is niet hersteld en bleef zoals het was\n";
    return kFailed;
  }
  context.out << fileName << " is hersteld\n";
  return kDone;
}

}  // namespace database_tool
