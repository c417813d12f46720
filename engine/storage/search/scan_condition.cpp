/*
 * Scan conditions and the helpers that read their comparisons. ComparisonSide sorts a comparison
 * into lower bound (-1), upper bound (1) or neither (0), and ComparisonHolds applies one to a
 * three-way key comparison. A condition either wraps a search expression or carries a key, which
 * it borrows (Borrowing) or keeps in its own vector (Owning). Copying always takes a private copy
 * of the key, and moving carries an owned buffer across. The array refuses any item that is
 * neither an expression nor a complete index condition.
 */
#include "engine/storage/search/scan_condition.h"

#include "engine/core/errors.h"

namespace dud {

// For example, scGreaterOrEqual gives -1, so RangeOf makes it a Start bound, while scEqual gives 0
// and sets both bounds.
int ComparisonSide(uint8_t comparison) {
  switch (comparison) {
    case scGreater:
    case scGreaterOrEqual:
      return -1;
    case scLess:
    case scLessOrEqual:
      return 1;
    default:
      return 0;
  }
}

// keyComparison is the record's key against the condition's key, so scLess holds when it is
// negative; unknown codes never hold.
bool ComparisonHolds(uint8_t comparison, int keyComparison) {
  switch (comparison) {
    case scEqual:
      return keyComparison == 0;
    case scLess:
      return keyComparison < 0;
    case scGreater:
      return keyComparison > 0;
    case scLessOrEqual:
      return keyComparison <= 0;
    case scGreaterOrEqual:
      return keyComparison >= 0;
    default:
      return false;
  }
}

// Only the pointer is kept: the caller must keep the key bytes alive as long as the condition uses
// them.
TDUDScanSearchCondition TDUDScanSearchCondition::Borrowing(uint8_t comparison, const uint8_t* key, int32_t keySize,
                                                           int32_t columnCount, int32_t indexID) {
  TDUDScanSearchCondition condition;
  condition.Comparison = comparison;
  condition.key_ = key;
  condition.keySize_ = keySize;
  condition.ColumnCount = columnCount;
  condition.IndexID = indexID;
  return condition;
}

// Points key_ at the vector's own buffer, so the condition needs no outside storage.
TDUDScanSearchCondition TDUDScanSearchCondition::Owning(uint8_t comparison, std::vector<uint8_t> key,
                                                        int32_t columnCount, int32_t indexID) {
  TDUDScanSearchCondition condition;
  condition.Comparison = comparison;
  condition.owned_ = std::move(key);
  condition.key_ = condition.owned_.data();
  condition.keySize_ = static_cast<int32_t>(condition.owned_.size());
  condition.ColumnCount = columnCount;
  condition.IndexID = indexID;
  return condition;
}

TDUDScanSearchCondition TDUDScanSearchCondition::ForExpression(TDUDSearchExpression& expression) {
  TDUDScanSearchCondition condition;
  condition.Expression = &expression;
  return condition;
}

// With copy set, the key bytes go into owned_; without it, this condition points at the same bytes
// as other.
void TDUDScanSearchCondition::TakeKeyOf(const TDUDScanSearchCondition& other, bool copy) {
  Expression = other.Expression;
  Comparison = other.Comparison;
  ColumnCount = other.ColumnCount;
  IndexID = other.IndexID;
  Satisfied = other.Satisfied;
  if (copy) {
    SetKey(other.key_, other.keySize_);
  } else {
    key_ = other.key_;
    keySize_ = other.keySize_;
  }
}

void TDUDScanSearchCondition::SetKey(const uint8_t* key, int32_t keySize) {
  // A null key leaves the condition with no key, which Add refuses unless it has an expression.
  if (key == nullptr) {
    owned_.clear();
    key_ = nullptr;
    keySize_ = 0;
    return;
  }
  std::vector<uint8_t> copy(key, key + keySize);  // the key may lie in owned_ itself
  owned_ = std::move(copy);
  key_ = owned_.data();
  keySize_ = keySize;
}

// A copy of a borrowing condition owns its key, so it no longer depends on the borrowed buffer.
TDUDScanSearchCondition::TDUDScanSearchCondition(const TDUDScanSearchCondition& other) { TakeKeyOf(other, true); }

TDUDScanSearchCondition& TDUDScanSearchCondition::operator=(const TDUDScanSearchCondition& other) {
  if (this != &other) TakeKeyOf(other, true);
  return *this;
}

// The move constructor delegates to move assignment on default-initialized members.
TDUDScanSearchCondition::TDUDScanSearchCondition(TDUDScanSearchCondition&& other) noexcept {
  *this = std::move(other);
}

// A borrowed pointer is shared, while an owned buffer is moved. The source is left with no key
// either way.
TDUDScanSearchCondition& TDUDScanSearchCondition::operator=(TDUDScanSearchCondition&& other) noexcept {
  if (this == &other) return *this;
  const bool owned = other.OwnsKey();
  TakeKeyOf(other, false);
  if (owned) {
    // Moving a vector keeps its buffer, so the key pointer stays valid.
    owned_ = std::move(other.owned_);
    // An empty owned key gives a null key pointer.
    key_ = owned_.empty() ? nullptr : owned_.data();
  }
  other.key_ = nullptr;
  other.keySize_ = 0;
  return *this;
}

void TDUDScanSearchConditionArray::Add(const TDUDScanSearchCondition& condition) {
  Add(TDUDScanSearchCondition(condition));
}

// A condition needs an expression, or else an index ID other than -1, a comparison in the
// scEqual..scGreaterOrEqual range and a key. Anything else raises an error carrying its IndexID
// and the current count.
void TDUDScanSearchConditionArray::Add(TDUDScanSearchCondition&& condition) {
  const bool indexCondition = condition.IndexID != -1 && condition.Comparison >= scEqual &&
                              condition.Comparison <= scGreaterOrEqual && condition.Key() != nullptr;
  if (condition.Expression == nullptr && !indexCondition) RaiseError(10388, condition.IndexID, Count());
  items_.push_back(std::move(condition));
}

void TDUDScanSearchConditionArray::AddExpression(TDUDSearchExpression& expression) {
  items_.push_back(TDUDScanSearchCondition::ForExpression(expression));
}

void TDUDScanSearchConditionArray::Delete(int itemNo) {
  // Item numbers outside 0..Count()-1 raise an error instead of erasing.
  if (itemNo < 0 || itemNo >= Count()) RaiseError(10413, itemNo, Count());
  items_.erase(items_.begin() + itemNo);
}

}  // namespace dud
