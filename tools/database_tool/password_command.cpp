#include "tools/database_tool/command_line.h"
#include "tools/database_tool/commands.h"
#include "tools/database_tool/database_opening.h"
#include "tools/database_tool/password_change.h"

namespace database_tool {
namespace {

constexpr const char* kHelp =
    "gebruik: zavro_database password BESTAND\n"
    "\n"
    "Zet, wijzigt of verwijdert het wachtwoord waarmee het bestand versleuteld is. Vraagt het\n"
    "huidige wachtwoord (als het bestand er een heeft) en twee keer het nieuwe; een leeg nieuw\n"
    "wachtwoord verwijdert de versleuteling. Zonder terminal worden de antwoorden regel per regel\n"
    "van standaardinvoer gelezen. Het bestand wordt via een kopie herschreven en pas vervangen als\n"
    "de kopie volledig is: een onderbreking laat het bestand met zijn oude wachtwoord. De kassa\n"
    "moet gesloten zijn.\n";

}  // namespace

int PasswordCommand(const Arguments& arguments, ToolContext& context) {
  const auto parsed = ParseArguments(arguments, {}, {});
  if (auto exitCode = HandleHelpAndUsage(parsed, 1, kHelp, context)) return *exitCode;
  const std::string& fileName = parsed->positional[0];
  std::string newPassword;
  const int exitCode =
      WithDatabase(fileName, context, "het wachtwoord is niet veranderd", [&](dud::TDUDDatabase& database) {
        // Opened once here so that a wrong current password is known before the new one is asked.
        database.SetConnected(true);
        database.SetConnected(false);
        const auto first =
            context.askPassword ? context.askPassword("Nieuw wachtwoord (leeg: geen): ") : std::nullopt;
        const auto second =
            context.askPassword ? context.askPassword("Nieuw wachtwoord nog eens: ") : std::nullopt;
        if (!first || !second) throw std::runtime_error("geen nieuw wachtwoord gegeven");
        if (*first != *second) throw std::runtime_error("de twee wachtwoorden verschillen");
        ChangePassword(database, *first);
        newPassword = *first;
      });
  if (exitCode != kDone) return exitCode;
  context.out << "Het wachtwoord van " << fileName
              << (newPassword.empty() ? " is verwijderd\n" : " is gezet\n");
  return kDone;
}

}  // namespace database_tool
