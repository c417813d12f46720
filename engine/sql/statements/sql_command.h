// TDUDSQLCommand: one statement of an SQL text, made by the SQL processor for one command of its
// lexer. A statement reads its own tokens when it parses; it runs later, once every command of the
// text has been parsed, and the last statement of a text owns the result set the query shows.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/sql/expr/expression.h"
#include "engine/sql/lexer/lexer.h"

namespace dud {

class TDUDLocalCursor;
class TDUDTable;

class TDUDSQLCommand {
 public:
  // The lexer's current command is the statement's; its cursor stands on the statement's first
  // token. Both the lexer and the query outlive the statement.
  TDUDSQLCommand(TDUDLexer& lexer, const TDUDQueryContext& query);
  virtual ~TDUDSQLCommand();
  TDUDSQLCommand(const TDUDSQLCommand&) = delete;
  TDUDSQLCommand& operator=(const TDUDSQLCommand&) = delete;

  // Reads the statement from the command's tokens.
  virtual void Parse() = 0;
  // Runs the statement. `requestLive`: the query asks for an editable result; `readOnly` receives
  // whether the result the statement leaves is read-only.
  virtual void Execute(bool requestLive, bool& readOnly) = 0;
  // The statement's result: the cursor the query shows and the table dataset it belongs to; none
  // for statements without a result.
  virtual TDUDLocalCursor* GetResultCursor() { return nullptr; }
  virtual TDUDTable* GetResultSet() { return nullptr; }
  // The records the statement posted or deleted; 0 for queries and DDL.
  int64_t RowsAffected() const { return rowsAffected_; }

 protected:
  TDUDLexer& Lexer() const { return lexer_; }
  const TDUDQueryContext& Query() const { return query_; }
  void SetRowsAffected(int64_t rows) { rowsAffected_ = rows; }

  // The token at the lexer's cursor, kept in step by Next().
  const TToken& Token() const { return token_; }
  // Steps to the next token of the command (it stays past the last one).
  void Next();
  // Re-reads the token at the lexer's cursor after the cursor was moved elsewhere.
  void Sync();
  bool AtEnd() const { return token_.TokenType == tktNone; }
  bool IsWord(int16_t word) const { return TDUDLexer::IsReservedWord(token_, word); }
  // A one- or two-character operator token ("=", "*", ...).
  bool IsSymbol(std::string_view symbol) const;

  // "... but '%s' found at line %d, column %d" for the current token.
  [[noreturn]] void FoundInstead(int32_t code) const;
  // "Token '%s' expected, but '%s' found ..." for the current token.
  [[noreturn]] void ExpectedInstead(int32_t code, std::string_view expected) const;
  // "... at line %d, column %d" for the current token.
  [[noreturn]] void RaiseAtToken(int32_t code) const;

 private:
  TDUDLexer& lexer_;
  const TDUDQueryContext& query_;
  TToken token_;
  int64_t rowsAffected_ = 0;
};

}  // namespace dud
