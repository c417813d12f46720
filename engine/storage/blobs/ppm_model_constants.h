// Constants and lookup tables of the PPM context model, shared by its coding and update steps.
#pragma once

#include <array>
#include <cstdint>

namespace dud::ppm {

// A symbol list is rescaled (frequencies halved) when one frequency passes this.
inline constexpr unsigned kMaxFreq = 124;
// Frequency cap of the symbol of a single-symbol context.
inline constexpr unsigned kMaxBinaryFreq = 128;

// Single-symbol contexts code with probabilities out of 2^14; each step moves a probability by
// about 1/2^kPeriodBits of the distance to its target, in units of 2^kIntervalBits.
inline constexpr int kIntervalBits = 7;
inline constexpr int kPeriodBits = 7;
inline constexpr int kBinTotalBits = kIntervalBits + kPeriodBits;
inline constexpr unsigned kBinTotal = 1u << kBinTotalBits;
inline constexpr unsigned kInterval = 1u << kIntervalBits;

// Initial escape estimates of single-symbol contexts, by the low 3 bits of the table column.
inline constexpr std::array<uint16_t, 8> kInitBinEscape = {0x3CDD, 0x1F3F, 0x59BF, 0x48F3,
                                                           0x64A1, 0x5ABC, 0x6632, 0x6051};
// The escape share a single-symbol context brings into the list it grows into, by the top bits of its
// escape probability.
inline constexpr std::array<uint8_t, 16> kExpEscape = {25, 14, 9, 7, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2};

inline constexpr int kMaxRunLength = 1 << 20;

// CodeInBinaryContext and CodeInFirstContext return this (rather than a symbol) after an escape.
inline constexpr int kEscaped = -3;

struct ModelTables {
  // Row of the SEE table for a number of candidate symbols (index: count - 1); rows widen with the count.
  std::array<uint8_t, 256> numStatsClass{};
  // Column part of the single-symbol table for the suffix's number of symbols (index: count - 1).
  std::array<uint8_t, 256> suffixSizeFlags{};
  // 8 for symbols from 0x40 up (letters and beyond), 0 below.
  std::array<uint8_t, 256> hiBitsFlag{};
};

constexpr ModelTables MakeModelTables() {
  ModelTables tables;
  // Rows 0-3 take one count each, row 4 two counts, row 5 three, and so on.
  for (unsigned i = 0, row = 0, left = 1; i < 256; ++i) {
    tables.numStatsClass[i] = static_cast<uint8_t>(row);
    if (--left == 0) {
      ++row;
      left = row < 4 ? 1 : row - 2;
    }
  }
  for (unsigned i = 0; i < 256; ++i) {
    tables.suffixSizeFlags[i] = static_cast<uint8_t>(i == 0 ? 0 : i == 1 ? 2 : i <= 10 ? 4 : 6);
    tables.hiBitsFlag[i] = static_cast<uint8_t>(i < 0x40 ? 0 : 8);
  }
  return tables;
}

inline constexpr ModelTables kTables = MakeModelTables();
static_assert(kTables.numStatsClass[2] == 2 && kTables.numStatsClass[3] == 3 &&
              kTables.numStatsClass[4] == 4 && kTables.numStatsClass[5] == 4 &&
              kTables.numStatsClass[6] == 5);
static_assert(kTables.numStatsClass[255] < 25);

}  // namespace dud::ppm
