/*
 * Feeds one line at a time through a small state machine. state_, closing_, pending_ and
 * hasContent_ carry over between AddLine calls, so quoted text, block comments and statements can
 * span lines. Characters are copied into pending_ as they are scanned, and only a ";" seen in the
 * Plain state ends a statement; that ";" is dropped. TakeRest hands out the unfinished text at the
 * end of the input and resets all four.
 */
#include "tools/sql_shell/statement_splitter.h"

namespace sql_shell {
namespace {

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::vector<std::string> StatementSplitter::AddLine(std::string_view line) {
  std::vector<std::string> statements;
  // Puts back the line break the caller stripped, so "select" followed by "  1" becomes "select\n
  // 1".
  if (!pending_.empty()) pending_ += '\n';
  // A line comment always ends with its line, so a new line starts in Plain.
  if (state_ == State::LineComment) state_ = State::Plain;
  for (size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    const char next = i + 1 < line.size() ? line[i + 1] : '\0';
    switch (state_) {
      case State::Quoted:
        pending_ += c;
        // A back-quoted name takes the character after a backslash literally.
        if (closing_ == '`' && c == '\\' && next != '\0') {
          pending_ += next;
          ++i;
        } else if (c == closing_) {
          // A doubled closing delimiter stands for one and keeps the text open.
          if (next == closing_) {
            pending_ += next;
            ++i;
          } else {
            state_ = State::Plain;
          }
        }
        continue;
      case State::LineComment:
        pending_ += c;
        continue;
      case State::BlockComment:
        pending_ += c;
        if (c == '*' && next == '/') {
          pending_ += next;
          ++i;
          state_ = State::Plain;
        }
        continue;
      case State::Plain:
        break;
    }
    if (c == ';') {
      // A ";" with only blanks or comments before it yields nothing, so ";;" produces no
      // statements and such comment text is thrown away with it.
      if (hasContent_) statements.push_back(pending_);
      pending_.clear();
      hasContent_ = false;
      continue;
    }
    pending_ += c;
    if (c == '-' && next == '-') {
      pending_ += next;
      ++i;
      state_ = State::LineComment;
    } else if (c == '/' && next == '*') {
      pending_ += next;
      ++i;
      state_ = State::BlockComment;
    } else if (c == '\'' || c == '"' || c == '`' || c == '[') {
      // A bracket closes with "]"; every other quote closes with itself.
      closing_ = c == '[' ? ']' : c;
      state_ = State::Quoted;
      // Quoted text counts as content even when it is empty, so "'';" still yields a statement.
      hasContent_ = true;
    } else if (!IsBlank(c)) {
      hasContent_ = true;
    }
  }
  // Nothing but blanks or comments so far: the next statement starts clean.
  if (!hasContent_ && state_ != State::BlockComment) pending_.clear();
  return statements;
}

bool StatementSplitter::Pending() const {
  return hasContent_ || state_ == State::BlockComment;
}

std::string StatementSplitter::TakeRest() {
  // Pending text made only of blanks or comments comes back empty, and an open block comment is
  // discarded.
  std::string rest = hasContent_ ? pending_ : std::string();
  pending_.clear();
  hasContent_ = false;
  state_ = State::Plain;
  return rest;
}

}  // namespace sql_shell
