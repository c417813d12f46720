#include "engine/storage/blobs/ppm_range_coder.h"

#include <gtest/gtest.h>

#include <random>

namespace dud::ppm {
namespace {

// One coding step: parts first .. first + count - 1 of `total` parts, or of 2^bits parts when bits > 0.
struct Step {
  uint32_t total;
  int bits;
  uint32_t first;
  uint32_t count;
};

std::vector<Step> RandomSteps(size_t n, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<Step> steps;
  for (size_t i = 0; i < n; ++i) {
    Step step{};
    if (random() % 4 == 0) {
      step.bits = 14;
      step.total = 1u << 14;
    } else {
      // Mostly small totals, some at the limit, including skewed splits with a single part.
      step.total = random() % 8 == 0 ? kMaxTotal : 1 + random() % 3000;
    }
    step.first = random() % step.total;
    step.count = random() % 3 == 0 ? step.total - step.first : 1 + random() % (step.total - step.first);
    steps.push_back(step);
  }
  return steps;
}

TEST(PpmRangeCoder, DecodesWhatWasEncodedAndReadsExactlyTheStream) {
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    const std::vector<Step> steps = RandomSteps(seed * 300, seed);
    std::vector<uint8_t> stream;
    RangeEncoder encoder(stream);
    for (const Step& step : steps) {
      if (step.bits)
        encoder.SplitBits(step.bits);
      else
        encoder.Split(step.total);
      encoder.Encode(step.first, step.count);
    }
    encoder.Flush();

    RangeDecoder decoder(stream);
    for (const Step& step : steps) {
      const uint32_t part = step.bits ? decoder.SplitBits(step.bits) : decoder.Split(step.total);
      ASSERT_GE(part, step.first) << "seed " << seed;
      ASSERT_LT(part, step.first + step.count) << "seed " << seed;
      decoder.Decode(step.first, step.count);
    }
    EXPECT_FALSE(decoder.ReadPastEnd()) << "seed " << seed;
    // One more step needs bytes the encoder never wrote.
    decoder.Split(2);
    decoder.Decode(0, 1);
    for (int i = 0; i < 8 && !decoder.ReadPastEnd(); ++i) {
      decoder.Split(kMaxTotal);
      decoder.Decode(0, 1);
    }
    EXPECT_TRUE(decoder.ReadPastEnd()) << "seed " << seed;
  }
}

TEST(PpmRangeCoder, LongRunsOfLikelyPartsCostLittle) {
  std::vector<uint8_t> stream;
  RangeEncoder encoder(stream);
  for (int i = 0; i < 100000; ++i) {
    encoder.SplitBits(14);
    encoder.Encode(0, (1u << 14) - 32);
  }
  encoder.Flush();
  // -log2(1 - 32/16384) is about 0.0028 bits a step: some 35 bytes for the run.
  EXPECT_LT(stream.size(), 60u);
}

}  // namespace
}  // namespace dud::ppm
