/*
 * Implements the convert subcommand. It opens the file through WithDatabase and compares the
 * format stored in the header with the one asked for. When they differ, it rewrites the whole file
 * and keeps its password and cipher. The outcome, and for a rewritten encrypted DES file the
 * weak-cipher warning, are printed only after WithDatabase has returned and its component is gone.
 */
#include "tools/database_tool/command_line.h"
#include "tools/database_tool/commands.h"
#include "tools/database_tool/database_opening.h"
#include "tools/database_tool/database_rewrite.h"

namespace database_tool {
namespace {

constexpr const char* kHelp =
    "gebruik: zavro_database convert BESTAND [--versie-4.9]\n"
    "\n"
    "Herschrijft het bestand in het verzegelde formaat (versie 5.0): elke pagina krijgt een\n"
    "controlecode, zodat een beschadigde of buiten de kassa gewijzigde pagina een foutmelding geeft\n"
    "in plaats van verkeerde gegevens; een versleuteld bestand krijgt een sleutel die met een zout\n"
    "en veel rekenrondes uit het wachtwoord wordt afgeleid. Met --versie-4.9 wordt het bestand\n"
    "terug omgezet naar het oude formaat, voor oudere programma's. Het wachtwoord en het algoritme\n"
    "blijven. Het bestand wordt via een kopie herschreven en pas vervangen als de kopie volledig\n"
    "is. De kassa moet gesloten zijn.\n";

}  // namespace

int ConvertCommand(const Arguments& arguments, ToolContext& context) {
  const auto parsed = ParseArguments(arguments, {}, {"versie-4.9"});
  if (auto exitCode = HandleHelpAndUsage(parsed, 1, kHelp, context)) return *exitCode;
  const std::string& fileName = parsed->positional[0];
  // The flag names the old format, so when it is absent the sealed format is asked for.
  const bool sealed = parsed->flags.count("versie-4.9") == 0;
  bool weakCipher = false;
  bool alreadyThere = false;
  const int exitCode =
      WithDatabase(fileName, context, "het bestand is niet omgezet", [&](dud::TDUDDatabase& database) {
        // Opened first: a wrong password is known before anything is copied.
        database.SetConnected(true);
        // The component is closed again at once because ReadStoredFormat opens the file by itself
        // and RewriteDatabase expects a closed component.
        database.SetConnected(false);
        const StoredFormat stored = ReadStoredFormat(fileName);
        // When the header already has the asked format nothing is rewritten. The message then says
        // so, and no warning is given even for a DES file.
        alreadyThere = stored.Sealed == sealed;
        if (alreadyThere) return;
        RewriteTarget target;
        target.Password = database.Password();
        target.Algorithm = stored.Algorithm;
        target.Format.Sealed = sealed;
        RewriteDatabase(database, target);
        // Reached only after a successful rewrite, since RewriteDatabase raises on failure and the
        // lambda ends there. An empty password means the copy is unencrypted, so there is no
        // warning.
        weakCipher = !target.Password.empty() && IsWeakCipher(target.Algorithm);
      });
  // WithDatabase has already reported the failure on the error stream.
  if (exitCode != kDone) return exitCode;
  const char* format = sealed ? "het verzegelde formaat (versie 5.0)" : "versie 4.9";
  context.out << fileName << (alreadyThere ? " is al in " : " is omgezet naar ") << format << "\n";
  if (weakCipher) context.err << kWeakCipherWarning;
  return kDone;
}

}  // namespace database_tool
