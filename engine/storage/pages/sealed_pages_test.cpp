// The sealed file format: a page changed, moved or written without the key is refused with the
// damaged-page error, a wrong password with its own error, and damage to a plain file is found.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "engine/crypto/block_cipher.h"
#include "engine/storage/pages/crc32.h"
#include "engine/storage/pages/disk_page_manager.h"
#include "engine/storage/pages/page_seal.h"
#include "engine/testing/disk_test_support.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::FileBytes;
using testing::ScratchDirectory;
using testing::WriteFileBytes;

constexpr int32_t kSession = 1;
constexpr uint16_t kPageSize = 1024;

size_t PageStart(int32_t pageNo) {
  return 380 + static_cast<size_t>(pageNo) * kPageSize;
}

void OpenWith(TDUDDiskPageManager& manager, const std::string& name, const std::string& password) {
  bool multiUser = false, needsRepair = false, readOnly = false;
  manager.OpenDatabaseFile(name, password, 0, multiUser, false, needsRepair, readOnly);
}

// Three record pages whose data areas are filled with 1, 2 and 3; returns their numbers.
std::vector<int32_t> CreateWithPages(const std::string& name, const std::string& password,
                                     uint8_t algorithm) {
  TDUDDiskPageManager manager;
  manager.CreateDatabaseFile(name, password, algorithm, 8, kPageSize, testing::kQuickSealed);
  std::vector<int32_t> numbers;
  for (uint8_t fill = 1; fill <= 3; ++fill) {
    TDUDPage& page = manager.AllocatePage(kSession, ptTableRecord);
    std::memset(page.Data(), fill, static_cast<size_t>(page.DataSize()));
    numbers.push_back(page.PageNo());
    manager.ReleasePage(page);
  }
  manager.ApplyChanges(kSession);
  return numbers;
}

// The fill byte of the page's data area, or -1 when the area is not filled with one value.
int FillOf(TDUDDiskPageManager& manager, int32_t pageNo) {
  TDUDPage& page = manager.GetPage(kSession, pageNo, ptTableRecord);
  const uint8_t first = page.Data()[0];
  bool same = true;
  for (int i = 0; i < page.DataSize(); ++i) same = same && page.Data()[i] == first;
  manager.ReleasePage(page);
  return same ? first : -1;
}

// A page as someone without the key would write it into the file: plain data, stored-plain
// header fields, and the checksum seal a plain sealed file would carry.
void InjectPlainPage(std::vector<uint8_t>& file, int32_t pageNo, const TDUDPageSeal::FileID& fileID) {
  std::span<uint8_t> page(file.data() + PageStart(pageNo), kPageSize);
  std::memset(page.data() + 40, 7, kPageSize - 40 - TDUDPageSeal::kSize);
  page[page_header::kEncryptedFlag] = 0;
  TDUDPageSeal(fileID, std::nullopt).SealPage(pageNo, page);
}

TDUDPageSeal::FileID FileIDOf(const std::vector<uint8_t>& file) {
  TDUDPageSeal::FileID id;
  std::memcpy(id.data(), file.data() + 44, id.size());
  return id;
}

class SealedEncryptedFile : public ::testing::TestWithParam<uint8_t> {
 protected:
  ScratchDirectory dir;
  std::string name = dir.File("sealed.dud");
};

TEST_P(SealedEncryptedFile, RefusesWrongPasswordsAndChangedMovedInjectedOrCutPages) {
  const std::vector<int32_t> pages = CreateWithPages(name, "geheim", GetParam());
  const std::vector<uint8_t> good = FileBytes(name);
  {
    TDUDDiskPageManager manager;
    OpenWith(manager, name, "geheim");
    EXPECT_EQ(manager.DataSize(), kPageSize - 40 - 16);
    for (int fill = 1; fill <= 3; ++fill) EXPECT_EQ(FillOf(manager, pages[fill - 1]), fill);
  }
  // Every page but the blank ones is stored encrypted, the maps too; nothing shows its plain bytes.
  for (int32_t pageNo : {0, 1, pages[0]}) EXPECT_EQ(good[PageStart(pageNo) + 18], 1) << pageNo;
  EXPECT_LT(std::count(good.begin() + PageStart(pages[0]) + 40, good.begin() + PageStart(pages[0] + 1), 1),
            50);

  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::string password;
    int32_t openCode;  // 0: opens, and reading the first page raises readCode
    int32_t readCode;
  };
  const Case cases[] = {
      {"wrong password", [](auto&) {}, "Geheim", 30445, 0},
      {"no password", [](auto&) {}, "", 30445, 0},
      {"flipped ciphertext bit", [&](auto& f) { f[PageStart(pages[0]) + 300] ^= 0x04; }, "geheim", 0, 31036},
      {"flipped header bit", [&](auto& f) { f[PageStart(pages[0]) + 22] ^= 0x01; }, "geheim", 0, 31036},
      {"flipped seal bit", [&](auto& f) { f[PageStart(pages[0]) + kPageSize - 1] ^= 0x80; }, "geheim", 0,
       31036},
      {"moved page",
       [&](auto& f) {
         std::copy_n(good.begin() + PageStart(pages[1]), kPageSize, f.begin() + PageStart(pages[0]));
       },
       "geheim", 0, 31036},
      {"injected plaintext page", [&](auto& f) { InjectPlainPage(f, pages[0], FileIDOf(f)); }, "geheim", 0,
       31036},
      {"changed commit counter, checksum fixed up",
       [&](auto& f) {
         f[38] ^= 0x01;
         const uint32_t crc = Crc32(Crc32(0xFFFFFFFF, std::span<const uint8_t>(f.data(), 60)),
                                    std::span<const uint8_t>(f.data() + 76, 280));
         StoreLE(f.data() + 60, crc);
       },
       "geheim", 31034, 0},
      {"damaged header", [](auto& f) { f[40] ^= 0x01; }, "geheim", 31031, 0},
      {"truncated file", [](auto& f) { f.erase(f.end() - kPageSize / 2, f.end()); }, "geheim", 10465, 0},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    c.damage(file);
    WriteFileBytes(name, file);
    TDUDDiskPageManager manager;
    if (c.openCode != 0) {
      EXPECT_EQ(CodeOf([&] { OpenWith(manager, name, c.password); }), c.openCode) << c.what;
      continue;
    }
    OpenWith(manager, name, c.password);
    EXPECT_EQ(CodeOf([&] { FillOf(manager, pages[0]); }), c.readCode) << c.what;
    EXPECT_EQ(manager.CachedPageCount(), 0u) << c.what;
    // The other pages are untouched and still read.
    EXPECT_EQ(FillOf(manager, pages[2]), 3) << c.what;
  }
}

