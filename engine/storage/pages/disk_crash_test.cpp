// A child process commits in a loop and is killed at a random moment; the reopened file must be
// exactly the state after one commit, with maps that agree with the pages in use.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <set>

#include "engine/storage/pages/disk_page_manager.h"
#include "engine/testing/disk_test_support.h"
#include "platform/os/clock.h"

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

void OpenDatabase(TDUDDiskPageManager& manager, const std::string& name) {
  bool multiUser = false, needsRepair = false, readOnly = false;
  manager.OpenDatabaseFile(name, "", 0, multiUser, false, needsRepair, readOnly);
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
      // Another session's allocations stay pending across commits, then are dropped.
      if (random() % 4 == 0) manager.ReleasePage(manager.AllocatePage(kIdler, ptTableIndex));
      if (random() % 7 == 0) manager.CancelChanges(kIdler);
      WriteRoot(manager, root);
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
    std::set<int32_t> used{kRootPage};
    for (const LivePage& live : root.pages) {
      ASSERT_TRUE(used.insert(live.pageNo).second) << "page " << live.pageNo << " listed twice";
      ASSERT_TRUE(Holds(manager, live)) << "page " << live.pageNo << " round " << round;
    }
    ASSERT_EQ(IntegrityProblem(manager, used), "") << "round " << round;
    committed = root.commit;
  }
  EXPECT_GE(committed, 10u);
}

}  // namespace
}  // namespace dud
