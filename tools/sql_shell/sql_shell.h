// The SQL shell: runs SQL statements and dot commands on one database (a file, created when it
// does not exist yet, or "MEMORY") and writes their results. Lines are read from a line source;
// a statement ends at its ";" and may span lines, a dot command is one line starting with ".".
// Results go to the output stream (or the file of .output), errors to the error stream as
// "Fout: " and the message (an engine error carries its code).
//
// The database is opened at its first use, so that a script can give the password of an
// encrypted file with .password first. Each statement runs in its own query, outside a
// transaction unless the user started one.
#pragma once

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dataset/database.h"
#include "tools/sql_shell/line_source.h"
#include "tools/sql_shell/result_writer.h"

namespace dud {
class TDUDTable;
}

namespace sql_shell {

class Shell {
 public:
  Shell(const std::string& fileName, std::ostream& out, std::ostream& err);
  ~Shell();
  Shell(const Shell&) = delete;
  Shell& operator=(const Shell&) = delete;

  // Asked for the password when the file needs one and none or a wrong one was given (at a
  // terminal); none given, or none answered, the opening fails.
  std::function<std::optional<std::string>(const std::string& prompt)> AskPassword;
  // Told how far an import is, in percent.
  std::function<void(int percent)> OnImportProgress;

  // Runs the lines up to their end or .quit. With `stopOnError` the first failing statement or
  // command ends the run. Returns whether everything succeeded.
  bool Run(LineSource& lines, bool stopOnError);
  // Runs the statements and commands of a text, as Run does its lines.
  bool RunText(std::string_view text, bool stopOnError);
  bool QuitRequested() const { return quit_; }

 private:
  // One statement or dot command, its failure reported; returns whether it succeeded.
  bool Perform(const std::function<void()>& action);
  void ExecuteStatement(const std::string& sql);

  // --- the dot commands (dot_commands.cpp)
  void ExecuteDotCommand(const std::string& line);
  void SetMode(const std::vector<std::string>& arguments);
  void ListTables();
  void ShowSchema(const std::vector<std::string>& arguments);
  void ListIndexes(const std::vector<std::string>& arguments);
  void ReadFile(const std::vector<std::string>& arguments);
  void Import(const std::vector<std::string>& arguments);
  void RedirectOutput(const std::vector<std::string>& arguments);
  void SetPassword(const std::vector<std::string>& arguments);

  // The open database, opened (and the file created) on first use.
  dud::TDUDDatabase& Database();
  std::vector<std::string> TableNames();
  // A table component on the named table of the database.
  void PrepareTable(dud::TDUDTable& table, const std::string& tableName);
  std::ostream& Out() { return outputFile_ ? *outputFile_ : out_; }

  const std::string fileName_;
  std::ostream& out_;
  std::ostream& err_;
  dud::TDUDDatabase database_;
  std::unique_ptr<std::ofstream> outputFile_;
  OutputMode mode_ = OutputMode::Table;
  bool headers_ = true;
  bool timer_ = false;
  bool plan_ = false;
  bool quit_ = false;
  bool stopOnError_ = false;
  // Files being read by .read, against a file that reads itself.
  std::vector<std::string> readStack_;
};

}  // namespace sql_shell
