/*
 * Tests for the disk page manager, each starting from a new database file in a scratch directory.
 * The tests cover the header and map layout on disk, page allocation and freeing through the PFS
 * and EAM map pages, shrinking the file, and keeping each session's changes apart until its
 * ApplyChanges or CancelChanges. They also cover several managers sharing one file and its locks,
 * repair flags on open, the order of journal and database writes, and failed writes. The helpers
 * pair each page fetch with ReleasePage, and every check goes through the manager's public calls
 * or the raw file bytes.
 */
#include "engine/storage/pages/disk_page_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "engine/storage/blobs/blob_page.h"
#include "engine/testing/disk_test_support.h"
#include "platform/os/file_faults.h"
#include "platform/os/file_system.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::FileBytes;
using testing::IntegrityProblem;
using testing::OpenResult;
using testing::Open;
using testing::ScratchDirectory;

// The session most tests use. Tests pass 2 or 3 to act as another session, whose changes stay
// apart until that session's own ApplyChanges or CancelChanges.
constexpr int32_t kSession = 1;

// A new page of the session holding `value` in every data byte.
int32_t AddPage(TDUDPageManager& manager, int32_t session, uint8_t value) {
  TDUDPage& page = manager.AllocatePage(session, ptTableRecord);
  std::memset(page.Data(), value, static_cast<size_t>(page.DataSize()));
  int32_t pageNo = page.PageNo();
  // The number is read before the release, so the reference is not touched afterwards.
  manager.ReleasePage(page);
  return pageNo;
}

// Reads through the given session, which sees its own uncommitted changes while other sessions see
// the committed page. Because it asks for ptTableRecord, it fails on a page of another type once
// that page is read back from the file.
uint8_t DataByte(TDUDPageManager& manager, int32_t session, int32_t pageNo, int offset = 0) {
  TDUDPage& page = manager.GetPage(session, pageNo, ptTableRecord);
  uint8_t value = page.Data()[offset];
  manager.ReleasePage(page);
  return value;
}

void SetDataByte(TDUDPageManager& manager, int32_t session, int32_t pageNo, uint8_t value) {
  TDUDPage& page = manager.GetPage(session, pageNo, ptTableRecord);
  page.Data()[0] = value;
  // Marks the page as changed so that the session's commit or cancel takes it into account.
  page.Dirty = true;
  manager.ReleasePage(page);
}

class DiskPageManagerTest : public ::testing::Test {
 protected:
  // The empty password with cipher 0 creates the file without a password; tests pass 512-byte
  // pages to reach many map pages with fewer allocations.
  void Create(uint16_t pageSize = 4096, uint16_t pagesPerExtent = 8, const TDUDFileFormat& format = {}) {
    manager.CreateDatabaseFile(name, "", 0, pagesPerExtent, pageSize, format);
  }
  // Lets a test see only what reached the file: allocations a session never committed are gone
  // after this.
  void Reopen() {
    manager.CloseDatabaseFile();
    Open(manager, name);
  }

  ScratchDirectory dir;
  // This initializer runs after dir is constructed, because members are initialized in declaration
  // order.
  std::string name = dir.File("till.dud");
  // Declared last, so it is destroyed before the scratch directory that holds its file.
  TDUDDiskPageManager manager;
};

