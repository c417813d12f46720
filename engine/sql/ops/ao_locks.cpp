/*
 * Takes read locks on every base table of an operator tree, all or none. BaseTables gathers the
 * tables in the order CollectBaseTables gives them. LockTreeForReading opens them and calls
 * LockBaseTables, which stops at the first refusal. UnlockBaseTables then releases every lock that
 * was taken.
 */
#include "engine/sql/ops/ao_locks.h"

#include "engine/core/errors.h"
#include "engine/sql/ops/ao_table.h"
#include "platform/os/clock.h"

namespace dud {

namespace {

constexpr int kLockAttempts = 900;
constexpr uint32_t kAttemptPauseMs = 100;

[[noreturn]] void TableIsLocked() {
  RaiseError(20225);
}

}  // namespace

std::vector<TDUDAOTable*> TDUDAO::BaseTables() {
  std::vector<TDUDAOTable*> tables;
  CollectBaseTables(tables);
  return tables;
}

void TDUDAO::OpenBaseTables() {
  for (TDUDAOTable* table : BaseTables()) table->EnsureOpen();
}

bool TDUDAO::LockBaseTables() {
  for (TDUDAOTable* table : BaseTables())
    if (!table->LockForReading()) return false;
  return true;
}

bool TDUDAO::UnlockBaseTables() {
  bool released = true;
  // Every table is tried even after one release throws, so that one failure does not leave later
  // locks held.
  for (TDUDAOTable* table : BaseTables()) {
    try {
      table->ReleaseReadLock();
    } catch (const std::exception&) {
      released = false;
    }
  }
  return released;
}

void LockTreeForReading(TDUDAO& root, const std::function<void(uint32_t milliseconds)>& pause) {
  try {
    root.OpenBaseTables();
  } catch (const std::exception&) {
    TableIsLocked();
  }
  for (int attempt = 1;; ++attempt) {
    bool locked = false;
    try {
      locked = root.LockBaseTables();
    } catch (...) {
      (void)root.UnlockBaseTables();
      throw;
    }
    if (locked) return;
    // Releasing comes before the attempt check, so giving up leaves no lock behind. With 900
    // attempts there are 899 pauses of 100 ms, about 90 seconds before 20225.
    if (!root.UnlockBaseTables()) RaiseError(20226);
    if (attempt == kLockAttempts) TableIsLocked();
    pause(kAttemptPauseMs);
  }
}

void LockTreeForReading(TDUDAO& root) {
  LockTreeForReading(root, os::Sleep);
}

void UnlockTreeAfterReading(TDUDAO& root) {
  if (!root.UnlockBaseTables()) RaiseError(20227);
}

}  // namespace dud
