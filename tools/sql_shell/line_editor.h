// The line source at a terminal: line editing and a history kept across runs in
// ~/.zavro_sql_history (the last 1000 lines), through libedit.
#pragma once

#include <string>

#include "tools/sql_shell/line_source.h"

namespace sql_shell {

class LineEditor : public LineSource {
 public:
  LineEditor();
  ~LineEditor() override;
  LineEditor(const LineEditor&) = delete;
  LineEditor& operator=(const LineEditor&) = delete;

  bool ReadLine(std::string& line, bool continuation) override;

 private:
  std::string historyFile_;
};

}  // namespace sql_shell
