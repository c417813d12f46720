// Helpers of the tests that make the engine's file operations fail (platform/os/file_faults.h):
// a hook that fails the N-th operation on the files of one directory, and the faults tried.
#pragma once

#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <string>
#include <utility>

#include "engine/storage/pages/disk_page_manager.h"
#include "platform/os/file_faults.h"

namespace dud::testing {

struct FileFaultKind {
  const char* what;
  int error;
  bool torn;  // a write gets half of its bytes to the file before failing
  // The operations that can fail so; the others are not counted.
  bool (*applies)(os::FileChange change);
};

inline const FileFaultKind kFileFaultKinds[] = {
    {"EIO", EIO, false, [](os::FileChange) { return true; }},
    {"ENOSPC", ENOSPC, false,
     [](os::FileChange change) {
       return change == os::FileChange::Write || change == os::FileChange::SetSize;
     }},
    {"torn write", EIO, true, [](os::FileChange change) { return change == os::FileChange::Write; }},
};

using FaultAttempt = std::function<bool(const FileFaultKind& kind, int n, const std::string& where)>;

// Runs `attempt` for each fault kind with n = 1, 2, ... until an attempt answers that its
// operation got through without meeting the fault (false), or a test failed.
inline void ForEachFault(const FaultAttempt& attempt) {
  for (const FileFaultKind& kind : kFileFaultKinds)
    for (int n = 1; !::testing::Test::HasFailure(); ++n)
      if (!attempt(kind, n, std::string(kind.what) + " at operation " + std::to_string(n))) break;
}

// While it lives, the N-th file operation (open, read, write, size change, sync, directory sync or
// rename) that `kind` applies to on a file whose name starts with `prefix` fails as it says; the
// operations before it go ahead, and so do those after it (a fault is a moment, not a broken disk). With a
// `trigger`, counting starts only after the first operation it picks, which fails with EIO: the
// faults then fall into what the engine does about that first failure.
class NthFileOperationFails {
 public:
  using Trigger = std::function<bool(os::FileChange change, const std::string& name)>;

  NthFileOperationFails(std::string prefix, int n, FileFaultKind kind, Trigger trigger = {})
      : prefix_(std::move(prefix)), n_(n), kind_(kind), trigger_(std::move(trigger)) {
    os::SetFileFaultHook([this](os::FileChange change, const std::string& name, uint64_t, size_t count) {
      if (trigger_) {
        if (!trigger_(change, name)) return os::FileFault{};
        trigger_ = {};
        return os::FileFault{EIO, 0};
      }
      if (!name.starts_with(prefix_) || !kind_.applies(change) || ++seen_ != n_) return os::FileFault{};
      hit_ = true;
      return os::FileFault{kind_.error, kind_.torn ? count / 2 : 0};
    });
  }
  ~NthFileOperationFails() { Stop(); }
  NthFileOperationFails(const NthFileOperationFails&) = delete;
  NthFileOperationFails& operator=(const NthFileOperationFails&) = delete;

  // From now on nothing fails.
  void Stop() { os::SetFileFaultHook({}); }
  // Whether the trigger (if any) and the N-th operation came: the operation met the fault.
  bool Hit() const { return hit_; }

 private:
  std::string prefix_;
  int n_;
  FileFaultKind kind_;
  Trigger trigger_;
  int seen_ = 0;
  bool hit_ = false;
};

// In a child process: from now on every change of a file counts (a write, size change, sync,
// directory sync, rename or link; opens and reads leave the disk as it was), and the `change`-th
// ends the process at once: cleanly before it, or with `torn` after half of a write's bytes got
// to the file (whatever the engine does next, undo or cleanup, dies at its first change).
inline void DieAtFileChange(int change, bool torn) {
  static int seen = 0;
  static bool dying = false;
  os::SetFileFaultHook([change, torn](os::FileChange kind, const std::string&, uint64_t, size_t count) {
    if (kind == os::FileChange::Open || kind == os::FileChange::Read) return os::FileFault{};
    if (dying) _exit(0);
    if (++seen < change) return os::FileFault{};
    if (!torn || kind != os::FileChange::Write || count < 2) _exit(0);
    dying = true;
    return os::FileFault{EIO, count / 2};
  });
}

// The manager's pending commit dies half-way, as a killed process's would: its first
// `writesThatLand` writes reach the database, the rest fail, and so does its rollback (the journal
// cannot be read). The file is then closed, its journal left behind.
inline void LeaveCommitHalfDone(TDUDDiskPageManager& manager, int32_t session, int writesThatLand = 3) {
  const std::string database = manager.FileName();
  const std::string journal = TDUDRollbackJournal::JournalName(database);
  int databaseWrites = 0;
  os::SetFileFaultHook([&](os::FileChange change, const std::string& file, uint64_t, size_t) {
    const bool lost =
        change == os::FileChange::Write && file == database && ++databaseWrites > writesThatLand;
    const bool unreadable = change == os::FileChange::Read && file == journal;
    return lost || unreadable ? os::FileFault{EIO, 0} : os::FileFault{};
  });
  try {
    manager.ApplyChanges(session);
  } catch (const EDUDException&) {
  }
  os::SetFileFaultHook({});
  manager.CloseDatabaseFile();
}

}  // namespace dud::testing
