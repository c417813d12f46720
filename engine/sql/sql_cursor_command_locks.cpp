#include "engine/sql/sql_cursor_command_locks.h"

#include "engine/dataset/cursor.h"
#include "engine/dataset/errors.h"

namespace dud {

namespace {

// Lock kind 1 is the shared read lock; each cursor tries twice, 20 ms apart, per attempt.
constexpr int kReadLock = 1;
constexpr int kCursorAttempts = 2;
constexpr int kCursorDelayMs = 20;

}  // namespace

TDUDReadLocks::TDUDReadLocks(std::vector<TDUDCursor*> cursors, Pause pause)
    : cursors_(std::move(cursors)), pause_(std::move(pause)) {}

TDUDReadLocks::~TDUDReadLocks() { Unlock(); }

void TDUDReadLocks::RaiseTableIsLocked() { RaiseError(20225); }

void TDUDReadLocks::Acquire() {
  for (int attempt = 1;; ++attempt) {
    if (TryOnce()) return;
    if (!Unlock()) RaiseError(20226);
    if (attempt == kAttempts) RaiseTableIsLocked();
    pause_(kPauseMs);
  }
}

void TDUDReadLocks::Release() {
  if (!Unlock()) RaiseError(20227);
}

bool TDUDReadLocks::TryOnce() {
  while (held_ < cursors_.size()) {
    if (!cursors_[held_]->LockTable(kReadLock, kCursorAttempts, kCursorDelayMs)) return false;
    ++held_;
  }
  return true;
}

bool TDUDReadLocks::Unlock() {
  bool unlocked = true;
  // Every held lock is given back even when one of them refuses.
  for (; held_ > 0; --held_) {
    try {
      cursors_[held_ - 1]->UnlockTable(kReadLock, false);
    } catch (const std::exception&) {
      unlocked = false;
    }
  }
  return unlocked;
}

}  // namespace dud
