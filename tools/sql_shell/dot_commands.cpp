// The shell's dot commands: one line each, a word after the dot and its arguments, separated by
// blanks; an argument with blanks is written in single or double quotes.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "engine/dataset/table_dataset.h"
#include "tools/sql_shell/csv_import.h"
#include "tools/sql_shell/schema_text.h"
#include "tools/sql_shell/sql_shell.h"

namespace sql_shell {
namespace {

constexpr const char* kHelp =
    "Statements eindigen op \";\" en mogen over meerdere regels lopen. Opdrachten:\n"
    ".headers on|off           kolomnamen tonen (table en csv)\n"
    ".help                     deze uitleg\n"
    ".import BESTAND TABEL     de rijen van een CSV-bestand aan een tabel toevoegen (alles of niets)\n"
    ".indexes [TABEL]          de indexen van een of alle tabellen\n"
    ".mode table|csv|json|line de vorm van de resultaten\n"
    ".output [BESTAND]         resultaten naar een bestand; zonder bestand weer naar het scherm\n"
    ".password [WACHTWOORD]    het wachtwoord van een versleuteld bestand (zonder: gevraagd)\n"
    ".plan on|off              het plan van elke SELECT tonen\n"
    ".quit                     stoppen (ook .exit)\n"
    ".read BESTAND             de statements en opdrachten van een bestand uitvoeren\n"
    ".schema [TABEL]           de SQL die een of alle tabellen maakt\n"
    ".tables                   de namen van de tabellen\n"
    ".timer on|off             de duur van elk statement tonen\n";

// Splits on blanks and tabs. A word that begins with ' or " runs to the next matching quote, so
// ".import 'my file.csv' T" gives ".import", "my file.csv" and "T". A quote later in a word is
// kept as an ordinary character, and "" gives an empty argument.
std::vector<std::string> SplitArguments(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    if (line[i] == ' ' || line[i] == '\t') {
      ++i;
      continue;
    }
    std::string word;
    if (line[i] == '"' || line[i] == '\'') {
      const char quote = line[i++];
      const size_t end = line.find(quote, i);
      if (end == std::string::npos) throw std::runtime_error("aanhalingsteken niet gesloten: " + line);
      word = line.substr(i, end - i);
      i = end + 1;
    } else {
      while (i < line.size() && line[i] != ' ' && line[i] != '\t') word += line[i++];
    }
    words.push_back(word);
  }
  return words;
}

// Both bounds are inclusive; a count outside them reports the usage text.
void RequireCount(const std::vector<std::string>& arguments, size_t least, size_t most, const char* usage) {
  if (arguments.size() < least || arguments.size() > most)
    throw std::runtime_error(std::string("gebruik: ") + usage);
}

// Needs exactly one argument, which must be "on" or "off" in lower case.
bool OnOff(const std::vector<std::string>& arguments, const char* usage) {
  RequireCount(arguments, 1, 1, usage);
  if (arguments[0] == "on") return true;
  if (arguments[0] == "off") return false;
  throw std::runtime_error(std::string("gebruik: ") + usage);
}

}  // namespace

void Shell::ExecuteDotCommand(const std::string& line) {
  std::vector<std::string> arguments = SplitArguments(line);
  // front() needs at least one word, so the line must not be blank.
  const std::string command = arguments.front();
  // The command word is removed so each handler sees only its own arguments.
  arguments.erase(arguments.begin());
  if (command == ".quit" || command == ".exit") {
    quit_ = true;
  } else if (command == ".help") {
    Out() << kHelp;
  } else if (command == ".mode") {
    SetMode(arguments);
  } else if (command == ".headers") {
    headers_ = OnOff(arguments, ".headers on|off");
  } else if (command == ".timer") {
    timer_ = OnOff(arguments, ".timer on|off");
  } else if (command == ".plan") {
    plan_ = OnOff(arguments, ".plan on|off");
  } else if (command == ".tables") {
    RequireCount(arguments, 0, 0, ".tables");
    ListTables();
  } else if (command == ".schema") {
    ShowSchema(arguments);
  } else if (command == ".indexes") {
    ListIndexes(arguments);
  } else if (command == ".read") {
    ReadFile(arguments);
  } else if (command == ".import") {
    Import(arguments);
  } else if (command == ".output") {
    RedirectOutput(arguments);
  } else if (command == ".password") {
    SetPassword(arguments);
  } else {
    throw std::runtime_error("onbekende opdracht " + command + " (.help toont ze allemaal)");
  }
}

