/*
 * Tests the page stream's switch from memory to a temporary file, and reads past the end.
 * ProcessHoldsFile lists /proc/self/fd, so the first test depends on Linux. It checks that the
 * file is already unlinked while the stream holds it open, and that it is gone once the stream is
 * destroyed.
 */
#include "platform/print/page_stream.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

namespace print {
namespace {

// Whether this process still holds the removed file open.
bool ProcessHoldsFile(const std::string& name) {
  // Each entry is a symlink to whatever the descriptor refers to. Linux appends " (deleted)" to
  // the target of a file that has been unlinked.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), error);
    if (!error && target.string() == name + " (deleted)") return true;
  }
  return false;
}

std::vector<uint8_t> Pattern(std::size_t count, uint8_t seed) {
  std::vector<uint8_t> bytes(count);
  // The value wraps modulo 256 and depends on both position and seed, so each appended block is
  // distinguishable from the others.
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed);
  return bytes;
}

TEST(PageStream, GrowingPast100000BytesContinuesInATemporaryFileThatGoesWithTheStream) {
  std::string fileName;
  {
    TPageStream stream;
    const std::vector<uint8_t> first = Pattern(60000, 1);
    const std::vector<uint8_t> second = Pattern(40000, 2);
    stream.Append(first);
    stream.Append(second);
    // 60,000 + 40,000 is exactly the limit, which is not past it.
    EXPECT_FALSE(stream.InFile()) << "exactly 100,000 bytes still fit in memory";
    const std::vector<uint8_t> third = Pattern(30000, 3);
    // This brings the end to 130,000, past the limit, so the stream moves to the file.
    stream.Append(third);
    ASSERT_TRUE(stream.InFile());
    fileName = stream.FileName();
    EXPECT_TRUE(ProcessHoldsFile(fileName));
    EXPECT_FALSE(std::filesystem::exists(fileName)) << "the file has no name anybody else could open";

    EXPECT_EQ(stream.Size(), 130000U);
    EXPECT_EQ(stream.ReadAt(0, first.size()), first);
    EXPECT_EQ(stream.ReadAt(60000, second.size()), second);
    EXPECT_EQ(stream.ReadAt(100000, third.size()), third);
    // A rewrite in place, as the header's final page count is written.
    const std::vector<uint8_t> patch = {9, 8, 7};
    stream.WriteAt(8, patch);
    EXPECT_EQ(stream.ReadAt(8, 3), patch);
  }
  EXPECT_FALSE(ProcessHoldsFile(fileName));
}

TEST(PageStream, ReadingPastTheEndIsRefused) {
  TPageStream stream;
  stream.Append(Pattern(10, 0));
  EXPECT_THROW(stream.ReadAt(5, 6), std::out_of_range);
  // 5 + 5 ends exactly at the size of 10, so this read is allowed.
  EXPECT_EQ(stream.ReadAt(5, 5).size(), 5U);
}

}  // namespace
}  // namespace print