TEST_F(DiskPageManagerTest, NewFileLayoutAndFirstAllocation) {
  Create(4096, 8, testing::kVersion49);
  // The new file holds only its 380-byte header; pages are added with the first allocation.
  EXPECT_EQ(std::filesystem::file_size(name), 380u);
  int32_t first = AddPage(manager, kSession, 0x5A);
  EXPECT_EQ(first, 2);  // after the PFS page 0 and the EAM page 1
  // Only pages 0 to 2 are in use, yet the count is 6 because the file grows by more than one page
  // at a time.
  EXPECT_EQ(manager.GetTotalPageCount(), 6);
  manager.ApplyChanges(kSession);
  manager.CloseDatabaseFile();

  std::vector<uint8_t> bytes = FileBytes(name);
  ASSERT_EQ(bytes.size(), 380u + 6 * 4096);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 16), "VORKANTEDATABASE");
  EXPECT_EQ(LoadLE<uint16_t>(&bytes[16]), 76);
  EXPECT_EQ(LoadLE<double>(&bytes[18]), 4.9);
  EXPECT_EQ(LoadLE<uint16_t>(&bytes[26]), 4096);
  EXPECT_EQ(LoadLE<uint16_t>(&bytes[28]), 8);
  // Offset 30 holds the page count of 6 seen above; offset 34 holds 2, the page that was
  // allocated.
  EXPECT_EQ(LoadLE<int32_t>(&bytes[30]), 6);
  EXPECT_EQ(LoadLE<int32_t>(&bytes[34]), 2);
  EXPECT_EQ(LoadLE<int32_t>(&bytes[38]), 1);  // one commit
  // 2 marks a consistent file; InterruptedOrOldFilesNeedRepair shows that 1 here makes the open
  // report that repair is needed.
  EXPECT_EQ(bytes[42], 2);
  EXPECT_EQ(bytes[43], 0);
  EXPECT_EQ(LoadLE<uint16_t>(&bytes[76]), 280);
  EXPECT_EQ(LoadLE<uint16_t>(&bytes[356]), 20);
  // The PFS page marks pages 0, 1 and 2; the EAM page says extent 0 is not full.
  const uint8_t* pfs = &bytes[380];
  // Pages follow the header directly: page n starts at 380 + n * 4096.
  const uint8_t* eam = &bytes[380 + 4096];
  EXPECT_EQ(std::string(pfs, pfs + 4), "DUDP");
  EXPECT_EQ(LoadLE<uint16_t>(pfs + 8), ptPFS);
  // Page data starts 40 bytes into each page, as page[40] == 0x5A shows below. Bits 0, 1 and 2
  // mark pages 0, 1 and 2.
  EXPECT_EQ(pfs[40], 0b111);
  EXPECT_EQ(LoadLE<uint16_t>(eam + 8), ptEAM);
  EXPECT_EQ(eam[40], 1);
  const uint8_t* page = &bytes[380 + 2 * 4096];
  EXPECT_EQ(std::string(page, page + 4), "DUDP");
  EXPECT_EQ(LoadLE<uint16_t>(page + 8), ptTableRecord);
  EXPECT_EQ(page[40], 0x5A);
  EXPECT_EQ(page[18], 0);  // stored plain
}

TEST_F(DiskPageManagerTest, ReopenKeepsPagesCountsAndObjectIds) {
  Create();
  // Object IDs start at 1 and rise by one per call; the value 3 after the reopen shows that the
  // counter reaches the file.
  EXPECT_EQ(manager.GetNextObjectID(), 1);
  EXPECT_EQ(manager.GetNextObjectID(), 2);
  int32_t a = AddPage(manager, kSession, 1);
  int32_t b = AddPage(manager, kSession, 2);
  manager.ApplyChanges(kSession);
  manager.CloseDatabaseFile();
  OpenResult opened = Open(manager, name);
  EXPECT_FALSE(opened.needsRepair);
  EXPECT_FALSE(opened.readOnly);
  EXPECT_EQ(DataByte(manager, kSession, a), 1);
  EXPECT_EQ(DataByte(manager, kSession, b), 2);
  EXPECT_EQ(manager.GetNextObjectID(), 3);
  // An empty string means the maps mark exactly the listed pages, plus map pages, as used.
  EXPECT_EQ(IntegrityProblem(manager, {a, b}), "");
  // A clean close leaves no rollback journal beside the file.
  EXPECT_FALSE(std::filesystem::exists(TDUDRollbackJournal::JournalName(name)));
}

