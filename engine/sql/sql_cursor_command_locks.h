// Read locks over the base tables of a query's operator tree, taken all or nothing: an attempt asks
// every table's cursor for a read lock in tree order (left input first) and stops at the first
// refusal; a refused attempt gives back what it took, pauses and tries again, up to 900 attempts.
#pragma once

#include <functional>
#include <vector>

namespace dud {

class TDUDCursor;

class TDUDReadLocks {
 public:
  // The pause between two attempts, in milliseconds.
  using Pause = std::function<void(int milliseconds)>;
  static constexpr int kAttempts = 900;
  static constexpr int kPauseMs = 100;

  // The cursors are borrowed and must outlive the locks.
  TDUDReadLocks(std::vector<TDUDCursor*> cursors, Pause pause);
  // Gives back locks still held without raising (a statement unwinding from an error).
  ~TDUDReadLocks();
  TDUDReadLocks(const TDUDReadLocks&) = delete;
  TDUDReadLocks& operator=(const TDUDReadLocks&) = delete;

  // Locks every table: 20225 after the last refused attempt (20226 when giving back the locks of
  // a refused attempt fails).
  void Acquire();
  // Gives back every lock held; 20227 when that fails.
  void Release();

  // 20225 "Table is locked": also what a statement raises when a base table cannot be opened.
  [[noreturn]] static void RaiseTableIsLocked();

 private:
  bool TryOnce();
  // Unlocks every table locked so far; false when one refused.
  bool Unlock();

  std::vector<TDUDCursor*> cursors_;
  Pause pause_;
  size_t held_ = 0;
};

}  // namespace dud
