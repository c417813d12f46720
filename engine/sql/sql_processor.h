// TDUDSQLProcessor runs the SQL text of a query: it lexes the text with the query's parameters,
// makes one statement per command (each reads its tokens when made, so a syntax error anywhere
// stops the text before anything runs), runs them in order, adds up the rows they affected and
// hands back the result of the last one.
//
// Statements run one after the other without an enclosing transaction: when one fails, those
// before it stay done. The lexer and the last statement of an execution live until the next
// execution or the processor's end, because the last statement owns the result the query shows.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/expr/expression.h"
#include "engine/sql/lexer/lexer.h"
#include "engine/sql/sql_params.h"
#include "engine/sql/statements/sql_command.h"

namespace dud {

class TDUDLocalCursor;

class TDUDSQLProcessor {
 public:
  // `query` names the session and database the statements work in, and whether the query works in
  // memory; `requestLive` asks for an editable result where the statement can give one.
  TDUDSQLProcessor(TDUDQueryContext query, bool requestLive);
  virtual ~TDUDSQLProcessor();
  TDUDSQLProcessor(const TDUDSQLProcessor&) = delete;
  TDUDSQLProcessor& operator=(const TDUDSQLProcessor&) = delete;

  const TDUDQueryContext& Query() const { return query_; }
  bool RequestLive() const { return requestLive_; }
  bool InMemory() const { return query_.InMemory; }
  // UTF-8.
  const std::string& SQL() const { return sql_; }
  void SetSQL(std::string sql) { sql_ = std::move(sql); }
  // The values the parameter markers take; the query refills the list before every execution.
  TDUDSQLParams& Params() { return params_; }

  // Runs the text. The result cursor of the last statement, before its first row, or none; it
  // stays the last statement's. An empty text raises 30145.
  TDUDLocalCursor* Execute();
  // The same run, for statements whose result nobody reads.
  void ExecuteNoResult() { Execute(); }
  // The records posted or deleted by all statements of the last execution.
  int64_t RowsAffected() const { return rowsAffected_; }
  // Whether the result of the last execution is read-only.
  bool ReadOnly() const { return readOnly_; }
  // The plan of the last execution's result (see TDUDAO::Plan); empty when the last statement
  // yields no rows or nothing ran yet.
  std::string Plan() const;

 private:
  void ParseStatements();

  TDUDQueryContext query_;
  bool requestLive_;
  std::string sql_;
  TDUDSQLParams params_;
  bool readOnly_ = true;
  int64_t rowsAffected_ = 0;
  // Declared before the statements: they read its tokens until they go.
  std::unique_ptr<TDUDLexer> lexer_;
  std::vector<std::unique_ptr<TDUDSQLCommand>> statements_;
};

// The processor the local engine makes for a query dataset.
class TDUDLocalSQLProcessor final : public TDUDSQLProcessor {
 public:
  using TDUDSQLProcessor::TDUDSQLProcessor;
};

}  // namespace dud
