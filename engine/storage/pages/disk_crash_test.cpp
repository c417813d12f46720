// A child process commits and is killed, at a random moment or at each of its changes of the
// database and the journal in turn; the file must then hold exactly the state after one commit,
// with maps that agree with the pages in use, whether it is reopened or another process that had
// it open all along goes on using it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <set>

#include "engine/storage/pages/disk_page_manager.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/file_fault_support.h"
#include "platform/os/clock.h"
#include "platform/os/file_faults.h"

namespace dud {
namespace {

using testing::IntegrityProblem;
using testing::ScratchDirectory;

constexpr int32_t kCommitter = 1;
constexpr int32_t kIdler = 2;  // allocates and never commits
constexpr int32_t kRootPage = 2;
constexpr size_t kMaxLivePages = 40;

struct LivePage {
  int32_t pageNo;
  uint32_t version;
};

// The root page lists every live page with the commit that last wrote it.
struct Root {
  uint32_t commit = 0;
  std::vector<LivePage> pages;
};

Root ReadRoot(TDUDPageManager& manager) {
  TDUDPage& page = manager.GetPage(kCommitter, kRootPage, ptTableRecord);
  Root root;
  root.commit = LoadLE<uint32_t>(page.Data());
  uint32_t count = std::min<uint32_t>(LoadLE<uint32_t>(page.Data() + 4), kMaxLivePages);
  for (uint32_t i = 0; i < count; ++i)
    root.pages.push_back({LoadLE<int32_t>(page.Data() + 8 + 8 * i), LoadLE<uint32_t>(page.Data() + 12 + 8 * i)});
  manager.ReleasePage(page);
  return root;
}

void WriteRoot(TDUDPageManager& manager, const Root& root) {
  TDUDPage& page = manager.GetPage(kCommitter, kRootPage, ptTableRecord);
  StoreLE(page.Data(), root.commit);
  StoreLE(page.Data() + 4, static_cast<uint32_t>(root.pages.size()));
  for (size_t i = 0; i < root.pages.size(); ++i) {
    StoreLE(page.Data() + 8 + 8 * i, root.pages[i].pageNo);
    StoreLE(page.Data() + 12 + 8 * i, root.pages[i].version);
  }
  page.Dirty = true;
  manager.ReleasePage(page);
}

uint8_t Expected(int32_t pageNo, uint32_t version, int i) {
  return static_cast<uint8_t>(pageNo * 31 + version * 17 + i);
}

void Fill(TDUDPage& page, uint32_t version) {
  for (int i = 0; i < page.DataSize(); ++i) page.Data()[i] = Expected(page.PageNo(), version, i);
  page.Dirty = true;
}

bool Holds(TDUDPageManager& manager, const LivePage& live) {
  TDUDPage& page = manager.GetPage(kCommitter, live.pageNo, ptTableRecord);
  bool same = true;
  for (int i = 0; i < page.DataSize(); ++i) same = same && page.Data()[i] == Expected(live.pageNo, live.version, i);
  manager.ReleasePage(page);
  return same;
}

void OpenDatabase(TDUDDiskPageManager& manager, const std::string& name, bool multiUser = false) {
  bool needsRepair = false, readOnly = false;
  manager.OpenDatabaseFile(name, "", 0, multiUser, false, needsRepair, readOnly);
}

// One commit of the kind the committers make: new pages, freed pages, rewritten pages, the root.
void MakeChanges(TDUDPageManager& manager, Root& root, std::mt19937& random) {
  ++root.commit;
  for (int n = random() % 4; n > 0 && root.pages.size() < kMaxLivePages; --n) {
    TDUDPage& page = manager.AllocatePage(kCommitter, ptTableRecord);
    Fill(page, root.commit);
    root.pages.push_back({page.PageNo(), root.commit});
    manager.ReleasePage(page);
  }
  for (int n = random() % 3; n > 0 && !root.pages.empty(); --n) {
    size_t victim = random() % root.pages.size();
    manager.FreePage(kCommitter, root.pages[victim].pageNo);
    root.pages.erase(root.pages.begin() + static_cast<ptrdiff_t>(victim));
  }
  for (int n = random() % 3; n > 0 && !root.pages.empty(); --n) {
    LivePage& live = root.pages[random() % root.pages.size()];
    TDUDPage& page = manager.GetPage(kCommitter, live.pageNo, ptTableRecord);
    Fill(page, root.commit);
    live.version = root.commit;
    manager.ReleasePage(page);
  }
  WriteRoot(manager, root);
}

// Every listed page holds what the root says, each page is listed once; returns the pages in use.
std::set<int32_t> CheckRoot(TDUDPageManager& manager, const Root& root, const std::string& where) {
  std::set<int32_t> used{kRootPage};
  for (const LivePage& live : root.pages) {
    EXPECT_TRUE(used.insert(live.pageNo).second) << "page " << live.pageNo << " listed twice " << where;
    EXPECT_TRUE(Holds(manager, live)) << "page " << live.pageNo << " " << where;
  }
  return used;
}

// The child: commits forever, reporting each finished commit's number through the pipe.
[[noreturn]] void CommitForever(const std::string& name, bool durable, unsigned seed, int reportFd) {
  try {
    std::mt19937 random(seed);
    TDUDDiskPageManager manager;
    manager.SetDurable(durable);
    OpenDatabase(manager, name);
    Root root = ReadRoot(manager);
    for (;;) {
      // Another session's allocations stay pending across commits, then are dropped.
      if (random() % 4 == 0) manager.ReleasePage(manager.AllocatePage(kIdler, ptTableIndex));
      if (random() % 7 == 0) manager.CancelChanges(kIdler);
      MakeChanges(manager, root, random);
      manager.ApplyChanges(kCommitter);
      if (write(reportFd, &root.commit, sizeof root.commit) != sizeof root.commit) _exit(2);
    }
  } catch (const std::exception& e) {
    uint32_t failed = UINT32_MAX;
    (void)!write(reportFd, &failed, sizeof failed);
    _exit(1);
  }
}

TEST(DiskCrash, KilledCommitterLeavesTheLastCommitIntact) {
  ScratchDirectory dir;
  const std::string name = dir.File("crash.dud");
  {
    TDUDDiskPageManager manager;
    manager.CreateDatabaseFile(name, "", 0, 4, 512);
    TDUDPage& root = manager.AllocatePage(kCommitter, ptTableRecord);
    ASSERT_EQ(root.PageNo(), kRootPage);
    manager.ReleasePage(root);
    WriteRoot(manager, Root{});
    manager.ApplyChanges(kCommitter);
  }
  std::mt19937 random(20261212);
  uint32_t committed = 0;
  for (int round = 0; round < 20; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      CommitForever(name, round % 4 == 0, random(), fds[1]);
    }
    close(fds[1]);
    uint32_t reported = 0;
    uint32_t lastReported = committed;
    // Half the rounds let the child commit at least once; the others may kill it while it opens
    // the file and rolls back the previous round's journal.
    if (round % 2 == 0) {
      ASSERT_EQ(read(fds[0], &reported, sizeof reported), static_cast<ssize_t>(sizeof reported));
      ASSERT_NE(reported, UINT32_MAX) << "the committer failed in round " << round;
      lastReported = reported;
    }
    os::Sleep(random() % 40);
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(fds[0], &reported, sizeof reported) == sizeof reported) {
      ASSERT_NE(reported, UINT32_MAX) << "the committer failed in round " << round;
      lastReported = reported;
    }
    close(fds[0]);

