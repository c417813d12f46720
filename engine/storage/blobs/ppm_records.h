// The records of the PPM model inside its memory. Fields are read and written byte by byte (through
// memcpy), so a unit can change role — context, part of a symbol list, free block — without any
// type punning.
//
// State (6 bytes, two to a unit): symbol, frequency, successor. The successor is the context that
//   follows this symbol, or a text position while that context has not been built (the text from
//   there on is what followed the symbol when it was last seen), or 0 when nothing is known yet.
// Context (one unit): the number of symbols seen (2 bytes); with several symbols their total
//   frequency including the escape share (2 bytes) and the reference of their list, most frequent
//   first; with a single symbol its state in place of those two; then the suffix, the context one
//   symbol shorter (0 for the empty context).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "engine/core/value_encoding.h"

namespace dud::ppm {

class State {
 public:
  static constexpr uint32_t kSize = 6;
  using Copy = std::array<uint8_t, kSize>;

  State() = default;
  explicit State(uint8_t* at) : at_(at) {}

  explicit operator bool() const { return at_ != nullptr; }
  bool operator==(const State&) const = default;
  State operator+(ptrdiff_t n) const { return State(at_ + n * static_cast<ptrdiff_t>(kSize)); }
  State operator-(ptrdiff_t n) const { return *this + -n; }
  uint8_t* At() const { return at_; }

  uint8_t Symbol() const { return at_[0]; }
  unsigned Freq() const { return at_[1]; }
  uint32_t Successor() const { return LoadLE<uint32_t>(at_ + 2); }
  void SetFreq(unsigned freq) const { at_[1] = static_cast<uint8_t>(freq); }
  void SetSuccessor(uint32_t ref) const { StoreLE<uint32_t>(at_ + 2, ref); }
  void Set(uint8_t symbol, unsigned freq, uint32_t successor) const {
    at_[0] = symbol;
    SetFreq(freq);
    SetSuccessor(successor);
  }

  Copy Save() const {
    Copy copy;
    std::memcpy(copy.data(), at_, kSize);
    return copy;
  }
  void Load(const Copy& copy) const { std::memcpy(at_, copy.data(), kSize); }
  void SwapWith(State other) const {
    const Copy mine = Save();
    Load(other.Save());
    other.Load(mine);
  }

 private:
  uint8_t* at_ = nullptr;
};

class Context {
 public:
  explicit Context(uint8_t* at) : at_(at) {}

  unsigned NumStats() const { return LoadLE<uint16_t>(at_); }
  unsigned SummFreq() const { return LoadLE<uint16_t>(at_ + 2); }
  uint32_t Stats() const { return LoadLE<uint32_t>(at_ + 4); }
  uint32_t Suffix() const { return LoadLE<uint32_t>(at_ + 8); }
  State OneState() const { return State(at_ + 2); }

  void SetNumStats(unsigned n) const { StoreLE<uint16_t>(at_, static_cast<uint16_t>(n)); }
  void SetSummFreq(unsigned freq) const { StoreLE<uint16_t>(at_ + 2, static_cast<uint16_t>(freq)); }
  void SetStats(uint32_t ref) const { StoreLE<uint32_t>(at_ + 4, ref); }
  void SetSuffix(uint32_t ref) const { StoreLE<uint32_t>(at_ + 8, ref); }

 private:
  uint8_t* at_;
};

}  // namespace dud::ppm
