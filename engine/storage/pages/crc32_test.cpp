#include "engine/storage/pages/crc32.h"

#include <gtest/gtest.h>

#include <random>
#include <string_view>
#include <vector>

namespace dud {
namespace {

std::span<const uint8_t> AsBytes(std::string_view text) {
  return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

TEST(Crc32, EngineVariantOfTheIeeeTable) {
  EXPECT_EQ(Crc32(0, AsBytes("abc")), 0xCA6598D0u);
  EXPECT_EQ(Crc32(0, {}), 0u);
  EXPECT_EQ(Crc32(0x12345678, {}), 0x12345678u);
  // Started at all ones and inverted afterwards it is the common CRC-32 ("123456789" check value).
  EXPECT_EQ(~Crc32(0xFFFFFFFF, AsBytes("123456789")), 0xCBF43926u);
  // Continuing from a partial result equals one pass over the whole input.
  EXPECT_EQ(Crc32(Crc32(0, AsBytes("hello ")), AsBytes("world")), Crc32(0, AsBytes("hello world")));
}

// The CRC one bit at a time, as the definition reads.
uint32_t BitwiseCrc32(uint32_t crc, std::span<const uint8_t> bytes) {
  for (uint8_t byte : bytes) {
    crc ^= byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ ((crc & 1) != 0 ? 0xEDB88320u : 0);
  }
  return crc;
}

// Long buffers take another route than short ones (several bytes at a time, blocks of 64 on
// processors that can); every length around the block edges, odd starts in memory and any start
// value must give the same register as the definition.
TEST(Crc32, EveryLengthAndAlignmentMatchesTheDefinition) {
  std::mt19937 random(7);
  std::vector<uint8_t> buffer(4096 + 200);
  for (uint8_t& byte : buffer) byte = static_cast<uint8_t>(random());
  std::vector<size_t> lengths;
  for (size_t n = 0; n <= 300; ++n) lengths.push_back(n);
  for (size_t n : {1023u, 1024u, 1025u, 4095u, 4096u}) lengths.push_back(n);
  for (size_t length : lengths)
    for (size_t offset : {0u, 1u, 13u}) {
      const std::span<const uint8_t> bytes(buffer.data() + offset, length);
      const uint32_t start = length % 3 == 0 ? 0 : static_cast<uint32_t>(random());
      ASSERT_EQ(Crc32(start, bytes), BitwiseCrc32(start, bytes)) << length << " bytes at offset " << offset;
    }
}

}  // namespace
}  // namespace dud
