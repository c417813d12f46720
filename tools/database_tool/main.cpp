// zavro_database: creates, checks, backs up, repairs and sets up the till's database files.
//
//   zavro_database SUBCOMMAND ARGUMENTS...   (zavro_database --help lists them)
//   zavro_database FILE [--demo]             the older form of create
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>

#include "tools/database_tool/commands.h"
#include "tools/terminal/secret_prompt.h"

namespace {

using database_tool::Arguments;
using database_tool::ToolContext;

struct Subcommand {
  const char* name;
  int (*run)(const Arguments&, ToolContext&);
  const char* summary;
};

constexpr Subcommand kSubcommands[] = {
    {"create", database_tool::CreateCommand,
     "create BESTAND [--demo]   een nieuw databasebestand voor de kassa"},
    {"check", database_tool::CheckCommand,
     "check BESTAND             zoekt beschadigingen (exitcode 1 als er zijn)"},
    {"backup", database_tool::BackupCommand,
     "backup BESTAND KOPIE      een samenhangende kopie, ook terwijl de kassa werkt"},
    {"repair", database_tool::RepairCommand, "repair BESTAND            herstelt wat leesbaar is"},
    {"shop", database_tool::ShopCommand,
     "shop BESTAND --name ...   naam, adres, woonplaats, telefoon en btw-nummer"},
    {"password", database_tool::PasswordCommand,
     "password BESTAND          zet, wijzigt of verwijdert het wachtwoord"},
    {"convert", database_tool::ConvertCommand,
     "convert BESTAND           zet het bestand om naar het verzegelde formaat"},
};

void ShowHelp(std::ostream& out) {
  out << "gebruik: zavro_database OPDRACHT ...\n\nOpdrachten:\n";
  for (const Subcommand& subcommand : kSubcommands) out << "  " << subcommand.summary << "\n";
  out << "\nzavro_database OPDRACHT --help toont de uitleg van een opdracht.\n";
}

// Passwords come from the terminal, or line by line from standard input when there is none.
std::optional<std::string> AskPassword(const std::string& prompt) {
  if (isatty(STDIN_FILENO) != 0) return terminal::AskSecret(prompt);
  std::string line;
  if (!std::getline(std::cin, line)) return std::nullopt;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  ToolContext context{std::cout, std::cerr, AskPassword};
  if (argc < 2) {
    ShowHelp(std::cerr);
    return database_tool::kUsageError;
  }
  const std::string first = argv[1];
  if (first == "--help" || first == "-h") {
    ShowHelp(std::cout);
    return database_tool::kDone;
  }
  for (const Subcommand& subcommand : kSubcommands)
    if (first == subcommand.name) return subcommand.run(Arguments(argv + 2, argv + argc), context);
  // The form from before the subcommands: a file name, optionally followed by --demo.
  if (!first.starts_with("-") && argc <= 3 && (argc == 2 || std::strcmp(argv[2], "--demo") == 0))
    return database_tool::CreateCommand(Arguments(argv + 1, argv + argc), context);
  ShowHelp(std::cerr);
  return database_tool::kUsageError;
}
