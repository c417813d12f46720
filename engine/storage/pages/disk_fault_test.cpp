// The engine's file operations fail one at a time: for every N, the N-th operation of a commit,
// of the rollback of a failed commit, and of opening a file with a journal to roll back, until
// the operation gets through without meeting the fault. After each, the file holds exactly the
// state before or (for a commit) exactly the state after, a journal left behind still restores
// it, and once the fault is gone the work goes on.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/storage/pages/disk_page_manager.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/file_fault_support.h"
#include "engine/testing/page_ledger.h"

namespace dud {
namespace {

using testing::AddLedgerPage;
using testing::CodeOf;
using testing::FileBytes;
using testing::FileFaultKind;
using testing::ForEachFault;
using testing::FreeLedgerPage;
using testing::LedgerDifference;
using testing::NthFileOperationFails;
using testing::Open;
using testing::PageLedger;
using testing::SetLedgerPage;
using testing::WriteFileBytes;

constexpr int32_t kSession = 1;

class DiskFaultTest : public ::testing::Test {
 protected:
  DiskFaultTest() {
    TDUDDiskPageManager manager;
    manager.CreateDatabaseFile(name, "", 0, 4, 512);
    for (uint8_t value = 1; value <= 6; ++value) AddLedgerPage(manager, kSession, before, value);
    manager.ApplyChanges(kSession);
    manager.CloseDatabaseFile();
    base = FileBytes(name);
  }

  std::string Directory() const { return std::filesystem::path(name).parent_path().string(); }

  void RestoreBase() {
    WriteFileBytes(name, base);
    std::filesystem::remove(TDUDRollbackJournal::JournalName(name));
  }

  // One commit's worth of changes: pages rewritten, one freed, new ones that grow the file.
  void Change(TDUDPageManager& manager, PageLedger& ledger) {
    auto page = ledger.begin();
    for (uint8_t value = 100; value < 103; ++value, ++page)
      SetLedgerPage(manager, kSession, ledger, page->first, value);
    FreeLedgerPage(manager, kSession, ledger, ledger.rbegin()->first);
    for (uint8_t value = 200; value < 203; ++value) AddLedgerPage(manager, kSession, ledger, value);
  }

  // The work goes on: a commit through the manager, and a reopened file holds it.
  void GoOn(TDUDDiskPageManager& manager, PageLedger ledger, const std::string& where) {
    SetLedgerPage(manager, kSession, ledger, ledger.begin()->first, 77);
    manager.ApplyChanges(kSession);
    manager.CloseDatabaseFile();
    TDUDDiskPageManager reopened;
    Open(reopened, name);
    EXPECT_EQ(LedgerDifference(reopened, kSession, ledger), "") << where;
  }

  testing::ScratchDirectory dir{true};
  const std::string name = dir.File("till.dud");
  PageLedger before;
  std::vector<uint8_t> base;
};

TEST_F(DiskFaultTest, ACommitMeetingAFaultIsWholeOrUndoneAndWorkGoesOn) {
  PageLedger after = before;
  {
    TDUDDiskPageManager manager;
    Open(manager, name);
    Change(manager, after);
  }
  ForEachFault([&](const FileFaultKind& kind, int n, const std::string& where) {
    RestoreBase();
    TDUDDiskPageManager manager;
    Open(manager, name);
    NthFileOperationFails fault(Directory(), n, kind);
    PageLedger changed = before;
    const bool failed = CodeOf([&] {
                          Change(manager, changed);
                          manager.ApplyChanges(kSession);
                        }) != 0;
    fault.Stop();
    // A failed commit is cancelled, and the file is as it was; a commit that reported success
    // is in it. (Failing while the journal is emptied may keep a commit that reported failure.)
    if (failed) manager.CancelChanges(kSession);
    const std::string asBefore = LedgerDifference(manager, kSession, before);
    const std::string asAfter = LedgerDifference(manager, kSession, after);
    if (failed)
      EXPECT_TRUE(asBefore.empty() || asAfter.empty()) << where << ": " << asBefore;
    else
      EXPECT_EQ(asAfter, "") << where;
    EXPECT_TRUE(fault.Hit() || !failed) << where;
    GoOn(manager, asBefore.empty() ? before : after, where);
    return fault.Hit();
  });
}

// The commit fails at its first write of the database; the N-th operation of what follows (the
// rollback) fails too. The file comes back as it was, either by the same manager once a cancel
// retries the rollback, or from the journal when the file is reopened.
TEST_F(DiskFaultTest, ARollbackMeetingAFaultIsRetriedOrDoneAtTheNextOpening) {
  const auto firstDatabaseWrite = [this](os::FileChange change, const std::string& file) {
    return change == os::FileChange::Write && file == name;
  };
  ForEachFault([&](const FileFaultKind& kind, int n, const std::string& where) {
    RestoreBase();
    TDUDDiskPageManager manager;
    Open(manager, name);
    NthFileOperationFails fault(Directory(), n, kind, firstDatabaseWrite);
    PageLedger changed = before;
    Change(manager, changed);
    EXPECT_NE(CodeOf([&] { manager.ApplyChanges(kSession); }), 0) << where;
    fault.Stop();
    if (n % 2 == 0) {
      manager.CancelChanges(kSession);
    } else {
      manager.CloseDatabaseFile();
      Open(manager, name);
    }
    EXPECT_EQ(LedgerDifference(manager, kSession, before), "") << where;
    GoOn(manager, before, where);
    return fault.Hit();
  });
}

TEST_F(DiskFaultTest, OpeningAFileWithAJournalMeetingAFaultRollsItBackThenOrLater) {
  // A commit that died half-way: some of its database writes got there, and its journal stayed.
  {
    TDUDDiskPageManager manager;
    Open(manager, name);
    PageLedger changed = before;
    Change(manager, changed);
    testing::LeaveCommitHalfDone(manager, kSession);
  }
  const std::vector<uint8_t> crashed = FileBytes(name);
  const std::vector<uint8_t> journal = FileBytes(TDUDRollbackJournal::JournalName(name));
  ASSERT_NE(crashed, base);
  ForEachFault([&](const FileFaultKind& kind, int n, const std::string& where) {
    WriteFileBytes(name, crashed);
    WriteFileBytes(TDUDRollbackJournal::JournalName(name), journal);
    TDUDDiskPageManager manager;
    NthFileOperationFails fault(Directory(), n, kind);
    const bool failed = CodeOf([&] { Open(manager, name); }) != 0;
    fault.Stop();
    if (failed) Open(manager, name);
    EXPECT_EQ(LedgerDifference(manager, kSession, before), "") << where;
    GoOn(manager, before, where);
    return fault.Hit();
  });
}

}  // namespace
}  // namespace dud
