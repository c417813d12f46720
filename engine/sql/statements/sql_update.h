// TDUDSQLUpdate: UPDATE of the rows of one table.
//
//   UPDATE [MEMORY] table [[AS] alias] [PASSWORD 'text'] SET column = value { ',' column = value }
//          [WHERE condition]
//
// A SET column may be written `table.column` with the target table's name. Made on the token
// after UPDATE.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/sql/parser/sql_processor_grammar.h"
#include "engine/sql/statements/sql_update_selection.h"

namespace dud {

class TDUDSQLUpdate : public TDUDSQLGrammarCommand {
 public:
  using TDUDSQLGrammarCommand::TDUDSQLGrammarCommand;
  ~TDUDSQLUpdate() override;

  void Parse() override;
  // Outside a transaction the table is locked for writing and the rows are changed inside a write
  // batch; a failure rolls the batch back, and the whole update is tried again, up to 15 times
  // (not for an in-memory table, which holds nothing back).
  // Inside a transaction it runs once, without lock, behind a savepoint that a failure goes back
  // to.
  void Execute(bool requestLive, bool& readOnly) override;

  // The pauses between lock tries and between attempts; a real sleep unless replaced.
  void SetPause(TDUDPause pause) { pause_ = std::move(pause); }
  const std::string& Password() const { return password_; }

 private:
  struct TSetItem {
    std::string Column;
    std::unique_ptr<TDUDExpression> Value;
  };

  void ReadTable();
  void ReadSetItem();
  void RequireMoreTokens() const;
  // select * from [MEMORY] table [alias] and the WHERE clause's tokens from `wherePosition` on.
  std::vector<TToken> SelectionTokens(int32_t wherePosition) const;
  // Changes every selected row once; yields the number changed.
  int64_t UpdateRows(TDUDTable& selection, TDUDTable& writer);
  int64_t UpdateInBatch(TDUDTable& selection, TDUDTable& writer);

  std::string tableName_;
  std::string alias_;
  bool inMemory_ = false;
  std::string password_;
  std::vector<TSetItem> set_;
  std::unique_ptr<TDUDSQLRowSelection> selection_;
  TDUDPause pause_;
};

}  // namespace dud