TEST_F(DiskPageManagerTest, AllocateAndFreeAcrossManyMapPages) {
  // Page size 512: 3776 pages per PFS page and 15104 per EAM page, so 40000 pages need
  // 11 PFS and 3 EAM pages.
  Create(512, 8);
  manager.SetDurable(false);
  std::set<int32_t> used;
  std::map<int32_t, uint8_t> content;
  for (int i = 0; i < 40000; ++i) {
    // Values differ from page to page, so pages that were mixed up show a wrong byte. They wrap
    // modulo 256: for example, i = 40 gives 281, which is stored as 25.
    auto value = static_cast<uint8_t>(i * 7 + 1);
    int32_t pageNo = AddPage(manager, kSession, value);
    // Allocation must never hand out a PFS or EAM page as a data page.
    ASSERT_FALSE(manager.FreeSpaceMap().IsMapPage(pageNo)) << pageNo;
    ASSERT_TRUE(used.insert(pageNo).second) << pageNo;
    content[pageNo] = value;
  }
  manager.ApplyChanges(kSession);
  EXPECT_EQ(IntegrityProblem(manager, used), "");
  Reopen();
  manager.SetDurable(false);
  // Offset 100 checks that the whole data area survived, not just its first byte.
  for (const auto& [pageNo, value] : content) ASSERT_EQ(DataByte(manager, kSession, pageNo, 100), value) << pageNo;
  EXPECT_EQ(IntegrityProblem(manager, used), "");

  // Free every other page: later allocations fill the holes before the file grows.
  for (const auto& [pageNo, value] : content)
    if (pageNo % 2 == 0) {
      manager.FreePage(kSession, pageNo);
      used.erase(pageNo);
    }
  manager.ApplyChanges(kSession);
  EXPECT_EQ(IntegrityProblem(manager, used), "");
  const int32_t total = manager.GetTotalPageCount();
  for (int i = 0; i < 1000; ++i) used.insert(AddPage(manager, kSession, 9));
  manager.ApplyChanges(kSession);
  // About 20000 freed holes take the 1000 new pages, so the page count stays the same.
  EXPECT_EQ(manager.GetTotalPageCount(), total);
  EXPECT_EQ(IntegrityProblem(manager, used), "");

  // Freeing everything shrinks the file by whole growth steps.
  for (int32_t pageNo : used) manager.FreePage(kSession, pageNo);
  manager.ApplyChanges(kSession);
  used.clear();
  EXPECT_EQ(IntegrityProblem(manager, used), "");
  EXPECT_LT(manager.GetTotalPageCount(), 8 + total / 10 + 8);
  // Cuts off every free page at the end; with nothing in use, only the 380-byte header is left.
  manager.TruncateFreeTail();
  EXPECT_EQ(manager.GetTotalPageCount(), 0);
  EXPECT_EQ(std::filesystem::file_size(name), 380u);
}

TEST_F(DiskPageManagerTest, FileShrinksOnlyOnceAWholeGrowthStepIsFree) {
  Create(512, 8);
  manager.SetDurable(false);
  std::vector<int32_t> pages;
  for (int i = 0; i < 300; ++i) pages.push_back(AddPage(manager, kSession, 1));
  manager.ApplyChanges(kSession);
  std::set<int32_t> used(pages.begin(), pages.end());
  // Free from the top down: the total only drops once total - 1 - highest reaches the step.
  while (!pages.empty()) {
    const int32_t total = manager.GetTotalPageCount();
    // For example, with a total of 320 the step is 32, so the file shrinks only once the highest
    // used page is at most 287 (320 - 1 - 287 = 32).
    const int32_t step = std::max(total / 10, 8);
    manager.FreePage(kSession, pages.back());
    used.erase(pages.back());
    pages.pop_back();
    manager.ApplyChanges(kSession);
    const int32_t highest = manager.Header().highestUsedPage;
    if (total - 1 - highest >= step) {
      EXPECT_GE(total - manager.GetTotalPageCount(), step);
      // The shrink stops above the highest used page, so no page in use is cut off.
      EXPECT_GT(manager.GetTotalPageCount(), highest);
    } else {
      EXPECT_EQ(manager.GetTotalPageCount(), total);
    }
    ASSERT_EQ(IntegrityProblem(manager, used), "") << pages.size();
  }
}

TEST_F(DiskPageManagerTest, CancelledSessionLeavesTheMapsAsTheyWere) {
  Create(512, 4);
  std::set<int32_t> used;
  for (int i = 0; i < 20; ++i) used.insert(AddPage(manager, kSession, 1));
  manager.ApplyChanges(kSession);
  const int32_t victim = *used.begin();
  // Session 2 changes a committed page, frees another and grows the file. The cancel must undo all
  // three in the maps and in the page cache.
  SetDataByte(manager, 2, victim, 77);
  manager.FreePage(2, *used.rbegin());
  for (int i = 0; i < 3000; ++i) AddPage(manager, 2, 5);  // grows the file several times
  manager.CancelChanges(2);
  EXPECT_EQ(IntegrityProblem(manager, used), "");
  // Session 1 still reads the committed byte after session 2's change is cancelled.
  EXPECT_EQ(DataByte(manager, kSession, victim), 1);
  Reopen();
  EXPECT_EQ(IntegrityProblem(manager, used), "");
}

