/*
 * Runs the SELECT that finds the rows for an UPDATE or DELETE, and takes the write lock they need.
 * The constructor places the given tokens in a private lexer and parses them as one SELECT at
 * once. Run executes it live and hands back the result only if it comes back writable.
 */
#include "engine/sql/statements/sql_update_selection.h"

#include "engine/core/errors.h"
#include "engine/dataset/table_dataset.h"
#include "engine/sql/statements/sql_statement_database.h"

namespace dud {

namespace {

// 1125 tries with an 80 ms pause between them allow up to 1124 pauses, about 90 seconds of
// waiting.
constexpr int kWriteLockTries = 1125;
constexpr uint32_t kWriteLockPauseMs = 80;

}  // namespace

TDUDSQLRowSelection::TDUDSQLRowSelection(std::vector<TToken> tokens, const TDUDQueryContext& query)
    : query_(query), lexer_(std::string(), nullptr) {
  lexer_.AddCommand();
  for (const TToken& token : tokens) lexer_.AddToken(token);
  lexer_.SetTokenPosition(0);
  select_ = std::make_unique<TDUDSQLSelect>(lexer_, query);
  select_->Parse();
  TToken left;
  if (lexer_.GetCurrentToken(left)) RaiseError(20260, left.Text, left.Line, left.Column);
}

TDUDTable& TDUDSQLRowSelection::Run() {
  const auto& from = select_->From();
  // The view check applies only to a single plain table named without a database.
  if (from.size() == 1 && from.front()->Kind == trkTable && from.front()->DatabaseName.empty())
    RefuseViewAsTarget(query_, from.front()->InMemory, from.front()->TableName);
  bool readOnly = true;
  select_->Execute(true, readOnly);
  TDUDTable* result = select_->GetResultSet();
  // A result that comes back read-only or missing cannot be written through, so it raises 30990.
  if (readOnly || result == nullptr) RaiseError(30990);
  return *result;
}

TToken TDUDSQLRowSelection::Word(int16_t reservedWord, const char* text) {
  TToken token;
  token.TokenType = tktReservedWord;
  token.ReservedWord = reservedWord;
  token.Text = text;
  return token;
}

TToken TDUDSQLRowSelection::Symbol(const char* text) {
  TToken token;
  token.TokenType = tktString;
  token.Text = text;
  return token;
}

void LockTableForWriting(TDUDLocalCursor& cursor, const TDUDPause& pause) {
  for (int tries = 1;; ++tries) {
    if (cursor.LockTable(ltWrite, 1, 0)) return;
    if (tries == kWriteLockTries) RaiseError(20223);
    cursor.EndTableAccess();
    pause(kWriteLockPauseMs);
    cursor.BeginTableAccess();
  }
}

}  // namespace dud