void Shell::SetMode(const std::vector<std::string>& arguments) {
  RequireCount(arguments, 1, 1, ".mode table|csv|json|line");
  const std::optional<OutputMode> mode = OutputModeNamed(arguments[0]);
  if (!mode) throw std::runtime_error("onbekende vorm " + arguments[0] + " (table, csv, json of line)");
  // The mode changes only after the name is recognised, so a bad name leaves the current mode in
  // place.
  mode_ = *mode;
}

void Shell::ListTables() {
  for (const std::string& name : TableNames()) Out() << name << '\n';
}

void Shell::ShowSchema(const std::vector<std::string>& arguments) {
  RequireCount(arguments, 0, 1, ".schema [TABEL]");
  // Without an argument every table is shown; a named table goes through PrepareTable just like
  // the others.
  const std::vector<std::string> names = arguments.empty() ? TableNames() : arguments;
  for (const std::string& name : names) {
    dud::TDUDTable table;
    PrepareTable(table, name);
    Out() << SchemaText(table);
  }
}

void Shell::ListIndexes(const std::vector<std::string>& arguments) {
  RequireCount(arguments, 0, 1, ".indexes [TABEL]");
  const std::vector<std::string> names = arguments.empty() ? TableNames() : arguments;
  for (const std::string& name : names) {
    dud::TDUDTable table;
    PrepareTable(table, name);
    for (const std::string& index : IndexNames(table))
      Out() << (arguments.empty() ? name + "." : std::string()) << index << '\n';
  }
}

void Shell::ReadFile(const std::vector<std::string>& arguments) {
  RequireCount(arguments, 1, 1, ".read BESTAND");
  std::error_code ignored;
  // The canonical path is compared with the files already being read, so "a.sql" and "./a.sql"
  // count as the same file. A file that reads itself, directly or through other files, is refused.
  const std::string path = std::filesystem::weakly_canonical(arguments[0], ignored).string();
  if (std::find(readStack_.begin(), readStack_.end(), path) != readStack_.end())
    throw std::runtime_error(arguments[0] + " leest zichzelf");
  std::ifstream in(arguments[0]);
  if (!in) throw std::runtime_error("kan " + arguments[0] + " niet lezen");
  StreamLineSource lines(in);
  // The path is pushed only after the file has opened and stays on the stack while its lines run,
  // so nested .read commands see it.
  readStack_.push_back(path);
  // The nested file follows the same stop-on-error setting as the shell that reads it.
  const bool succeeded = Run(lines, stopOnError_);
  readStack_.pop_back();
  // Its errors were reported as they happened; this one only stops a script that stops on errors.
  if (!succeeded) throw std::runtime_error(arguments[0] + " is niet foutloos uitgevoerd");
}

void Shell::Import(const std::vector<std::string>& arguments) {
  RequireCount(arguments, 2, 2, ".import BESTAND TABEL");
  const int64_t rows = ImportCsv(Database(), {arguments[0], arguments[1], OnImportProgress});
  // The row count goes to err_ rather than Out(), so it stays out of the query results, even when
  // .output sends them to a file.
  err_ << rows << (rows == 1 ? " rij" : " rijen") << " toegevoegd aan " << arguments[1] << '\n';
}

void Shell::RedirectOutput(const std::vector<std::string>& arguments) {
  RequireCount(arguments, 0, 1, ".output [BESTAND]");
  // The previous file is closed first, so ".output" with no argument goes back to the screen, and
  // a new file replaces the old one and is truncated.
  if (outputFile_) outputFile_->close();
  outputFile_.reset();
  if (arguments.empty()) return;
  auto file = std::make_unique<std::ofstream>(arguments[0], std::ios::binary | std::ios::trunc);
  // If the new file cannot be opened, outputFile_ stays empty after the old one was closed.
  if (!*file) throw std::runtime_error("kan " + arguments[0] + " niet schrijven");
  outputFile_ = std::move(file);
}

void Shell::SetPassword(const std::vector<std::string>& arguments) {
  RequireCount(arguments, 0, 1, ".password [WACHTWOORD]");
  std::optional<std::string> password;
  if (!arguments.empty())
    password = arguments[0];
  else if (AskPassword)
    password = AskPassword("Wachtwoord van " + fileName_ + ": ");
  // A missing argument, no AskPassword, or no answer all end here, before the connection is
  // touched.
  if (!password) throw std::runtime_error("geen wachtwoord gegeven");
  // The connection is dropped before the password changes, and Database() is called at once, so an
  // error it raises is reported by this command rather than by a later statement.
  database_.SetConnected(false);
  database_.SetPassword(*password);
  Database();
}

}  // namespace sql_shell
