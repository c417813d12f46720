#include "engine/storage/crc32.h"

#include <gtest/gtest.h>

#include <string_view>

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

}  // namespace
}  // namespace dud
