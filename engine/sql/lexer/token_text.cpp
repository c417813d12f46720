/*
 * Writes tokens back as SQL text, one kind at a time, separated by single spaces. A tktString
 * stays bare only when it would be read again as the same plain word or operator; otherwise it is
 * back-quoted.
 */
#include "engine/sql/lexer/token_text.h"

#include <algorithm>

#include "engine/core/text.h"

namespace dud {
namespace {

bool IsWordCharacter(char c) {
  const auto u = static_cast<unsigned char>(c);
  return u >= 0x80 || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

bool IsOperatorCharacter(char c) {
  return std::string_view("+-*/<>=|!%&^~@#$?").find(c) != std::string_view::npos;
}

std::string Delimited(const std::string& text, char open, char close, bool escapeBackslash) {
  std::string out(1, open);
  for (char c : text) {
    if (c == close) out += close;
    if (escapeBackslash && c == '\\') out += '\\';
    out += c;
  }
  out += close;
  return out;
}

// A plain word that is no reserved word, or an operator, stands as it is.
std::string StringTokenText(const std::string& text) {
  // A leading digit would make the word a number. Bytes from 0x80 count as word characters, so
  // UTF-8 names stay bare.
  const bool word =
      !text.empty() && !(text[0] >= '0' && text[0] <= '9') && std::ranges::all_of(text, IsWordCharacter);
  if (word && ReservedWordNumber(AsciiUpperCase(text)) == kNoReservedWord) return text;
  if (!text.empty() && std::ranges::all_of(text, IsOperatorCharacter)) return text;
  // For example, the text a`b is written `a``b`. Each '`' and '\' is doubled, and the lexer reads
  // that back as the same text.
  return Delimited(text, '`', '`', true);
}

}  // namespace

std::string TokensAsText(const std::vector<TToken>& tokens) {
  std::string out;
  for (const TToken& token : tokens) {
    if (!out.empty()) out += ' ';
    switch (token.TokenType) {
      case tktQuotedString:
        out += Delimited(token.Text, '\'', '\'', false);
        break;
      case tktBracketedString:
        out += Delimited(token.Text, '[', ']', false);
        break;
      case tktString:
        out += StringTokenText(token.Text);
        break;
      default:
        out += token.Text;
        break;
    }
  }
  return out;
}

}  // namespace dud
