#include "platform/print/splay_code.h"

#include <array>

namespace print {
namespace {

// Internal nodes are 0 to 255 with 0 the root; leaf 256 + b stands for byte b. Leaf 512 exists
// to keep the tree complete but no byte codes to it.
constexpr int kRoot = 0;
constexpr int kFirstLeaf = 256;
constexpr int kNodes = 513;

class TSplayTree {
 public:
  TSplayTree() {
    for (int i = 1; i < kNodes; ++i) parent_[i] = static_cast<uint8_t>((i - 1) / 2);
    for (int i = 0; i < kFirstLeaf; ++i) {
      left_[i] = static_cast<uint16_t>(2 * i + 1);
      right_[i] = static_cast<uint16_t>(2 * i + 2);
    }
  }

  int Parent(int node) const { return parent_[node]; }
  bool IsRightChild(int node) const { return right_[parent_[node]] == node; }
  int Child(int node, bool right) const { return right ? right_[node] : left_[node]; }

  // Semi-splays the leaf: every second node on its path swaps places with its uncle, roughly
  // halving the leaf's depth.
  void Splay(int leaf) {
    int a = leaf;
    do {
      const int c = parent_[a];
      if (c != kRoot) {
        const int d = parent_[c];
        int e = left_[d];
        if (e == c) {
          e = right_[d];
          right_[d] = static_cast<uint16_t>(a);
        } else {
          left_[d] = static_cast<uint16_t>(a);
        }
        if (a == left_[c]) {
          left_[c] = static_cast<uint16_t>(e);
        } else {
          right_[c] = static_cast<uint16_t>(e);
        }
        parent_[a] = static_cast<uint8_t>(d);
        parent_[e] = static_cast<uint8_t>(c);
        a = d;
      } else {
        a = c;
      }
    } while (a != kRoot);
  }

 private:
  std::array<uint8_t, kNodes> parent_{};
  std::array<uint16_t, kFirstLeaf> left_{};
  std::array<uint16_t, kFirstLeaf> right_{};
};

}  // namespace

std::vector<uint8_t> SplayCompress(std::span<const uint8_t> bytes) {
  TSplayTree tree;
  std::vector<uint8_t> code;
  uint8_t pending = 0;
  int bitsPending = 0;
  std::array<bool, kFirstLeaf> path{};  // a leaf lies at most 255 steps deep
  for (const uint8_t byte : bytes) {
    const int leaf = kFirstLeaf + byte;
    int depth = 0;
    for (int node = leaf; node != kRoot; node = tree.Parent(node)) path[depth++] = tree.IsRightChild(node);
    // The path was noted from the leaf up; the code runs from the root down.
    while (depth > 0) {
      if (path[--depth]) pending = static_cast<uint8_t>(pending | (1U << bitsPending));
      if (++bitsPending == 8) {
        code.push_back(pending);
        pending = 0;
        bitsPending = 0;
      }
    }
    tree.Splay(leaf);
  }
  if (bitsPending > 0) code.push_back(pending);
  return code;
}

std::vector<uint8_t> SplayExpand(std::span<const uint8_t> code, std::size_t length) {
  TSplayTree tree;
  std::vector<uint8_t> bytes;
  bytes.reserve(length);
  std::size_t bit = 0;
  const std::size_t bitCount = code.size() * 8;
  while (bytes.size() < length) {
    int node = kRoot;
    while (node < kFirstLeaf) {
      if (bit == bitCount) throw ESplayCodeError("compressed page ends early");
      const bool right = (code[bit / 8] >> (bit % 8)) & 1U;
      ++bit;
      node = tree.Child(node, right);
    }
    if (node == kNodes - 1) throw ESplayCodeError("compressed page names no byte");
    bytes.push_back(static_cast<uint8_t>(node - kFirstLeaf));
    tree.Splay(node);
  }
  return bytes;
}

}  // namespace print
