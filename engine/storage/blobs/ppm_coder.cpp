#include "engine/storage/blobs/ppm_coder.h"

#include <algorithm>
#include <array>

#include "engine/core/value_encoding.h"
#include "engine/storage/blobs/ppm_model.h"
#include "engine/storage/blobs/ppm_range_coder.h"

namespace dud {
namespace {

struct PpmLevel {
  int order;
  uint32_t memoryMiB;
};

constexpr std::array<PpmLevel, 9> kLevels = {
    {{2, 2}, {3, 3}, {4, 7}, {5, 16}, {7, 22}, {8, 25}, {10, 40}, {13, 100}, {16, 100}}};

// Streams with orders and memory sizes outside what the levels use are refused.
constexpr auto kOrders = std::ranges::minmax(kLevels, {}, &PpmLevel::order);
constexpr auto kMemories = std::ranges::minmax(kLevels, {}, &PpmLevel::memoryMiB);
static_assert(kOrders.max.order <= ppm::Model::kMaxOrder);

constexpr size_t kHeaderSize = 4;
constexpr uint32_t kVariant = 6;  // variant G, counted from A = 0

uint32_t HeaderWord(const PpmLevel& level) {
  return static_cast<uint32_t>(level.order - 1) | (level.memoryMiB - 1) << 4 | kVariant << 12;
}

// The expected size comes with the stored data and may be damaged: reserve no more than this up front.
constexpr size_t kMaxReserve = size_t{16} << 20;

}  // namespace

bool PpmCompressBuffer(int level, std::span<const uint8_t> input, std::vector<uint8_t>& output) {
  output.clear();
  if (level < 1 || level > static_cast<int>(kLevels.size()) || input.empty()) return false;
  const PpmLevel& parameters = kLevels[level - 1];
  ppm::Model model;
  if (!model.Start(parameters.order, parameters.memoryMiB << 20)) return false;

  std::vector<uint8_t> stream(kHeaderSize);
  stream.reserve(input.size() + input.size() / 20 + 50);
  StoreLE<uint32_t>(stream.data(), HeaderWord(parameters));
  ppm::RangeEncoder encoder(stream);
  for (uint8_t symbol : input)
    if (!model.Encode(encoder, symbol)) return false;
  if (!model.Encode(encoder, ppm::kEndOfStream)) return false;
  encoder.Flush();
  output = std::move(stream);
  return true;
}

bool PpmDecompressBuffer(std::span<const uint8_t> input, size_t expectedSize, std::vector<uint8_t>& output) {
  output.clear();
  if (input.size() < kHeaderSize) return false;
  const uint32_t header = LoadLE<uint32_t>(input.data());
  const int order = static_cast<int>(header & 0xF) + 1;
  const uint32_t memoryMiB = ((header >> 4) & 0xFF) + 1;
  if ((header >> 12 & 0xF) != kVariant || order < kOrders.min.order || order > kOrders.max.order ||
      memoryMiB < kMemories.min.memoryMiB || memoryMiB > kMemories.max.memoryMiB)
    return false;
  ppm::Model model;
  if (!model.Start(order, memoryMiB << 20)) return false;

  ppm::RangeDecoder decoder(input.subspan(kHeaderSize));
  std::vector<uint8_t> data;
  data.reserve(std::min(expectedSize, kMaxReserve));
  for (;;) {
    const int symbol = model.Decode(decoder);
    if (symbol == ppm::kCodingFailed || decoder.ReadPastEnd()) return false;
    if (symbol == ppm::kEndOfStream) break;
    // More data than expected: the stream is damaged or not the one the caller thinks it is.
    if (data.size() == expectedSize) return false;
    data.push_back(static_cast<uint8_t>(symbol));
  }
  // The compressor writes no stream for empty data.
  if (data.empty()) return false;
  output = std::move(data);
  return true;
}

}  // namespace dud
