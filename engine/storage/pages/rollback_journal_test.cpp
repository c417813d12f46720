#include "engine/storage/pages/rollback_journal.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "engine/testing/disk_test_support.h"
#include "engine/storage/pages/file_io.h"

namespace dud {
namespace {

using testing::FileBytes;
using testing::ScratchDirectory;

class RollbackJournalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::WriteFileBytes(name, original);
    database.Open(name, os::FileAccess::ReadWrite, os::FileShare::DenyNone);
  }
  void Overwrite(uint64_t offset, uint8_t value, size_t count = 10) {
    WriteExactly(database, offset, std::vector<uint8_t>(count, value));
  }

  ScratchDirectory dir;
  std::string name = dir.File("data.dud");
  std::vector<uint8_t> original = std::vector<uint8_t>(1000, 7);
  os::File database;
};

TEST_F(RollbackJournalTest, RollBackRestoresPreImagesAndSize) {
  {
    TDUDRollbackJournal journal(name);
    journal.Begin(database.Size());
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
  ASSERT_TRUE(journal.RollBack(database, pending));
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
    journal.Begin(database.Size());
    for (size_t r = 0; r < kRegions; ++r)
      journal.Protect(static_cast<int64_t>(r), database, r * kRegion, static_cast<uint32_t>(kRegion));
    journal.Sync();
    Overwrite(0, 9, large.size());
  }
  std::vector<int32_t> pending;
  TDUDRollbackJournal journal(name);
  ASSERT_TRUE(journal.RollBack(database, pending));
  EXPECT_EQ(FileBytes(name), large);
}

TEST_F(RollbackJournalTest, TornLastRecordIsIgnoredAndAnEndedJournalIsNoJournal) {
  {
    TDUDRollbackJournal journal(name);
    journal.Begin(database.Size());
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
  ASSERT_TRUE(journal.RollBack(database, pending));
  journal.Discard(true);
  std::vector<uint8_t> expected = original;
  std::fill_n(expected.begin() + 500, 10, 9);
  EXPECT_EQ(FileBytes(name), expected);

  TDUDRollbackJournal ended(name);
  ended.Begin(database.Size());
  ended.Protect(0, database, 0, 100);
  ended.Sync();
  Overwrite(0, 1);
  ended.End();
  EXPECT_FALSE(TDUDRollbackJournal(name).NeedsRollBack());
}

TEST_F(RollbackJournalTest, CheckpointVoidsEarlierPreImagesAndListsPendingPages) {
  {
    TDUDRollbackJournal journal(name);
    journal.Begin(database.Size());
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
  ASSERT_TRUE(journal.RollBack(database, pending));
  journal.Discard(true);
  EXPECT_EQ(pending, (std::vector<int32_t>{17, 4}));
  std::vector<uint8_t> expected = original;
  std::fill_n(expected.begin(), 10, 1);
  expected.resize(1200, 0);
  EXPECT_EQ(FileBytes(name), expected);
}

TEST_F(RollbackJournalTest, JournalOfALiveWriterIsLeftAlone) {
  TDUDRollbackJournal writer(name);
  writer.Begin(database.Size());
  writer.Protect(0, database, 0, 100);
  writer.Sync();
  Overwrite(0, 1);
  std::vector<int32_t> pending;
  EXPECT_FALSE(TDUDRollbackJournal(name).NeedsRollBack());
  EXPECT_FALSE(TDUDRollbackJournal(name).RollBack(database, pending));
  EXPECT_EQ(FileBytes(name)[0], 1);
}

}  // namespace
}  // namespace dud
