/*
 * Implements the password subcommand. It checks the arguments, opens the file through
 * WithDatabase, asks twice for the new password through the context and hands the database to
 * ChangePassword. Connecting and disconnecting before the questions makes a wrong current password
 * fail first. The algorithm the file ends with comes from the option or from the stored format,
 * read before the rewrite, and decides whether the weak-cipher warning follows the success
 * message.
 */
#include <charconv>

#include "engine/crypto/block_cipher.h"
#include "tools/database_tool/command_line.h"
#include "tools/database_tool/commands.h"
#include "tools/database_tool/database_opening.h"
#include "tools/database_tool/database_rewrite.h"

namespace database_tool {
namespace {

constexpr const char* kHelp =
    "gebruik: zavro_database password BESTAND [--algoritme N]\n"
    "\n"
    "Zet, wijzigt of verwijdert het wachtwoord waarmee het bestand versleuteld is. Vraagt het\n"
    "huidige wachtwoord (als het bestand er een heeft) en twee keer het nieuwe; een leeg nieuw\n"
    "wachtwoord verwijdert de versleuteling. Zonder terminal worden de antwoorden regel per regel\n"
    "van standaardinvoer gelezen. Het bestand wordt via een kopie herschreven en pas vervangen als\n"
    "de kopie volledig is: een onderbreking laat het bestand met zijn oude wachtwoord. De kassa\n"
    "moet gesloten zijn.\n"
    "\n"
    "--algoritme N kiest de versleuteling: 0 Rijndael 128 bits, 1 Rijndael 256 bits (standaard voor\n"
    "een bestand zonder wachtwoord), 2 DES (zwak: 56 bits), 3 triple DES, 4 Blowfish, 5 Twofish 128\n"
    "bits, 6 Twofish 256 bits, 7 Square. Zonder deze optie houdt een versleuteld bestand zijn\n"
    "algoritme.\n";

// Accepts only a whole unsigned decimal number up to 255 that IsEncryptionAlgorithm allows. '2'
// gives 2, while '9', '2x' (from_chars stops before the x) and '-1' raise.
std::optional<uint8_t> AlgorithmOption(const ParsedArguments& parsed) {
  auto it = parsed.values.find("algoritme");
  if (it == parsed.values.end()) return std::nullopt;
  unsigned value = 0;
  const std::string& text = it->second;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value > 255 ||
      !dud::IsEncryptionAlgorithm(static_cast<uint8_t>(value)))
    throw std::runtime_error("onbekend algoritme: " + text);
  return static_cast<uint8_t>(value);
}

}  // namespace

int PasswordCommand(const Arguments& arguments, ToolContext& context) {
  const auto parsed = ParseArguments(arguments, {"algoritme"}, {});
  if (auto exitCode = HandleHelpAndUsage(parsed, 1, kHelp, context)) return *exitCode;
  const std::string& fileName = parsed->positional[0];
  std::string newPassword;
  uint8_t algorithm = 0;
  const int exitCode =
      WithDatabase(fileName, context, "het wachtwoord is niet veranderd", [&](dud::TDUDDatabase& database) {
        // Opened once here so that a wrong current password is known before the new one is asked.
        database.SetConnected(true);
        database.SetConnected(false);
        // A missing answer to either question, such as nullopt from exhausted input, aborts before
        // the file is touched; the two are compared only when both exist.
        const auto first =
            context.askPassword ? context.askPassword("Nieuw wachtwoord (leeg: geen): ") : std::nullopt;
        const auto second =
            context.askPassword ? context.askPassword("Nieuw wachtwoord nog eens: ") : std::nullopt;
        if (!first || !second) throw std::runtime_error("geen nieuw wachtwoord gegeven");
        if (*first != *second) throw std::runtime_error("de twee wachtwoorden verschillen");
        // Parsed after the questions, so an unknown --algoritme is reported only once both answers
        // are in.
        const std::optional<uint8_t> chosen = AlgorithmOption(*parsed);
        // Read before ChangePassword, since afterwards the file carries the new format.
        const StoredFormat stored = ReadStoredFormat(fileName);
        ChangePassword(database, *first, chosen);
        newPassword = *first;
        // For the warning below: the option wins; failing that, an encrypted file keeps its stored
        // algorithm; failing both, Rijndael 256, as ChangePassword's copy uses for a file without
        // a password.
        algorithm = chosen.value_or(stored.Encrypted ? stored.Algorithm : dud::kEncryptionRijndael256);
      });
  if (exitCode != kDone) return exitCode;
  context.out << "Het wachtwoord van " << fileName
              << (newPassword.empty() ? " is verwijderd\n" : " is gezet\n");
  // No warning when the password was removed, since the file is then unencrypted.
  if (!newPassword.empty() && IsWeakCipher(algorithm)) context.err << kWeakCipherWarning;
  return kDone;
}

}  // namespace database_tool
