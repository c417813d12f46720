// Text encodings at the engine's boundary. Inside the engine an 8-bit string holds Windows-1252
// (one byte per character) and a wide string holds UTF-16; the C++ API speaks UTF-8. Every
// conversion between the three lives here.
//
// Nothing here fails: a character that Windows-1252 cannot hold becomes '?', and a malformed
// UTF-8 or UTF-16 sequence becomes U+FFFD (or '?' when the target is Windows-1252). Input is read
// only within its view.
#pragma once

#include <string>
#include <string_view>

namespace os {

// The Unicode code point of a Windows-1252 byte. The five bytes the code page leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, so every byte
// survives a round trip.
char32_t Win1252ToCodePoint(unsigned char byte);
// The Windows-1252 byte of a code point, or '?' when the code page has none.
char CodePointToWin1252(char32_t codePoint);

std::string Win1252ToUtf8(std::string_view text);
std::string Utf8ToWin1252(std::string_view text);
std::u16string Win1252ToUtf16(std::string_view text);
std::string Utf16ToWin1252(std::u16string_view text);
std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

}  // namespace os