    TDUDDiskPageManager manager;
    OpenDatabase(manager, name);
    // Rolled back or never needed (a journal torn while its header was written guards nothing).
    EXPECT_FALSE(TDUDRollbackJournal(name).NeedsRollBack());
    Root root = ReadRoot(manager);
    // Every reported commit survives; at most the one under way when killed got through as well.
    ASSERT_GE(root.commit, lastReported) << "round " << round;
    ASSERT_LE(root.commit, lastReported + 1) << "round " << round;
    std::set<int32_t> used = CheckRoot(manager, root, "round " + std::to_string(round));
    ASSERT_EQ(IntegrityProblem(manager, used), "") << "round " << round;
    committed = root.commit;
  }
  EXPECT_GE(committed, 10u);
}

// ---- crash points ----

// A committer killed at its N-th change of the database or journal file: a write (cleanly before
// it, or torn: half of it written), a size change, a file sync or a directory sync.
struct CrashPoint {
  bool shared;  // another process has the file open all along and goes on using it
  bool torn;
  int change;
};

std::string Describe(const CrashPoint& point, unsigned seed) {
  return std::string(point.shared ? "shared" : "single-user") + (point.torn ? ", torn" : ", clean") +
         ", change " + std::to_string(point.change) + ", seed " + std::to_string(seed);
}

// The child: opens the file, waits for `go`, makes one commit and reports it through `ackFd`;
// ended by the hook on the way, or after reporting.
[[noreturn]] void CommitOnceAndDie(const std::string& name, const CrashPoint& point, unsigned seed, int goFd,
                                   int ackFd) {
  try {
    TDUDDiskPageManager manager;
    OpenDatabase(manager, name, point.shared);
    Root root = ReadRoot(manager);
    char go;
    if (read(goFd, &go, 1) != 1) _exit(3);
    testing::DieAtFileChange(point.change, point.torn);
    std::mt19937 random(seed);
    MakeChanges(manager, root, random);
    manager.ApplyChanges(kCommitter);
    if (write(ackFd, &root.commit, sizeof root.commit) != sizeof root.commit) _exit(2);
  } catch (...) {
    // A torn write's failure: the process dies here as it would have inside the write.
  }
  _exit(0);
}

