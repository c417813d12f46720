#include "engine/sql/expr/expr_like.h"

#include "platform/os/locale.h"

namespace dud {
namespace {

template <class Char>
class LikeMatcher {
 public:
  using Text = std::basic_string_view<Char>;

  explicit LikeMatcher(bool caseInsensitive) : caseInsensitive_(caseInsensitive) {}

  // The usual match with backtracking to the latest '%' only: each literal stretch between two
  // '%' is matched at its earliest place in the text, so the time is at most the product of the
  // two lengths, whatever the pattern. A '%' that leaves the text no character for the rest of the
  // pattern gains nothing (that rest could only be a used-up pattern or a lone '%', which match
  // as well one character earlier), so the rule of the header reduces to the end: a used-up text
  // matches only a pattern that is used up or a lone '%'.
  bool Matches(Text text, Text pattern) const {
    size_t t = 0, p = 0;
    size_t star = Text::npos, resume = 0;  // the latest '%' and where the text after it restarts
    while (t < text.size()) {
      if (p < pattern.size() && pattern[p] == Char('%')) {
        star = p++;
        resume = t;
      } else if (p < pattern.size() && (pattern[p] == Char('_') || SameCharacter(text[t], pattern[p]))) {
        ++t;
        ++p;
      } else if (star != Text::npos) {
        p = star + 1;
        t = ++resume;
      } else {
        return false;
      }
    }
    const Text rest = pattern.substr(p);
    return rest.empty() || (rest.size() == 1 && rest[0] == Char('%'));
  }

 private:
  bool SameCharacter(Char a, Char b) const {
    if (a == b) return true;
    const os::Locale& locale = os::EngineLocale();
    if constexpr (sizeof(Char) == 1)
      return locale.CompareAnsi(Text(&a, 1), Text(&b, 1), caseInsensitive_) == 0;
    else
      return locale.Compare(Text(&a, 1), Text(&b, 1), caseInsensitive_) == 0;
  }

  bool caseInsensitive_;
};

}  // namespace

bool LikeMatchesAnsi(std::string_view text, std::string_view pattern, bool caseInsensitive) {
  return LikeMatcher<char>(caseInsensitive).Matches(text, pattern);
}

bool LikeMatchesWide(std::u16string_view text, std::u16string_view pattern, bool caseInsensitive) {
  return LikeMatcher<char16_t>(caseInsensitive).Matches(text, pattern);
}

}  // namespace dud
