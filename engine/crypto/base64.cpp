/*
 * Base64 encoding and decoding over Crypto++ filters. Decoding first passes the text through
 * Canonical, which drops blanks and line breaks and checks the form, so the Crypto++ decoder only
 * receives whole quads with padding at the end.
 */
#include "engine/crypto/base64.h"

#include <crypto++/base64.h>
#include <crypto++/filters.h>

namespace dud {
namespace {

bool InAlphabet(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
}

bool Skipped(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The text without skipped characters, or nothing when it is not well-formed Base64.
std::optional<std::string> Canonical(std::string_view text) {
  std::string clean;
  size_t padding = 0;
  for (char c : text) {
    if (Skipped(c)) continue;
    if (c == '=') {
      ++padding;
    } else if (!InAlphabet(c) || padding > 0) {
      return std::nullopt;
    }
    clean.push_back(c);
  }
  // The length counts the padding: "Z===" is four characters but has three "=" and is rejected.
  if (clean.size() % 4 != 0 || padding > 2) return std::nullopt;
  return clean;
}

}  // namespace

std::string Base64Encode(std::span<const uint8_t> bytes) {
  std::string text;
  CryptoPP::StringSource(bytes.data(), bytes.size(), true,
                         new CryptoPP::Base64Encoder(new CryptoPP::StringSink(text), false));
  return text;
}

std::optional<std::vector<uint8_t>> Base64Decode(std::string_view text) {
  std::optional<std::string> clean = Canonical(text);
  if (!clean) return std::nullopt;
  std::string decoded;
  CryptoPP::StringSource(*clean, true, new CryptoPP::Base64Decoder(new CryptoPP::StringSink(decoded)));
  return std::vector<uint8_t>(decoded.begin(), decoded.end());
}

}  // namespace dud
