/*
 * Tests page encryption of version 4.9 files through the disk page manager. Every algorithm code 0
 * to 7 must round-trip, hide equal pages from each other and refuse a mistyped password, and a
 * flipped bit must fail the page's CRC. A database without a password opens with any password, a
 * page can opt out, and Transform must undo itself.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/crypto/block_cipher.h"
#include "engine/storage/pages/disk_page_manager.h"
#include "engine/testing/disk_test_support.h"
#include "engine/storage/pages/page_cipher.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::FileBytes;
using testing::ScratchDirectory;

constexpr int32_t kSession = 1;
constexpr uint16_t kPageSize = 1024;

void OpenWith(TDUDDiskPageManager& manager, const std::string& name, const std::string& password) {
  bool multiUser = false, needsRepair = false, readOnly = false;
  // The multi-user, repair and read-only outputs are discarded.
  manager.OpenDatabaseFile(name, password, 0, multiUser, false, needsRepair, readOnly);
}

// The page encryption of version 4.9 files (sealed_pages_test.cpp has the sealed format's).

// Writes two pages of identical content and returns their numbers.
std::pair<int32_t, int32_t> WriteTwinPages(TDUDDiskPageManager& manager) {
  int32_t numbers[2];
  for (int32_t& pageNo : numbers) {
    TDUDPage& page = manager.AllocatePage(kSession, ptTableRecord);
    // Each data byte holds its index modulo 256, so both pages carry the same bytes.
    for (int i = 0; i < page.DataSize(); ++i) page.Data()[i] = static_cast<uint8_t>(i);
    pageNo = page.PageNo();
    manager.ReleasePage(page);
  }
  manager.ApplyChanges(kSession);
  return {numbers[0], numbers[1]};
}

bool HoldsPattern(TDUDDiskPageManager& manager, int32_t pageNo) {
  TDUDPage& page = manager.GetPage(kSession, pageNo, ptTableRecord);
  bool same = true;
  // Compares the whole data area; one differing byte makes the result false.
  for (int i = 0; i < page.DataSize(); ++i) same = same && page.Data()[i] == static_cast<uint8_t>(i);
  manager.ReleasePage(page);
  return same;
}

std::vector<uint8_t> StoredData(const std::vector<uint8_t>& file, int32_t pageNo) {
  // The test locates page images 380 bytes into the file and skips each page's 40-byte header,
  // keeping the 984 data bytes.
  auto start = file.begin() + 380 + pageNo * kPageSize;
  return {start + 40, start + kPageSize};
}

class PageEncryptionTest : public ::testing::TestWithParam<uint8_t> {
 protected:
  ScratchDirectory dir;
  std::string name = dir.File("secret.dud");
};

TEST_P(PageEncryptionTest, RoundTripsAndHidesTheData) {
  const uint8_t algorithm = GetParam();
  std::pair<int32_t, int32_t> twins;
  {
    TDUDDiskPageManager manager;
    manager.CreateDatabaseFile(name, "geheim", algorithm, 8, kPageSize, testing::kVersion49);
    twins = WriteTwinPages(manager);
  }
  std::vector<uint8_t> file = FileBytes(name);
  EXPECT_EQ(file[43], 255);
  EXPECT_EQ(file[78], algorithm);
  const uint8_t* header = &file[380 + twins.first * kPageSize];
  // Byte 18 set and byte 20 equal to the code mark the page as stored encrypted with this
  // algorithm.
  EXPECT_EQ(header[18], 1);
  EXPECT_EQ(header[20], algorithm);
  EXPECT_EQ(LoadLE<uint16_t>(&file[380 + 8]), ptPFS);  // map pages stay plain
  // Equal pages never encrypt equally, and none shows its plain bytes.
  EXPECT_NE(StoredData(file, twins.first), StoredData(file, twins.second));
  std::vector<uint8_t> plain(kPageSize - 40);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i);
  EXPECT_NE(StoredData(file, twins.first), plain);

  TDUDDiskPageManager manager;
  // A password differing only in case, and an empty one, are both refused with 30445 before the
  // right one opens the file.
  EXPECT_EQ(CodeOf([&] { OpenWith(manager, name, "Geheim"); }), 30445);
  EXPECT_EQ(CodeOf([&] { OpenWith(manager, name, ""); }), 30445);
  OpenWith(manager, name, "geheim");
  EXPECT_TRUE(HoldsPattern(manager, twins.first));
  EXPECT_TRUE(HoldsPattern(manager, twins.second));
  // Writing the same bytes again stores them differently.
  TDUDPage& page = manager.GetPage(kSession, twins.first, ptTableRecord);
  // Marking the page dirty without changing it forces a rewrite, which draws a fresh nonce.
  page.Dirty = true;
  manager.ReleasePage(page);
  manager.ApplyChanges(kSession);
  manager.CloseDatabaseFile();
  // Compared against the image read before reopening.
  EXPECT_NE(StoredData(FileBytes(name), twins.first), StoredData(file, twins.first));
}

// Range excludes its end, so the codes are 0 to 7; code 8 is refused in the Transform test.
INSTANTIATE_TEST_SUITE_P(EveryAlgorithm, PageEncryptionTest, ::testing::Range<uint8_t>(0, 8));

class PageEncryptionDamageTest : public ::testing::Test {
 protected:
  ScratchDirectory dir;
  std::string name = dir.File("secret.dud");
};

TEST_F(PageEncryptionDamageTest, FlippedBitInAnEncryptedPageFailsItsCheck) {
  int32_t pageNo;
  {
    TDUDDiskPageManager manager;
    manager.CreateDatabaseFile(name, "pw", kEncryptionTwofish256, 8, kPageSize, testing::kVersion49);
    pageNo = WriteTwinPages(manager).first;
  }
  std::vector<uint8_t> file = FileBytes(name);
  // A bit 500 bytes into the data area; counter mode changes only that bit of the plain data,
  // which the CRC still catches.
  file[380 + pageNo * kPageSize + 40 + 500] ^= 0x10;
  testing::WriteFileBytes(name, file);
  TDUDDiskPageManager manager;
  OpenWith(manager, name, "pw");
  EXPECT_EQ(CodeOf([&] { manager.GetPage(kSession, pageNo, ptTableRecord); }), 30446);
  // The unreadable page is not left in the cache.
  EXPECT_EQ(manager.CachedPageCount(), 0u);
}

TEST_F(PageEncryptionDamageTest, UnencryptedDatabaseOpensWithAPasswordAndPagesCanOptOut) {
  int32_t pageNo;
  {
    TDUDDiskPageManager manager;
    manager.CreateDatabaseFile(name, "", 0, 8, kPageSize, testing::kVersion49);
    pageNo = WriteTwinPages(manager).first;
  }
  TDUDDiskPageManager manager;
  // The file was created without a password, yet a supplied one is accepted.
  OpenWith(manager, name, "whatever");
  EXPECT_TRUE(HoldsPattern(manager, pageNo));
  manager.CloseDatabaseFile();

  // A page its owner marks not encryptable is stored plain in an encrypted database.
  std::string other = dir.File("mixed.dud");
  manager.CreateDatabaseFile(other, "pw", kEncryptionRijndael128, 8, kPageSize, testing::kVersion49);
  TDUDPage& page = manager.AllocatePage(kSession, ptTableRecord);
  // Set before release, so the commit writes this page plain, with flag 0 and its bytes visible at
  // offset 40.
  page.Encryptable = false;
  page.Data()[0] = 0xAB;
  int32_t plainPage = page.PageNo();
  manager.ReleasePage(page);
  manager.ApplyChanges(kSession);
  manager.CloseDatabaseFile();
  std::vector<uint8_t> file = FileBytes(other);
  EXPECT_EQ(file[380 + plainPage * kPageSize + 18], 0);
  EXPECT_EQ(file[380 + plainPage * kPageSize + 40], 0xAB);
  OpenWith(manager, other, "pw");
  TDUDPage& again = manager.GetPage(kSession, plainPage, ptTableRecord);
  EXPECT_EQ(again.Data()[0], 0xAB);
  manager.ReleasePage(again);
}

TEST(PageCipher, CounterModeIsItsOwnInverseAndDependsOnNonceAndPage) {
  TDUDPageCipher cipher("pw");
  std::vector<uint8_t> plain(1000);
  for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<uint8_t>(i * 13);
  for (uint8_t algorithm = 0; algorithm < 8; ++algorithm) {
    // a, b and c differ only in nonce or page number, so each must give a distinct ciphertext.
    std::vector<uint8_t> a = plain, b = plain, c = plain;
    ASSERT_TRUE(cipher.Transform(algorithm, 1, 5, a));
    cipher.Transform(algorithm, 2, 5, b);
    cipher.Transform(algorithm, 1, 6, c);
    EXPECT_NE(a, plain);
    EXPECT_NE(a, b);
    EXPECT_NE(a, c);
    // Applying the same nonce and page again restores the plain bytes.
    cipher.Transform(algorithm, 1, 5, a);
    EXPECT_EQ(a, plain) << int(algorithm);
  }
  std::vector<uint8_t> bytes = plain;
  EXPECT_FALSE(cipher.Transform(8, 1, 5, bytes));
  // An unknown code leaves the bytes as they were.
  EXPECT_EQ(bytes, plain);
}

}  // namespace
}  // namespace dud
