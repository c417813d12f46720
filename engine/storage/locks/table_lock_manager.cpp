/*
 * Grants table and record locks to the sessions of this process. One mutex guards the per-slot
 * lock lists. A request is first answered from the session's own list (a repeat, or a lock covered
 * by one it holds). Otherwise each attempt checks the other sessions' lists here, then tests and
 * takes the lock in the table's locks file under that file's file lock. Between attempts the mutex
 * is dropped while pausing. A release removes the entry from the list before touching the file, so
 * locks it covered can take bytes of their own. The transaction helpers build on these same steps.
 */
#include "engine/storage/locks/table_lock_manager.h"

#include <algorithm>
#include <exception>

#include "engine/core/errors.h"
#include "engine/storage/locks/table_lock_types.h"
#include "platform/os/clock.h"
#include "platform/os/random.h"

namespace dud {
namespace {

// Between pauseBase div 2 and pauseBase - 1 milliseconds, so that waiting sessions drift apart.
uint32_t RandomPause(int pauseBase) {
  // For example, pauseBase 10 gives half 5 and a pause of 5 plus a random part. A negative
  // pauseBase is clamped to 0.
  const auto half = static_cast<uint32_t>(std::max(pauseBase, 0) / 2);
  return half + os::RandomBelow(half);
}

// Holds the locks file's file lock for a test-and-lock, unless this process keeps it already
// (an exclusive holder here): then it is neither taken nor given up.
class FileLockScope {
 public:
  // taken_ must be declared before held_, because held_ is initialised from it. TryLockFile is
  // only tried when the lock is not kept here.
  FileLockScope(TDUDTableLocksFile& file, bool keptHere)
      : file_(file), taken_(!keptHere && file.TryLockFile()), held_(keptHere || taken_) {}
  // Gives up only a file lock this scope took, including during exception unwinding.
  ~FileLockScope() {
    if (taken_) file_.UnlockFile();
  }
  FileLockScope(const FileLockScope&) = delete;
  FileLockScope& operator=(const FileLockScope&) = delete;

  bool Held() const { return held_; }
  // The lock stays when the scope ends (a granted exclusive lock).
  void Keep() { taken_ = false; }

