// Cuts the lines a user types into SQL statements. A statement ends at a ";" that stands outside
// quoted text ('...', "...", [...], `...`) and outside comments (-- to the end of the line, /* ... */);
// it may run over any number of lines. The ";" itself is not part of the statement handed out.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sql_shell {

class StatementSplitter {
 public:
  // Adds one line (without its line break) and returns the statements it completed, in order.
  // Statements holding nothing but blanks and comments are dropped.
  std::vector<std::string> AddLine(std::string_view line);
  // Whether text of an unfinished statement is waiting for its ";".
  bool Pending() const;
  // Hands out what waits for a ";" (the end of the input ends it) and starts afresh.
  std::string TakeRest();

 private:
  enum class State { Plain, Quoted, LineComment, BlockComment };

  std::string pending_;
  // Whether pending_ holds anything besides blanks and comments.
  bool hasContent_ = false;
  State state_ = State::Plain;
  char closing_ = 0;
};

}  // namespace sql_shell
