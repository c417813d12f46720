/*
 * ParseStatements builds every statement from a fresh lexer over the text and parameters. Execute
 * then runs them in order, sums their rows, and keeps only the last statement alive, since it owns
 * the cursor handed back.
 */
#include "engine/sql/sql_processor.h"

#include "engine/core/errors.h"
#include "engine/dataset/local_cursor.h"
#include "engine/sql/sql_processor_dispatch.h"
#include "engine/sql/statements/sql_cursor_command.h"

namespace dud {

TDUDSQLProcessor::TDUDSQLProcessor(TDUDQueryContext query, bool requestLive)
    : query_(std::move(query)), requestLive_(requestLive) {}

TDUDSQLProcessor::~TDUDSQLProcessor() = default;

void TDUDSQLProcessor::ParseStatements() {
  // The old statements go before the old lexer, because they read its tokens.
  statements_.clear();
  lexer_.reset();
  lexer_ = std::make_unique<TDUDLexer>(sql_, &params_);
  // For example "", " ; ;" and a lone comment hold no command.
  if (lexer_->CommandCount() == 0) RaiseError(30145);
  while (lexer_->NextCommand()) statements_.push_back(CreateSQLStatement(*lexer_, query_));
}

TDUDLocalCursor* TDUDSQLProcessor::Execute() {
  rowsAffected_ = 0;
  readOnly_ = true;
  ParseStatements();
  for (size_t i = 0; i < statements_.size(); ++i) {
    statements_[i]->Execute(requestLive_, readOnly_);
    rowsAffected_ += statements_[i]->RowsAffected();
    // Only the last statement's result is handed on.
    if (i + 1 < statements_.size()) statements_[i].reset();
  }
  TDUDLocalCursor* cursor = statements_.back()->GetResultCursor();
  // First is called on the cursor before it is returned.
  if (cursor != nullptr) cursor->First();
  return cursor;
}

std::string TDUDSQLProcessor::Plan() const {
  if (statements_.empty()) return {};
  // Only a cursor command with an operator tree has a plan; any other last statement gives an
  // empty string.
  const auto* query = dynamic_cast<const TDUDSQLCursorCommand*>(statements_.back().get());
  return query != nullptr && query->OperatorTree() != nullptr ? query->OperatorTree()->Plan() : std::string();
}

}  // namespace dud
