// Carry-less range coder of the PPM streams.
//
// The coder keeps the low end and the width (range) of the current interval in 32 bits. After each
// step it shifts out the top byte of low while low and low + range agree in that byte; when range has
// dropped below 2^15 while they still differ, range is first cut to the distance from low to the next
// multiple of 2^15, which makes them agree. A carry can therefore never reach bytes already written,
// at the price of a little range. The encoder ends by writing the 4 bytes of low, so a decoder reads
// exactly as many bytes as the encoder wrote.
//
// A step divides the interval into `total` equal parts (at most kMaxTotal, the smallest range after
// renormalisation, so that every part is at least one unit wide) or into 2^bits parts, then narrows
// it to a run of those parts.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace dud::ppm {

inline constexpr uint32_t kMaxTotal = 1u << 15;

class RangeEncoder {
 public:
  explicit RangeEncoder(std::vector<uint8_t>& out) : out_(out) {}

  void Split(uint32_t total) { unit_ = range_ / total; }
  void SplitBits(int bits) { unit_ = range_ >> bits; }
  // Narrows the interval to parts first .. first + count - 1 of the last split.
  void Encode(uint32_t first, uint32_t count);
  // Writes the bytes that identify the final interval; the encoder is finished afterwards.
  void Flush();

 private:
  std::vector<uint8_t>& out_;
  uint32_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
  uint32_t unit_ = 0;
};

class RangeDecoder {
 public:
  explicit RangeDecoder(std::span<const uint8_t> in);

  // Divide like the encoder and return the part the code lies in. A part beyond the last one
  // (>= total) cannot come from the encoder: the stream is corrupt.
  uint32_t Split(uint32_t total);
  uint32_t SplitBits(int bits);
  void Decode(uint32_t first, uint32_t count);
  // Whether the decoder has needed bytes beyond its input (it reads them as 0). A complete stream is
  // consumed exactly, so this marks a stream that is cut short or corrupt.
  bool ReadPastEnd() const { return readPastEnd_; }

 private:
  uint8_t NextByte();

  std::span<const uint8_t> in_;
  size_t pos_ = 0;
  bool readPastEnd_ = false;
  uint32_t low_ = 0;
  uint32_t range_ = 0xFFFFFFFF;
  uint32_t code_ = 0;
  uint32_t unit_ = 1;
};

}  // namespace dud::ppm
