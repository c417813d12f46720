/*
 * Reads START TRANSACTION, COMMIT and ROLLBACK, each checking its keywords in order. Executing one
 * opens the query's database component, or "MEMORY", runs the transaction call, and closes the
 * component again whether the call returns or throws. The live request and the read-only flag are
 * not used.
 */
#include "engine/sql/statements/sql_transaction.h"

#include <functional>

#include "engine/core/errors.h"
#include "engine/dataset/database.h"
#include "engine/dataset/session.h"

namespace dud {

namespace {

// Runs the action on the query's database component, holding a reference to it meanwhile.
void WithQueryDatabase(const TDUDQueryContext& query, const std::function<void(TDUDDatabase&)>& action) {
  TDUDSession& session = Sessions().GetSession(query.SessionName);
  TDUDDatabase& database = session.OpenDatabase(query.InMemory ? "MEMORY" : query.DatabaseName);
  try {
    action(database);
  } catch (...) {
    session.CloseDatabase(database);
    throw;
  }
  session.CloseDatabase(database);
}

}  // namespace

void TDUDSQLStartTransaction::Parse() {
  // Reaching the end at once gives 30457; reaching it after START gives 30459 at the current
  // token.
  if (AtEnd()) RaiseError(30457);
  if (!IsWord(rwSTART)) ExpectedInstead(30458, "START");
  Next();
  if (AtEnd()) RaiseAtToken(30459);
  if (!IsWord(rwTRANSACTION)) ExpectedInstead(30460, "TRANSACTION");
  Next();
}

void TDUDSQLStartTransaction::Execute(bool, bool&) {
  WithQueryDatabase(Query(), [](TDUDDatabase& database) { database.StartTransaction(); });
}

void TDUDSQLCommit::Parse() {
  if (AtEnd()) RaiseError(30461);
  if (!IsWord(rwCOMMIT)) ExpectedInstead(30462, "COMMIT");
  // Every word up to the end is read, and only FLUSH changes anything.
  for (Next(); !AtEnd(); Next())
    if (IsWord(rwFLUSH)) flush_ = true;
}

void TDUDSQLCommit::Execute(bool, bool&) {
  WithQueryDatabase(Query(), [this](TDUDDatabase& database) { database.Commit(flush_); });
}

void TDUDSQLRollback::Parse() {
  if (AtEnd()) RaiseError(30463);
  if (!IsWord(rwROLLBACK)) ExpectedInstead(30464, "ROLLBACK");
  Next();
}

void TDUDSQLRollback::Execute(bool, bool&) {
  WithQueryDatabase(Query(), [](TDUDDatabase& database) { database.Rollback(); });
}

}  // namespace dud