TEST_F(DiskPageManagerTest, SingleUserMapChangesReachTheFileWithTheCommit) {
  Create(512, 8);
  std::set<int32_t> used;
  for (int i = 0; i < 20; ++i) used.insert(AddPage(manager, kSession, 1));
  manager.ApplyChanges(kSession);
  // Snapshot of the committed file, used to show that uncommitted growth touches nothing already
  // there.
  const std::vector<uint8_t> committed = FileBytes(name);
  // The file grows several times; until the commit only its size changes.
  std::set<int32_t> added;
  for (int i = 0; i < 300; ++i) added.insert(AddPage(manager, 2, 2));
  std::vector<uint8_t> bytes = FileBytes(name);
  ASSERT_GT(bytes.size(), committed.size());
  // Only the appended tail is cut off before comparing, so the header and map pages must match
  // byte for byte.
  bytes.resize(committed.size());
  EXPECT_TRUE(bytes == committed);
  manager.ApplyChanges(2);
  used.insert(added.begin(), added.end());
  EXPECT_EQ(IntegrityProblem(manager, used), "");
  // Allocations never committed are gone once the file is closed.
  for (int i = 0; i < 100; ++i) AddPage(manager, 3, 3);
  Reopen();
  EXPECT_EQ(IntegrityProblem(manager, used), "");
}

TEST_F(DiskPageManagerTest, FailedMapOperationKeepsEarlierUnwrittenChanges) {
  // Page size 512: the second PFS page is page 3776.
  Create(512, 8, testing::kVersion49);
  manager.SetDurable(false);
  std::set<int32_t> used;
  for (int i = 0; i < 4000; ++i) used.insert(AddPage(manager, kSession, 1));
  manager.ApplyChanges(kSession);
  manager.FreePage(kSession, 10);
  used.erase(10);
  manager.ApplyChanges(kSession);
  Reopen();
  // Takes page 10 again: a change of the first PFS page that only the maps in memory have.
  ASSERT_EQ(AddPage(manager, 2, 2), 10);
  used.insert(10);
  auto setSecondPfsMagic = [&](const char* magic) {
    std::fstream file(name, std::ios::in | std::ios::out | std::ios::binary);
    // 380 + 3776 * 512 is the start of page 3776, the second PFS page.
    file.seekp(380 + 3776 * 512);
    file.write(magic, 4);
  };
  setSecondPfsMagic("XXXX");
  // Page 3800 falls under the second PFS page, which now fails its check. The operation throws,
  // and the expected code is 10466.
  EXPECT_EQ(CodeOf([&] { manager.FreePageNo(3800); }), 10466);  // reads the damaged PFS page
  // The failure must not throw away the earlier, still unwritten, mark for page 10.
  EXPECT_TRUE(manager.FreeSpaceMap().IsPageUsed(10));
  setSecondPfsMagic("DUDP");
  const int32_t next = AddPage(manager, 2, 3);
  // Page 10 stays taken, so the next allocation gets another page.
  EXPECT_NE(next, 10);
  used.insert(next);
  manager.ApplyChanges(2);
  Reopen();
  EXPECT_EQ(IntegrityProblem(manager, used), "");
}

TEST_F(DiskPageManagerTest, ChangeStampWrapsPastTheTwoReservedValues) {
  EXPECT_EQ(NextChangeStamp(0), 1);
  EXPECT_EQ(NextChangeStamp(2147483644), 2147483645);
  // Stamps never reach the values above 2147483645, which the test's name calls reserved; this one
  // wraps to 0.
  EXPECT_EQ(NextChangeStamp(2147483645), 0);
  EXPECT_EQ(NextChangeStamp(kUnknownStamp), 0);

  Create();
  TDUDPage& page = manager.AllocatePage(kSession, ptTableRecord);
  page.SetStamp(2147483645);
  int32_t pageNo = page.PageNo();
  manager.ReleasePage(page);
  manager.ApplyChanges(kSession);
  std::vector<uint8_t> bytes = FileBytes(name);
  // The stamp is at byte 4 of the page. The commit stored the next stamp after 2147483645, which
  // is 0.
  EXPECT_EQ(LoadLE<int32_t>(&bytes[380 + pageNo * 4096 + 4]), 0);
}

TEST_F(DiskPageManagerTest, CommitReplacesAStaleCachedCopy) {
  Create();
  int32_t pageNo = AddPage(manager, kSession, 1);
  manager.ApplyChanges(kSession);
  // Session 2's read brings the committed page into the cache that sessions share.
  EXPECT_EQ(DataByte(manager, 2, pageNo), 1);  // now in the shared cache
  SetDataByte(manager, kSession, pageNo, 2);
  manager.ApplyChanges(kSession);
  // Session 1's commit must replace the cached copy, or session 2 would still read 1.
  EXPECT_EQ(DataByte(manager, 2, pageNo), 2);
  Reopen();
  EXPECT_EQ(DataByte(manager, 2, pageNo), 2);
}

