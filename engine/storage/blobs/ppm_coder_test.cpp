#include "engine/storage/blobs/ppm_coder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>

#include "engine/core/value_encoding.h"

namespace dud {
namespace {

// Order lines as a till would store them in a memo: words from a small vocabulary, the frequent
// ones more often, with quantities and prices.
std::vector<uint8_t> TextSample(size_t size, uint32_t seed) {
  static const char* const kWords[] = {
      "de",   "koffie", "met",    "het",        "melk",     "een",      "thee",    "tafel",   "voor",
      "en",   "ober",   "soep",   "van",        "dag",      "broodje",  "kaas",    "ham",     "terras",
      "cola", "water",  "bruis",  "plat",       "bier",     "wijn",     "rood",    "wit",     "glas",
      "fles", "zonder", "suiker", "appeltaart", "slagroom", "rekening", "betaald", "korting", "binnen"};
  std::mt19937 random(seed);
  std::string text;
  while (text.size() < size) {
    for (unsigned words = 2 + random() % 6; words > 0; --words) {
      const uint32_t r = random() % 1000;
      text += kWords[r * r / 1000 * std::size(kWords) / 1000];
      text += ' ';
    }
    text += std::to_string(1 + random() % 9) + " x " + std::to_string(1 + random() % 25) + "," +
            std::to_string(10 + random() % 9 * 10) + "\n";
  }
  text.resize(size);
  return {text.begin(), text.end()};
}

// Fixed-size records like a table's pages hold: a rising number, a price, a count and a name.
std::vector<uint8_t> RecordSample(size_t size, uint32_t seed) {
  static const char* const kNames[] = {"koffie  ", "thee    ", "cola    ",
                                       "water   ", "bier    ", "soep    "};
  std::mt19937 random(seed);
  std::vector<uint8_t> data;
  for (uint32_t id = 1; data.size() < size; ++id) {
    uint8_t record[18];
    StoreLE<uint32_t>(record, id);
    StoreLE<uint32_t>(record + 4, (100 + random() % 4900) * 5);
    StoreLE<uint16_t>(record + 8, static_cast<uint16_t>(1 + random() % 12));
    std::memcpy(record + 10, kNames[random() % std::size(kNames)], 8);
    data.insert(data.end(), std::begin(record), std::end(record));
  }
  data.resize(size);
  return data;
}

std::vector<uint8_t> RandomSample(size_t size, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> data(size);
  for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
  return data;
}

// Runs of one byte, each ended by another byte.
std::vector<uint8_t> RunSample() {
  std::vector<uint8_t> data;
  for (size_t length : {70000, 3, 20000, 1, 9000}) {
    data.insert(data.end(), length, static_cast<uint8_t>(data.size() % 251));
    data.push_back(0xFF);
  }
  return data;
}

std::vector<uint8_t> Compress(int level, std::span<const uint8_t> data) {
  std::vector<uint8_t> compressed;
  EXPECT_TRUE(PpmCompressBuffer(level, data, compressed)) << "level " << level;
  return compressed;
}

size_t ZlibSize(std::span<const uint8_t> data) {
  uLongf size = compressBound(data.size());
  std::vector<uint8_t> out(size);
  EXPECT_EQ(compress2(out.data(), &size, data.data(), data.size(), 6), Z_OK);
  return size;
}

TEST(PpmCoder, RoundTripsAtEveryLevel) {
  struct Sample {
    const char* name;
    std::vector<uint8_t> data;
  };
  std::vector<uint8_t> everyByte;
  for (int round = 0; round < 20; ++round)
    for (int value = 0; value < 256; ++value) everyByte.push_back(static_cast<uint8_t>(value * 7 + round));
  const Sample samples[] = {
      {"text", TextSample(20000, 1)},
      {"records", RecordSample(12000, 2)},
      {"random", RandomSample(6000, 3)},
      {"one byte", {0x00}},
      {"runs", RunSample()},
      {"every byte value", everyByte},
  };
  // Order and memory in MiB per level, as the header word carries them.
  const int kOrders[] = {2, 3, 4, 5, 7, 8, 10, 13, 16};
  const uint32_t kMemories[] = {2, 3, 7, 16, 22, 25, 40, 100, 100};
  for (int level = 1; level <= 9; ++level) {
    for (const Sample& sample : samples) {
      SCOPED_TRACE(testing::Message() << sample.name << " at level " << level);
      const std::vector<uint8_t> compressed = Compress(level, sample.data);
      ASSERT_GE(compressed.size(), 4u);
      EXPECT_EQ(LoadLE<uint32_t>(compressed.data()),
                static_cast<uint32_t>(kOrders[level - 1] - 1) | (kMemories[level - 1] - 1) << 4 | 6u << 12);
      std::vector<uint8_t> restored{1, 2, 3};
      EXPECT_TRUE(PpmDecompressBuffer(compressed, sample.data.size(), restored));
      EXPECT_TRUE(restored == sample.data);
    }
  }
}

TEST(PpmCoder, CompressesLikeAContextModel) {
  // Text: clearly better than zlib from level 5 on (higher orders see whole words and phrases).
  const std::vector<uint8_t> text = TextSample(40000, 4);
  const size_t zlibSize = ZlibSize(text);
  for (int level = 5; level <= 9; ++level)
    EXPECT_LT(Compress(level, text).size(), zlibSize * 80 / 100) << "level " << level;
  // A run costs almost nothing once the model has learned it.
  EXPECT_LT(Compress(1, std::vector<uint8_t>(200000, 'x')).size(), 100u);
  // Random data grows only a little.
  const std::vector<uint8_t> random = RandomSample(20000, 5);
  for (int level : {1, 9})
    EXPECT_LT(Compress(level, random).size(), random.size() * 105 / 100) << "level " << level;
}

TEST(PpmCoder, RestartsTheModelWhenItsMemoryRunsOut) {
  // Over 2 MiB of records, whose order-2 contexts need far more than the 2 MiB of level 1 (the model
  // restarts about every 700 KB), then text coded by the model as it stands after the last restart.
  std::vector<uint8_t> data = RecordSample(2100000, 6);
  const std::vector<uint8_t> text = TextSample(50000, 7);
  data.insert(data.end(), text.begin(), text.end());
  const std::vector<uint8_t> compressed = Compress(1, data);
  std::vector<uint8_t> restored;
  EXPECT_TRUE(PpmDecompressBuffer(compressed, data.size(), restored));
  EXPECT_TRUE(restored == data);
}

TEST(PpmCoder, RefusesToCompressWithoutLevelOrData) {
  const std::vector<uint8_t> data = TextSample(100, 8);
  struct Case {
    int level;
    std::span<const uint8_t> input;
  };
  for (const Case& c : {Case{0, data}, Case{10, data}, Case{-1, data}, Case{5, {}}}) {
    std::vector<uint8_t> output{1, 2, 3};
    EXPECT_FALSE(PpmCompressBuffer(c.level, c.input, output)) << "level " << c.level;
    EXPECT_TRUE(output.empty());
  }
}

TEST(PpmCoder, RefusesHeadersOutsideTheLevels) {
  const std::vector<uint8_t> data = TextSample(2000, 9);
  const std::vector<uint8_t> compressed = Compress(3, data);
  const uint32_t header = LoadLE<uint32_t>(compressed.data());
  std::vector<uint32_t> badHeaders;
  for (uint32_t variant = 0; variant < 16; ++variant)
    if (variant != 6) badHeaders.push_back((header & ~0xF000u) | variant << 12);
  badHeaders.push_back((header & ~0xFu) | 0);           // order 1
  badHeaders.push_back((header & ~0xFF0u) | 0 << 4);    // 1 MiB
  badHeaders.push_back((header & ~0xFF0u) | 100 << 4);  // 101 MiB
  badHeaders.push_back((header & ~0xFF0u) | 255 << 4);  // 256 MiB
  for (uint32_t bad : badHeaders) {
    std::vector<uint8_t> stream = compressed;
    StoreLE<uint32_t>(stream.data(), bad);
    std::vector<uint8_t> output{1};
    EXPECT_FALSE(PpmDecompressBuffer(stream, data.size(), output)) << std::hex << bad;
    EXPECT_TRUE(output.empty());
  }
  std::vector<uint8_t> output;
  EXPECT_FALSE(PpmDecompressBuffer({}, data.size(), output));
  EXPECT_FALSE(PpmDecompressBuffer(std::span(compressed).first(3), data.size(), output));
}

TEST(PpmCoder, ExpectedSizeBoundsTheOutput) {
  const std::vector<uint8_t> data = TextSample(5000, 10);
  const std::vector<uint8_t> compressed = Compress(4, data);
  std::vector<uint8_t> output;
  EXPECT_FALSE(PpmDecompressBuffer(compressed, data.size() - 1, output));
  EXPECT_TRUE(output.empty());
  // A larger expectation only sizes the buffer; the caller sees the real length.
  EXPECT_TRUE(PpmDecompressBuffer(compressed, data.size() + 100, output));
  EXPECT_TRUE(output == data);
}

TEST(PpmCoder, TruncatedStreamsFail) {
  const std::vector<uint8_t> data = TextSample(20000, 11);
  const std::vector<uint8_t> compressed = Compress(5, data);
  for (size_t length = 4; length < compressed.size(); length += 1 + length / 8) {
    std::vector<uint8_t> output;
    EXPECT_FALSE(PpmDecompressBuffer(std::span(compressed).first(length), data.size(), output)) << length;
  }
}

TEST(PpmCoder, DamagedStreamsDecodeSafely) {
  const std::vector<uint8_t> data = RecordSample(4000, 12);
  const std::vector<uint8_t> compressed = Compress(2, data);
  int flips = 0;
  int noticed = 0;
  for (size_t bit = 4 * 8; bit < compressed.size() * 8; bit += 61) {
    std::vector<uint8_t> stream = compressed;
    stream[bit / 8] ^= static_cast<uint8_t>(1u << (bit % 8));
    std::vector<uint8_t> output;
    const bool decoded = PpmDecompressBuffer(stream, data.size(), output);
    EXPECT_LE(output.size(), data.size());
    ++flips;
    noticed += !decoded || output != data;
  }
  // Only flips in the last bytes, which merely pick a point inside the final interval, may go unseen.
  EXPECT_GT(noticed, flips * 95 / 100);
}

TEST(PpmCoder, GarbageNeverBreaksTheDecoder) {
  std::mt19937 random(13);
  for (int round = 0; round < 150; ++round) {
    std::vector<uint8_t> stream = RandomSample(random() % 600, random());
    // Most rounds get a header the decoder accepts (the small levels, to keep the rounds quick).
    if (stream.size() >= 4 && round % 10 != 0) {
      const uint32_t order = 1 + random() % 15;
      const uint32_t memory = 1 + random() % 6;
      StoreLE<uint32_t>(stream.data(), order | memory << 4 | 6u << 12);
    }
    const size_t expected = round % 3 == 0 ? SIZE_MAX : random() % 100000;
    std::vector<uint8_t> output;
    if (PpmDecompressBuffer(stream, expected, output)) {
      EXPECT_LE(output.size(), expected);
    } else {
      EXPECT_TRUE(output.empty());
    }
  }
}

}  // namespace
}  // namespace dud
