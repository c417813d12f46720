/*
 * Tests the page list against real files in a per-process directory under the system temporary
 * path: the exact byte layout of a saved list, the compressed record form, save-and-load round
 * trips in both modes, saves that fail part way under injected file faults, and files that are cut
 * short or altered in one field.
 */
#include "platform/print/page_list.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/os/file_faults.h"

namespace print {
namespace {

class PageListFile : public ::testing::Test {
 protected:
  // The process id keeps concurrent test runs out of each other's directory; the destructor
  // removes it with everything written there.
  PageListFile()
      : directory_(std::filesystem::temp_directory_path() / ("page_list_test_" + std::to_string(getpid()))) {
    std::filesystem::create_directories(directory_);
  }
  ~PageListFile() override { std::filesystem::remove_all(directory_); }

  std::string Path(const std::string& name) const { return (directory_ / name).string(); }

  static std::vector<uint8_t> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  // Little-endian u32 read; the top byte is widened before its shift so bit 31 cannot overflow an
  // int.
  static uint32_t Load32(const std::vector<uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24;
  }

  // Sizes 300, 3 and 1000 make every record offset in the layout test easy to compute.
  static std::vector<std::vector<uint8_t>> ThreePictures() {
    return {std::vector<uint8_t>(300, 1), {2, 3, 4}, std::vector<uint8_t>(1000, 5)};
  }
  static void AddAll(TPageList& list, const std::vector<std::vector<uint8_t>>& pictures) {
    for (const auto& picture : pictures) list.AddPage(picture);
    list.Finish();
  }

