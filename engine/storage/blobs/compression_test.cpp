/*
 * Tests the buffer compressor. It round-trips text-like, record-like, random, tiny and all-zero
 * inputs through every supported algorithm and level, and checks each format's leading bytes. It
 * also covers refused requests that must leave an empty output, truncated, corrupted and
 * mismatched streams, and the output limit that DecompressBuffer takes from the expected size.
 */
#include "engine/storage/blobs/compression.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace dud {
namespace {

std::vector<uint8_t> Text(size_t size) {
  const std::string phrase = "Twee koffie en een appeltaart aan tafel 7, graag met slagroom. ";
  std::vector<uint8_t> out;
  for (size_t i = 0; out.size() < size; ++i)
    out.push_back(static_cast<uint8_t>(phrase[(i * 7 + i / 13) % phrase.size()]));
  return out;
}

std::vector<uint8_t> Random(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> out(size);
  for (uint8_t& b : out) b = static_cast<uint8_t>(random());
  return out;
}

// Little-endian records: a counter, a price and padding, as record pages hold them.
std::vector<uint8_t> Records(size_t count) {
  std::vector<uint8_t> out;
  for (uint32_t i = 0; i < count; ++i) {
    // Each record is four little-endian 32-bit words, 16 bytes, so 5000 records make 80000 bytes.
    for (uint32_t word : {i, i * 250 + 99, 0u, 0xFFFFFFFFu})
      for (int b = 0; b < 4; ++b) out.push_back(static_cast<uint8_t>(word >> (8 * b)));
  }
  return out;
}

TEST(Compression, RoundTripsAtEveryAlgorithmAndLevel) {
  const struct {
    const char* name;
    std::vector<uint8_t> data;
  } inputs[] = {
      {"text", Text(100'000)}, {"records", Records(5000)}, {"random", Random(70'000, 1)},
      {"one byte", {0x41}},    {"two bytes", {0, 255}},    {"zeros", std::vector<uint8_t>(300'000, 0)},
  };
  const struct {
    uint8_t algorithm;
    int level;
  } settings[] = {{kCompressionZlib, 0}, {kCompressionZlib, 1}, {kCompressionZlib, 6}, {kCompressionZlib, 9},
                  {kCompressionBzip, 1}, {kCompressionBzip, 5}, {kCompressionBzip, 9}, {kCompressionPpm, 2},
                  {kCompressionPpm, 6}};
  for (const auto& setting : settings) {
    for (const auto& input : inputs) {
      SCOPED_TRACE(::testing::Message()
                   << input.name << " algorithm " << int(setting.algorithm) << " level " << setting.level);
      std::vector<uint8_t> packed, unpacked;
      ASSERT_TRUE(CompressBuffer(setting.algorithm, setting.level, input.data, packed));
      if (setting.algorithm == kCompressionZlib) {
        EXPECT_EQ(packed[0], 0x78);  // zlib stream header: deflate, 32 KiB window
      } else if (setting.algorithm == kCompressionPpm) {
        EXPECT_EQ((packed[1] >> 4) & 0xF, 6);  // the variant in bits 12-15 of the header word
      } else {
        // A bzip2 stream begins "BZh" followed by the block-size digit, which here equals the
        // level.
        EXPECT_EQ(std::string(packed.begin(), packed.begin() + 4), "BZh" + std::to_string(setting.level));
      }
      ASSERT_TRUE(DecompressBuffer(setting.algorithm, packed, input.data.size(), unpacked));
      EXPECT_EQ(unpacked, input.data);
    }
  }
}

TEST(Compression, ExpectedSizeOnlySizesTheOutput) {
  std::vector<uint8_t> data = Text(50'000), packed, unpacked;
  for (uint8_t algorithm : {kCompressionZlib, kCompressionBzip}) {
    ASSERT_TRUE(CompressBuffer(algorithm, 9, data, packed));
    // For an expected size of 0 the first buffer is 256 bytes and the limit 0 + 64 KiB = 65536,
    // which still fits the 50000 bytes. For 10'000'000 the first buffer is simply larger than the
    // data.
    for (size_t expected : {size_t{0}, size_t{1}, size_t{20'000}, size_t{10'000'000}}) {
      ASSERT_TRUE(DecompressBuffer(algorithm, packed, expected, unpacked)) << expected;
      EXPECT_EQ(unpacked, data);
    }
  }
}

TEST(Compression, RefusedRequestsYieldNoBuffer) {
  const std::vector<uint8_t> data = Text(1000);
  const struct {
    const char* what;
    uint8_t algorithm;
    int level;
    std::vector<uint8_t> input;
  } cases[] = {
      {"no algorithm", kCompressionNone, 5, data},
      {"ppm level 0", kCompressionPpm, 0, data},
      {"unknown algorithm", 200, 5, data},
      {"empty input", kCompressionZlib, 5, {}},
      {"bzip level 0", kCompressionBzip, 0, data},
      {"level above 9", kCompressionZlib, 10, data},
      {"negative level", kCompressionBzip, -1, data},
  };
  for (const auto& c : cases) {
    // The output starts non-empty so that the test can see it cleared on failure.
    std::vector<uint8_t> output = {1, 2, 3};
    EXPECT_FALSE(CompressBuffer(c.algorithm, c.level, c.input, output)) << c.what;
    EXPECT_TRUE(output.empty()) << c.what;
  }
  std::vector<uint8_t> packed, output = {1};
  ASSERT_TRUE(CompressBuffer(kCompressionZlib, 1, data, packed));
  // A valid zlib stream must still fail when it is declared as no algorithm, as PPM or as an
  // unknown code.
  for (uint8_t algorithm : {kCompressionNone, kCompressionPpm, uint8_t{77}}) {
    EXPECT_FALSE(DecompressBuffer(algorithm, packed, data.size(), output));
    EXPECT_TRUE(output.empty());
  }
  EXPECT_FALSE(DecompressBuffer(kCompressionZlib, {}, 10, output));
}

TEST(Compression, DamagedStreamsFailCleanly) {
  const std::vector<uint8_t> data = Records(3000);
  for (uint8_t algorithm : {kCompressionZlib, kCompressionBzip}) {
    std::vector<uint8_t> packed, output;
    ASSERT_TRUE(CompressBuffer(algorithm, 9, data, packed));
    // The cuts leave a single byte, five bytes, half the stream, and all but the last byte.
    for (size_t cut : {size_t{1}, size_t{5}, packed.size() / 2, packed.size() - 1}) {
      std::span<const uint8_t> truncated(packed.data(), cut);
      EXPECT_FALSE(DecompressBuffer(algorithm, truncated, data.size(), output))
          << int(algorithm) << " cut " << cut;
      EXPECT_TRUE(output.empty());
    }
    // Every 29th byte is flipped in turn, and each damaged stream must be refused.
    for (size_t at = 0; at < packed.size(); at += 29) {
      std::vector<uint8_t> damaged = packed;
      damaged[at] ^= 0x5A;
      EXPECT_FALSE(DecompressBuffer(algorithm, damaged, data.size(), output))
          << int(algorithm) << " at " << at;
    }
    // The other algorithm's stream and plain noise are no streams at all.
    uint8_t other = algorithm == kCompressionZlib ? kCompressionBzip : kCompressionZlib;
    EXPECT_FALSE(DecompressBuffer(other, packed, data.size(), output));
    // 4096 random bytes must not decode as a stream, even with a generous expected size.
    EXPECT_FALSE(DecompressBuffer(algorithm, Random(4096, 9), 100'000, output));
  }
}

// A tiny stream that claims a small size but unpacks to megabytes stops at the limit.
TEST(Compression, OversizedOutputIsRefusedNotAllocated) {
  const std::vector<uint8_t> zeros(4'000'000, 0);
  for (uint8_t algorithm : {kCompressionZlib, kCompressionBzip}) {
    std::vector<uint8_t> packed, output;
    ASSERT_TRUE(CompressBuffer(algorithm, 9, zeros, packed));
    ASSERT_LT(packed.size(), 10'000u);
    // With an expected size of 100 the limit is 100 + 65536 bytes, far below the 4'000'000 zeros.
    EXPECT_FALSE(DecompressBuffer(algorithm, packed, 100, output)) << int(algorithm);
    EXPECT_TRUE(output.empty());
    // 3'900'000 + 65536 = 3'965'536, still under 4'000'000, so this fails. With 3'999'000 the
    // limit passes 4'000'000 and the call succeeds.
    EXPECT_FALSE(DecompressBuffer(algorithm, packed, zeros.size() - 100'000, output)) << int(algorithm);
    EXPECT_TRUE(DecompressBuffer(algorithm, packed, zeros.size() - 1000, output)) << "within the margin";
    EXPECT_EQ(output.size(), zeros.size());
  }
}

TEST(Compression, AlgorithmNamesIgnoreCase) {
  const struct {
    const char* name;
    uint8_t code;
  } cases[] = {{"NONE", 0}, {"zlib", 1}, {"Bzip", 2}, {"ppm", 3}, {"bzip2", 0}, {"", 0}, {"ZLIB ", 0}};
  for (const auto& c : cases) EXPECT_EQ(CompressionAlgorithmFromName(c.name), c.code) << c.name;
  EXPECT_EQ(CompressionAlgorithmName(kCompressionBzip), "BZIP");
  EXPECT_EQ(CompressionAlgorithmName(kCompressionPpm), "PPM");
  EXPECT_EQ(CompressionAlgorithmName(9), "NONE");
}

}  // namespace
}  // namespace dud
