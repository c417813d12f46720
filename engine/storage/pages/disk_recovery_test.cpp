// What opening and committing do when recovery itself goes wrong: a rollback that fails for any
// reason, a journal beside a file it does not belong to, a file left half-written with no journal.
#include <gtest/gtest.h>

#include <filesystem>
#include <new>

#include "engine/storage/pages/disk_page_manager.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/file_fault_support.h"
#include "engine/testing/page_ledger.h"

namespace dud {
namespace {

using testing::AddLedgerPage;
using testing::CodeOf;
using testing::FileBytes;
using testing::LedgerDifference;
using testing::Open;
using testing::PageLedger;
using testing::SetLedgerPage;
using testing::WriteFileBytes;

constexpr int32_t kSession = 1;

// Every page of the ledger gets `value`.
void SetAll(TDUDPageManager& manager, PageLedger& ledger, uint8_t value) {
  for (const auto& entry : PageLedger(ledger)) SetLedgerPage(manager, kSession, ledger, entry.first, value);
}

class DiskRecoveryTest : public ::testing::Test {
 protected:
  void Create(const TDUDFileFormat& format) {
    manager.CreateDatabaseFile(name, "", 0, 4, 512, format);
    for (uint8_t value = 1; value <= 4; ++value) AddLedgerPage(manager, kSession, ledger, value);
    manager.ApplyChanges(kSession);
  }

  testing::ScratchDirectory dir;
  const std::string name = dir.File("till.dud");
  const std::string journalName = TDUDRollbackJournal::JournalName(name);
  TDUDDiskPageManager manager;
  PageLedger ledger;
};

// Out of memory, or any other failure, while a failed commit is rolled back: nothing may be
// committed over the half-written file until the rollback has been done.
TEST_F(DiskRecoveryTest, ARollbackFailingAnyWayStopsAllWorkUntilACancelRedoesIt) {
  Create({});
  const PageLedger before = ledger;
  PageLedger changed = ledger;
  SetAll(manager, changed, 50);
  bool commitFailed = false;
  os::SetFileFaultHook([&](os::FileChange change, const std::string& file, uint64_t, size_t) {
    if (change == os::FileChange::Write && file == name && !commitFailed) {
      commitFailed = true;
      return os::FileFault{EIO, 0};
    }
    if (change == os::FileChange::Read && file == journalName) throw std::bad_alloc();
    return os::FileFault{};
  });
  EXPECT_EQ(CodeOf([&] { manager.ApplyChanges(kSession); }), 10464);
  EXPECT_EQ(CodeOf([&] {
              PageLedger again = before;
              SetAll(manager, again, 60);
              manager.ApplyChanges(kSession);
            }),
            10478);
  os::SetFileFaultHook({});
  manager.CancelChanges(kSession);
  EXPECT_EQ(LedgerDifference(manager, kSession, before), "");
  SetAll(manager, ledger, 70);
  manager.ApplyChanges(kSession);
  manager.CloseDatabaseFile();
  Open(manager, name);
  EXPECT_EQ(LedgerDifference(manager, kSession, ledger), "");
}

// A backup restored beside the journal of a crash that came after it: the journal's pages would
// scramble the backup. Both stay as they are and the opening names them; the crashed file itself
// still takes its journal.
TEST_F(DiskRecoveryTest, ABackupRestoredBesideALaterJournalIsNotRolledBack) {
  for (const TDUDFileFormat& format : {testing::kVersion49, TDUDFileFormat{}}) {
    const std::string what = format.Sealed ? "sealed" : "version 4.9";
    Create(format);
    const PageLedger backedUp = ledger;
    const std::vector<uint8_t> backup = FileBytes(name);
    SetAll(manager, ledger, 20);
    manager.ApplyChanges(kSession);
    PageLedger lost = ledger;
    SetAll(manager, lost, 30);
    testing::LeaveCommitHalfDone(manager, kSession);
    const std::vector<uint8_t> crashed = FileBytes(name);
    const std::vector<uint8_t> journal = FileBytes(journalName);

    WriteFileBytes(name, backup);
    const std::string message = testing::MessageOf([&] { Open(manager, name); });
    EXPECT_EQ(CodeOf([&] { Open(manager, name); }), 31060) << what << ": " << message;
    EXPECT_NE(message.find(journalName), std::string::npos) << what << ": " << message;
    EXPECT_NE(message.find("'" + name + "'"), std::string::npos) << what << ": " << message;
    EXPECT_EQ(FileBytes(name), backup) << what;
    EXPECT_EQ(FileBytes(journalName), journal) << what;

    WriteFileBytes(name, crashed);
    Open(manager, name);
    EXPECT_EQ(LedgerDifference(manager, kSession, ledger), "") << what;
    manager.CloseDatabaseFile();

    WriteFileBytes(name, backup);
    WriteFileBytes(journalName, journal);
    std::filesystem::rename(journalName, dir.File("elsewhere"));
    Open(manager, name);
    EXPECT_EQ(LedgerDifference(manager, kSession, backedUp), "") << what;
    manager.CloseDatabaseFile();
    ledger.clear();
  }
}

// A commit died half-way and its journal is gone: the file says so in its header. It is read,
// so that it can be repaired, and never written over.
TEST_F(DiskRecoveryTest, AHalfWrittenFileWithoutItsJournalOpensReadOnlyAndNeedsRepair) {
  Create(testing::kVersion49);
  PageLedger lost = ledger;
  SetAll(manager, lost, 30);
  testing::LeaveCommitHalfDone(manager, kSession);
  std::filesystem::remove(journalName);
  const std::vector<uint8_t> halfWritten = FileBytes(name);
  const testing::OpenResult opened = Open(manager, name);
  EXPECT_TRUE(opened.needsRepair);
  EXPECT_TRUE(opened.readOnly);
  EXPECT_TRUE(manager.HalfWritten());
  EXPECT_EQ(CodeOf([&] { SetLedgerPage(manager, kSession, lost, ledger.rbegin()->first, 40); }), 0);
  EXPECT_EQ(CodeOf([&] { manager.ApplyChanges(kSession); }), 31061);
  manager.CancelChanges(kSession);
  EXPECT_EQ(CodeOf([&] { AddLedgerPage(manager, kSession, lost, 41); }), 31061);
  manager.CloseDatabaseFile();
  EXPECT_EQ(FileBytes(name), halfWritten);
}

}  // namespace
}  // namespace dud
