/*
 * Implements the shop subcommand. It reads the database file name and the optional --name,
 * --address, --city, --phone and --vat options, and packs each option into a ShopSettings. It then
 * runs WriteShopSettings inside WithDatabase, which reports a failure with the given message. An
 * option that is left out stays unset, so its field keeps the stored value, while an option given
 * as "" is present and clears its field.
 */
#include "tools/database_tool/command_line.h"
#include "tools/database_tool/commands.h"
#include "tools/database_tool/database_opening.h"
#include "tools/database_tool/shop_settings.h"

namespace database_tool {
namespace {

constexpr const char* kHelp =
    "gebruik: zavro_database shop BESTAND [--name NAAM] [--address ADRES] [--city \"POSTCODE PLAATS\"]\n"
    "                                     [--phone TELEFOON] [--vat BTWNUMMER]\n"
    "\n"
    "Schrijft de gegevens van de zaak die het instellingenscherm toont maar niet laat wijzigen:\n"
    "firmanaam, adres, postcode en woonplaats, telefoon en ondernemingsnummer. Alleen de gegeven\n"
    "velden veranderen; een leeg gegeven (\"\") maakt het veld leeg. De kassa moet gesloten zijn.\n";

// Returns the option's value whenever it was given, even if empty, and nullopt when it is absent;
// this difference is what lets "" clear a field while an omitted option leaves it alone.
std::optional<std::string> Value(const ParsedArguments& parsed, const std::string& name) {
  auto it = parsed.values.find(name);
  if (it == parsed.values.end()) return std::nullopt;
  return it->second;
}

}  // namespace

int ShopCommand(const Arguments& arguments, ToolContext& context) {
  const auto parsed = ParseArguments(arguments, {"name", "address", "city", "phone", "vat"}, {});
  if (auto exitCode = HandleHelpAndUsage(parsed, 1, kHelp, context)) return *exitCode;
  // With no option at all there is nothing to write, so the help is printed and the usage code
  // returned without opening the database.
  if (parsed->values.empty()) {
    context.err << kHelp;
    return kUsageError;
  }
  const std::string& fileName = parsed->positional[0];
  const ShopSettings settings{Value(*parsed, "name"), Value(*parsed, "address"), Value(*parsed, "city"),
                              Value(*parsed, "phone"), Value(*parsed, "vat")};
  const int exitCode =
      WithDatabase(fileName, context, "de gegevens van de zaak zijn niet geschreven",
                   [&](dud::TDUDDatabase& database) { WriteShopSettings(database, settings); });
  // Any code other than kDone from WithDatabase becomes the process's exit code, and the
  // confirmation is printed only on success.
  if (exitCode != kDone) return exitCode;
  context.out << "Gegevens van de zaak geschreven in " << fileName << "\n";
  return kDone;
}

}  // namespace database_tool
