// Damaged and foreign files: a clear engine error, no crash, no hang, and the file left as it was.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <random>

#include "engine/storage/pages/disk_page_manager.h"
#include "engine/testing/disk_test_support.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::FileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;

// The one session id used for every allocation, read and commit in these tests.
constexpr int32_t kSession = 1;
// A small page keeps every copied image short; half of it (256 bytes) is what the "cut inside the
// pages" case trims from the end.
constexpr uint16_t kPageSize = 512;

// Single user, not exclusive, no password; the repair and read-only flags come back through
// references and are ignored, so any failure reaches the caller as an exception for CodeOf.
void OpenDatabase(TDUDDiskPageManager& manager, const std::string& name) {
  bool multiUser = false, needsRepair = false, readOnly = false;
  manager.OpenDatabaseFile(name, "", 0, multiUser, false, needsRepair, readOnly);
}

// A small valid database: maps, and 20 pages of records.
std::vector<uint8_t> ValidDatabase(const std::string& name) {
  // Four pages per extent; the file is closed before its bytes are taken, so the image is exactly
  // one committed state.
  TDUDDiskPageManager manager;
  manager.CreateDatabaseFile(name, "", 0, 4, kPageSize, testing::kVersion49);
  for (int i = 0; i < 20; ++i) {
    TDUDPage& page = manager.AllocatePage(kSession, ptTableRecord);
    // The first data byte records the allocation order; the rollback test expects page 6 to hold
    // 4, the value of the fifth allocation.
    page.Data()[0] = static_cast<uint8_t>(i);
    manager.ReleasePage(page);
  }
  manager.ApplyChanges(kSession);
  manager.CloseDatabaseFile();
  return FileBytes(name);
}

// Members initialise in declaration order: the directory exists before the name is formed, and the
// database is built before its bytes are read, afresh for each test.
class DiskBadInputTest : public ::testing::Test {
 protected:
  ScratchDirectory dir;
  std::string name = dir.File("bad.dud");
  std::vector<uint8_t> valid = ValidDatabase(name);
};

TEST_F(DiskBadInputTest, DamagedFilesFailToOpenWithoutBeingWritten) {
  // Overwrites bytes.size() bytes starting at offset in a copy of the valid image; the offsets
  // used here all lie inside the file.
  auto patched = [&](size_t offset, std::vector<uint8_t> bytes) {
    std::vector<uint8_t> file = valid;
    std::copy(bytes.begin(), bytes.end(), file.begin() + static_cast<ptrdiff_t>(offset));
    return file;
  };
  // Starts from the same flag byte as the "encrypted without a password check" case, but with an
  // unknown algorithm the header itself is rejected (10465) before any password check (30445).
  std::vector<uint8_t> unknownCipher = patched(43, {255});
  unknownCipher[78] = 99;  // the encryption block's algorithm
  // A fixed seed keeps the noise the same on every run.
  std::mt19937 random(7);
  std::vector<uint8_t> noise(100000);
  for (uint8_t& b : noise) b = static_cast<uint8_t>(random());
  struct Case {
    const char* what;
    std::vector<uint8_t> file;
    int32_t code;
  };
  const Case cases[] = {
      {"empty", {}, 10470},
      {"zeros", std::vector<uint8_t>(4096, 0), 10470},
      {"random bytes", noise, 10470},
      {"cut inside the header", std::vector<uint8_t>(valid.begin(), valid.begin() + 50), 20237},
      {"cut inside the pages", std::vector<uint8_t>(valid.begin(), valid.end() - kPageSize / 2), 10465},
      {"signature", patched(3, {'X'}), 10470},
      {"page size 0", patched(26, {0, 0}), 10465},
      {"page size of the header alone", patched(26, {40, 0}), 10465},
      {"no pages per extent", patched(28, {0, 0}), 10465},
      {"negative page count", patched(30, {0xFB, 0xFF, 0xFF, 0xFF}), 10465},
      {"more pages than the file", patched(30, {0xFF, 0xFF, 0, 0}), 10465},
      {"highest used page outside", patched(34, {0xFF, 0, 0, 0}), 10465},
      {"encryption flag", patched(43, {7}), 10465},
      {"encrypted without a password check", patched(43, {255}), 30445},
      {"encrypted with an unknown cipher", unknownCipher, 10465},
      {"encryption block size", patched(76, {0x19, 0x01}), 20237},
      {"lock block size", patched(356, {0}), 20237},
  };
  // The inner scope ends each manager, so its destructor has closed the file before the bytes are
  // compared: a rejected file must come out byte for byte unchanged.
  for (const Case& c : cases) {
    WriteFileBytes(name, c.file);
    {
      TDUDDiskPageManager manager;
      EXPECT_EQ(CodeOf([&] { OpenDatabase(manager, name); }), c.code) << c.what;
      EXPECT_FALSE(manager.IsOpen()) << c.what;
    }
    EXPECT_EQ(FileBytes(name), c.file) << c.what;
  }
}

