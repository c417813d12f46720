/*
 * Reads a type name for a column definition or a CAST at the lexer's current token. Names that
 * FindTypeName knows are taken directly. When synonyms are on, VARCHAR in a column gets a size for
 * when none is written, and DOUBLE PRECISION is read as one name. A few other names then map to a
 * known type that can differ by use, and NUMERIC or DECIMAL may carry a checked precision and
 * scale.
 */
#include "engine/sql/parser/sql_type_name.h"

#include <charconv>
#include <optional>
#include <string_view>

#include "engine/core/errors.h"
#include "engine/core/text.h"

namespace dud {
namespace {

struct TypeSynonym {
  std::string_view name;
  std::string_view columnType;
  std::string_view castType;
  bool takesPrecision;
};

// TEXT is MEMO in a column but STRING in a CAST.
constexpr TypeSynonym kSynonyms[] = {
    {"INT", "INTEGER", "INTEGER", false}, {"BIGINT", "LARGEINT", "LARGEINT", false},
    {"REAL", "FLOAT", "FLOAT", false},    {"NUMERIC", "FLOAT", "FLOAT", true},
    {"DECIMAL", "FLOAT", "FLOAT", true},  {"TEXT", "MEMO", "STRING", false},
};

const TypeSynonym* FindSynonym(std::string_view name) {
  for (const TypeSynonym& synonym : kSynonyms)
    if (AsciiEqualIgnoringCase(synonym.name, name)) return &synonym;
  return nullptr;
}

std::optional<int32_t> SmallInteger(const TToken& token) {
  int32_t value = 0;
  const std::string& text = token.Text;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (token.TokenType != tktInt || error != std::errc() || end != text.data() + text.size())
    return std::nullopt;
  return value;
}

// '(' precision [',' scale] ')' with the cursor on '('; the cursor ends on the token after ')'.
// A float keeps no fixed number of digits, so the numbers are only checked.
void SkipPrecisionAndScale(TDUDLexer& lexer, std::string_view typeName) {
  TToken token;
  // Every failure raises 31000 with the synonym's name and the token found: NUMERIC(10, 2) passes,
  // while NUMERIC(0) and NUMERIC(2, 3) do not.
  auto fail = [&] { RaiseError(31000, std::string(typeName), token.Text, token.Line, token.Column); };
  lexer.GetNextToken(token);
  const std::optional<int32_t> precision = SmallInteger(token);
  if (!precision || *precision < 1) fail();
  lexer.GetNextToken(token);
  if (token.TokenType == tktComma) {
    lexer.GetNextToken(token);
    const std::optional<int32_t> scale = SmallInteger(token);
    if (!scale || *scale > *precision) fail();
    lexer.GetNextToken(token);
  }
  if (token.TokenType != tktRightParenthesis) fail();
  lexer.GetNextToken(token);
}

}  // namespace

TDUDSQLType ReadSQLTypeName(TDUDLexer& lexer, bool synonyms, TDUDTypeUse use) {
  TToken name, next;
  lexer.GetCurrentToken(name);
  TDUDSQLType type;
  type.Row = FindTypeName(name.Text);
  if (type.Row != nullptr) {
    lexer.GetNextToken(next);
    // Without synonyms, the only step is moving the cursor past the name.
    if (!synonyms) return type;
    if (use == TDUDTypeUse::Column && AsciiEqualIgnoringCase(name.Text, "VARCHAR"))
      type.SizeWhenOmitted = kSynonymVarcharSize;
    if (AsciiEqualIgnoringCase(name.Text, "DOUBLE") && TDUDLexer::IsReservedWord(next, rwPRECISION))
      lexer.GetNextToken(next);
    return type;
  }
  const TypeSynonym* synonym = synonyms ? FindSynonym(name.Text) : nullptr;
  // An unknown name with no synonym returns an empty type and leaves the cursor on the name.
  if (synonym == nullptr) return type;
  type.Row = FindTypeName(use == TDUDTypeUse::Column ? synonym->columnType : synonym->castType);
  lexer.GetNextToken(next);
  // Precision is read only when '(' follows, so NUMERIC alone is accepted.
  if (synonym->takesPrecision && next.TokenType == tktLeftParenthesis)
    SkipPrecisionAndScale(lexer, synonym->name);
  return type;
}

}  // namespace dud
