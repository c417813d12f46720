// The prefix code that compresses recorded pages: a splay tree with semi-splaying over the 256
// byte values. Every coded byte moves its leaf nearer the root, so frequent bytes get short codes.
// Bits fill each output byte from its least significant bit upward. The tree starts afresh for
// every page, so a page codes and decodes on its own.
#pragma once

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

namespace print {

// Coded data that does not decode to the stated length.
class ESplayCodeError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

std::vector<uint8_t> SplayCompress(std::span<const uint8_t> bytes);
// Decodes exactly `length` bytes; raises ESplayCodeError when the code runs out first or names
// the leaf no byte codes to.
std::vector<uint8_t> SplayExpand(std::span<const uint8_t> code, std::size_t length);

}  // namespace print
