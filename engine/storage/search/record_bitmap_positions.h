// Numbers for the entries of an index, for record bitmaps kept in index order. An entry's number
// reads the entry numbers along its key path, from the root down, as the digits of a number in
// base F, where F (the index's entries per page) is the page data size over the smallest entry
// (key and 4-byte page number): no page can hold F entries, so the numbers increase strictly in
// key order, and they stay the same while the tree does not change. They are not dense (pages
// are rarely full): a bitmap over them has gaps.
#pragma once

#include <cstdint>

#include "engine/storage/btree/btree.h"
#include "engine/storage/btree/btree_record_index.h"

namespace dud {

class TDUDIndexPositions {
 public:
  // The most bits an index-ordered bitmap may take; a tree whose numbers reach further gets none.
  static constexpr int64_t kMaxBits = int64_t{1} << 28;

  // The index's entries per page.
  static int64_t Radix(const TDUDBTreeRecordIndex& index);

  // Numbering for a tree of the given depth.
  TDUDIndexPositions(TDUDBTree& tree, int64_t radix, size_t depth)
      : tree_(tree), radix_(radix), depth_(depth) {}
  // Numbering for the tree as it is now; Bits() tells how many bits it needs.
  TDUDIndexPositions(TDUDBTree& tree, int64_t radix);

  size_t Depth() const { return depth_; }
  // The last entry's number + 1 (0 for an empty tree); -1 when that is above kMaxBits.
  int64_t Bits() const { return bits_; }
  int64_t Of(const TDUDKeyPath& path) const;
  // The path of the entry with the number; false when no entry has it.
  bool PathOf(int64_t position, TDUDKeyPath& path);

 private:
  TDUDBTree& tree_;
  int64_t radix_;
  size_t depth_ = 0;
  int64_t bits_ = 0;
};

}  // namespace dud
