#include "platform/os/locale_date_pattern.h"

#include "platform/os/code_page.h"

namespace os {
namespace {

bool IsPatternLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

bool IsBlank(char16_t c) { return c == u' ' || c == 0x00A0 || c == 0x202F || c == 0x2009; }

// The engine word for `count` repetitions of a field letter; empty for a field the engine drops.
std::string WordFor(char16_t letter, size_t count) {
  switch (letter) {
    case u'y':
    case u'Y':
    case u'u':
      return "YYYY";
    case u'M':
    case u'L':
      return count == 1 ? "M" : count == 2 ? "MM" : count == 3 ? "MON" : "MONTH";
    case u'd':
      return count == 1 ? "D" : "DD";
    case u'E':
    case u'c':
    case u'e':
      return count <= 3 ? "DDD" : "DAY";
    case u'h':
    case u'K':
      return count == 1 ? "H" : "HH";
    case u'H':
    case u'k':
      return count == 1 ? "H24" : "HH24";
    case u'm':
      return count == 1 ? "N" : "NN";
    case u's':
      return count == 1 ? "S" : "SS";
    case u'a':
    case u'b':
    case u'B':
      return "AMPM";
    default:
      return {};
  }
}

// Quotes a literal when it holds a letter, which the formatter could take for a word.
std::string LiteralText(const std::u16string& literal) {
  std::string text = Utf16ToUtf8(literal);
  bool hasLetter = false;
  for (char16_t c : literal) hasLetter = hasLetter || IsPatternLetter(c) || c == u'"' || c == u'\'';
  if (!hasLetter) return text;
  const char quote = literal.find(u'"') == std::u16string::npos ? '"' : '\'';
  return quote + text + quote;
}

}  // namespace

std::string DatePatternWords(std::u16string_view pattern) {
  std::string out;
  std::u16string literal;
  auto flushLiteral = [&] {
    if (!literal.empty()) out += LiteralText(literal);
    literal.clear();
  };
  size_t i = 0;
  while (i < pattern.size()) {
    char16_t c = pattern[i];
    if (c == u'\'') {  // quoted text; '' is a quote character
      size_t j = i + 1;
      if (j < pattern.size() && pattern[j] == u'\'') {
        literal.push_back(u'\'');
        i = j + 1;
        continue;
      }
      while (j < pattern.size()) {
        if (pattern[j] == u'\'') {
          if (j + 1 < pattern.size() && pattern[j + 1] == u'\'') {
            literal.push_back(u'\'');
            j += 2;
            continue;
          }
          break;
        }
        literal.push_back(pattern[j++]);
      }
      i = j + 1;
    } else if (IsPatternLetter(c)) {
      size_t j = i;
      while (j < pattern.size() && pattern[j] == c) ++j;
      std::string word = WordFor(c, j - i);
      if (word.empty()) {
        // A dropped field takes the blank before it along ("HH:mm:ss zzzz" ends at the seconds).
        while (!literal.empty() && literal.back() == u' ') literal.pop_back();
      } else {
        flushLiteral();
        out += word;
      }
      i = j;
    } else {
      literal.push_back(IsBlank(c) ? u' ' : c);
      ++i;
    }
  }
  flushLiteral();
  const size_t first = out.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return out.substr(first, out.find_last_not_of(' ') + 1 - first);
}

}  // namespace os
