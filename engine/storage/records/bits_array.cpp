/*
 * Keeps a bit array as a byte vector plus a running count of its set bits, so SetBitCount, AllSet
 * and the shortcuts in NthSetBit and SetBitsBefore need no scan. Every mutator keeps two rules
 * together: the bits past bitCount_ in the last byte stay clear (ClearTail), and setBitCount_
 * equals the number of set bits in bytes_. The counts rely on both: a stray tail bit would be
 * counted as if it were in the array.
 */
#include "engine/storage/records/bits_array.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "engine/core/errors.h"

namespace dud {
namespace {

// Per-byte set-bit counts, built at compile time, so counting a byte's bits is one lookup.
constexpr std::array<uint8_t, 256> kSetBits = [] {
  std::array<uint8_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(std::popcount(i));
  return table;
}();

// Bytes needed for the bits, rounded up: 13 bits need 2 bytes and 0 bits need none.
size_t ByteCount(int64_t bits) { return static_cast<size_t>((bits + 7) / 8); }

}  // namespace

uint64_t TDUDBitsArray::WordAt(size_t byte) const {
  uint64_t word;
  // memcpy reads the eight bytes without needing an aligned load; callers must keep all eight
  // bytes from `byte` inside bytes_.
  std::memcpy(&word, bytes_.data() + byte, sizeof word);
  return word;
}

void TDUDBitsArray::ClearTail() {
  // Keeps only the low bitCount_ mod 8 bits of the last byte: with 13 bits, 13 mod 8 = 5 and the
  // mask is 0x1F. When the bits fill whole bytes, the last byte is left alone.
  if (bitCount_ % 8 != 0) bytes_.back() &= static_cast<uint8_t>((1u << (bitCount_ % 8)) - 1);
}

void TDUDBitsArray::Resize(int64_t bitCount) {
  // A negative size becomes an empty array.
  bitCount = std::max<int64_t>(bitCount, 0);
  const bool shrinking = bitCount < bitCount_;
  // New bytes come in as 0, so growing adds only clear bits and leaves the count right; only
  // shrinking can drop set bits.
  bytes_.resize(ByteCount(bitCount), 0);
  bitCount_ = bitCount;
  // A shrink can leave set bits in the kept last byte beyond the new size; they are cleared before
  // the recount.
  ClearTail();
  if (shrinking) {
    setBitCount_ = 0;
    for (uint8_t byte : bytes_) setBitCount_ += kSetBits[byte];
  }
}

bool TDUDBitsArray::GetBit(int64_t bitNo) const {
  if (bitNo < 0 || bitNo >= bitCount_) RaiseError(10394, bitNo, bitCount_);
  return (bytes_[static_cast<size_t>(bitNo / 8)] >> (bitNo % 8)) & 1;
}

void TDUDBitsArray::SetBit(int64_t bitNo, bool value) {
  if (bitNo < 0 || bitNo >= bitCount_) RaiseError(10395, bitNo, bitCount_);
  uint8_t& byte = bytes_[static_cast<size_t>(bitNo / 8)];
  const uint8_t mask = static_cast<uint8_t>(1u << (bitNo % 8));
  // Writing the value the bit already has returns before the count changes, so repeated writes
  // never make it drift.
  if (((byte & mask) != 0) == value) return;
  byte = static_cast<uint8_t>(byte ^ mask);
  setBitCount_ += value ? 1 : -1;
}

void TDUDBitsArray::SetAll(bool value) {
  // Filling whole bytes also sets the tail bits; ClearTail removes them, so the count can simply
  // be bitCount_.
  std::fill(bytes_.begin(), bytes_.end(), value ? 0xFF : 0x00);
  ClearTail();
  setBitCount_ = value ? bitCount_ : 0;
}

void TDUDBitsArray::Assign(int64_t bitCount, std::vector<uint8_t> bytes) {
  // The given bytes are padded with zeros or cut to the size; the tail is then cleared and the set
  // bits counted from scratch.
  bytes.resize(ByteCount(std::max<int64_t>(bitCount, 0)), 0);
  bytes_ = std::move(bytes);
  bitCount_ = std::max<int64_t>(bitCount, 0);
  ClearTail();
  setBitCount_ = 0;
  for (uint8_t byte : bytes_) setBitCount_ += kSetBits[byte];
}

int64_t TDUDBitsArray::FindFirst(bool value) const {
  // A byte equal to `skip` holds no bit with the wanted value (0x00 when looking for a set bit,
  // 0xFF for a clear one), so it is passed over whole.
  const uint8_t skip = value ? 0x00 : 0xFF;
  for (size_t i = 0; i < bytes_.size(); ++i) {
    if (bytes_[i] == skip) continue;
    // Inside a candidate byte the bits are tried one by one up to bitCount_, so the clear tail
    // bits of the last byte are never reported as clear bits of the array.
    for (int64_t bit = static_cast<int64_t>(i) * 8; bit < std::min<int64_t>(bitCount_, static_cast<int64_t>(i + 1) * 8); ++bit)
      if (GetBit(bit) == value) return bit;
  }
  return -1;
}

int64_t TDUDBitsArray::FindNextSet(int64_t from, bool forwards) const {
  // Runs of clear bits are skipped eight bytes at a time; the byte that ends a run is searched
  // bit by bit.
  if (forwards) {
    // The search starts at the bit after `from`; from -1 starts at bit 0.
    const int64_t bit = std::max<int64_t>(from + 1, 0);
    if (bit >= bitCount_) return -1;
    size_t byte = static_cast<size_t>(bit / 8);
    // Masks off the bits below the start in its byte: a start at bit 11 keeps bits 3..7 of byte 1
    // (mask 0xF8).
    unsigned bits = bytes_[byte] & (0xFFu << (bit % 8)) & 0xFFu;
    while (bits == 0) {
      ++byte;
      while (byte + 8 <= bytes_.size() && WordAt(byte) == 0) byte += 8;
      // Running past the last byte means no set bit is left.
      if (byte >= bytes_.size()) return -1;
      bits = bytes_[byte];
    }
    // countr_zero gives the lowest set bit in the byte, which is the first one at or after the
    // start.
    const int64_t found = static_cast<int64_t>(byte) * 8 + std::countr_zero(bits);
    return found < bitCount_ ? found : -1;
  }
  // The search starts at the bit before `from`, clamped to the last bit, so from BitCount() or any
  // larger value it searches from the end.
  const int64_t bit = std::min<int64_t>(from - 1, bitCount_ - 1);
  if (bit < 0) return -1;
  size_t byte = static_cast<size_t>(bit / 8);
  // Keeps bits 0..(bit mod 8) of the byte: a start at bit 10 keeps bits 0..2 of byte 1 (mask
  // 0x07).
  unsigned bits = bytes_[byte] & (0xFFu >> (7 - bit % 8));
  while (bits == 0) {
    // Reaching byte 0 with nothing set below the start means there is no set bit.
    if (byte == 0) return -1;
    --byte;
    while (byte >= 8 && WordAt(byte - 7) == 0) byte -= 8;
    bits = bytes_[byte];
  }
  // bit_width minus one is the highest set bit in the byte, which is the nearest one before the
  // start.
  return static_cast<int64_t>(byte) * 8 + std::bit_width(bits) - 1;
}

int64_t TDUDBitsArray::NthSetBit(int64_t n) const {
  // n must lie between 1 and the set count, so the scans below always find the bit and stay inside
  // bytes_.
  if (n < 1 || n > setBitCount_) return -1;
  // When every bit is set, the n-th set bit is bit n - 1.
  if (AllSet()) return n - 1;
  int64_t seen = 0;
  size_t byte = 0;
  while (seen + kSetBits[bytes_[byte]] < n) seen += kSetBits[bytes_[byte++]];
  // Whole bytes are skipped while their counts keep `seen` below n; the bit is then in this byte.
  // Example: bytes 0x03, 0x05 and n = 3: byte 0 brings seen to 2, bit 0 of byte 1 makes it 3, and
  // the result is bit 8.
  for (int bit = 0;; ++bit)
    if (((bytes_[byte] >> bit) & 1) && ++seen == n) return static_cast<int64_t>(byte) * 8 + bit;
}

int64_t TDUDBitsArray::SetBitsBefore(int64_t bitNo) const {
  // Clamping makes -1 count nothing and any position past the end count every bit.
  bitNo = std::clamp<int64_t>(bitNo, 0, bitCount_);
  if (AllSet()) return bitNo;
  int64_t count = 0;
  const size_t whole = static_cast<size_t>(bitNo / 8);
  for (size_t i = 0; i < whole; ++i) count += kSetBits[bytes_[i]];
  // For the partial byte, the mask (1 << bitNo mod 8) - 1 keeps the bits below bitNo: bitNo 11
  // keeps bits 0..2 of byte 1.
  if (bitNo % 8 != 0) count += kSetBits[bytes_[whole] & ((1u << (bitNo % 8)) - 1)];
  return count;
}

}  // namespace dud
