/*
 * Shared reading steps for DDL and INSERT statements, each working on the command's current token.
 * The checks raise a coded error that names the token found or the one expected. The readers take
 * a name, an integer, a password or an index column list, and leave the cursor on the token after
 * it.
 */
#include "engine/sql/parser/sql_processor_grammar.h"

#include <charconv>

#include "engine/core/errors.h"

namespace dud {

bool TDUDSQLGrammarCommand::IsName() const {
  switch (Token().TokenType) {
    case tktQuotedString:
    case tktBracketedString:
    case tktReservedWord:
      return true;
    case tktString:
      // Operators are plain words to the lexer; names never start with their characters.
      return !Token().Text.empty() && std::string_view("+-*/=<>|:?!").find(Token().Text.front()) == std::string_view::npos;
    default:
      return false;
  }
}

// Looks one token ahead without stepping, and steps over MEMORY only when a plain word, quoted or
// bracketed text, or a reserved word other than AS follows; in MEMORY AS, MEMORY stays as the
// name.
bool TDUDSQLGrammarCommand::ReadMemoryMark() {
  if (!IsWord(rwMEMORY)) return false;
  TToken next;
  Lexer().LookAheadToken(next);
  const bool name = next.TokenType == tktString || next.TokenType == tktQuotedString ||
                    next.TokenType == tktBracketedString ||
                    (next.TokenType == tktReservedWord && !TDUDLexer::IsReservedWord(next, rwAS));
  if (name) Next();
  return name;
}

std::string TDUDSQLGrammarCommand::ReadName(int32_t code) {
  if (!IsName()) FoundInstead(code);
  std::string name = Token().Text;
  Next();
  return name;
}

void TDUDSQLGrammarCommand::Expect(TTokenType type, int32_t code, std::string_view expected) {
  if (Token().TokenType != type) ExpectedInstead(code, expected);
  Next();
}

void TDUDSQLGrammarCommand::ExpectWord(int16_t word, int32_t code, std::string_view expected) {
  if (!IsWord(word)) ExpectedInstead(code, expected);
  Next();
}

std::vector<TSQLIndexColumn> TDUDSQLGrammarCommand::ReadIndexColumns(int32_t endCode) {
  std::vector<TSQLIndexColumn> columns;
  for (;;) {
    // The end check comes before every column, so a list that ends on a comma raises endCode.
    if (AtEnd()) RaiseAtToken(endCode);
    TSQLIndexColumn& column = columns.emplace_back();
    column.Name = ReadName(30274);
    // Modifiers may repeat, and the last of each pair wins: x ASC DESC is descending. Modifiers
    // that are not given keep the column's defaults.
    for (;; Next()) {
      if (IsWord(rwASC)) {
        column.Descending = false;
      } else if (IsWord(rwDESC)) {
        column.Descending = true;
      } else if (IsWord(rwCASE)) {
        column.CaseInsensitive = false;
      } else if (IsWord(rwNOCASE)) {
        column.CaseInsensitive = true;
      } else {
        break;
      }
    }
    if (Token().TokenType != tktComma) return columns;
    Next();
  }
}

int64_t TDUDSQLGrammarCommand::ReadInteger() {
  const bool negative = IsSymbol("-");
  if (negative) Next();
  if (Token().TokenType != tktInt) FoundInstead(30292);
  // The sign is put back in front of the digits before conversion, so -9223372036854775808 fits
  // even though its digits alone would overflow; text out of range raises 30291.
  const std::string text = (negative ? "-" : "") + Token().Text;
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) FoundInstead(30291);
  Next();
  return value;
}

std::string TDUDSQLGrammarCommand::ReadPassword(int32_t code) {
  if (Token().TokenType != tktQuotedString) FoundInstead(code);
  std::string password = Token().Text;
  Next();
  return password;
}

void TDUDSQLGrammarCommand::CheckCommandEnd() const {
  if (!AtEnd()) FoundInstead(30246);
}

}  // namespace dud
