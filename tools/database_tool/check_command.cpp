/*
 * Runs the "check" subcommand on one file. It opens the file through WithDatabase and keeps
 * CheckDatabase's report, then prints the problems and returns kFailed when there are any.
 * Otherwise it prints a summary with the number of tables and returns kDone.
 */
#include "tools/database_tool/command_line.h"
#include "tools/database_tool/commands.h"
#include "tools/database_tool/database_check.h"
#include "tools/database_tool/database_opening.h"

namespace database_tool {
namespace {

constexpr const char* kHelp =
    "gebruik: zavro_database check BESTAND\n"
    "\n"
    "Onderzoekt het bestand zonder iets te veranderen: elke gebruikte pagina, elke tabel met al haar\n"
    "records, velden en BLOBs, en elke index. Meldt wat beschadigd is; exitcode 1 als er iets\n"
    "beschadigd is (zavro_database repair herstelt wat leesbaar is). Een bestand waarmee de kassa\n"
    "werkt, wordt in een samenhangende kopie onderzocht (zie zavro_database backup).\n";

}  // namespace

int CheckCommand(const Arguments& arguments, ToolContext& context) {
  const auto parsed = ParseArguments(arguments, {}, {});
  if (auto exitCode = HandleHelpAndUsage(parsed, 1, kHelp, context)) return *exitCode;
  const std::string& fileName = parsed->positional[0];
  // Filled inside the callback and read only once WithDatabase has returned kDone.
  CheckReport report;
  const int exitCode = WithDatabase(fileName, context, fileName + " is niet te onderzoeken",
                                    [&](dud::TDUDDatabase& database) { report = CheckDatabase(database); });
  if (exitCode != kDone) return exitCode;
  // Printed before the problems, so the reader knows they were found in a copy of a file that is
  // in use.
  if (report.walkedCopy) context.out << fileName << " is in gebruik: een samenhangende kopie is onderzocht\n";
  for (const std::string& problem : report.problems) context.out << problem << "\n";
  if (!report.problems.empty()) {
    // With 3 problems, three lines are printed and then "FILE: 3 fout(en) gevonden", and the exit
    // code is kFailed.
    context.out << fileName << ": " << report.problems.size() << " fout(en) gevonden\n";
    return kFailed;
  }
  // With 12 tables and no problems the line reads "FILE: in orde (12 tabellen)".
  context.out << fileName << ": in orde (" << report.tables.size() << " tabellen)\n";
  return kDone;
}

}  // namespace database_tool