TEST_F(DiskPageManagerTest, PageNumberErrors) {
  Create();
  int32_t pageNo = AddPage(manager, kSession, 1);
  manager.ApplyChanges(kSession);
  Reopen();  // the page type is checked when a page is read from the file
  struct Case {
    const char* what;
    std::function<void()> action;
    int32_t code;
  };
  // The file has 6 pages (0 to 5), so page 6 is the first past the end. CodeOf yields the error
  // code an action throws, or 0 when it throws none.
  const Case cases[] = {
      {"page -1", [&] { manager.GetPage(kSession, -1, kAnyPageType); }, 10471},
      {"beyond the file", [&] { manager.GetPage(kSession, 6, kAnyPageType); }, 30430},
      {"fetch a map page", [&] { manager.GetPage(kSession, 0, kAnyPageType); }, 30434},
      {"free a map page", [&] { manager.FreePageNo(1); }, 30434},
      {"wrong type", [&] { manager.GetPage(kSession, pageNo, ptTableIndex); }, 20153},
      {"free a free page", [&] { manager.FreePageNo(pageNo + 1); }, 30427},
      {"create while open", [&] { manager.CreateDatabaseFile(name, "", 0, 8, 4096); }, 10461},
      {"open while open", [&] { Open(manager, name); }, 10462},
      {"tiny page size", [&] { TDUDDiskPageManager().CreateDatabaseFile(dir.File("x"), "", 0, 8, 40); }, 10472},
      {"unknown cipher", [&] { TDUDDiskPageManager().CreateDatabaseFile(dir.File("x"), "pw", 9, 8, 4096); }, 10473},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeOf(c.action), c.code) << c.what;
  // None of the failed actions damaged the page or left the manager unusable.
  EXPECT_EQ(DataByte(manager, kSession, pageNo), 1);
}

TEST_F(DiskPageManagerTest, DatabaseAppendedToAnotherFileIsFoundBySignature) {
  Create();
  int32_t pageNo = AddPage(manager, kSession, 42);
  manager.ApplyChanges(kSession);
  manager.CloseDatabaseFile();
  // 12000 bytes in front put the signature across the first two scan blocks.
  std::vector<uint8_t> bytes(9990, 'x');
  std::vector<uint8_t> database = FileBytes(name);
  bytes.insert(bytes.end(), database.begin(), database.end());
  testing::WriteFileBytes(name, bytes);
  Open(manager, name);
  // The 9990 bytes in front of the database become its base offset, and page positions are counted
  // from there.
  EXPECT_EQ(manager.BaseOffset(), 9990u);
  EXPECT_EQ(DataByte(manager, kSession, pageNo), 42);
  int32_t added = AddPage(manager, kSession, 43);
  manager.ApplyChanges(kSession);
  // Pages added after the found offset are still in place after the reopen.
  Reopen();
  EXPECT_EQ(DataByte(manager, kSession, added), 43);
  EXPECT_EQ(IntegrityProblem(manager, {pageNo, added}), "");
}

TEST_F(DiskPageManagerTest, ReadOnlyFileOpensReadOnly) {
  Create();
  int32_t pageNo = AddPage(manager, kSession, 7);
  manager.ApplyChanges(kSession);
  EXPECT_EQ(manager.GetNextObjectID(), 1);
  manager.CloseDatabaseFile();
  // Sets the operating system's read-only flag on the file itself.
  ASSERT_TRUE(os::SetFileReadOnly(name, true));
  std::vector<uint8_t> before = FileBytes(name);

  // With the file read-only, the open falls back to read-only access and does not share the file
  // with other processes.
  OpenResult opened = Open(manager, name, "", true);
  EXPECT_TRUE(opened.readOnly);
  EXPECT_FALSE(opened.multiUser);
  EXPECT_EQ(DataByte(manager, kSession, pageNo), 7);
  int32_t id = manager.GetNextObjectID();
  EXPECT_GE(id, 2);
  // The ID only has to be above 1, the last one handed out before the close, and below 10002. The
  // file must not change.
  EXPECT_LT(id, 2 + 10000);
  // A read-only open refuses any allocation.
  EXPECT_EQ(CodeOf([&] { AddPage(manager, kSession, 1); }), 10467);
  manager.CloseDatabaseFile();
  EXPECT_EQ(FileBytes(name), before);
}

