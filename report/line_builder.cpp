/*
 * Splits text at carriage returns, then, unless lines are kept whole, greedily packs each line's
 * words into pieces no wider than the rule width, cutting an oversized word to the characters that
 * fit.
 */
#include "report/line_builder.h"

namespace rep {
namespace {

std::vector<std::string> SplitAtCarriageReturns(std::string_view text) {
  // Starts with one empty line, so empty text gives one empty line.
  std::vector<std::string> lines(1);
  for (const char c : text) {
    if (c == '\n') continue;
    if (c == '\r') {
      lines.emplace_back();
    } else {
      lines.back() += c;
    }
  }
  return lines;
}

std::vector<std::string_view> Words(std::string_view line) {
  std::vector<std::string_view> words;
  std::size_t start = 0;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == ' ' || line[i] == '-') {
      // The blank or hyphen ends the word and stays with it: "koffie-thee" gives "koffie-" and
      // "thee".
      words.push_back(line.substr(start, i + 1 - start));
      start = i + 1;
    }
  }
  if (start < line.size()) words.push_back(line.substr(start));
  return words;
}

bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The longest run of whole characters from the start of `word` that fits.
std::string_view FittingPrefix(std::string_view word, double width,
                               const std::function<double(std::string_view)>& measure) {
  std::size_t fitting = 0;
  std::size_t end = 0;
  while (end < word.size()) {
    // Each step takes one whole UTF-8 character, skipping its continuation bytes, and stops at the
    // first prefix that is too wide.
    ++end;
    while (end < word.size() && IsContinuationByte(word[end])) ++end;
    if (measure(word.substr(0, end)) > width) break;
    fitting = end;
  }
  return word.substr(0, fitting);
}

void WrapLine(std::string_view line, const TRepLineRules& rules,
              const std::function<double(std::string_view)>& measure, std::vector<std::string>& out) {
  std::string current;
  bool started = false;
  for (const std::string_view word : Words(line)) {
    if (started) {
      std::string extended = current + std::string(word);
      if (measure(extended) <= rules.width) {
        current = std::move(extended);
        continue;
      }
      out.push_back(std::move(current));
    }
    // Any word that starts a line and is wider than the width keeps only its fitting prefix; the
    // rest is dropped.
    current = measure(word) <= rules.width ? std::string(word) : std::string(FittingPrefix(word, rules.width, measure));
    started = true;
  }
  out.push_back(std::move(current));
}

}  // namespace

std::vector<std::string> BuildLines(std::string_view text, const TRepLineRules& rules,
                                    const std::function<double(std::string_view)>& measure) {
  std::vector<std::string> source = SplitAtCarriageReturns(text);
  if (rules.keepLinesWhole) return source;
  std::vector<std::string> lines;
  for (const std::string& line : source) {
    WrapLine(line, rules, measure, lines);
    // Without word wrap only the first source line is wrapped, and then only its first piece is
    // kept.
    if (!rules.wordWrap) break;
  }
  if (!rules.wordWrap) lines.resize(1);
  return lines;
}

}  // namespace rep
