// The table and record locks of the sessions of one multi-user database in this process. Each
// session slot has a lock list; a lock is taken in the table's locks file only when the session
// holds neither the same lock (its count grows; a second edit lock is refused) nor a covering one.
//
// Between processes the locks file's bytes decide, tested and taken under its file lock. Inside
// the process every session shares the one opening of the database file, whose own byte locks
// never conflict with each other, so the other sessions' lock lists are consulted first, and
// before anything touches the file lock (an exclusive holder here keeps it). A waiting request
// leaves the mutex while it pauses, so that other threads can release their locks meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "engine/storage/locks/table_lock_list.h"
#include "engine/storage/locks/table_locks_file.h"
#include "engine/storage/records/record_id.h"

namespace dud {

class TDUDDatabaseTableLockManager {
 public:
  // A release the file lock keeps refusing is retried this often, this far apart.
  static constexpr int kReleaseAttempts = 4500;
  static constexpr uint32_t kReleasePauseMs = 20;
  // Commit's escalation to write locks, and the edit locks kept for records still being edited.
  static constexpr int kCommitLockAttempts = 900;
  static constexpr int kCommitLockPauseMs = 100;

  explicit TDUDDatabaseTableLockManager(int32_t maxConnections);

  // Up to `attempts` tries, pausing pauseBase div 2 plus a random part below pauseBase div 2
  // milliseconds after each refused one. 20203 when the granted byte cannot be locked.
  bool LockTable(int32_t sessionID, int lockType, int pauseBase, int attempts, TDUDTableLocksFile& file);
  // The lock goes when its count reaches 0 or with `force`. Without the lock: true when
  // `onlyIfHeld`, else 20202. 20204 when its byte cannot be released.
  bool UnlockTable(int32_t sessionID, int lockType, bool force, bool onlyIfHeld, TDUDTableLocksFile& file);
  // A session locks at most one record per table. Up to `attempts` tries, `pause` ms apart; 20205
  // when the granted byte cannot be locked.
  bool LockRecord(int32_t sessionID, RecordID id, int pause, int attempts, TDUDTableLocksFile& file);
  // False without a record lock on the table; 20206 when its byte cannot be released.
  bool UnlockRecord(int32_t sessionID, RecordID id, TDUDTableLocksFile& file);

  // Before a commit: a write lock on every table the session changed in its transaction. When one
  // is refused, the write locks taken for it are released again and the answer is false.
  bool PrepareCommit(int32_t sessionID);
  // At the end of a transaction: keeps an edit lock on each table where the session still edits
  // a record, then releases its transaction-write and write locks. False (releasing nothing) when
  // an edit lock is refused.
  bool ReleaseTransactionLocks(int32_t sessionID);
  // At a rollback: as ReleaseTransactionLocks, except that nothing stays for want of an edit lock
  // (such a record loses its record lock too). Every lock is given back even when giving back one
  // fails; the first failure is raised afterwards.
  void ReleaseRollbackLocks(int32_t sessionID);
  // A leaving session gives back whatever it still holds.
  void ReleaseSessionLocks(int32_t sessionID);
  // Whether any session holds a lock on the table (its locks file must stay open meanwhile).
  bool HasLocksOn(int32_t tableKey);

  // How waits pass (a sleep of the given milliseconds by default).
  void SetPause(std::function<void(uint32_t milliseconds)> pause) { pause_ = std::move(pause); }

 private:
  using Guard = std::unique_lock<std::mutex>;

  TDUDTableLockList& ListOf(int32_t sessionID);
  bool LockTableHeld(Guard& guard, int32_t sessionID, int lockType, int pauseBase, int attempts,
                     TDUDTableLocksFile& file);
  void UnlockTableHeld(Guard& guard, int32_t sessionID, int lockType, bool force, int32_t tableKey);
  // Gives back the session's record lock on the table, which it holds.
  void UnlockRecordHeld(Guard& guard, int32_t sessionID, int32_t tableKey);
  // Gives back each of the entries, all of them whatever fails; then raises the first failure.
  void ReleaseEach(Guard& guard, int32_t sessionID, const std::vector<TDUDTableLockEntry>& entries);
  // Keeps the table of a record still being edited edit-locked; false when that is refused.
  bool KeepEditLock(Guard& guard, int32_t sessionID, const TDUDTableLockEntry& record);
  // Asks the locks file, under its file lock, for the lock; false when it is refused.
  bool TakeInFile(int32_t sessionID, int lockType, TDUDTableLocksFile& file);
  // Releases the byte (or the kept file lock) of an entry just removed from the session's list;
  // false when the file lock stays refused or the byte cannot be released.
  bool ReleaseInFile(Guard& guard, int32_t sessionID, const TDUDTableLockEntry& gone);
  // Locks that were implied by a lock being released take bytes of their own, so that other
  // processes still see them. Nothing can conflict: whatever others hold was compatible with the
  // covering lock, and so with these. Runs under the locks file's file lock.
  void TakeBytesOfUncoveredLocks(int32_t sessionID, int32_t tableKey, TDUDTableLocksFile& file);
  // Whether another session of this process holds an entry on the table that `matches`.
  bool OtherSessionHoldsHere(int32_t sessionID, int32_t tableKey,
                             const std::function<bool(const TDUDTableLockEntry&)>& matches) const;
  // Whether another session of this process holds a lock that keeps the request waiting.
  bool BlockedHere(int32_t sessionID, int lockType, int32_t tableKey) const;
  bool RecordLockedHere(int32_t sessionID, RecordID id, int32_t tableKey) const;
  // Whether a session of this process holds the table exclusively, keeping its file lock.
  bool FileLockKeptHere(int32_t tableKey) const;
  void PauseUnlocked(Guard& guard, uint32_t milliseconds);

  std::mutex mutex_;
  std::vector<TDUDTableLockList> lists_;
  std::function<void(uint32_t)> pause_;
};

}  // namespace dud
