#include "engine/storage/pages/rollback_journal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/testing/disk_test_support.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/pages/crc32.h"
#include "engine/storage/pages/file_io.h"
#include "platform/os/file_faults.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::FileBytes;
using testing::ScratchDirectory;

class RollbackJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFileBytes(name, original);
    database.Open(name, os::FileAccess::ReadWrite, os::FileShare::DenyNone);
    owner = TDUDJournalOwner::Read(database, 0);
  }
  void Overwrite(uint64_t offset, uint8_t value, size_t count = 10) {
    WriteExactly(database, offset, std::vector<uint8_t>(count, value));
  }

  ScratchDirectory dir;
  std::string name = dir.File("data.dud");
  std::vector<uint8_t> original = std::vector<uint8_t>(1000, 7);
  os::File database;
  // The journals here guard this database file (its bytes are no database header).
  TDUDJournalOwner owner;
};

TEST_F(RollbackJournalTest, RollBackRestoresPreImagesAndSize) {
  {
    TDUDRollbackJournal journal(name);
    journal.Begin(database.Size(), owner);
    journal.Protect(0, database, 0, 100);
    journal.Protect(1, database, 900, 200);  // reaches past the old end: only 100 bytes matter
    journal.Sync();
    Overwrite(0, 1);
    Overwrite(0, 2);  // the first change of a region is the one kept
    journal.Protect(0, database, 0, 100);
    Overwrite(950, 3, 500);
    Overwrite(2000, 4);
    // The process dies here: the journal object goes without ending.
  }
  std::vector<int32_t> pending;
  TDUDRollbackJournal journal(name);
  ASSERT_TRUE(journal.NeedsRollBack());
  ASSERT_TRUE(journal.RollBack(database, pending, owner));
  journal.Discard(true);
  EXPECT_TRUE(pending.empty());
  EXPECT_EQ(FileBytes(name), original);
  EXPECT_FALSE(std::filesystem::exists(TDUDRollbackJournal::JournalName(name)));
}

// Pre-images of a large commit reach the journal file in several writes; all of them count.
TEST_F(RollbackJournalTest, LargeCommitRollsBackWhole) {
  constexpr size_t kRegion = 4096, kRegions = 700;
  std::vector<uint8_t> large(kRegion * kRegions);
  for (size_t i = 0; i < large.size(); ++i) large[i] = static_cast<uint8_t>(i * 31 / kRegion + i);
  WriteExactly(database, 0, large);
  {
    TDUDRollbackJournal journal(name);
    journal.Begin(database.Size(), owner);
    for (size_t r = 0; r < kRegions; ++r)
      journal.Protect(static_cast<int64_t>(r), database, r * kRegion, static_cast<uint32_t>(kRegion));
    journal.Sync();
    Overwrite(0, 9, large.size());
  }
  // The journal is read in pieces, however large it is.
  const std::string journalName = TDUDRollbackJournal::JournalName(name);
  size_t largestRead = 0;
  os::SetFileFaultHook([&](os::FileChange change, const std::string& file, uint64_t, size_t count) {
    if (change == os::FileChange::Read && file == journalName) largestRead = std::max(largestRead, count);
    return os::FileFault{};
  });
  std::vector<int32_t> pending;
  TDUDRollbackJournal journal(name);
  const bool rolledBack = journal.RollBack(database, pending, owner);
  os::SetFileFaultHook({});
  ASSERT_TRUE(rolledBack);
  EXPECT_EQ(FileBytes(name), large);
  EXPECT_GT(largestRead, 0u);
  EXPECT_LE(largestRead, size_t{1} << 16);
}

TEST_F(RollbackJournalTest, TornLastRecordIsIgnoredAndAnEndedJournalIsNoJournal) {
  {
    TDUDRollbackJournal journal(name);
    journal.Begin(database.Size(), owner);
    journal.Protect(0, database, 0, 100);
    journal.Sync();
    Overwrite(0, 1);
    journal.Protect(5, database, 500, 100);
    journal.Sync();
    // The write of the second region never happened; its record is cut short.
  }
  const std::string journalName = TDUDRollbackJournal::JournalName(name);
  std::filesystem::resize_file(journalName, std::filesystem::file_size(journalName) - 3);
  Overwrite(500, 9);  // a change the torn record does not cover
  std::vector<int32_t> pending;
  TDUDRollbackJournal journal(name);
  ASSERT_TRUE(journal.RollBack(database, pending, owner));
  journal.Discard(true);
  std::vector<uint8_t> expected = original;
  std::fill_n(expected.begin() + 500, 10, 9);
  EXPECT_EQ(FileBytes(name), expected);

  TDUDRollbackJournal ended(name);
  ended.Begin(database.Size(), owner);
  ended.Protect(0, database, 0, 100);
  ended.Sync();
  Overwrite(0, 1);
  ended.End();
  EXPECT_FALSE(TDUDRollbackJournal(name).NeedsRollBack());
}