INSTANTIATE_TEST_SUITE_P(EveryAlgorithm, SealedEncryptedFile, ::testing::Range<uint8_t>(0, 8));

class SealedPlainFile : public ::testing::Test {
 protected:
  ScratchDirectory dir;
  std::string name = dir.File("plain.dud");
};

TEST_F(SealedPlainFile, DamageToPagesMapsOrHeaderRaisesInsteadOfReadingAsData) {
  const std::vector<int32_t> pages = CreateWithPages(name, "", 0);
  const std::vector<uint8_t> good = FileBytes(name);
  EXPECT_EQ(good[PageStart(pages[0]) + 40], 1);  // plain, as the format says
  struct Case {
    const char* what;
    std::function<void(std::vector<uint8_t>&)> damage;
    std::function<void(TDUDDiskPageManager&)> action;
    int32_t code;
  };
  auto read = [&](TDUDDiskPageManager& m) { FillOf(m, pages[0]); };
  auto allocate = [&](TDUDDiskPageManager& m) {
    m.ReleasePage(m.AllocatePage(kSession, ptTableRecord));
    m.ApplyChanges(kSession);
  };
  const Case cases[] = {
      {"flipped data bit", [&](auto& f) { f[PageStart(pages[0]) + 700] ^= 0x10; }, read, 31036},
      {"page written one place off",
       [&](auto& f) {
         std::copy_n(good.begin() + PageStart(pages[1]), kPageSize, f.begin() + PageStart(pages[0]));
       },
       read, 31036},
      {"zeroed page", [&](auto& f) { std::memset(f.data() + PageStart(pages[0]), 0, kPageSize); }, read,
       20153},
      {"flipped map bit", [](auto& f) { f[PageStart(0) + 40] ^= 0x40; }, allocate, 31037},
      {"version downgraded", [](auto& f) { f[24] ^= 0x04; }, [](auto&) {}, 31031},
  };
  for (const Case& c : cases) {
    std::vector<uint8_t> file = good;
    c.damage(file);
    WriteFileBytes(name, file);
    TDUDDiskPageManager manager;
    manager.SetDurable(false);
    EXPECT_EQ(CodeOf([&] {
                OpenWith(manager, name, "");
                c.action(manager);
              }),
              c.code)
        << c.what;
  }
}

// Written by someone who knows the file: rewritten pages, stamps of freed pages, journal
// rollbacks and the header-only seal of direct-access pages all keep every seal right.
TEST_F(SealedPlainFile, TheEnginesOwnWritesKeepEverySealRight) {
  const std::vector<int32_t> pages = CreateWithPages(name, "pw", kEncryptionRijndael256);
  TDUDDiskPageManager manager;
  OpenWith(manager, name, "pw");
  TDUDPage& direct = manager.AllocatePage(kSession, ptActiveSessionList);
  direct.Encryptable = false;
  const int32_t directPage = direct.PageNo();
  manager.ReleasePage(direct);
  manager.FreePage(kSession, pages[1]);
  manager.ApplyChanges(kSession);
  const uint8_t bytes[3] = {9, 8, 7};
  manager.WritePageBytes(directPage, 100, bytes);
  manager.CloseDatabaseFile();

  OpenWith(manager, name, "pw");
  EXPECT_EQ(FillOf(manager, pages[0]), 1);
  TDUDPage& reread = manager.GetPage(kSession, directPage, ptActiveSessionList);
  EXPECT_EQ(reread.Buffer()[101], 8);
  manager.ReleasePage(reread);
  // A freed page holds nothing a reader could take for a table's.
  TDUDPage& freed = manager.GetPage(kSession, pages[1], kAnyPageType);
  EXPECT_EQ(freed.Stamp(), kUnknownStamp);
  manager.ReleasePage(freed);
}

TEST(SealedFormatChoice, RoundCountsOutsideTheBoundsAreRefused) {
  ScratchDirectory dir;
  for (uint32_t rounds : {0u, file_layout::kMaxKeyDerivationRounds + 1}) {
    TDUDDiskPageManager manager;
    EXPECT_EQ(CodeOf([&] {
                manager.CreateDatabaseFile(dir.File("x.dud"), "pw", 0, 8, kPageSize,
                                           {.Sealed = true, .KeyDerivationRounds = rounds});
              }),
              31030);
  }
}

}  // namespace
}  // namespace dud
