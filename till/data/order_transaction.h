// One change of the till's orders as one transaction: all of it is stored or none of it. Moving,
// merging, splitting and settling orders each run through here.
#pragma once

#include <functional>

namespace till {

class TDm;

// Runs `change` in a transaction of the till's database and commits it. When `change` (or the
// commit) fails, the pending edits of the orders and their lines are dropped, the transaction is
// rolled back, the datasets show the stored state again with the order that was current before
// current again, and the failure goes on. A rollback that fails is the graver news and replaces the
// change's own failure.
void InOrderTransaction(TDm& dm, const std::function<void()>& change);

}  // namespace till
