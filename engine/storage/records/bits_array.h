// A growable array of bits with a running count of the set ones. Bit i is bit (i mod 8) of byte
// (i div 8). Counting goes a byte at a time through a table of per-byte counts; searching skips
// clear bits eight bytes at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace dud {

class TDUDBitsArray {
 public:
  int64_t BitCount() const { return bitCount_; }
  int64_t SetBitCount() const { return setBitCount_; }
  const std::vector<uint8_t>& Bytes() const { return bytes_; }

  // Grows with clear bits or shrinks (recounting the set bits that remain).
  void Resize(int64_t bitCount);
  // A bit number outside the array raises 10394 (reading) or 10395 (writing).
  bool GetBit(int64_t bitNo) const;
  void SetBit(int64_t bitNo, bool value);
  void SetAll(bool value);
  // Replaces the whole array: the bytes beyond bitCount are ignored and cleared.
  void Assign(int64_t bitCount, std::vector<uint8_t> bytes);

  // The first bit with the value, or -1.
  int64_t FindFirst(bool value) const;
  // The next set bit after `from` (forwards) or before it (backwards); from -1 (forwards) or
  // BitCount() (backwards) searches from that end. -1 when there is none.
  int64_t FindNextSet(int64_t from, bool forwards) const;
  // The bit number of the n-th set bit (n from 1), or -1.
  int64_t NthSetBit(int64_t n) const;
  // The number of set bits before the bit number.
  int64_t SetBitsBefore(int64_t bitNo) const;

 private:
  bool AllSet() const { return setBitCount_ == bitCount_; }
  void ClearTail();
  // The eight bytes from `byte` as one word (only ever tested against zero).
  uint64_t WordAt(size_t byte) const;

  int64_t bitCount_ = 0;
  int64_t setBitCount_ = 0;
  std::vector<uint8_t> bytes_;
};

}  // namespace dud
