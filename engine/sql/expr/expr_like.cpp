#include "engine/sql/expr/expr_like.h"

#include "platform/os/locale.h"

namespace dud {
namespace {

template <class Char>
class LikeMatcher {
 public:
  using Text = std::basic_string_view<Char>;

  explicit LikeMatcher(bool caseInsensitive) : caseInsensitive_(caseInsensitive) {}

  bool Matches(Text text, Text pattern) const {
    for (;;) {
      if (pattern.size() == 1 && pattern[0] == Char('%')) return true;
      if (text.empty()) return pattern.empty();
      if (pattern.empty()) return false;
      const Char p = pattern.front();
      if (p == Char('%')) {
        // Runs from the shortest; the last character of the text stays for the rest of the pattern.
        const Text rest = pattern.substr(1);
        for (size_t skip = 0; skip < text.size(); ++skip)
          if (Matches(text.substr(skip), rest)) return true;
        return false;
      }
      if (p != Char('_') && !SameCharacter(text.front(), p)) return false;
      text.remove_prefix(1);
      pattern.remove_prefix(1);
    }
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
