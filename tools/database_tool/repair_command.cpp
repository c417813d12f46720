/*
 * Implements the repair subcommand. WithDatabase opens the file and runs RepairDatabase, which
 * fills a text of notes and a per-table report. The notes, stripped of carriage returns, go to out
 * when the repair succeeded and to err when it did not; a failed repair ends with kFailed and a
 * message that the file stayed as it was. A successful one lists what each table lost, or says
 * nothing was lost, and names the backup file from the report.
 */
#include <ostream>

#include "tools/database_tool/command_line.h"
#include "tools/database_tool/commands.h"
#include "tools/database_tool/database_opening.h"

namespace database_tool {
namespace {

constexpr const char* kHelp =
    "gebruik: zavro_database repair BESTAND\n"
    "\n"
    "Bouwt het bestand opnieuw op: elke tabel wordt met haar records en indexen gekopieerd naar een\n"
    "nieuw bestand (BESTAND.tmp) dat het bestand pas vervangt als alles gekopieerd is. Het oude\n"
    "bestand blijft bewaard als BESTAND.bak (of BESTAND.bak.1, ... als die naam al bestaat). Records\n"
    "en waarden die niet te lezen zijn, worden overgeslagen en per tabel gemeld. Mislukt het, dan\n"
    "blijft het bestand zoals het was. De kassa moet gesloten zijn.\n";

// What each table lost, for the tables that lost anything.
void PrintLosses(const dud::TDUDRepairReport& report, std::ostream& out) {
  for (const dud::TDUDRepairTableReport& table : report.Tables) {
    // Skips tables that lost nothing, so a repair without losses prints no table lines.
    if (table.RecordsDropped == 0 && table.FieldsEmptied == 0) continue;
    out << "tabel " << table.TableName << ": " << table.RecordsDropped << " records weggelaten, "
        << table.FieldsEmptied << " waarden leeggemaakt\n";
  }
}

}  // namespace

int RepairCommand(const Arguments& arguments, ToolContext& context) {
  const auto parsed = ParseArguments(arguments, {}, {});
  if (auto exitCode = HandleHelpAndUsage(parsed, 1, kHelp, context)) return *exitCode;
  const std::string& fileName = parsed->positional[0];
  std::string notes;
  dud::TDUDRepairReport report;
  bool repaired = false;
  const int exitCode =
      WithDatabase(fileName, context, fileName + " is niet hersteld",
                   [&](dud::TDUDDatabase& database) { repaired = database.RepairDatabase(notes, report); });
  if (exitCode != kDone) return exitCode;
  // The notes end each line with CR LF.
  std::erase(notes, '\r');
  // Adds a newline only when the notes do not already end with one.
  if (!notes.empty()) (repaired ? context.out : context.err) << notes << (notes.ends_with('\n') ? "" : "\n");
  if (!repaired) {
    context.err << "zavro_database: " << fileName << " is niet hersteld en bleef zoals het was\n";
    return kFailed;
  }
  PrintLosses(report, context.out);
  if (!report.LostAnything()) context.out << "er ging niets verloren\n";
  context.out << fileName << " is hersteld; het oude bestand is bewaard als " << report.BackupFileName
              << "\n";
  return kDone;
}

}  // namespace database_tool
