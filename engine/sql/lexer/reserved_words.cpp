/*
 * Builds the reserved-word table from the DUD_RESERVED_WORDS list, so a word's number is its index
 * there. The number is found again by a binary search over a copy of the table sorted by text,
 * which is built once, on first use.
 */
#include "engine/sql/lexer/reserved_words.h"

#include <algorithm>
#include <utility>

namespace dud {

const std::array<std::string_view, kReservedWordCount> kReservedWords = {
#define DUD_RESERVED_WORD_TEXT(identifier, text) text,
    DUD_RESERVED_WORDS(DUD_RESERVED_WORD_TEXT)
#undef DUD_RESERVED_WORD_TEXT
};

namespace {

using WordEntry = std::pair<std::string_view, int16_t>;

// The table sorted by text, built on first use, for a binary search.
const std::array<WordEntry, kReservedWordCount>& WordsByText() {
  static const auto sorted = [] {
    std::array<WordEntry, kReservedWordCount> entries;
    for (int16_t i = 0; i < kReservedWordCount; ++i) entries[static_cast<size_t>(i)] = {kReservedWords[i], i};
    std::sort(entries.begin(), entries.end());
    return entries;
  }();
  return sorted;
}

}  // namespace

int16_t ReservedWordNumber(std::string_view upperCaseWord) {
  const auto& entries = WordsByText();
  auto it =
      std::lower_bound(entries.begin(), entries.end(), upperCaseWord,
                       [](const WordEntry& entry, std::string_view word) { return entry.first < word; });
  // Only an exact match counts. The caller upper-cases the word first, so "select" or a prefix
  // such as "SELEC" give kNoReservedWord.
  return it != entries.end() && it->first == upperCaseWord ? it->second : kNoReservedWord;
}

}  // namespace dud
