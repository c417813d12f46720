/*
 * Converts text between Windows-1252, UTF-8 and UTF-16 by decoding each input to code points and
 * encoding them into the target. ICU's U8 and U16 macros do the decoding and encoding, and a
 * 32-entry table covers the Windows-1252 bytes that differ from Latin-1. Malformed input turns
 * into U+FFFD before it reaches an encoder.
 */
#include "platform/os/code_page.h"

#include <unicode/utf16.h>
#include <unicode/utf8.h>

#include <array>

namespace os {
namespace {

// Bytes 0x80..0x9F of Windows-1252; the rest of the code page equals Latin-1.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

constexpr char32_t kReplacement = 0xFFFD;

// Calls `emit` for each code point of UTF-8 text; malformed sequences give U+FFFD.
template <class Emit>
void ForEachUtf8CodePoint(std::string_view text, Emit emit) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    // U8_NEXT moves i past the sequence, or past the bad bytes, and reads nothing beyond length.
    // It sets c negative for malformed input such as a truncated or overlong sequence or an
    // encoded surrogate.
    U8_NEXT(bytes, i, length, c);
    emit(c < 0 ? kReplacement : static_cast<char32_t>(c));
  }
}

// Calls `emit` for each code point of UTF-16 text; unpaired surrogates give U+FFFD.
template <class Emit>
void ForEachUtf16CodePoint(std::u16string_view text, Emit emit) {
  const int32_t length = static_cast<int32_t>(text.size());
  int32_t i = 0;
  while (i < length) {
    UChar32 c;
    U16_NEXT(text.data(), i, length, c);
    // U16_NEXT hands back an unpaired surrogate as itself, so it is replaced here.
    emit(U_IS_SURROGATE(c) ? kReplacement : static_cast<char32_t>(c));
  }
}

void AppendUtf8(std::string& out, char32_t c) {
  uint8_t buffer[U8_MAX_LENGTH];
  int32_t n = 0;
  // The unchecked append gets only valid scalar values, either from the decoders above or from the
  // Windows-1252 mapping, and the buffer holds the longest UTF-8 sequence.
  U8_APPEND_UNSAFE(buffer, n, static_cast<UChar32>(c));
  out.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(n));
}

void AppendUtf16(std::u16string& out, char32_t c) {
  // Code points above 0xFFFF become a surrogate pair, so U+1F600 gives two units.
  if (c <= 0xFFFF) {
    out.push_back(static_cast<char16_t>(c));
  } else {
    out.push_back(static_cast<char16_t>(U16_LEAD(c)));
    out.push_back(static_cast<char16_t>(U16_TRAIL(c)));
  }
}

}  // namespace

char32_t Win1252ToCodePoint(unsigned char byte) {
  return byte >= 0x80 && byte < 0xA0 ? kHighControls[byte - 0x80] : byte;
}

char CodePointToWin1252(char32_t codePoint) {
  // Below 0x80, and from 0xA0 to 0xFF, the byte equals the code point. Other code points are found
  // by a linear search of the 32-entry table.
  if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) return static_cast<char>(codePoint);
  for (size_t i = 0; i < kHighControls.size(); ++i)
    if (kHighControls[i] == codePoint) return static_cast<char>(0x80 + i);
  // Anything the table lacks becomes '?', including U+FFFD from malformed input.
  return '?';
}

std::string Win1252ToUtf8(std::string_view text) {
  std::string out;
  // Each input byte gives at least one UTF-8 byte, so the input size is a lower bound for the
  // reserve.
  out.reserve(text.size());
  for (char c : text) AppendUtf8(out, Win1252ToCodePoint(static_cast<unsigned char>(c)));
  return out;
}

std::string Utf8ToWin1252(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachUtf8CodePoint(text, [&](char32_t c) { out.push_back(CodePointToWin1252(c)); });
  return out;
}

std::u16string Win1252ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  // Every code point Win1252ToCodePoint returns lies below 0x10000, so one UTF-16 unit per byte is
  // enough.
  for (char c : text) out.push_back(static_cast<char16_t>(Win1252ToCodePoint(static_cast<unsigned char>(c))));
  return out;
}

std::string Utf16ToWin1252(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachUtf16CodePoint(text, [&](char32_t c) { out.push_back(CodePointToWin1252(c)); });
  return out;
}

std::u16string Utf8ToUtf16(std::string_view text) {
  std::u16string out;
  out.reserve(text.size());
  ForEachUtf8CodePoint(text, [&](char32_t c) { AppendUtf16(out, c); });
  return out;
}

std::string Utf16ToUtf8(std::u16string_view text) {
  std::string out;
  out.reserve(text.size());
  ForEachUtf16CodePoint(text, [&](char32_t c) { AppendUtf8(out, c); });
  return out;
}

}  // namespace os
