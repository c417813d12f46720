// The rows an UPDATE or a DELETE works on, and the write lock both take.
//
// Both statements find their rows by running a SELECT of their own: UPDATE builds
// `select * from [MEMORY] table [alias] WHERE ...` from its command, DELETE reads `select *` in
// place of its DELETE word. The SELECT runs as a live request, so its result is the base table
// itself restricted by the WHERE condition, and the statement moves through it while it writes
// through a second dataset on the same table.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/dataset/local_cursor.h"
#include "engine/sql/lexer/lexer.h"
#include "engine/sql/statements/sql_select.h"

namespace dud {

using TDUDPause = std::function<void(uint32_t milliseconds)>;

class TDUDSQLRowSelection {
 public:
  // Parses the tokens as one SELECT (they start with the SELECT word); a token left after it
  // raises like a query would.
  TDUDSQLRowSelection(std::vector<TToken> tokens, const TDUDQueryContext& query);

  // Runs the SELECT live and yields its result: the target table restricted by the condition.
  // A view raises 31006; a result that is not a single base table (joins, derived tables,
  // grouping) raises 30990.
  TDUDTable& Run();

  static TToken Word(int16_t reservedWord, const char* text);
  static TToken Symbol(const char* text);

 private:
  const TDUDQueryContext& query_;
  TDUDLexer lexer_;
  std::unique_ptr<TDUDSQLSelect> select_;
};

// Takes the write lock (kind 4) on the cursor's table with single tries, up to 1125 of them. The
// caller holds table access; it is left during each pause so that other cursors can go on.
// 20223 when the lock never comes.
void LockTableForWriting(TDUDLocalCursor& cursor, const TDUDPause& pause);

}  // namespace dud
