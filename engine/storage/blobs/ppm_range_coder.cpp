/*
 * Implements the carry-less range coder. Encode and Decode narrow the interval to the chosen
 * parts, then shift out top bytes through MustShift, so both sides renormalise in step. The
 * decoder first fills code_ with the 4 bytes that Flush writes last.
 */
#include "engine/storage/blobs/ppm_range_coder.h"

namespace dud::ppm {
namespace {

constexpr uint32_t kTop = 1u << 24;
constexpr uint32_t kBottom = kMaxTotal;

// Whether the interval must shift out its top byte; cuts range first when it is too narrow to
// shift otherwise (see the header).
bool MustShift(uint32_t low, uint32_t& range) {
  // The top bytes of low and low + range already agree, so that byte is settled and can go out.
  if ((low ^ (low + range)) < kTop) return true;
  if (range >= kBottom) return false;
  // For example, low ending in 0x7F00 gives range 0x100, so the interval stays inside one 2^15
  // block and its top byte is fixed.
  range = (0u - low) & (kBottom - 1);
  return true;
}

}  // namespace

void RangeEncoder::Encode(uint32_t first, uint32_t count) {
  low_ += unit_ * first;
  range_ = unit_ * count;
  while (MustShift(low_, range_)) {
    out_.push_back(static_cast<uint8_t>(low_ >> 24));
    low_ <<= 8;
    range_ <<= 8;
  }
}

void RangeEncoder::Flush() {
  for (int i = 0; i < 4; ++i) {
    out_.push_back(static_cast<uint8_t>(low_ >> 24));
    low_ <<= 8;
  }
}

RangeDecoder::RangeDecoder(std::span<const uint8_t> in) : in_(in) {
  for (int i = 0; i < 4; ++i) code_ = (code_ << 8) | NextByte();
}

uint8_t RangeDecoder::NextByte() {
  if (pos_ < in_.size()) return in_[pos_++];
  // Padding with zeros lets decoding go on, and the flag lets callers tell the stream was short.
  readPastEnd_ = true;
  return 0;
}

uint32_t RangeDecoder::Split(uint32_t total) {
  unit_ = range_ / total;
  return (code_ - low_) / unit_;
}

uint32_t RangeDecoder::SplitBits(int bits) {
  unit_ = range_ >> bits;
  return (code_ - low_) / unit_;
}

void RangeDecoder::Decode(uint32_t first, uint32_t count) {
  low_ += unit_ * first;
  range_ = unit_ * count;
  while (MustShift(low_, range_)) {
    code_ = (code_ << 8) | NextByte();
    low_ <<= 8;
    range_ <<= 8;
  }
}

}  // namespace dud::ppm