TEST_F(RollbackJournalTest, CheckpointVoidsEarlierPreImagesAndListsPendingPages) {
  {
    TDUDRollbackJournal journal(name);
    journal.Begin(database.Size(), owner);
    journal.Protect(0, database, 0, 100);
    journal.Sync();
    Overwrite(0, 1);
    database.SetSize(1200);
    const int32_t pending[] = {17, 4};
    journal.Checkpoint(database.Size(), pending);
    journal.Protect(0, database, 0, 100);  // protected again after the checkpoint
    journal.Sync();
    Overwrite(0, 2);
    database.SetSize(1500);
  }
  std::vector<int32_t> pending;
  TDUDRollbackJournal journal(name);
  ASSERT_TRUE(journal.RollBack(database, pending, owner));
  journal.Discard(true);
  EXPECT_EQ(pending, (std::vector<int32_t>{17, 4}));
  std::vector<uint8_t> expected = original;
  std::fill_n(expected.begin(), 10, 1);
  expected.resize(1200, 0);
  EXPECT_EQ(FileBytes(name), expected);
}

TEST_F(RollbackJournalTest, JournalOfALiveWriterIsLeftAlone) {
  TDUDRollbackJournal writer(name);
  writer.Begin(database.Size(), owner);
  writer.Protect(0, database, 0, 100);
  writer.Sync();
  Overwrite(0, 1);
  std::vector<int32_t> pending;
  EXPECT_FALSE(TDUDRollbackJournal(name).NeedsRollBack());
  EXPECT_FALSE(TDUDRollbackJournal(name).RollBack(database, pending, owner));
  EXPECT_EQ(FileBytes(name)[0], 1);
}

// A journal goes back only into the file it was written for: one with the same identity whose
// commit counter has not gone back before the journal's start.
TEST_F(RollbackJournalTest, AJournalOfAnotherFileIsLeftAloneAndNamesBothFiles) {
  TDUDJournalOwner started = owner;
  started.commitCounter = 5;
  {
    TDUDRollbackJournal journal(name);
    journal.Begin(database.Size(), started);
    journal.Protect(0, database, 0, 100);
    journal.Sync();
  }
  Overwrite(0, 1);
  const std::string journalName = TDUDRollbackJournal::JournalName(name);
  const std::vector<uint8_t> journalBytes = FileBytes(journalName);
  const std::vector<uint8_t> changed = FileBytes(name);
  TDUDJournalOwner otherFile = started;
  otherFile.fileID[3] ^= 1;
  TDUDJournalOwner earlierCopy = started;
  earlierCopy.commitCounter = 4;
  for (const TDUDJournalOwner& foreign : {otherFile, earlierCopy}) {
    std::vector<int32_t> pending;
    TDUDRollbackJournal journal(name);
    try {
      journal.RollBack(database, pending, foreign);
      ADD_FAILURE() << "rolled back into a file it does not belong to";
    } catch (const EDUDException& e) {
      EXPECT_EQ(e.NativeError(), 31060);
      EXPECT_NE(std::string(e.what()).find(journalName), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("'" + name + "'"), std::string::npos) << e.what();
    }
    EXPECT_EQ(FileBytes(name), changed);
    EXPECT_EQ(FileBytes(journalName), journalBytes);
    EXPECT_TRUE(journal.NeedsRollBack());
  }
  // The file itself, at the journal's start or after a commit that finished before the crash.
  TDUDJournalOwner later = started;
  later.commitCounter = 6;
  std::vector<int32_t> pending;
  TDUDRollbackJournal journal(name);
  ASSERT_TRUE(journal.RollBack(database, pending, later));
  EXPECT_EQ(FileBytes(name), original);
}

// Journals written before they named their file still roll back into the file beside them.
TEST_F(RollbackJournalTest, AJournalWithoutOwnerStillRollsBack) {
  std::vector<uint8_t> journal(24 + 24 + 10, 0);
  std::memcpy(journal.data(), "DUDJRNL1", 8);
  StoreLE<uint64_t>(journal.data() + 8, original.size());
  StoreLE(journal.data() + 20, Crc32(0, std::span<const uint8_t>(journal.data(), 20)));
  uint8_t* record = journal.data() + 24;
  StoreLE<uint32_t>(record, 1);
  StoreLE<uint32_t>(record + 4, 10);
  StoreLE<uint64_t>(record + 8, 300);
  std::fill_n(record + 24, 10, 7);
  const uint32_t crc =
      Crc32(Crc32(0, std::span<const uint8_t>(record, 16)), std::span<const uint8_t>(record + 24, 10));
  StoreLE(record + 16, crc);
  testing::WriteFileBytes(TDUDRollbackJournal::JournalName(name), journal);
  Overwrite(300, 1);
  Overwrite(1000, 2);
  std::vector<int32_t> pending;
  TDUDRollbackJournal rollback(name);
  ASSERT_TRUE(rollback.RollBack(database, pending, owner));
  EXPECT_EQ(FileBytes(name), original);
}

}  // namespace
}  // namespace dud
