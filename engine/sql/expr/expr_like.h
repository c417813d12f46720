// LIKE pattern matching: '%' matches a run of zero or more characters, '_' any one character, and
// every other pattern character the text character equal to it by the engine locale's comparison
// (ignoring case on request). There is no escape character. A '%' that is not the pattern's last
// character leaves at least one character of the text for the rest of the pattern, and a text that
// is used up matches only a used-up pattern, so 'abc' LIKE 'abc%%' does not hold.
#pragma once

#include <string_view>

namespace dud {

// Windows-1252 text and pattern.
bool LikeMatchesAnsi(std::string_view text, std::string_view pattern, bool caseInsensitive);
// UTF-16 text and pattern, compared unit by unit.
bool LikeMatchesWide(std::u16string_view text, std::u16string_view pattern, bool caseInsensitive);

}  // namespace dud
