/*
 * Numbers index entries by reading their key path's entry numbers as base-radix digits, root
 * first: Of encodes a path, and PathOf decodes a number and asks the tree for its path.
 */
#include "engine/storage/search/record_bitmap_positions.h"

#include <array>

namespace dud {

int64_t TDUDIndexPositions::Radix(const TDUDBTreeRecordIndex& index) {
  // For example, 4000 bytes of page data and an 8-byte key give 4000 / 12 = 333.
  return index.Pages().DataSize() / (static_cast<int64_t>(index.Key().KeySize()) + 4);
}

TDUDIndexPositions::TDUDIndexPositions(TDUDBTree& tree, int64_t radix) : tree_(tree), radix_(radix) {
  TDUDKeyPath last;
  if (!tree_.Last(last)) return;
  depth_ = last.Depth();
  // Digit by digit, stopping as soon as the number passes the limit.
  int64_t number = 0;
  for (size_t level = 0; level < depth_; ++level) {
    // Checked before multiplying, so number * radix_ cannot overflow.
    if (number > kMaxBits / radix_) {
      bits_ = -1;
      return;
    }
    number = number * radix_ + last[level].EntryNo;
  }
  bits_ = number + 1 > kMaxBits ? -1 : number + 1;
}

int64_t TDUDIndexPositions::Of(const TDUDKeyPath& path) const {
  int64_t number = 0;
  for (size_t level = 0; level < path.Depth(); ++level) number = number * radix_ + path[level].EntryNo;
  return number;
}

bool TDUDIndexPositions::PathOf(int64_t position, TDUDKeyPath& path) {
  if (depth_ == 0 || depth_ > TDUDKeyPath::kMaxDepth || position < 0) return false;
  std::array<int32_t, TDUDKeyPath::kMaxDepth> digits{};
  for (size_t level = depth_; level-- > 0;) {
    // The deepest level takes the lowest digit: radix 10, depth 3 and position 427 give digits 4,
    // 2, 7.
    digits[level] = static_cast<int32_t>(position % radix_);
    position /= radix_;
  }
  // A leftover quotient means the position needs more digits than the tree has levels.
  return position == 0 && tree_.PathOfEntries(digits.data(), depth_, path);
}

}  // namespace dud