TEST_F(DiskPageManagerTest, MultiUserReaderSeesAnotherProcessCommit) {
  Create();
  int32_t pageNo = AddPage(manager, kSession, 1);
  manager.ApplyChanges(kSession);
  manager.CloseDatabaseFile();
  TDUDDiskPageManager other;
  Open(manager, name, "", true);
  OpenResult opened = Open(other, name, "", true);
  // A second manager on the same file in the same process takes part as another process would.
  ASSERT_TRUE(opened.multiUser);
  EXPECT_EQ(DataByte(other, kSession, pageNo), 1);  // cached there now
  SetDataByte(manager, kSession, pageNo, 2);
  manager.ApplyChanges(kSession);
  // The other manager must notice the commit and drop its cached copy.
  EXPECT_EQ(DataByte(other, kSession, pageNo), 2);
  int32_t grown = AddPage(manager, kSession, 5);
  for (int i = 0; i < 10; ++i) grown = AddPage(manager, kSession, 5);  // grows the file
  manager.ApplyChanges(kSession);
  // The other manager must see pages past the page count it read when it opened.
  EXPECT_EQ(DataByte(other, kSession, grown), 5);
  // The other process allocates past what this one last read of the header.
  int32_t added = AddPage(other, kSession, 3);
  other.ApplyChanges(kSession);
  int32_t mine = AddPage(manager, kSession, 4);
  manager.ApplyChanges(kSession);
  // This manager last read the header before the other allocated, yet it must not hand out the
  // same page.
  EXPECT_NE(added, mine);
  EXPECT_EQ(DataByte(manager, kSession, added), 3);
}

TEST_F(DiskPageManagerTest, DatabaseLockIsCountedAndBoundedBetweenProcesses) {
  Create();
  manager.CloseDatabaseFile();
  TDUDDiskPageManager other;
  Open(manager, name, "", true);
  Open(other, name, "", true);
  // Bounds the other manager's waiting for a lock, so its blocked allocation fails instead of
  // waiting on.
  other.SetLockRetry(3, 1);
  ASSERT_TRUE(manager.TryLockDatabase());
  ASSERT_TRUE(manager.TryLockDatabase());
  // Two TryLockDatabase calls need two UnlockDatabase calls before other can get the lock.
  EXPECT_EQ(CodeOf([&] { AddPage(other, kSession, 1); }), 20231);
  manager.UnlockDatabase();
  EXPECT_FALSE(other.TryLockDatabase());  // still held once
  manager.UnlockDatabase();
  EXPECT_TRUE(other.TryLockDatabase());
  other.UnlockDatabase();
  ASSERT_TRUE(manager.TryLockAllTables());
  EXPECT_FALSE(other.TryLockAllTables());
  manager.UnlockAllTables();
  EXPECT_TRUE(other.TryLockAllTables());

  int32_t pageNo = AddPage(manager, kSession, 1);
  manager.ApplyChanges(kSession);
  // A lock covers a single byte of a page; byte 101 stays free.
  ASSERT_TRUE(manager.TryLockPageByte(pageNo, 100));
  EXPECT_TRUE(other.IsPageByteLocked(pageNo, 100));
  EXPECT_FALSE(other.IsPageByteLocked(pageNo, 101));
  EXPECT_FALSE(other.TryLockPageByte(pageNo, 100));
  manager.UnlockPageByte(pageNo, 100);
  EXPECT_TRUE(other.TryLockPageByte(pageNo, 100));
  // Byte offsets run from 0 to 4095 on 4096-byte pages, so 4096 is refused.
  EXPECT_EQ(CodeOf([&] { other.TryLockPageByte(pageNo, 4096); }), 10476);
}

TEST_F(DiskPageManagerTest, InterruptedOrOldFilesNeedRepair) {
  Create(4096, 8, testing::kVersion49);
  manager.CloseDatabaseFile();
  const std::vector<uint8_t> good = FileBytes(name);
  struct Case {
    const char* what;
    size_t offset;
    std::vector<uint8_t> bytes;
    bool needsRepair;
  };
  std::vector<uint8_t> oldVersion(8);
  // A format version of 2.5, stored in the 8-byte little-endian field at offset 18.
  StoreLE(oldVersion.data(), 2.5);
  const Case cases[] = {
      {"consistent", 42, {2}, false},
      {"commit under way", 42, {1}, true},
      {"old format version", 18, oldVersion, true},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> bytes = good;
    // Each case patches one field of the good file and rewrites it before opening.
    std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<ptrdiff_t>(c.offset));
    testing::WriteFileBytes(name, bytes);
    EXPECT_EQ(Open(manager, name).needsRepair, c.needsRepair) << c.what;
    manager.CloseDatabaseFile();
  }
}

