/*
 * Keeps the statement's copy of the current token in step with the shared lexer, and raises errors
 * that carry that token's text, line and column.
 */
#include "engine/sql/statements/sql_command.h"

#include "engine/core/errors.h"

namespace dud {

TDUDSQLCommand::TDUDSQLCommand(TDUDLexer& lexer, const TDUDQueryContext& query) : lexer_(lexer), query_(query) {
  // Reads the token at the lexer's cursor, so a new statement stands on its first token as soon as
  // it is constructed.
  Sync();
}

TDUDSQLCommand::~TDUDSQLCommand() = default;

void TDUDSQLCommand::Next() { lexer_.GetNextToken(token_); }

void TDUDSQLCommand::Sync() { lexer_.GetCurrentToken(token_); }

bool TDUDSQLCommand::IsSymbol(std::string_view symbol) const {
  return token_.TokenType == tktString && token_.Text == symbol;
}

void TDUDSQLCommand::FoundInstead(int32_t code) const {
  // The token's text comes first among the message arguments, followed by its line and column.
  RaiseError(code, token_.Text, token_.Line, token_.Column);
}

void TDUDSQLCommand::ExpectedInstead(int32_t code, std::string_view expected) const {
  RaiseError(code, expected, token_.Text, token_.Line, token_.Column);
}

void TDUDSQLCommand::RaiseAtToken(int32_t code) const { RaiseError(code, token_.Line, token_.Column); }

}  // namespace dud
