#include "engine/storage/btree/ansi_collation.h"

#include <algorithm>
#include <bit>
#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/code_page.h"
#include "platform/os/locale.h"

namespace dud {
namespace {

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kLastPrintable = 0x7E;
// Longer strings are converted on the heap by the locale itself.
constexpr size_t kInlineChars = 256;

// Ranks of the printable ASCII characters (from 1) in one locale's order.
struct AsciiWeights {
  const os::Locale* locale = nullptr;
  bool usable = false;
  std::array<uint8_t, 128> caseless{};
  std::array<uint8_t, 128> exact{};

  int Compare(std::string_view a, std::string_view b, bool ignoreCase) const {
    const size_t n = std::min(a.size(), b.size());
    int caseOrder = 0;
    for (size_t i = 0; i < n; ++i) {
      const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
      if (x == y) continue;
      if (caseless[x] != caseless[y]) return caseless[x] < caseless[y] ? -1 : 1;
      if (caseOrder == 0 && !ignoreCase && exact[x] != exact[y]) caseOrder = exact[x] < exact[y] ? -1 : 1;
    }
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return caseOrder;
  }
};

bool IsPrintableAscii(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= kFirstPrintable && u <= kLastPrintable;
}

bool IsPrintableAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsPrintableAscii(c); });
}

// Field texts are looked at eight characters at a time: bit tricks on a word find its first
// character that is not printable (or that differs), so only a field's last few characters are
// ever looked at one by one.
constexpr size_t kWordChars = sizeof(uint64_t);
constexpr uint64_t kEveryByte = 0x0101010101010101ull;
constexpr uint64_t kHighBits = 0x8080808080808080ull;

uint64_t LoadWord(const char* text) {
  uint64_t word;
  std::memcpy(&word, text, kWordChars);
  return word;
}

// The high bit of every character of the word that is not printable ASCII: below kFirstPrintable
// (a borrow runs into the high bit) or above kLastPrintable (a carry runs into it, or it is set
// already). A borrow or carry can only spread upwards from a byte that fails itself, so the lowest
// bit set marks the first character that fails, exactly (the characters are little-endian).
uint64_t NonPrintableBits(uint64_t word) {
  const uint64_t below = (word - kEveryByte * kFirstPrintable) & ~word & kHighBits;
  const uint64_t above = ((word + kEveryByte * (0x7F - kLastPrintable)) | word) & kHighBits;
  return below | above;
}

// The high bit of every character in which two words differ: a character's bits OR-ed into its
// high bit (shifts stay inside the character once the high bit is masked off first).
uint64_t DifferingBits(uint64_t a, uint64_t b) {
  const uint64_t x = a ^ b;
  const uint64_t low = x & ~kHighBits;
  return ((low + ~kHighBits) | x) & kHighBits;
}

// The character index in a word of the lowest byte with a bit in `bits` (not 0).
size_t FirstMarkedChar(uint64_t bits) { return static_cast<size_t>(std::countr_zero(bits)) / 8; }

// The length of a field's text: up to its first zero byte, or the whole field.
size_t FieldTextLength(const char* text, size_t size) {
  return static_cast<size_t>(std::find(text, text + size, '\0') - text);
}

// The length of a field's text when all of it is printable ASCII; size + 1 otherwise. Whole
// words are looked at; a field of a word or more ends with the word that closes it, whose
// characters already passed are disregarded.
size_t PrintableFieldTextLength(const char* text, size_t size) {
  // The first character that is not printable decides: the text's end when it is a zero byte.
  auto endAt = [&](size_t i) { return text[i] == '\0' ? i : size + 1; };
  size_t i = 0;
  for (; i + kWordChars <= size; i += kWordChars) {
    const uint64_t bits = NonPrintableBits(LoadWord(text + i));
    if (bits != 0) return endAt(i + FirstMarkedChar(bits));
  }
  if (i == size) return size;
  if (size >= kWordChars) {
    const size_t from = size - kWordChars;
    const uint64_t passed = (uint64_t{1} << (8 * (i - from))) - 1;
    const uint64_t bits = NonPrintableBits(LoadWord(text + from)) & ~passed;
    return bits != 0 ? endAt(from + FirstMarkedChar(bits)) : size;
  }
  for (; i < size; ++i)
    if (!IsPrintableAscii(text[i])) return endAt(i);
  return size;
}

// The length of the longest common prefix of two fields in which every character is printable.
size_t CommonPrintablePrefix(const char* a, const char* b, size_t size) {
  size_t i = 0;
  for (; i + kWordChars <= size; i += kWordChars) {
    const uint64_t word = LoadWord(a + i);
    const uint64_t bits = NonPrintableBits(word) | DifferingBits(word, LoadWord(b + i));
    if (bits != 0) return i + FirstMarkedChar(bits);
  }
  while (i < size && a[i] == b[i] && IsPrintableAscii(a[i])) ++i;
  return i;
}

void RankCharacters(const os::Locale& locale, bool ignoreCase, std::array<uint8_t, 128>& ranks) {
  std::vector<char> chars;
  for (unsigned c = kFirstPrintable; c <= kLastPrintable; ++c) chars.push_back(static_cast<char>(c));
  auto compare = [&](char x, char y) { return locale.CompareAnsi({&x, 1}, {&y, 1}, ignoreCase); };
  std::stable_sort(chars.begin(), chars.end(), [&](char x, char y) { return compare(x, y) < 0; });
  uint8_t rank = 0;
  for (size_t i = 0; i < chars.size(); ++i) {
    if (i == 0 || compare(chars[i - 1], chars[i]) != 0) ++rank;
    ranks[static_cast<unsigned char>(chars[i])] = rank;
  }
}

