/*
 * Tests the compressed BLOB stream on top of an in-memory stream by writing pattern bytes, reading
 * them back, reopening the stored form from the stream's descriptor, and checking its error codes
 * through CodeOf. Some tests read the stored form directly. It is a chain of blocks, each behind a
 * 20-byte header. The header holds the compressed size as an int32 at byte 0, the uncompressed
 * size as an int32 at byte 4, a checked value at byte 8, and at byte 12 an int64 offset to the
 * next header, equal to 20 plus the compressed size. The damage tests alter these fields and
 * expect each fault to surface as its own error code.
 */
#include "engine/storage/blobs/compressed_blob_stream.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/blobs/compression.h"
#include "engine/storage/streams/memory_stream.h"
#include "engine/testing/error_capture.h"

namespace dud {
namespace {

using testing::CodeOf;

// Compressible but not trivial: text-like bytes with a slow drift.
std::vector<uint8_t> Pattern(size_t size, uint8_t seed = 3) {
  std::vector<uint8_t> bytes(size);
  // Each byte is a letter that advances 7 places per byte modulo 26 and drifts by one every 1000
  // bytes. With the default seed 3, byte 0 is 'd' ((0 + 3) % 26 = 3) and byte 1 is 'k' ((7 + 3) %
  // 26 = 10).
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>('a' + (i * 7 + seed + i / 1000) % 26);
  return bytes;
}

std::vector<uint8_t> ReadAll(TDUDStream& stream, int64_t step = 4096) {
  // The buffer is sized from Size(), so the whole stream is read back and not just what follows
  // the current position.
  std::vector<uint8_t> bytes(static_cast<size_t>(stream.Size()));
  stream.SetPosition(0);
  for (int64_t done = 0; done < stream.Size();) {
    const int64_t read = stream.Read(bytes.data() + done, std::min(step, stream.Size() - done));
    EXPECT_GT(read, 0);
    // A read of zero or less has already failed the EXPECT_GT; the break keeps such a stream from
    // looping forever.
    if (read <= 0) break;
    done += read;
  }
  return bytes;
}

TDUDBlobStreamDescriptor Descriptor(uint8_t algorithm, int32_t blockSize = 1000, uint8_t level = 6) {
  TDUDBlobStreamDescriptor descriptor;
  descriptor.Algorithm = algorithm;
  // The level is forced to 0 for an uncompressed stream, whatever level the caller passes.
  descriptor.Level = algorithm == kCompressionNone ? 0 : level;
  descriptor.BlockSize = blockSize;
  return descriptor;
}

// Opens the stored form again, as an owner does from its kept descriptor.
std::vector<uint8_t> Reopened(TDUDStream& underlying, const TDUDBlobStreamDescriptor& descriptor) {
  // The third argument is false here and wherever a test opens an existing stored form, and true
  // where a test writes a new one.
  TDUDCompressedBLOBStream reopened(underlying, descriptor, false);
  EXPECT_EQ(reopened.Size(), descriptor.UncompressedSize);
  // Reading in steps of 333 makes reads start and end at odd points inside the 1000-byte blocks.
  return ReadAll(reopened, 333);
}

class EveryAlgorithm : public ::testing::TestWithParam<uint8_t> {};

TEST_P(EveryAlgorithm, RoundTripsAcrossBlockBoundariesInAnyWriteSteps) {
  // The sizes cover one byte, one short of a block, exactly one block, one past a block, and many
  // blocks.
  for (size_t size : {size_t{1}, size_t{999}, size_t{1000}, size_t{1001}, size_t{25000}}) {
    for (size_t step : {size_t{97}, size_t{700}, size_t{4096}}) {
      TDUDMemoryStream underlying;
      // The four leading bytes, together with StartPosition 4, check that every block offset is
      // taken relative to the start position and not to byte 0.
      underlying.Write("head", 4);  // the stored form starts behind other bytes
      TDUDBlobStreamDescriptor descriptor = Descriptor(GetParam());
      descriptor.StartPosition = 4;
      TDUDCompressedBLOBStream stream(underlying, descriptor, true);
      const auto data = Pattern(size);
      for (size_t done = 0; done < size; done += step)
        ASSERT_EQ(stream.Write(data.data() + done, static_cast<int64_t>(std::min(step, size - done))),
                  static_cast<int64_t>(std::min(step, size - done)));
      ASSERT_EQ(stream.Size(), static_cast<int64_t>(size));
      EXPECT_EQ(ReadAll(stream), data) << size << " in steps of " << step;
      EXPECT_EQ(Reopened(underlying, stream.Descriptor()), data) << size << " in steps of " << step;
      // The block count is the size divided by 1000 and rounded up, so 1001 bytes give 2 blocks
      // and 25000 give 25. An uncompressed stream keeps no blocks, so its count is 0.
      const int64_t blocks = GetParam() == kCompressionNone ? 0 : static_cast<int64_t>((size + 999) / 1000);
      EXPECT_EQ(stream.Descriptor().BlockCount, blocks);
    }
  }
}

TEST_P(EveryAlgorithm, SetSizeShrinksAndGrowsWithZeros) {
  TDUDMemoryStream underlying;
  TDUDCompressedBLOBStream stream(underlying, Descriptor(GetParam()), true);
  const auto data = Pattern(5500);
  stream.Write(data.data(), 5500);
  // The sizes cut inside the last block, in the middle of the data, down to nothing, and to a
  // single byte.
  for (int64_t size : {int64_t{5000}, int64_t{2345}, int64_t{0}, int64_t{1}}) {
    TDUDMemoryStream copy;
    // Each size gets a fresh stream, because shrinking discards data that a later, larger size
    // would need.
    TDUDCompressedBLOBStream target(copy, Descriptor(GetParam()), true);
    target.Write(data.data(), 5500);
    target.SetSize(size);
    EXPECT_EQ(ReadAll(target), std::vector<uint8_t>(data.begin(), data.begin() + size)) << size;
    EXPECT_EQ(Reopened(copy, target.Descriptor()), std::vector<uint8_t>(data.begin(), data.begin() + size));
    // Growing by 1500 bytes must add zeros after the kept bytes, and the appended "tail" must
    // follow those zeros once the stream is reopened.
    target.SetSize(size + 1500);
    auto expected = std::vector<uint8_t>(data.begin(), data.begin() + size);
    expected.resize(static_cast<size_t>(size) + 1500, 0);
    EXPECT_EQ(ReadAll(target), expected) << size;
    target.Seek(0, soEnd);
    target.Write("tail", 4);
    expected.insert(expected.end(), {'t', 'a', 'i', 'l'});
    EXPECT_EQ(Reopened(copy, target.Descriptor()), expected) << size;
  }
}

INSTANTIATE_TEST_SUITE_P(Algorithms, EveryAlgorithm,
                         ::testing::Values(kCompressionNone, kCompressionZlib, kCompressionBzip),
                         [](const auto& info) { return std::string(CompressionAlgorithmName(info.param)); });

TEST(CompressedBLOBStream, CutsIntoBlocksOfTheBlockSizeWithChainedHeaders) {
  TDUDMemoryStream underlying;
  // Block size 0 selects the default of 102400 bytes. Level 0 is accepted because zlib allows it.
  TDUDCompressedBLOBStream stream(underlying, Descriptor(kCompressionZlib, 0, 0), true);
  EXPECT_EQ(stream.BlockSize(), 102400);
  const auto data = Pattern(250000);
  stream.Write(data.data(), 250000);
  ASSERT_EQ(stream.BlockCount(), 3);
  int64_t position = 0;
  int64_t compressed = 0;
  // 250000 bytes split as 102400 + 102400 + 45200, so the last block holds the remainder.
  for (int32_t expected : {102400, 102400, 45200}) {
    underlying.SetPosition(position);
    uint8_t header[20];
    underlying.Read(header, 20);
    EXPECT_EQ(LoadLE<int32_t>(header + 4), expected);
    // The next-header offset is the 20-byte header plus the compressed size, so the headers form a
    // chain with no gaps.
    EXPECT_EQ(LoadLE<int64_t>(header + 12), 20 + LoadLE<int32_t>(header));
    compressed += LoadLE<int32_t>(header);
    // After three steps the position is the total stored size, and the sum of the compressed
    // fields alone is CompressedSize.
    position += LoadLE<int64_t>(header + 12);
  }
  EXPECT_EQ(stream.CompressedSize(), compressed);
  EXPECT_EQ(stream.StoredSize(), position);
}

TEST(CompressedBLOBStream, OnlyAppendsAndZeroFillsAGapBeforeAWrite) {
  TDUDMemoryStream underlying;
  TDUDCompressedBLOBStream stream(underlying, Descriptor(kCompressionZlib, 64), true);
  const auto data = Pattern(100);
  stream.Write(data.data(), 100);
  stream.SetPosition(5);
  // A write that starts inside bytes already written stores nothing and returns 0, because the
  // stream only appends.
  EXPECT_EQ(stream.Write("0123456789", 10), 0);
  // Seeking before the start leaves the position at 0.
  EXPECT_EQ(stream.Seek(-5, soBeginning), 0);
  stream.SetPosition(120);
  // Writing at 120 in a 100-byte stream first fills bytes 100 to 119 with zeros, giving 130 bytes
  // in all.
  EXPECT_EQ(stream.Write("0123456789", 10), 10);
  EXPECT_EQ(stream.Size(), 130);
  auto expected = data;
  expected.resize(120, 0);
  for (char c : std::string("0123456789")) expected.push_back(static_cast<uint8_t>(c));
  EXPECT_EQ(ReadAll(stream), expected);
}

TEST(CompressedBLOBStream, ShrinkingToWholeBlocksKeepsTheUnderlyingSize) {
  TDUDMemoryStream underlying;
  TDUDCompressedBLOBStream stream(underlying, Descriptor(kCompressionZlib), true);
  const auto data = Pattern(3500);
  stream.Write(data.data(), 3500);
  const int64_t stored = underlying.Size();
  // With 1000-byte blocks, 2000 is a block boundary. Two whole blocks remain and the underlying
  // stream keeps its size.
  stream.SetSize(2000);
  EXPECT_EQ(underlying.Size(), stored);
  EXPECT_EQ(stream.BlockCount(), 2);
  // 1500 cuts inside the second block, which is stored again in smaller form, so the underlying
  // stream shrinks while the block count stays 2.
  stream.SetSize(1500);
  EXPECT_LT(underlying.Size(), stored);
  EXPECT_EQ(stream.BlockCount(), 2);
}

TEST(CompressedBLOBStream, BzipAtLevelZeroCannotStoreAValue) {
  TDUDMemoryStream underlying;
  TDUDCompressedBLOBStream stream(underlying, Descriptor(kCompressionBzip, 1000, 0), true);
  // bzip2 cannot work at level 0, so the first write fails with 10085.
  EXPECT_EQ(CodeOf([&] { stream.Write("x", 1); }), 10085);
}

TEST(CompressedBLOBStream, APlainStreamMustHoldItsStatedSize) {
  TDUDMemoryStream underlying;
  underlying.Write("short", 5);
  TDUDBlobStreamDescriptor descriptor = Descriptor(kCompressionNone);
  descriptor.StartPosition = 1;
  // From StartPosition 1 the underlying stream holds only 4 bytes, so a stated size of 5 fails,
  // and so does INT64_MAX.
  for (int64_t size : {int64_t{5}, INT64_MAX}) {
    descriptor.UncompressedSize = size;
    EXPECT_EQ(CodeOf([&] { TDUDCompressedBLOBStream(underlying, descriptor, false); }), 10081) << size;
  }
}

// Damage to one block fails the reads that need that block, and only those.
TEST(CompressedBLOBStream, ADamagedBlockFailsOnlyItsOwnReads) {
  struct Damage {
    const char* what;
    std::function<void(uint8_t* header, uint8_t* data)> apply;
    int32_t code;
  };
  // Each damage hits the middle block of three, so reads of the first and third blocks must still
  // succeed.
  const Damage damages[] = {
      {"compressed bytes", [](uint8_t*, uint8_t* data) { data[3] ^= 0xFF; }, 10087},
      {"stated size above the block size", [](uint8_t* header, uint8_t*) { StoreLE<int32_t>(header + 4, 2000); }, 10088},
      {"stated size below the real one", [](uint8_t* header, uint8_t*) { StoreLE<int32_t>(header + 4, 999); }, 10088},
      {"checksum", [](uint8_t* header, uint8_t*) { header[8] ^= 1; }, 10089},
      {"compressed size beyond the stream", [](uint8_t* header, uint8_t*) { StoreLE<int32_t>(header, 1 << 30); }, 10086},
  };
  for (const Damage& damage : damages) {
    TDUDMemoryStream underlying;
    TDUDCompressedBLOBStream writer(underlying, Descriptor(kCompressionZlib), true);
    const auto data = Pattern(3000);
    writer.Write(data.data(), 3000);
    const TDUDBlobStreamDescriptor descriptor = writer.Descriptor();

    // Damage the middle block of a copy of the stored form.
    std::vector<uint8_t> stored = ReadAll(underlying);
    // The first header's next-header field gives where the second block begins.
    const int64_t second = LoadLE<int64_t>(stored.data() + 12);
    // The damage function gets the second header and the compressed bytes that follow its 20
    // header bytes.
    damage.apply(stored.data() + second, stored.data() + second + 20);
    TDUDMemoryStream damaged;
    damaged.Write(stored.data(), static_cast<int64_t>(stored.size()));

    TDUDCompressedBLOBStream reader(damaged, descriptor, false);
    std::vector<uint8_t> bytes(1000);
    reader.SetPosition(0);
    EXPECT_EQ(reader.Read(bytes.data(), 1000), 1000) << damage.what;
    EXPECT_EQ(bytes, std::vector<uint8_t>(data.begin(), data.begin() + 1000));
    // Position 1500 lies in the damaged second block, and position 2000 is the start of the intact
    // third block.
    reader.SetPosition(1500);
    EXPECT_EQ(CodeOf([&] { reader.Read(bytes.data(), 10); }), damage.code) << damage.what;
    reader.SetPosition(2000);
    EXPECT_EQ(reader.Read(bytes.data(), 1000), 1000) << damage.what;
    EXPECT_EQ(bytes, std::vector<uint8_t>(data.begin() + 2000, data.end()));
  }
}

TEST(CompressedBLOBStream, DamagedHeaderChainsAreRefusedWithoutLooping) {
  TDUDMemoryStream underlying;
  TDUDCompressedBLOBStream writer(underlying, Descriptor(kCompressionZlib), true);
  const auto data = Pattern(3000);
  writer.Write(data.data(), 3000);
  TDUDBlobStreamDescriptor descriptor = writer.Descriptor();

  TDUDBlobStreamDescriptor tooMany = descriptor;
  // A block count of 2^40 fails with 10082 when the stream is opened, before any read.
  tooMany.BlockCount = int64_t{1} << 40;
  EXPECT_EQ(CodeOf([&] { TDUDCompressedBLOBStream(underlying, tooMany, false); }), 10082);

  // An offset from the file is checked before it is added: past the first header the largest
  // ones would overflow.
  const int64_t second = LoadLE<int64_t>(ReadAll(underlying).data() + 12);
  // Each bad next-header offset is put first into the first header and then into the second. The
  // values are zero, which makes no progress; a negative value, which points backwards; 19, which
  // is shorter than a header; one past the end; and INT64_MAX, which would overflow when added to
  // the second block's position. Each must fail at open with 10520.
  for (int64_t header : {int64_t{0}, second})
    for (int64_t offset : {int64_t{0}, int64_t{-40}, int64_t{19}, underlying.Size() + 1, INT64_MAX}) {
      TDUDMemoryStream damaged;
      std::vector<uint8_t> stored = ReadAll(underlying);
      StoreLE<int64_t>(stored.data() + header + 12, offset);
      damaged.Write(stored.data(), static_cast<int64_t>(stored.size()));
      EXPECT_EQ(CodeOf([&] { TDUDCompressedBLOBStream(damaged, descriptor, false); }), 10520)
          << header << " " << offset;
    }
}

}  // namespace
}  // namespace dud
