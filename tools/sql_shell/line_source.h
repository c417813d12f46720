// Where the shell's lines come from: a stream (a script, standard input that is no terminal, a
// file of .read) or the line editor at a terminal.
#pragma once

#include <istream>
#include <string>

namespace sql_shell {

class LineSource {
 public:
  virtual ~LineSource() = default;
  // The next line without its line break; false at the end of the input. `continuation` tells
  // that the line continues an unfinished statement (the editor shows another prompt).
  virtual bool ReadLine(std::string& line, bool continuation) = 0;
};

class StreamLineSource : public LineSource {
 public:
  explicit StreamLineSource(std::istream& in) : in_(in) {}
  bool ReadLine(std::string& line, bool) override {
    if (!std::getline(in_, line)) return false;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
  }

 private:
  std::istream& in_;
};

}  // namespace sql_shell