TEST_F(DiskBadInputTest, DamagedMapOrPageIsReportedWhenUsed) {
  std::vector<uint8_t> file = valid;
  std::memcpy(&file[380], "XXXX", 4);  // the PFS page
  file[380 + 5 * kPageSize + 8] = ptTableIndex;  // an ordinary page of another type
  WriteFileBytes(name, file);
  TDUDDiskPageManager manager;
  // Opening succeeds; damage to maps and page contents is found only when they are used.
  OpenDatabase(manager, name);
  // Allocating reads the damaged map page.
  EXPECT_EQ(CodeOf([&] { manager.AllocatePage(kSession, ptTableRecord); }), 10466);
  // Page 5 is asked for as a record page, but its header names another type.
  EXPECT_EQ(CodeOf([&] { manager.GetPage(kSession, 5, ptTableRecord); }), 20153);
  manager.CloseDatabaseFile();
  EXPECT_EQ(FileBytes(name), file);
}

// The file goes back to the last commit; the session's changes are gone with it, so it must roll
// back before it commits again, and then carries on without reopening the file.
TEST_F(DiskBadInputTest, CommitFailingHalfWayIsRolledBackAndTheSessionMustRollBack) {
  std::vector<uint8_t> file = valid;
  file[380 + 40] &= ~(1 << 5);  // page 5 marked free although in use
  WriteFileBytes(name, file);
  TDUDDiskPageManager manager;
  OpenDatabase(manager, name);
  TDUDPage& page = manager.GetPage(kSession, 6, ptTableRecord);
  page.Data()[0] = 99;
  page.Dirty = true;
  manager.ReleasePage(page);
  // The map already calls page 5 free, so freeing it again makes the commit fail after it has
  // started writing.
  manager.FreePage(kSession, 5);
  EXPECT_EQ(CodeOf([&] { manager.ApplyChanges(kSession); }), 30427);
  // The failed commit is undone: the file matches its state before the commit, including page 6.
  EXPECT_EQ(FileBytes(name), file);
  // The session's changes were dropped with the failed commit, so it may not commit again until it
  // cancels.
  EXPECT_EQ(CodeOf([&] { manager.ApplyChanges(kSession); }), 30986);
  manager.CancelChanges(kSession);
  TDUDPage& again = manager.GetPage(kSession, 6, ptTableRecord);
  // After the cancel, page 6 reads its committed value again.
  EXPECT_EQ(again.Data()[0], 4);
  again.Data()[0] = 98;
  again.Dirty = true;
  manager.ReleasePage(again);
  manager.ApplyChanges(kSession);
  manager.CloseDatabaseFile();
  OpenDatabase(manager, name);
  TDUDPage& reopened = manager.GetPage(kSession, 6, ptTableRecord);
  EXPECT_EQ(reopened.Data()[0], 98);
  manager.ReleasePage(reopened);
}

// Random damage to the header, the maps and the first pages: whatever happens is an engine error.
TEST_F(DiskBadInputTest, RandomDamageRaisesOnlyEngineErrors) {
  std::mt19937 random(12);
  for (int round = 0; round < 300; ++round) {
    std::vector<uint8_t> file = valid;
    // Between 1 and 6 bytes change, all within the header and the first four pages (offsets below
    // 380 + 4 × 512).
    for (int n = 1 + random() % 6; n > 0; --n)
      file[random() % (380 + 4 * kPageSize)] = static_cast<uint8_t>(random());
    WriteFileBytes(name, file);
    TDUDDiskPageManager manager;
    // No flushes, which keeps 300 rounds short.
    manager.SetDurable(false);
    try {
      OpenDatabase(manager, name);
    } catch (const EDUDException&) {
      EXPECT_EQ(FileBytes(name), file) << round;
      continue;
    }
    // Swallows only engine errors, so any other exception, crash or hang still fails the test.
    auto attempt = [&](const std::function<void()>& action) {
      try {
        action();
      } catch (const EDUDException&) {
      }
    };
    const int32_t total = manager.GetTotalPageCount();
    for (int32_t pageNo = 0; pageNo < total; ++pageNo)
      attempt([&] { manager.ReleasePage(manager.GetPage(kSession, pageNo, kAnyPageType)); });
    attempt([&] {
      for (int i = 0; i < 5; ++i) manager.ReleasePage(manager.AllocatePage(kSession, ptTableRecord));
      manager.ApplyChanges(kSession);
    });
    attempt([&] { manager.CancelChanges(kSession); });
    attempt([&] { manager.CloseDatabaseFile(); });
  }
}

}  // namespace
}  // namespace dud
