/*
 * Holds SQL text split into commands of tokens, and lets a parser walk one command at a time.
 * NextCommand selects the next command. Each command keeps its own cursor, which GetNextToken
 * advances and SetTokenPosition moves back, for example to backtrack. Reading past the end yields
 * an empty end token that carries the last token's line and column, so errors at the end of a
 * command still report a position. OfTokens builds a lexer over a given token list.
 */
#include "engine/sql/lexer/lexer.h"

#include <algorithm>
#include <utility>

#include "engine/sql/lexer/lexer_tokenizer.h"

namespace dud {
namespace {

// The token at `index` of the command, or the end token.
bool TokenAt(const TSQLCommand* command, int32_t index, TToken& token) {
  // Only an index inside the command returns a real token.
  if (command && index >= 0 && index < command->TokenCount()) {
    token = command->Tokens[static_cast<size_t>(index)];
    return true;
  }
  token = TToken{};
  // The end token borrows the last token's position. An empty command, or no command at all,
  // leaves the default position.
  if (command && !command->Tokens.empty()) {
    token.Line = command->Tokens.back().Line;
    token.Column = command->Tokens.back().Column;
  }
  return false;
}

}  // namespace

// TokenizeSQL reads sql_, the stored copy, not the parameter that was moved from.
TDUDLexer::TDUDLexer(std::string sql, const TDUDSQLParams* params)
    : sql_(std::move(sql)), commands_(TokenizeSQL(sql_, params)) {}

TSQLCommand* TDUDLexer::Current() {
  return current_ >= 0 && current_ < CommandCount() ? &commands_[static_cast<size_t>(current_)] : nullptr;
}

const TSQLCommand* TDUDLexer::Current() const { return const_cast<TDUDLexer*>(this)->Current(); }

// The index stops at CommandCount, so after the last command Current() is null and every further
// call returns false.
bool TDUDLexer::NextCommand() {
  if (current_ < CommandCount()) ++current_;
  return current_ < CommandCount();
}

bool TDUDLexer::GetCurrentToken(TToken& token) const {
  const TSQLCommand* command = Current();
  return TokenAt(command, command ? command->Cursor : 0, token);
}

bool TDUDLexer::GetNextToken(TToken& token) {
  TSQLCommand* command = Current();
  // The cursor can reach TokenCount, one past the last token, which means the end of the command;
  // it never goes further.
  if (command && command->Cursor < command->TokenCount()) ++command->Cursor;
  return GetCurrentToken(token);
}

bool TDUDLexer::LookAheadToken(TToken& token) const {
  const TSQLCommand* command = Current();
  // Looks one token ahead without moving the cursor.
  return TokenAt(command, command ? command->Cursor + 1 : 0, token);
}

int32_t TDUDLexer::GetTokenPosition() const {
  const TSQLCommand* command = Current();
  return command ? command->Cursor : 0;
}

bool TDUDLexer::SetTokenPosition(int32_t position) {
  TSQLCommand* command = Current();
  // A position equal to TokenCount is accepted and means the end of the command; the method then
  // returns false even though it moved the cursor.
  if (!command || position < 0 || position > command->TokenCount()) return false;
  command->Cursor = position;
  return position < command->TokenCount();
}

bool TDUDLexer::SetTokenPosition(int32_t position, TToken& token) {
  const bool inside = SetTokenPosition(position);
  TokenAt(Current(), position, token);
  return inside;
}

void TDUDLexer::AddCommand() {
  commands_.emplace_back();
  // The new command becomes current, so AddToken appends to it.
  current_ = CommandCount() - 1;
}

void TDUDLexer::AddToken(const TToken& token) {
  if (!Current()) AddCommand();
  TSQLCommand& command = *Current();
  command.Tokens.push_back(token);
  // The cursor is left on the token just added.
  command.Cursor = command.TokenCount() - 1;
}

std::vector<TToken> TDUDLexer::TokensBetween(int32_t start, int32_t end) const {
  const TSQLCommand* command = Current();
  if (!command) return {};
  // Bounds are clamped to the command, and end is never below start, so out-of-range values give a
  // shorter or empty list instead of failing.
  start = std::clamp(start, 0, command->TokenCount());
  end = std::clamp(end, start, command->TokenCount());
  return {command->Tokens.begin() + start, command->Tokens.begin() + end};
}

TDUDLexer TDUDLexer::OfTokens(const std::vector<TToken>& tokens) {
  TDUDLexer lexer(std::string(), nullptr);
  lexer.AddCommand();
  for (const TToken& token : tokens) lexer.AddToken(token);
  // AddToken left the cursor on the last token, so it is moved back to the first.
  lexer.SetTokenPosition(0);
  return lexer;
}

bool TDUDLexer::IsReservedWord(const TToken& token, int16_t word) {
  // kAnyReservedWord accepts any reserved word; any other value must equal the token's word.
  return token.TokenType == tktReservedWord && (word == kAnyReservedWord || token.ReservedWord == word);
}

}  // namespace dud
