// TDUDLexer cuts an SQL text into commands (at each ';') and each command into typed tokens, and
// lets the parsers walk the tokens of one command at a time through a cursor. Parameter markers
// are resolved while lexing: each parameter token owns a copy of the value it had then.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/variant.h"
#include "engine/sql/lexer/reserved_words.h"
#include "engine/sql/sql_params.h"

namespace dud {

enum TTokenType : uint8_t {
  tktNone,             // what a cursor yields past the last token
  tktString,           // a plain word, a one- or two-character operator, or a back-quoted name
  tktQuotedString,     // text in single or double quotes
  tktBracketedString,  // text in square brackets
  tktInt,              // a number without '.' and 'E'
  tktFloat,            // a number with '.' or 'E'
  tktReservedWord,     // a plain word of the reserved-word table
  tktParameter,        // :name, :"name", :'name', :[name] or ?
  tktLeftParenthesis,
  tktRightParenthesis,
  tktComma,
  tktDot,
};

struct TToken {
  TTokenType TokenType = tktNone;
  // The word's number for tktReservedWord, otherwise kNoReservedWord.
  int16_t ReservedWord = kNoReservedWord;
  // UTF-8. Quoted, bracketed and back-quoted texts without their delimiters (a doubled delimiter
  // stands for one); a parameter's name without its marker ("Param<n>" for the n-th '?').
  std::string Text;
  // tktParameter only: the parameter's value when the text was lexed.
  std::optional<TDUDVariant> ParamValue;
  // Of the token's first character, both from 1. The tktNone token a cursor yields at the end of
  // a command carries the position of the command's last token.
  int32_t Line = 0;
  int32_t Column = 0;
};

struct TSQLCommand {
  std::vector<TToken> Tokens;
  // Index of the current token; TokenCount() when the cursor stands past the last one.
  int32_t Cursor = 0;

  int32_t TokenCount() const { return static_cast<int32_t>(Tokens.size()); }
};

class TDUDLexer {
 public:
  // Lexes the whole text (UTF-8). `params` is read only here and may be null (a filter or default
  // value expression); a parameter marker then raises 30357. Lexical errors raise from here.
  TDUDLexer(std::string sql, const TDUDSQLParams* params);

  const std::string& SQL() const { return sql_; }
  // 0 when the text holds nothing but blanks, comments and ';'.
  int32_t CommandCount() const { return static_cast<int32_t>(commands_.size()); }

  // Makes the next command current (the first one on the first call); false when there is none.
  bool NextCommand();

  // The cursor operations act on the current command. Outside a token (past the end, or with no
  // current command) they yield a tktNone token with empty text and return false.
  bool GetCurrentToken(TToken& token) const;
  // Moves the cursor one token forward (never beyond the end) and yields the token there.
  bool GetNextToken(TToken& token);
  // The token after the cursor; the cursor stays.
  bool LookAheadToken(TToken& token) const;
  int32_t GetTokenPosition() const;
  // Moves the cursor to `position` when it lies between 0 and the token count (the end); true
  // when a token stands there. A position outside that range leaves the cursor where it was.
  bool SetTokenPosition(int32_t position);
  bool SetTokenPosition(int32_t position, TToken& token);

  // For statements that build a token stream of their own: AddCommand appends an empty command
  // and makes it current; AddToken appends to the current command (starting one when there is
  // none) and moves the cursor onto the new token.
  void AddCommand();
  void AddToken(const TToken& token);
  // The current command's tokens from position `start` up to (not including) `end`; the cursor
  // stays.
  std::vector<TToken> TokensBetween(int32_t start, int32_t end) const;
  // A lexer whose only command, current and positioned on its first token, holds the tokens: what
  // a statement or an expression reads again from the tokens it was parsed from.
  static TDUDLexer OfTokens(const std::vector<TToken>& tokens);

  // True for a reserved word with number `word`, or for any reserved word when `word` is
  // kAnyReservedWord.
  static bool IsReservedWord(const TToken& token, int16_t word);

 private:
  TSQLCommand* Current();
  const TSQLCommand* Current() const;

  std::string sql_;
  std::vector<TSQLCommand> commands_;
  int32_t current_ = -1;
};

}  // namespace dud