// Every string of up to two printable characters and every string of three lower-case letters.
std::vector<std::string> Samples() {
  std::vector<std::string> samples{""};
  for (unsigned a = kFirstPrintable; a <= kLastPrintable; ++a) {
    samples.emplace_back(1, static_cast<char>(a));
    for (unsigned b = kFirstPrintable; b <= kLastPrintable; ++b)
      samples.push_back({static_cast<char>(a), static_cast<char>(b)});
  }
  for (char a = 'a'; a <= 'z'; ++a)
    for (char b = 'a'; b <= 'z'; ++b)
      for (char c = 'a'; c <= 'z'; ++c) samples.push_back({a, b, c});
  return samples;
}

// Both orders are total preorders, so they are the same on the samples when they agree on every
// pair of neighbours in the model's order.
bool ModelFits(const os::Locale& locale, const AsciiWeights& weights) {
  std::vector<std::string> samples = Samples();
  for (bool ignoreCase : {true, false}) {
    std::sort(samples.begin(), samples.end(),
              [&](const std::string& a, const std::string& b) { return weights.Compare(a, b, ignoreCase) < 0; });
    for (size_t i = 1; i < samples.size(); ++i)
      if (locale.CompareAnsi(samples[i - 1], samples[i], ignoreCase) != weights.Compare(samples[i - 1], samples[i], ignoreCase))
        return false;
  }
  return true;
}

std::unique_ptr<AsciiWeights> Derive(const os::Locale& locale) {
  auto weights = std::make_unique<AsciiWeights>();
  weights->locale = &locale;
  RankCharacters(locale, true, weights->caseless);
  RankCharacters(locale, false, weights->exact);
  weights->usable = ModelFits(locale, *weights);
  return weights;
}

// Locale objects live as long as the process, so their addresses identify them.
const AsciiWeights& DeriveWeightsFor(const os::Locale& locale);

std::atomic<const AsciiWeights*> lastWeights{nullptr};

// Every comparison asks; nearly always for the locale asked for last.
inline const AsciiWeights& WeightsFor(const os::Locale& locale) {
  if (const AsciiWeights* weights = lastWeights.load(std::memory_order_acquire); weights && weights->locale == &locale)
    return *weights;
  return DeriveWeightsFor(locale);
}

const AsciiWeights& DeriveWeightsFor(const os::Locale& locale) {
  static std::mutex mutex;
  static std::vector<std::unique_ptr<AsciiWeights>> derived;
  std::lock_guard lock(mutex);
  auto it = std::find_if(derived.begin(), derived.end(), [&](const auto& w) { return w->locale == &locale; });
  if (it == derived.end()) it = derived.insert(derived.end(), Derive(locale));
  lastWeights.store(it->get(), std::memory_order_release);
  return **it;
}

void ToUtf16(std::string_view text, char16_t* out) {
  for (char c : text) *out++ = static_cast<char16_t>(os::Win1252ToCodePoint(static_cast<unsigned char>(c)));
}

}  // namespace

int CompareAnsiCollated(std::string_view a, std::string_view b, bool ignoreCase) {
  const os::Locale& locale = os::EngineLocale();
  const AsciiWeights& weights = WeightsFor(locale);
  if (weights.usable && IsPrintableAscii(a) && IsPrintableAscii(b)) return weights.Compare(a, b, ignoreCase);
  if (a.size() > kInlineChars || b.size() > kInlineChars) return locale.CompareAnsi(a, b, ignoreCase);
  std::array<char16_t, kInlineChars> wideA, wideB;
  ToUtf16(a, wideA.data());
  ToUtf16(b, wideB.data());
  return locale.Compare({wideA.data(), a.size()}, {wideB.data(), b.size()}, ignoreCase);
}

int CompareAnsiCollatedFields(const char* a, const char* b, size_t size, bool ignoreCase) {
  const AsciiWeights& weights = WeightsFor(os::EngineLocale());
  if (weights.usable) {
    // A common prefix of printable characters adds nothing to either order (not even a case
    // difference or a difference in length), so the comparison starts after it.
    const size_t i = CommonPrintablePrefix(a, b, size);
    if (i == size || (a[i] == '\0' && b[i] == '\0')) return 0;
    // Two printable characters of different case-blind rank decide at once: both orders compare
    // their first weights before anything else, and nothing after them can change that (the model
    // holds only for locales without contractions or ignorable characters among them).
    if (const auto x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        IsPrintableAscii(a[i]) && IsPrintableAscii(b[i]) && weights.caseless[x] != weights.caseless[y])
      return weights.caseless[x] < weights.caseless[y] ? -1 : 1;
    const size_t rest = size - i;
    const size_t lengthA = PrintableFieldTextLength(a + i, rest), lengthB = PrintableFieldTextLength(b + i, rest);
    if (lengthA <= rest && lengthB <= rest) return weights.Compare({a + i, lengthA}, {b + i, lengthB}, ignoreCase);
  }
  return CompareAnsiCollated({a, FieldTextLength(a, size)}, {b, FieldTextLength(b, size)}, ignoreCase);
}

}  // namespace dud
