/*
 * Checks the splay code on a known first code, on round trips over varied data, on the size gained
 * for skewed data, and on both decoding errors. Random inputs come from seeded generators, so
 * every run sees the same bytes.
 */
#include "platform/print/splay_code.h"

#include <gtest/gtest.h>

#include <random>

namespace print {
namespace {

std::vector<uint8_t> RandomBytes(std::size_t count, uint32_t seed, int distinctValues) {
  std::mt19937 generator(seed);
  std::uniform_int_distribution<int> value(0, distinctValues - 1);
  std::vector<uint8_t> bytes(count);
  for (uint8_t& byte : bytes) byte = static_cast<uint8_t>(value(generator));
  return bytes;
}

// Every round codes all 256 values, running downward in odd rounds, so each leaf is coded many
// times while the tree reshapes.
std::vector<uint8_t> EveryByteValue(int rounds) {
  std::vector<uint8_t> bytes;
  for (int round = 0; round < rounds; ++round) {
    for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<uint8_t>(round % 2 ? 255 - value : value));
  }
  return bytes;
}

TEST(SplayCode, ByteZeroFromAFreshTreeCodesAsTheSingleByte0x80) {
  // Leaf 256 is the right child of node 127, which lies on the leftmost path: seven 0 bits, then 1.
  EXPECT_EQ(SplayCompress(std::vector<uint8_t>{0}), std::vector<uint8_t>{0x80});
  EXPECT_EQ(SplayExpand(std::vector<uint8_t>{0x80}, 1), std::vector<uint8_t>{0});
}

TEST(SplayCode, ExpandingACompressedSequenceGivesItBack) {
  const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases = {
      {"empty", {}},
      {"one 255", {255}},
      {"a long run of one value", std::vector<uint8_t>(50000, 7)},
      {"every value, up and down", EveryByteValue(8)},
      {"random over all values", RandomBytes(40000, 1, 256)},
      {"random over few values", RandomBytes(40000, 2, 3)},
  };
  for (const auto& [name, bytes] : cases) {
    const std::vector<uint8_t> code = SplayCompress(bytes);
    // Expanding needs the original length, because the last code byte may end in padding bits.
    EXPECT_EQ(SplayExpand(code, bytes.size()), bytes) << name;
  }
}

// Only four values, drawn evenly: their leaves soon sit near the root, so the code comes to under
// half the input.
TEST(SplayCode, SkewedDataShrinks) {
  const std::vector<uint8_t> bytes = RandomBytes(20000, 3, 4);
  EXPECT_LT(SplayCompress(bytes).size(), bytes.size() / 2);
}

TEST(SplayCode, CodeThatEndsEarlyIsRefused) {
  const std::vector<uint8_t> bytes = RandomBytes(1000, 4, 256);
  std::vector<uint8_t> code = SplayCompress(bytes);
  // Half the code cannot hold all the bytes asked for, so expanding runs out of bits.
  code.resize(code.size() / 2);
  EXPECT_THROW(SplayExpand(code, bytes.size()), ESplayCodeError);
}

TEST(SplayCode, TheLeafOfNoByteIsRefused) {
  // From a fresh tree, eight left steps reach node 255, whose right child is leaf 512.
  EXPECT_THROW(SplayExpand(std::vector<uint8_t>{0x00, 0x01}, 1), ESplayCodeError);
}

}  // namespace
}  // namespace print
