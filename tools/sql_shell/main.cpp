// zavro_sql: the SQL shell for the engine's database files.
//
//   zavro_sql DATABASE                 interactive at a terminal, a script from standard input otherwise
//   zavro_sql DATABASE -c "SQL" ...    runs the given statements and stops
//
// Exit code 0 when everything ran, 1 on the first failing statement (interactive use goes on
// after errors), 2 for a wrong command line.
#include <unistd.h>

#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "tools/sql_shell/line_editor.h"
#include "tools/sql_shell/sql_shell.h"
#include "tools/terminal/secret_prompt.h"

namespace {

constexpr const char* kUsage =
    "gebruik: zavro_sql DATABASE [-c \"SQL\"]...\n"
    "\n"
    "Opent DATABASE (een databasebestand, aangemaakt als het nog niet bestaat, of MEMORY) en voert\n"
    "SQL uit: met -c de gegeven statements, anders wat op standaardinvoer staat, of interactief\n"
    "met regelbewerking en geschiedenis wanneer standaardinvoer een terminal is (.help toont de\n"
    "opdrachten). Buiten de interactieve modus stopt de eerste fout alles met exitcode 1.\n";

struct CommandLine {
  std::string database;
  std::vector<std::string> statements;
};

// False for a command line that is not understood.
bool Parse(int argc, char** argv, CommandLine& line) {
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "-c") == 0) {
      if (++i == argc) return false;
      line.statements.push_back(argv[i]);
    } else if (argv[i][0] == '-' || !line.database.empty()) {
      return false;
    } else {
      line.database = argv[i];
    }
  }
  return !line.database.empty();
}

// An import that is going to take a while shows how far it is on the terminal.
void ShowProgress(int percent) {
  std::cerr << "\rImporteren... " << percent << '%' << (percent == 100 ? "\r                    \r" : "")
            << std::flush;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::cout << kUsage;
    return 0;
  }
  CommandLine line;
  if (!Parse(argc, argv, line)) {
    std::cerr << kUsage;
    return 2;
  }
  sql_shell::Shell shell(line.database, std::cout, std::cerr);
  const bool terminal = isatty(STDIN_FILENO) != 0;
  if (terminal) shell.AskPassword = terminal::AskSecret;
  if (isatty(STDERR_FILENO) != 0) shell.OnImportProgress = ShowProgress;
  bool succeeded = true;
  if (!line.statements.empty()) {
    for (const std::string& text : line.statements)
      if (succeeded && !shell.QuitRequested()) succeeded = shell.RunText(text, true);
  } else if (terminal) {
    std::cout << "zavro_sql op " << line.database << ". Typ .help voor uitleg, .quit om te stoppen.\n";
    sql_shell::LineEditor editor;
    shell.Run(editor, false);
  } else {
    sql_shell::StreamLineSource input(std::cin);
    succeeded = shell.Run(input, true);
  }
  return succeeded ? 0 : 1;
}
