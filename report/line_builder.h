// Cuts a control's text into the lines it prints. Line feeds are dropped and every carriage return
// ends a line. Kept whole (auto-sized controls), a line is printed as it stands; otherwise it is
// cut into words, each ending after a blank or a hyphen that stays with it, and the words are laid
// into lines no wider than the control. A first word wider than the control keeps only the
// characters that fit. Without word wrap only the first line remains.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace rep {

struct TRepLineRules {
  bool keepLinesWhole = false;  // AutoSize
  bool wordWrap = true;
  double width = 0;             // the control's width, in the units `measure` answers in
};

// `text` is UTF-8; characters are never split.
std::vector<std::string> BuildLines(std::string_view text, const TRepLineRules& rules,
                                    const std::function<double(std::string_view)>& measure);

}  // namespace rep