// A page another process added is no damage, however stale this process's page count is.
TEST_F(DiskPageManagerTest, PagesAnotherProcessAddedAreFoundNotCalledDamaged) {
  constexpr int32_t kTableID = 9;
  Create();
  manager.CloseDatabaseFile();
  TDUDDiskPageManager other;
  Open(manager, name, "", true);
  Open(other, name, "", true);
  const int32_t before = other.GetTotalPageCount();
  int32_t last = -1;
  for (int i = 0; i < 20; ++i) {
    // Each blob page built this way is a new page; Touch makes it count as changed for the commit.
    TDUDBlobPage page(manager, kSession, kTableID);
    page.Touch();
    last = page.PageNo();
  }
  manager.ApplyChanges(kSession);
  // The new pages lie at or past the page count the other manager saw when it opened.
  ASSERT_GE(last, before);
  EXPECT_EQ(CodeOf([&] { TDUDBlobPage page(other, kSession, last, kTableID); }), 0);
  // The other manager now holds pages up to the last one added, though its own count was older.
  EXPECT_TRUE(other.HoldsPages(int64_t{last} + 1));
  const int32_t outside = manager.GetTotalPageCount();
  EXPECT_FALSE(other.HoldsPages(int64_t{outside} + 1));
  // A page past the end of the file, as this manager sees it, is still refused.
  EXPECT_EQ(CodeOf([&] { TDUDBlobPage page(other, kSession, outside, kTableID); }), 10520);
}

// A transaction changing many more pages than the cache holds keeps about the cache's worth in
// memory; the rest waits in a scratch file, still the session's own: other sessions read the
// committed pages, a rollback leaves the file as it was and a commit stores every change.
TEST_F(DiskPageManagerTest, ABigTransactionSpillsItsChangedPagesAndStaysPrivate) {
  constexpr size_t kCapacity = 8;
  constexpr int kPages = 200;
  constexpr int32_t kReader = 2;
  Create(512, 4);
  std::vector<int32_t> pages;
  for (int i = 0; i < kPages; ++i) pages.push_back(AddPage(manager, kSession, 1));
  manager.ApplyChanges(kSession);
  // The cache is shrunk only after the setup commit, so only the changes made by change() must
  // spill.
  manager.SetCacheCapacity(kCapacity);
  auto change = [&](uint8_t value) {
    for (int32_t pageNo : pages) SetDataByte(manager, kSession, pageNo, value);
    for (int i = 0; i < kPages; ++i) AddPage(manager, kSession, value);
    // 200 changed and 200 new pages stay private to the session, with at most capacity + 1 of them
    // kept in memory.
    EXPECT_LE(manager.PrivatePagesInMemory(), kCapacity + 1);
    EXPECT_GT(manager.SpilledPageCount(), static_cast<size_t>(kPages));
    for (int32_t pageNo : pages) {
      // The reader session gets the committed value even while the writer's copy is spilled.
      EXPECT_EQ(DataByte(manager, kReader, pageNo), 1);
      EXPECT_EQ(DataByte(manager, kSession, pageNo), value);
    }
  };
  change(2);
  manager.CancelChanges(kSession);
  // The cancel empties the scratch file and leaves every page at its committed value.
  EXPECT_EQ(manager.SpilledPageCount(), 0u);
  for (int32_t pageNo : pages) EXPECT_EQ(DataByte(manager, kSession, pageNo), 1);
  EXPECT_EQ(IntegrityProblem(manager, {pages.begin(), pages.end()}), "");

  change(3);
  manager.ApplyChanges(kSession);
  EXPECT_EQ(manager.SpilledPageCount(), 0u);
  Reopen();
  std::set<int32_t> used(pages.begin(), pages.end());
  for (int32_t pageNo : pages) EXPECT_EQ(DataByte(manager, kSession, pageNo), 3);
  int added = 0;
  // Finds the pages allocated by the committed change(3): used ordinary pages not in `pages`. The
  // cancelled change(2) must add none.
  for (int32_t pageNo = 0; pageNo < manager.GetTotalPageCount(); ++pageNo) {
    if (!manager.IsOrdinaryPage(pageNo) || used.count(pageNo) > 0 || !manager.FreeSpaceMap().IsPageUsed(pageNo))
      continue;
    EXPECT_EQ(DataByte(manager, kSession, pageNo), 3);
    used.insert(pageNo);
    ++added;
  }
  EXPECT_EQ(added, kPages);
  EXPECT_EQ(IntegrityProblem(manager, used), "");
}

