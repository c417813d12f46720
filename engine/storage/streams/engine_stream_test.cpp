/*
 * Tests the stream family. A parameterised suite runs the same checks on memory, file and
 * temporary streams: writes past the end, truncating and zero-extending with SetSize, and block
 * copies with progress and restored positions. Separate tests cover what only one kind does: a
 * memory stream adopting a memory-manager block, file creation and open failures with their error
 * codes, and the temporary stream's move to a file.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <numeric>
#include <vector>

#include "engine/core/errors.h"
#include "engine/storage/memory_manager.h"
#include "engine/storage/streams/file_stream.h"
#include "engine/storage/streams/memory_stream.h"
#include "engine/storage/streams/temporary_stream.h"
#include "engine/testing/error_capture.h"
#include "platform/os/temporary_files.h"

namespace dud {
namespace {

using testing::CodeOf;

std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(size);
  // The i / 251 term breaks the 256-byte period that i * 31 alone would have, so bytes copied from
  // a wrong offset that is a multiple of 256 still differ.
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 31 + seed + i / 251);
  return bytes;
}

// Reads the whole stream from offset 0 and leaves the position at the end. It also checks that the
// read returned every byte.
std::vector<uint8_t> Content(TDUDStream& stream) {
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
  stream.SetPosition(0);
  EXPECT_EQ(stream.Read(bytes.data(), stream.Size()), stream.Size());
  return bytes;
}

// Behaviour every engine stream shares, run against each kind.
struct StreamKind {
  const char* name;
  std::function<std::unique_ptr<TDUDStream>()> make;
};
class EveryStream : public ::testing::TestWithParam<StreamKind> {};

TEST_P(EveryStream, WritesPastTheEndFillTheGapAndReadsThereGiveNothing) {
  auto stream = GetParam().make();
  EXPECT_EQ(stream->Write("abc", 3), 3);
  // Moves to 5 on a stream of 3 bytes. The read there must give nothing, and the write must
  // zero-fill bytes 3 and 4.
  stream->Seek(2, soCurrent);
  EXPECT_EQ(stream->Position(), 5);
  uint8_t byte = 0;
  EXPECT_EQ(stream->Read(&byte, 1), 0);
  EXPECT_EQ(stream->Write("z", 1), 1);
  EXPECT_EQ(Content(*stream), (std::vector<uint8_t>{'a', 'b', 'c', 0, 0, 'z'}));
  // A negative target position is clamped to 0. From the end of the 6-byte stream, -1 gives 5.
  EXPECT_EQ(stream->Seek(-5, soBeginning), 0);
  EXPECT_EQ(stream->Seek(-1, soEnd), 5);
}

TEST_P(EveryStream, SetSizeTruncatesOrZeroExtendsAndKeepsThePositionInside) {
  auto stream = GetParam().make();
  const auto data = Pattern(100);
  stream->Write(data.data(), 100);
  // The position was 100 after the write, so shrinking to 40 pulls it back to the new end.
  stream->SetSize(40);
  EXPECT_EQ(stream->Size(), 40);
  EXPECT_EQ(stream->Position(), 40);
  stream->SetPosition(10);
  stream->SetSize(50);
  EXPECT_EQ(stream->Position(), 10);
  auto content = Content(*stream);
  EXPECT_TRUE(std::equal(data.begin(), data.begin() + 40, content.begin()));
  // Bytes 40 to 49 came from growing the stream and must all be zero.
  EXPECT_EQ(std::accumulate(content.begin() + 40, content.end(), 0), 0);
}

TEST_P(EveryStream, CopiesInBlocksWithProgressAndRestoresPositions) {
  auto source = GetParam().make();
  const auto data = Pattern(250000);
  source->Write(data.data(), static_cast<int64_t>(data.size()));
  source->SetPosition(7);
  // With 250000 bytes and blocks of 100000, the copy takes three chunks and reports 0, 40, 80, 100
  // and then the closing 100.
  source->CopyBlockSize = 100000;
  std::vector<double> progress;
  source->OnProgress = [&](TDUDStream&, double percent) { progress.push_back(percent); };

  TDUDMemoryStream target;
  // The target already holds one byte at position 1, so the copy lands after it. The source
  // position of 7 shows that CopyTo still reads from offset 0.
  target.Write("x", 1);
  source->CopyTo(target);
  EXPECT_EQ(progress, (std::vector<double>{0, 40, 80, 100, 100}));
  EXPECT_EQ(source->Position(), 7);
  EXPECT_EQ(target.Position(), 1);
  auto copied = Content(target);
  EXPECT_EQ(copied.size(), data.size() + 1);
  EXPECT_TRUE(std::equal(data.begin(), data.end(), copied.begin() + 1));

  auto part = GetParam().make();
  part->Write("old content", 11);
  // Offset 501 in the target is offset 500 of the data because of the leading byte. The stream's
  // old 11 bytes are replaced, not overwritten in place.
  part->CopyFrom(target, 1000, 501);
  EXPECT_EQ(Content(*part), std::vector<uint8_t>(data.begin() + 500, data.begin() + 1500));
  // Only 5 bytes remain past the offset, so reading 10 comes up short.
  EXPECT_EQ(CodeOf([&] { part->CopyFrom(target, 10, target.Size() - 5); }), 10148);
  // A block size of 0 is rejected before either copy touches a stream.
  part->CopyBlockSize = 0;
  EXPECT_EQ(CodeOf([&] { part->CopyTo(target); }), 10418);
  EXPECT_EQ(CodeOf([&] { part->CopyFrom(target, 1, 0); }), 10419);
}

INSTANTIATE_TEST_SUITE_P(Kinds, EveryStream,
                         ::testing::Values(
                             StreamKind{"Memory", [] { return std::unique_ptr<TDUDStream>(new TDUDMemoryStream); }},
                             StreamKind{"File", [] { return std::unique_ptr<TDUDStream>(TDUDFileStream::CreateTemporary()); }},
                             StreamKind{"Temporary",
                                        [] { return std::unique_ptr<TDUDStream>(new TDUDTemporaryStream(false)); }}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(MemoryStream, ContentIsOneMemoryManagerBlockThatItCanAdopt) {
  const int64_t baseline = MemoryManager().AllocatedBytes();
  {
    TDUDMemoryStream stream;
    void* block = MemoryManager().Allocate(4);
    std::memcpy(block, "wxyz", 4);
    stream.Adopt(block);
    EXPECT_EQ(stream.Size(), 4);
    EXPECT_EQ(stream.Position(), 0);
    EXPECT_EQ(Content(stream), (std::vector<uint8_t>{'w', 'x', 'y', 'z'}));
    stream.SetSize(0);
    // Setting the size to 0 must return the adopted block to the memory manager. The write then
    // allocates again, and the destructor frees that block.
    EXPECT_EQ(MemoryManager().AllocatedBytes(), baseline);
    stream.Write("abc", 3);
    EXPECT_GT(MemoryManager().AllocatedBytes(), baseline);
  }
  EXPECT_EQ(MemoryManager().AllocatedBytes(), baseline);
}

TEST(FileStream, CreatesOpensAndReportsFailuresWithTheirCodes) {
  // The process id keeps the file name apart from other runs at the same time.
  const std::string name = os::TemporaryDirectory() + "/DUDstream_test_" + std::to_string(getpid());
  {
    TDUDFileStream created(name, TDUDFileStream::kCreateMode);
    created.Write("hello", 5);
  }
  {
    TDUDFileStream opened(name, TDUDFileStream::OpenMode(os::FileAccess::Read, os::FileShare::DenyNone));
    EXPECT_EQ(Content(opened), (std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'}));
    // The file was opened read-only.
    EXPECT_EQ(opened.Write("x", 1), 0);  // a failing write transfers nothing and does not raise
  }
  {
    TDUDFileStream temporary(name, TDUDFileStream::kCreateMode, true);
    EXPECT_EQ(temporary.Size(), 0);  // always created anew
    // A temporary file is already gone from the directory while the stream is still open. That is
    // why the read-only open below fails with 10105.
    EXPECT_FALSE(std::filesystem::exists(name));
  }
  const int32_t readMode = TDUDFileStream::OpenMode(os::FileAccess::Read, os::FileShare::DenyNone);
  EXPECT_EQ(CodeOf([&] { TDUDFileStream(name, readMode); }), 10105);
  // The path runs through a regular file, so creating it fails with 10104.
  EXPECT_EQ(CodeOf([&] { TDUDFileStream(name + "/no/such/dir", TDUDFileStream::kCreateMode); }), 10104);
}

TEST(TemporaryStream, MovesToAFileOnlyWhenAWriteWouldPassOneMebibyte) {
  TDUDTemporaryStream stream(false);
  const auto data = Pattern(TDUDTemporaryStream::kSpillThreshold);
  // Exactly the threshold does not spill, because the check is strictly greater than the
  // threshold.
  stream.Write(data.data(), static_cast<int64_t>(data.size()));
  EXPECT_TRUE(stream.IsInMemory());
  stream.SetPosition(1000);
  // The check adds the count to the current size, not to the position. So this 1-byte overwrite at
  // 1000 on a full 1 MiB stream spills, although the size stays the same.
  EXPECT_EQ(stream.Write("!", 1), 1);  // size + 1 passes the threshold, even inside the stream
  EXPECT_FALSE(stream.IsInMemory());
  // The position carried over to the file, and the write advanced it by one.
  EXPECT_EQ(stream.Position(), 1001);
  auto expected = data;
  expected[1000] = '!';
  EXPECT_EQ(Content(stream), expected);
}

TEST(TemporaryStream, StaysInMemoryWithTheInMemoryFlag) {
  TDUDTemporaryStream stream(true);
  // With the flag, even 2 MiB and a further write stay in memory.
  stream.SetSize(TDUDTemporaryStream::kSpillThreshold * 2);
  stream.Write("x", 1);
  EXPECT_TRUE(stream.IsInMemory());
}

}  // namespace
}  // namespace dud