class CrashPoints : public ::testing::Test {
 protected:
  CrashPoints() {
    TDUDDiskPageManager manager;
    manager.CreateDatabaseFile(base, "", 0, 4, 512);
    TDUDPage& root = manager.AllocatePage(kCommitter, ptTableRecord);
    manager.ReleasePage(root);
    WriteRoot(manager, Root{});
    manager.ApplyChanges(kCommitter);
    // A few commits so that there are pages to rewrite and free.
    Root state;
    std::mt19937 random(7);
    for (int i = 0; i < 4; ++i) {
      MakeChanges(manager, state, random);
      manager.ApplyChanges(kCommitter);
    }
    baseCommit = state.commit;
  }

  // Runs the crash point on a fresh copy of the base file; false once the commit got through
  // without meeting it (there are no later points).
  bool Run(const CrashPoint& point, unsigned seed) {
    const std::string where = Describe(point, seed);
    std::filesystem::copy_file(base, name, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::remove(TDUDRollbackJournal::JournalName(name));
    int go[2], ack[2];
    if (pipe(go) != 0 || pipe(ack) != 0) std::abort();
    const pid_t child = fork();
    if (child == 0) {
      close(go[1]);
      close(ack[0]);
      CommitOnceAndDie(name, point, seed, go[0], ack[1]);
    }
    close(go[0]);
    close(ack[1]);
    // The other process opens the file only now: a forked child would share its locks.
    std::optional<TDUDDiskPageManager> survivor;
    if (point.shared) {
      survivor.emplace();
      OpenDatabase(*survivor, name, true);
      ReadRoot(*survivor);
    }
    EXPECT_EQ(write(go[1], "g", 1), 1);
    close(go[1]);
    int status = 0;
    waitpid(child, &status, 0);
    uint32_t acknowledged = 0;
    const bool finished = read(ack[0], &acknowledged, sizeof acknowledged) == sizeof acknowledged;
    close(ack[0]);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << where;

    // Exactly the acknowledged commits, and at most the one under way besides.
    auto expectCommit = [&](const Root& root, uint32_t extra) {
      EXPECT_GE(root.commit, (finished ? baseCommit + 1 : baseCommit) + extra) << where;
      EXPECT_LE(root.commit, baseCommit + 1 + extra) << where;
    };
    uint32_t extra = 0;
    if (survivor) {
      // As every read of a shared file starts: the dead writer's commit is whole or undone.
      survivor->RollBackAbandonedCommit();
      Root root = ReadRoot(*survivor);
      expectCommit(root, 0);
      CheckRoot(*survivor, root, where);
      // And this process's own commit builds on that.
      std::mt19937 random(seed + 1);
      MakeChanges(*survivor, root, random);
      survivor->ApplyChanges(kCommitter);
      survivor.reset();
      extra = 1;
    }
    TDUDDiskPageManager manager;
    OpenDatabase(manager, name);
    Root root = ReadRoot(manager);
    expectCommit(root, extra);
    EXPECT_EQ(IntegrityProblem(manager, CheckRoot(manager, root, where)), "") << where;
    return !finished;
  }

  // Every crash point of the commit made with the seed, in both modes, clean and torn.
  void Sweep(unsigned seed) {
    for (bool shared : {false, true})
      for (bool torn : {false, true})
        for (int change = 1; Run({shared, torn, change}, seed) && !HasFailure(); ++change) {
        }
  }

  ScratchDirectory dir;
  const std::string base = dir.File("base.dud");
  const std::string name = dir.File("crash.dud");
  uint32_t baseCommit = 0;
};

// A commit of new, freed and rewritten pages, killed at each of its changes in turn. The sweep
// over many commits is scripts/crash_sweep.sh (ZAVRO_CRASH_SEEDS sets how many).
TEST_F(CrashPoints, EveryChangeOfACommitIsACrashPointEitherProcessSurvives) {
  const char* seeds = std::getenv("ZAVRO_CRASH_SEEDS");
  const unsigned count = seeds != nullptr ? static_cast<unsigned>(std::max(1, std::atoi(seeds))) : 1;
  for (unsigned seed = 1; seed <= count && !HasFailure(); ++seed) Sweep(seed);
}

}  // namespace
}  // namespace dud