 private:
  std::filesystem::path directory_;
};

TEST_F(PageListFile, SavedFileHasTheHeaderAndRecordsInTheirPlaces) {
  TPageList list;
  AddAll(list, ThreePictures());
  list.SaveToFile(Path("three.zrp"));
  const std::vector<uint8_t> file = ReadFile(Path("three.zrp"));

  // 128 header bytes, 12 bytes of overhead per record and 300 + 3 + 1000 picture bytes: 1467 in
  // all.
  ASSERT_EQ(file.size(), 128U + 3 * 12 + 300 + 3 + 1000);
  EXPECT_EQ(file[0] | file[1] << 8, 3);
  EXPECT_EQ(file[2] | file[3] << 8, 309);
  EXPECT_EQ(Load32(file, 8), 3U);
  EXPECT_EQ(file[25], 0);
  // The last four bytes point at the third record: page number 3, its end is the file's end.
  const uint32_t third = Load32(file, file.size() - 4);
  // Record 1 spans 128 .. 439 (12 + 300 bytes) and record 2 spans 440 .. 454 (12 + 3), so record 3
  // starts at 455.
  EXPECT_EQ(third, 128U + 12 + 300 + 12 + 3);
  EXPECT_EQ(Load32(file, third), 3U);
  EXPECT_EQ(Load32(file, third + 4), file.size());
  // Walking back from the third record through the start offsets reaches page 1 after the header.
  const uint32_t second = Load32(file, third - 4);
  EXPECT_EQ(Load32(file, second), 2U);
  // second - 4 is record 1's trailing start offset, 128, right after the header.
  EXPECT_EQ(Load32(file, second - 4), 128U);
}

TEST_F(PageListFile, APageOfTheSingleByteZeroIsStoredCompressedAs0x80) {
  TPageList list(true);
  list.AddPage({0});
  list.Finish();
  EXPECT_EQ(list.Stream().ReadAt(0, 128)[25], 1);
  // Page number, next offset, picture length 1, the code byte, start offset.
  const std::vector<uint8_t> record = list.Stream().ReadAt(128, 17);
  EXPECT_EQ(Load32(record, 8), 1U);
  EXPECT_EQ(record[12], 0x80);
  EXPECT_EQ(list.Page(1), std::vector<uint8_t>{0});
}

TEST_F(PageListFile, SavedPagesLoadBackAsTheyWere) {
  for (const bool compressed : {false, true}) {
    TPageList list(compressed);
    AddAll(list, ThreePictures());
    list.SaveToFile(Path("pages.zrp"));

    // Built with the opposite flag, so the loaded flag can only have come from the file.
    TPageList loaded(!compressed);
    loaded.LoadFromFile(Path("pages.zrp"));
    EXPECT_EQ(loaded.Compressed(), compressed);
    ASSERT_EQ(loaded.PageCount(), 3);
    for (int page = 1; page <= 3; ++page) EXPECT_EQ(loaded.Page(page), ThreePictures()[page - 1]) << compressed;
    // A page number past the count gives an empty picture.
    EXPECT_TRUE(loaded.Page(4).empty());
  }
}

TEST_F(PageListFile, ASaveThatFailsLeavesTheEarlierFileAsItWas) {
  TPageList earlier;
  AddAll(earlier, ThreePictures());
  earlier.SaveToFile(Path("pages.zrp"));
  const std::vector<uint8_t> before = ReadFile(Path("pages.zrp"));
  TPageList later;
  // 128 + 12 + 200000 = 200140 bytes take four 64 KiB blocks, so write index 1 fails on the second
  // block.
  AddAll(later, {std::vector<uint8_t>(200000, 7)});  // several blocks

  // The first or a later write fails, the sync of the new file fails, the directory's sync fails.
  const std::pair<os::FileChange, int> faults[] = {{os::FileChange::Write, 0},
                                                   {os::FileChange::Write, 1},
                                                   {os::FileChange::Sync, 0},
                                                   {os::FileChange::SyncDirectory, 0}};
  for (const auto& [failing, after] : faults) {
    int seen = 0;
    os::SetFileFaultHook([&, failing = failing, after = after](os::FileChange change, const std::string&, uint64_t,
                                                               size_t) {
      // Only changes of the failing kind advance seen, and the one at index `after` fails with
      // ENOSPC; every other change passes.
      return os::FileFault{change == failing && seen++ == after ? ENOSPC : 0, 10};
    });
    EXPECT_ANY_THROW(later.SaveToFile(Path("pages.zrp")));
    os::SetFileFaultHook({});
    // seen equal to after + 1 shows the save stopped at the injected fault with no further change
    // of that kind.
    EXPECT_EQ(seen, after + 1);
    // No partial file remains in any case: the catch removes it, or it was already renamed when
    // the directory sync fails.
    EXPECT_FALSE(std::filesystem::exists(Path("pages.zrp.part")));
    // Only the directory's sync comes after the new file took the name.
    if (failing != os::FileChange::SyncDirectory) {
      EXPECT_EQ(ReadFile(Path("pages.zrp")), before);
    }
  }
  // With the hook cleared, saving over the same name succeeds and the large page reads back whole.
  later.SaveToFile(Path("pages.zrp"));
  TPageList loaded;
  loaded.LoadFromFile(Path("pages.zrp"));
  EXPECT_EQ(loaded.Page(1), std::vector<uint8_t>(200000, 7));
}

TEST_F(PageListFile, DamagedOrMissingFilesAreRefusedAndTheCurrentPagesKept) {
  TPageList list;
  AddAll(list, ThreePictures());
  list.SaveToFile(Path("good.zrp"));
  const std::vector<uint8_t> good = ReadFile(Path("good.zrp"));

  const auto damaged = [&good](auto change) {
    std::vector<uint8_t> bytes = good;
    change(bytes);
    return bytes;
  };
  // Each case alters a copy of the good file: the page count is byte 8, and the first record
  // begins at 128 with its next offset at 132 and its start offset at 128 + 8 + 300.
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"shorter than a header", std::vector<uint8_t>(good.begin(), good.begin() + 100)},
      {"last record cut off", std::vector<uint8_t>(good.begin(), good.end() - 10)},
      {"another format version", damaged([](auto& b) { b[0] = 2; })},
      {"more pages than records", damaged([](auto& b) { b[8] = 4; })},
      {"a record's next offset past the end", damaged([](auto& b) { b[128 + 5] = 0x7F; })},
      {"a record's start offset wrong", damaged([](auto& b) { b[128 + 8 + 300] ^= 1; })},
  };
  // The target holds one page that every refused load must leave in place.
  TPageList target;
  target.AddPage({42});
  for (const auto& [name, bytes] : cases) {
    WriteFile(Path("bad.zrp"), bytes);
    EXPECT_THROW(target.LoadFromFile(Path("bad.zrp")), EPageFileError) << name;
    EXPECT_EQ(target.Page(1), std::vector<uint8_t>{42}) << name;
  }
  try {
    target.LoadFromFile(Path("missing.zrp"));
    FAIL();
  } catch (const EPageFileError& error) {
    EXPECT_STREQ(error.what(), "File does not exist");
  }
}

TEST_F(PageListFile, ACompressedPageWhoseCodeIsDamagedIsRefusedWhenRead) {
  TPageList list(true);
  AddAll(list, {std::vector<uint8_t>(5000, 9)});
  list.SaveToFile(Path("compressed.zrp"));
  std::vector<uint8_t> bytes = ReadFile(Path("compressed.zrp"));
  // Bytes 136 and 137 are the low half of page 1's picture length, 5000; setting both to 0xFF
  // makes it 65535.
  bytes[128 + 8] = 0xFF;  // claims a far longer picture than its code holds
  bytes[128 + 9] = 0xFF;
  WriteFile(Path("compressed.zrp"), bytes);
  TPageList loaded;
  // Loading succeeds because WalkRecords never expands a page; the damage shows only when the page
  // is read.
  loaded.LoadFromFile(Path("compressed.zrp"));
  EXPECT_THROW(loaded.Page(1), EPageFileError);
}

}  // namespace
}  // namespace print