 private:
  TDUDTableLocksFile& file_;
  bool taken_;
  bool held_;
};

}  // namespace

// There is at least one list, even for maxConnections of 0 or less. The list index is the session
// ID.
TDUDDatabaseTableLockManager::TDUDDatabaseTableLockManager(int32_t maxConnections)
    : lists_(static_cast<size_t>(std::max(maxConnections, 1))), pause_(os::Sleep) {}

TDUDTableLockList& TDUDDatabaseTableLockManager::ListOf(int32_t sessionID) {
  // A session ID outside the slots throws std::out_of_range.
  return lists_.at(static_cast<size_t>(sessionID));
}

// Other threads may change the lists while the mutex is released. Callers therefore re-check
// everything on their next attempt.
void TDUDDatabaseTableLockManager::PauseUnlocked(Guard& guard, uint32_t milliseconds) {
  guard.unlock();
  if (milliseconds > 0) pause_(milliseconds);
  guard.lock();
}

bool TDUDDatabaseTableLockManager::OtherSessionHoldsHere(
    int32_t sessionID, int32_t tableKey, const std::function<bool(const TDUDTableLockEntry&)>& matches) const {
  for (size_t other = 0; other < lists_.size(); ++other) {
    if (static_cast<int32_t>(other) == sessionID) continue;
    for (const TDUDTableLockEntry& entry : lists_[other].Entries())
      if (entry.TableKey == tableKey && matches(entry)) return true;
  }
  return false;
}

bool TDUDDatabaseTableLockManager::BlockedHere(int32_t sessionID, int lockType, int32_t tableKey) const {
  return OtherSessionHoldsHere(sessionID, tableKey,
                               [&](const TDUDTableLockEntry& entry) { return TableLockBlocks(entry.LockType, lockType); });
}

bool TDUDDatabaseTableLockManager::RecordLockedHere(int32_t sessionID, RecordID id, int32_t tableKey) const {
  return OtherSessionHoldsHere(sessionID, tableKey, [&](const TDUDTableLockEntry& entry) {
    return entry.LockType == ltRecord && entry.Record == id;
  });
}

// The file lock belongs to the process, not to a session. So every session's list is searched for
// a file-backed exclusive entry, which means TakeInFile kept the file lock.
bool TDUDDatabaseTableLockManager::FileLockKeptHere(int32_t tableKey) const {
  return std::any_of(lists_.begin(), lists_.end(), [&](const TDUDTableLockList& list) {
    const auto& entries = list.Entries();
    return std::any_of(entries.begin(), entries.end(), [&](const TDUDTableLockEntry& entry) {
      return entry.TableKey == tableKey && entry.LockType == ltExclusive && entry.FileFlag;
    });
  });
}

// Every return path except a granted exclusive lock gives the file lock back when fileLock goes
// out of scope.
bool TDUDDatabaseTableLockManager::TakeInFile(int32_t sessionID, int lockType, TDUDTableLocksFile& file) {
  FileLockScope fileLock(file, false);
  if (!fileLock.Held()) return false;
  // Type-6 locks have no byte: their holders keep the file lock, which failed above.
  for (int held = ltOpen; held <= ltRecord; ++held)
    if (TableLockBlocks(held, lockType) && file.OtherSessionHolds(sessionID, held)) return false;
  // An exclusive lock takes no byte. Its mark in the file is the kept file lock.
  if (lockType == ltExclusive) {
    fileLock.Keep();
    return true;
  }
  if (!file.LockTableByte(sessionID, lockType)) RaiseError(20203);
  return true;
}

bool TDUDDatabaseTableLockManager::LockTable(int32_t sessionID, int lockType, int pauseBase, int attempts,
                                             TDUDTableLocksFile& file) {
  Guard guard(mutex_);
  return LockTableHeld(guard, sessionID, lockType, pauseBase, attempts, file);
}

bool TDUDDatabaseTableLockManager::LockTableHeld(Guard& guard, int32_t sessionID, int lockType, int pauseBase,
                                                 int attempts, TDUDTableLocksFile& file) {
  // The start page of the locks file is the key of the table in every list.
  const int32_t key = file.StartPageNo();
  // The pointer is used before anything is added to the list. With a count of 2, one Unlock leaves
  // the entry and its byte in place.
  if (TDUDTableLockEntry* entry = ListOf(sessionID).Find(lockType, key)) {
    if (lockType == ltEdit) return false;  // one record edit per session and table
    ++entry->Count;
    return true;
  }
  // The new entry has no file flag. It owns nothing in the file while the covering lock stays.
  if (ListOf(sessionID).FindCovering(lockType, key) != nullptr) {
    ListOf(sessionID).Add({lockType, key, 1, false, &file, kNoRecordID});
    return true;
  }
  // With attempts of 0 or less nothing is tried and the answer is false. Each retry re-checks the
  // other sessions here, since their lists may have changed during the pause.
  for (int attempt = 0; attempt < attempts; ++attempt) {
    if (!BlockedHere(sessionID, lockType, key) && TakeInFile(sessionID, lockType, file)) {
      ListOf(sessionID).Add({lockType, key, 1, true, &file, kNoRecordID});
      return true;
    }
    // There is no pause after the last attempt. For example, 3 attempts give 2 pauses.
    if (attempt + 1 < attempts) PauseUnlocked(guard, RandomPause(pauseBase));
  }
  return false;
}

// The lock being released has already left the list, so it no longer counts as covering. For
// example, after a write lock that implied a read lock is released, the read entry takes its own
// read byte. A byte that cannot be taken leaves FileFlag false, and the byte is tried again at the
// next release on this table.
void TDUDDatabaseTableLockManager::TakeBytesOfUncoveredLocks(int32_t sessionID, int32_t tableKey,
                                                             TDUDTableLocksFile& file) {
  std::vector<TDUDTableLockEntry>& entries = ListOf(sessionID).Entries();
  // The entry itself is excluded, since every type covers itself.
  auto coveredInFile = [&](const TDUDTableLockEntry& implied) {
    return std::any_of(entries.begin(), entries.end(), [&](const TDUDTableLockEntry& entry) {
      return &entry != &implied && entry.TableKey == tableKey && entry.FileFlag &&
             TableLockCovers(entry.LockType, implied.LockType);
    });
  };
  for (TDUDTableLockEntry& entry : entries) {
    if (entry.TableKey != tableKey || entry.FileFlag || coveredInFile(entry)) continue;
    // A record entry locks a record byte for its stored record; all other types lock the byte of
    // their type.
    entry.FileFlag = entry.LockType == ltRecord ? file.LockRecordByte(sessionID, entry.Record)
                                                : file.LockTableByte(sessionID, entry.LockType);
  }
}

// A failed attempt is followed by a pause, including the last one. A refused file lock is
// therefore waited out for at most 4500 × 20 ms, about 90 seconds.
bool TDUDDatabaseTableLockManager::ReleaseInFile(Guard& guard, int32_t sessionID,
                                                 const TDUDTableLockEntry& gone) {
  TDUDTableLocksFile& file = *gone.File;
  for (int attempt = 0; attempt < kReleaseAttempts; ++attempt) {
    // An exclusive lock being released is this process's file lock: taking it again succeeds,
    // and the end of the scope gives it up.
    FileLockScope fileLock(file, FileLockKeptHere(gone.TableKey));
    // When another session here keeps the file lock, Held is true without a take, and the scope
    // gives nothing up.
    if (fileLock.Held()) {
      TakeBytesOfUncoveredLocks(sessionID, gone.TableKey, file);
      // The scope's end releases the kept file lock, which is the only thing an exclusive lock
      // held in the file.
      if (gone.LockType == ltExclusive) return true;
      return gone.LockType == ltRecord ? file.UnlockRecordByte(sessionID)
                                       : file.UnlockTableByte(sessionID, gone.LockType);
    }
    PauseUnlocked(guard, kReleasePauseMs);
  }
  return false;
}

// The answer is always true. Failures are raised instead.
bool TDUDDatabaseTableLockManager::UnlockTable(int32_t sessionID, int lockType, bool force, bool onlyIfHeld,
                                               TDUDTableLocksFile& file) {
  Guard guard(mutex_);
  if (onlyIfHeld && ListOf(sessionID).Find(lockType, file.StartPageNo()) == nullptr) return true;
  UnlockTableHeld(guard, sessionID, lockType, force, file.StartPageNo());
  return true;
}

void TDUDDatabaseTableLockManager::UnlockTableHeld(Guard& guard, int32_t sessionID, int lockType, bool force,
                                                   int32_t tableKey) {
  TDUDTableLockList& list = ListOf(sessionID);
  TDUDTableLockEntry* entry = list.Find(lockType, tableKey);
  if (entry == nullptr) RaiseError(20202);
  // force drops the entry whatever its count. For example, a count of 3 unlocked with force goes
  // at once.
  if (--entry->Count > 0 && !force) return;
  // A copy is taken because Remove invalidates the pointer. Removing it before ReleaseInFile lets
  // TakeBytesOfUncoveredLocks see which locks are no longer covered.
  const TDUDTableLockEntry gone = *entry;
  list.Remove(lockType, tableKey);
  if (gone.FileFlag && !ReleaseInFile(guard, sessionID, gone)) RaiseError(20204);
}

bool TDUDDatabaseTableLockManager::LockRecord(int32_t sessionID, RecordID id, int pause, int attempts,
                                              TDUDTableLocksFile& file) {
  Guard guard(mutex_);
  const int32_t key = file.StartPageNo();
  TDUDTableLockList& list = ListOf(sessionID);
  // Only one record lock is allowed per session and table, even on the same record.
  if (list.Find(ltRecord, key) != nullptr) return false;
  // Only an exclusive lock is checked here, not FindCovering. The implied record entry holds no
  // byte.
  if (list.Find(ltExclusive, key) != nullptr) {
    list.Add({ltRecord, key, 1, false, &file, id});
    return true;
  }
  for (int attempt = 0; attempt < attempts; ++attempt) {
    bool granted = false;
    // Both in-process checks come first: table locks of other sessions that block record locks,
    // and the same record locked by another session here.
    if (!BlockedHere(sessionID, ltRecord, key) && !RecordLockedHere(sessionID, id, key)) {
      FileLockScope fileLock(file, false);
      granted = fileLock.Held() && !file.OtherSessionLocksRecord(sessionID, id);
      // The file lock is given up when the block ends, before any pause.
      if (granted && !file.LockRecordByte(sessionID, id)) RaiseError(20205);
    }
    if (granted) {
      ListOf(sessionID).Add({ltRecord, key, 1, true, &file, id});
      return true;
    }
    // Unlike LockTable, the pause is fixed rather than randomised. For example, 4 attempts give 3
    // pauses.
    if (attempt + 1 < attempts) PauseUnlocked(guard, static_cast<uint32_t>(std::max(pause, 0)));
  }
  return false;
}

// The record ID is not needed: a session holds at most one record lock per table.
bool TDUDDatabaseTableLockManager::UnlockRecord(int32_t sessionID, RecordID, TDUDTableLocksFile& file) {
  Guard guard(mutex_);
  if (ListOf(sessionID).Find(ltRecord, file.StartPageNo()) == nullptr) return false;
  UnlockRecordHeld(guard, sessionID, file.StartPageNo());
  return true;
}

void TDUDDatabaseTableLockManager::UnlockRecordHeld(Guard& guard, int32_t sessionID, int32_t tableKey) {
  TDUDTableLockList& list = ListOf(sessionID);
  // The caller must make sure the entry exists, because Find's result is dereferenced.
  const TDUDTableLockEntry gone = *list.Find(ltRecord, tableKey);
  list.Remove(ltRecord, tableKey);
  if (gone.FileFlag && !ReleaseInFile(guard, sessionID, gone)) RaiseError(20206);
}

// Entries are copies. Each one is looked up again by type and table in the live list, and counts
// are ignored through force.
void TDUDDatabaseTableLockManager::ReleaseEach(Guard& guard, int32_t sessionID,
                                               const std::vector<TDUDTableLockEntry>& entries) {
  std::exception_ptr failure;
  for (const TDUDTableLockEntry& entry : entries) {
    try {
      if (entry.LockType == ltRecord)
        UnlockRecordHeld(guard, sessionID, entry.TableKey);
      else
        UnlockTableHeld(guard, sessionID, entry.LockType, true, entry.TableKey);
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  if (failure) std::rethrow_exception(failure);
}

// OfTypes returns a copy because LockTableHeld adds entries to the list during the loop. Tables
// already covered for writing are skipped. A refused table costs 899 pauses of 50 to 99 ms each.
bool TDUDDatabaseTableLockManager::PrepareCommit(int32_t sessionID) {
  Guard guard(mutex_);
  std::vector<int32_t> taken;
  for (const TDUDTableLockEntry& entry : ListOf(sessionID).OfTypes({ltTransactionWrite})) {
    if (ListOf(sessionID).FindCovering(ltWrite, entry.TableKey) != nullptr) continue;
    if (!LockTableHeld(guard, sessionID, ltWrite, kCommitLockPauseMs, kCommitLockAttempts, *entry.File)) {
      // Only write locks taken here are released. Write locks that existed before are left alone.
      for (int32_t key : taken) UnlockTableHeld(guard, sessionID, ltWrite, true, key);
      return false;
    }
    taken.push_back(entry.TableKey);
  }
  return true;
}

// Find is checked first because LockTableHeld refuses a second edit lock. An edit lock already
// held is kept without its count growing.
bool TDUDDatabaseTableLockManager::KeepEditLock(Guard& guard, int32_t sessionID,
                                                const TDUDTableLockEntry& record) {
  return ListOf(sessionID).Find(ltEdit, record.TableKey) != nullptr ||
         LockTableHeld(guard, sessionID, ltEdit, kCommitLockPauseMs, kCommitLockAttempts, *record.File);
}

// When an edit lock is refused, the edit locks taken for earlier records stay held.
bool TDUDDatabaseTableLockManager::ReleaseTransactionLocks(int32_t sessionID) {
  Guard guard(mutex_);
  for (const TDUDTableLockEntry& entry : ListOf(sessionID).OfTypes({ltRecord}))
    if (!KeepEditLock(guard, sessionID, entry)) return false;
  ReleaseEach(guard, sessionID, ListOf(sessionID).OfTypes({ltTransactionWrite, ltWrite}));
  return true;
}

void TDUDDatabaseTableLockManager::ReleaseRollbackLocks(int32_t sessionID) {
  Guard guard(mutex_);
  std::vector<TDUDTableLockEntry> gone = ListOf(sessionID).OfTypes({ltTransactionWrite, ltWrite});
  for (const TDUDTableLockEntry& entry : ListOf(sessionID).OfTypes({ltRecord}))
    if (!KeepEditLock(guard, sessionID, entry)) gone.push_back(entry);
  ReleaseEach(guard, sessionID, gone);
}

void TDUDDatabaseTableLockManager::ReleaseSessionLocks(int32_t sessionID) {
  Guard guard(mutex_);
  // Covered entries first: they own nothing in the file, and the exclusive lock's file lock must
  // stay while the bytes taken before it are released.
  std::vector<TDUDTableLockEntry> held = ListOf(sessionID).Entries();
  // The two stable partitions give this order: covered non-exclusive entries, then file-backed
  // non-exclusive entries, then exclusive entries. Removing covered entries first also keeps
  // TakeBytesOfUncoveredLocks from giving them bytes when their covering lock goes.
  std::stable_partition(held.begin(), held.end(),
                        [](const TDUDTableLockEntry& entry) { return !entry.FileFlag; });
  std::stable_partition(held.begin(), held.end(),
                        [](const TDUDTableLockEntry& entry) { return entry.LockType != ltExclusive; });
  for (const TDUDTableLockEntry& entry : held) {
    ListOf(sessionID).Remove(entry.LockType, entry.TableKey);
    if (entry.FileFlag && !ReleaseInFile(guard, sessionID, entry)) RaiseError(20201);
  }
}

// Any lock type of any session in this process counts.
bool TDUDDatabaseTableLockManager::HasLocksOn(int32_t tableKey) {
  Guard guard(mutex_);
  return std::any_of(lists_.begin(), lists_.end(),
                     [&](const TDUDTableLockList& list) { return list.HasTable(tableKey); });
}

}  // namespace dud
