// TDUDSQLDelete: DELETE of the rows of one table.
//
//   DELETE FROM [MEMORY] table [alias] [PASSWORD 'text'] [WHERE condition]
//
// Everything from FROM on is read as the rest of `select * FROM ...`, so the table part and the
// condition follow the query grammar exactly. Only a single base table can lose rows: joins,
// derived tables and grouped selections raise 30990 when the statement runs. Made on the DELETE
// token.
#pragma once

#include <memory>

#include "engine/sql/statements/sql_command.h"
#include "engine/sql/statements/sql_update_selection.h"

namespace dud {

class TDUDSQLDelete : public TDUDSQLCommand {
 public:
  using TDUDSQLCommand::TDUDSQLCommand;
  ~TDUDSQLDelete() override;

  void Parse() override;
  // Outside a transaction the table is locked for writing and the rows go inside a write batch,
  // which an error rolls back; inside one the batch is a savepoint that an error goes back to.
  // The deletion is not retried.
  void Execute(bool requestLive, bool& readOnly) override;

  // The pause between lock tries; a real sleep unless replaced.
  void SetPause(TDUDPause pause) { pause_ = std::move(pause); }

 private:
  // The selection's cursor keeps a bitmap of its rows: each delete moves it to the next one.
  static int64_t DeleteThroughSelection(TDUDTable& selection);
  // Otherwise every row is deleted through a second dataset positioned on it by bookmark.
  static int64_t DeleteThroughSecondDataset(TDUDTable& selection);

  std::unique_ptr<TDUDSQLRowSelection> selection_;
  TDUDPause pause_;
};

}  // namespace dud
