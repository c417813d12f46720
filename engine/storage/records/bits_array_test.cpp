/*
 * Compares TDUDBitsArray with a vector<bool> model over seeded random arrays, checking every count
 * and search from every position. It then pins down SetAll's tail clearing, the unchanged count
 * when a set bit is set again, Assign cutting extra bytes, and the errors raised for bit numbers
 * out of range.
 */
#include "engine/storage/records/bits_array.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/core/errors.h"

namespace dud {
namespace {

// Every query against a plain vector<bool> model, over random contents and sizes.
TEST(BitsArray, MatchesAModel) {
  // The seed is fixed, so every run sees the same arrays.
  std::mt19937 random(3);
  for (int round = 0; round < 80; ++round) {
    // Later rounds are longer and sparse, so that searches cross runs of clear words.
    const bool sparse = round >= 60;
    // Dense rounds use up to 69 bits and sparse rounds up to 699, which is long enough to hold
    // several eight-byte runs of clear bits.
    const int64_t size = static_cast<int64_t>(random() % (sparse ? 700 : 70));
    TDUDBitsArray bits;
    bits.Resize(size);
    std::vector<bool> model(static_cast<size_t>(size));
    // Density 0 sets nothing and 3 sets every bit, which exercises the AllSet shortcuts; 1 and 2
    // set about a third and about two thirds of the bits.
    const int density = static_cast<int>(random() % 4);  // from empty to full
    for (int64_t i = 0; i < size; ++i) {
      // Sparse rounds set about one bit in 150.
      bool value = sparse ? random() % 150 == 0
                          : density == 3 || (density > 0 && random() % 3 < static_cast<unsigned>(density));
      bits.SetBit(i, value);
      model[static_cast<size_t>(i)] = value;
    }
    // Rounds 0, 7, 14 and so on up to 77 halve the array, checking that Resize recounts the set
    // bits that remain.
    if (round % 7 == 0) {  // shrinking recounts what remains
      int64_t smaller = size / 2;
      bits.Resize(smaller);
      model.resize(static_cast<size_t>(smaller));
    }
    std::vector<int64_t> set;
    for (size_t i = 0; i < model.size(); ++i)
      if (model[i]) set.push_back(static_cast<int64_t>(i));
    ASSERT_EQ(bits.SetBitCount(), static_cast<int64_t>(set.size()));
    for (size_t n = 0; n < set.size(); ++n) EXPECT_EQ(bits.NthSetBit(static_cast<int64_t>(n + 1)), set[n]);
    // Asking for one past the set count must give -1.
    EXPECT_EQ(bits.NthSetBit(static_cast<int64_t>(set.size() + 1)), -1);
    // Positions run from -1 to the size, so both search directions are also tried from each end.
    for (int64_t pos = -1; pos <= static_cast<int64_t>(model.size()); ++pos) {
      int64_t before = std::count_if(set.begin(), set.end(), [&](int64_t b) { return b < pos; });
      EXPECT_EQ(bits.SetBitsBefore(pos), std::max<int64_t>(before, 0));
      // upper_bound gives the first set bit above pos, which is what a forward search from pos
      // must return.
      auto next = std::upper_bound(set.begin(), set.end(), pos);
      EXPECT_EQ(bits.FindNextSet(pos, true), next == set.end() ? -1 : *next);
      // The element before lower_bound is the last set bit below pos, which is the answer for a
      // backward search.
      auto prev = std::lower_bound(set.begin(), set.end(), pos);
      EXPECT_EQ(bits.FindNextSet(pos, false), prev == set.begin() ? -1 : *std::prev(prev));
    }
    auto firstClear = std::find(model.begin(), model.end(), false);
    EXPECT_EQ(bits.FindFirst(false), firstClear == model.end() ? -1 : firstClear - model.begin());
    EXPECT_EQ(bits.FindFirst(true), set.empty() ? -1 : set.front());
  }
}

TEST(BitsArray, SetAllAndBounds) {
  TDUDBitsArray bits;
  bits.Resize(13);
  bits.SetAll(true);
  EXPECT_EQ(bits.SetBitCount(), 13);
  // 13 bits leave 5 bits in byte 1, so SetAll(true) must leave that byte at 0x1F.
  EXPECT_EQ(bits.Bytes()[1], 0x1F);  // nothing set beyond the last bit
  bits.SetBit(4, true);               // setting a set bit keeps the count
  EXPECT_EQ(bits.SetBitCount(), 13);
  bits.SetAll(false);
  EXPECT_EQ(bits.SetBitCount(), 0);
  // Three 0xFF bytes for 10 bits: the third byte is dropped and byte 1 is cut to 0x03, which
  // leaves 10 set bits.
  bits.Assign(10, {0xFF, 0xFF, 0xFF});
  EXPECT_EQ(bits.SetBitCount(), 10);
  try {
    // Bit 10 of a 10-bit array is the first number out of range.
    bits.GetBit(10);
    FAIL();
  } catch (const EDUDException& e) {
    EXPECT_EQ(std::string(e.what()), "Invalid bit no = 10, number of bits = 10 - Native error: 10394");
  }
  try {
    bits.SetBit(-1, true);
    FAIL();
  } catch (const EDUDException& e) {
    EXPECT_EQ(e.NativeError(), 10395);
  }
}

}  // namespace
}  // namespace dud
