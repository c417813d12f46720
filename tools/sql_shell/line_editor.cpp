/*
 * Wraps the editline library's readline. The constructor loads up to 1000 lines of history from a
 * file in the home directory, ReadLine reads a line with the main or continuation prompt, and the
 * destructor writes the history back.
 */
#include "tools/sql_shell/line_editor.h"

#include <editline/readline.h>

#include <cstdlib>
#include <memory>

namespace sql_shell {
namespace {

constexpr int kHistoryLength = 1000;

}  // namespace

LineEditor::LineEditor() {
  using_history();
  stifle_history(kHistoryLength);
  // Without HOME there is no history file, and the history lives only in memory.
  if (const char* home = std::getenv("HOME")) {
    historyFile_ = std::string(home) + "/.zavro_sql_history";
    read_history(historyFile_.c_str());
  }
}

LineEditor::~LineEditor() {
  if (!historyFile_.empty()) write_history(historyFile_.c_str());
}

bool LineEditor::ReadLine(std::string& line, bool continuation) {
  // readline returns a malloc'd string that the caller must free, hence the std::free deleter;
  // null means end of input.
  std::unique_ptr<char, decltype(&std::free)> text(readline(continuation ? "   ...> " : "zavro> "),
                                                   &std::free);
  if (!text) return false;
  line = text.get();
  // Blank lines are not added to the history.
  if (line.find_first_not_of(" \t") != std::string::npos) add_history(text.get());
  return true;
}

}  // namespace sql_shell