// The file and directory changes the engine makes, in order, while the hook is installed.
class ChangeLog {
 public:
  ChangeLog() {
    // Records every change and lets each one through by returning an empty fault.
    os::SetFileFaultHook([this](os::FileChange change, const std::string& name, uint64_t, size_t) {
      changes.push_back({change, name});
      return os::FileFault{};
    });
  }
  // Removes the hook, so later tests run without it.
  ~ChangeLog() { os::SetFileFaultHook({}); }
  // Copies are forbidden because the installed hook captures this object's address.
  ChangeLog(const ChangeLog&) = delete;
  ChangeLog& operator=(const ChangeLog&) = delete;

  // The position of the first change of the kind to the file; -1 when there is none.
  ptrdiff_t First(os::FileChange change, const std::string& name) const {
    for (size_t i = 0; i < changes.size(); ++i)
      if (changes[i].first == change && changes[i].second == name) return static_cast<ptrdiff_t>(i);
    return -1;
  }

  std::vector<std::pair<os::FileChange, std::string>> changes;
};

// A journal whose name a power cut could take away guards nothing.
TEST_F(DiskPageManagerTest, NewJournalIsInItsDirectoryBeforeTheDatabaseChanges) {
  Create();
  int32_t pageNo = AddPage(manager, kSession, 1);
  manager.ApplyChanges(kSession);
  Reopen();  // the journal went with the close
  ASSERT_FALSE(os::FileExists(TDUDRollbackJournal::JournalName(name)));
  ChangeLog log;
  SetDataByte(manager, kSession, pageNo, 2);
  manager.ApplyChanges(kSession);
  const std::string directory = std::filesystem::path(name).parent_path().string();
  const ptrdiff_t directorySync = log.First(os::FileChange::SyncDirectory, directory);
  const ptrdiff_t journalWrite = log.First(os::FileChange::Write, TDUDRollbackJournal::JournalName(name));
  const ptrdiff_t databaseWrite = log.First(os::FileChange::Write, name);
  // The directory must be synced at least once during this commit.
  ASSERT_GE(directorySync, 0);
  EXPECT_LT(journalWrite, databaseWrite);
  // The journal's directory entry is synced before the database is touched, and so is the
  // journal's first write.
  EXPECT_LT(directorySync, databaseWrite);
}

// A commit that finds the disk full fails, the transaction rolls back, and once there is room
// again the work goes on without reopening the file.
TEST_F(DiskPageManagerTest, CommitThatRunsOutOfSpaceRollsBackAndWorkGoesOn) {
  Create();
  const int32_t kept = AddPage(manager, kSession, 1);
  manager.ApplyChanges(kSession);
  // The file size after the first commit is the room the fault hook allows.
  const uint64_t room = std::filesystem::file_size(name);
  SetDataByte(manager, kSession, kept, 2);
  // Twelve new pages need more room than the file has, so the commit must write beyond `room`.
  for (int i = 0; i < 12; ++i) AddPage(manager, kSession, 7);  // past the end: needs new room
  const std::string database = name;
  os::SetFileFaultHook([&](os::FileChange change, const std::string& file, uint64_t offset, size_t count) {
    // Only writes that end past `room` fail, with ENOSPC, so the journal and writes inside the old
    // size still succeed.
    const bool grows = change == os::FileChange::Write && offset + count > room;
    return file == database && grows ? os::FileFault{ENOSPC, 0} : os::FileFault{};
  });
  EXPECT_EQ(CodeOf([&] { manager.ApplyChanges(kSession); }), 10464);
  // What is left of the transaction cannot be committed as if it were whole.
  EXPECT_EQ(CodeOf([&] { manager.ApplyChanges(kSession); }), 30986);
  manager.CancelChanges(kSession);
  // After the cancel, the page committed earlier reads 1 again, not the 2 from the failed
  // transaction.
  EXPECT_EQ(DataByte(manager, kSession, kept), 1);
  // With the hook removed, the same open manager commits new work below.
  os::SetFileFaultHook({});

  SetDataByte(manager, kSession, kept, 3);
  const int32_t added = AddPage(manager, kSession, 4);
  manager.ApplyChanges(kSession);
  Reopen();
  EXPECT_EQ(DataByte(manager, kSession, kept), 3);
  EXPECT_EQ(DataByte(manager, kSession, added), 4);
  EXPECT_EQ(IntegrityProblem(manager, {kept, added}), "");
}

}  // namespace
}  // namespace dud
