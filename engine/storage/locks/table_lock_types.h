// Table lock types of the multi-user engine and the rules between them.
//
// A session may take a lock of type r on a table only while no other session holds a type h with
// TableLocksCompatible(h, r) false, except that a transaction-write request ignores other
// sessions' edit locks. A held type h covers a requested r when everything compatible with h is
// compatible with r: a session holding h has r implied and takes nothing more for it.
#pragma once

namespace dud {

enum TDUDTableLockType : int {
  ltOpen = 0,              // a connected non-exclusive cursor
  ltRead = 1,              // one read operation
  ltEdit = 2,              // a record edit outside a transaction
  ltTransactionWrite = 3,  // edits and posts inside a transaction
  ltWrite = 4,             // one post outside a transaction, or a commit
  ltRecord = 5,            // the record lock; lives in the lock lists, not in a type byte
  ltExclusive = 6,         // a connected exclusive cursor: the locks file's file lock, kept
};

constexpr int kTableLockTypeCount = 7;

constexpr bool TableLocksCompatible(int held, int requested) {
  constexpr bool kCompatible[kTableLockTypeCount][kTableLockTypeCount] = {
      {1, 1, 1, 1, 1, 1, 0}, {1, 1, 1, 1, 0, 1, 0}, {1, 1, 1, 0, 1, 1, 0}, {1, 1, 0, 0, 0, 1, 0},
      {1, 0, 1, 0, 0, 1, 0}, {1, 1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0},
  };
  return kCompatible[held][requested];
}

// Whether another session's lock of type `held` keeps a request of type `requested` waiting.
constexpr bool TableLockBlocks(int held, int requested) {
  return !TableLocksCompatible(held, requested) && !(requested == ltTransactionWrite && held == ltEdit);
}

constexpr bool TableLockCovers(int held, int requested) {
  for (int type = 0; type < kTableLockTypeCount; ++type)
    if (TableLocksCompatible(held, type) && !TableLocksCompatible(requested, type)) return false;
  return true;
}

}  // namespace dud
