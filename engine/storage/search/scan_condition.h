// Scan conditions: a comparison of the leading columns of an index key with a search key (an
// index condition), or a whole-record expression to evaluate (an expression condition). A record
// r satisfies an index condition with key k on c columns when the index's comparison of r's key
// with k over the first c columns gives = 0, < 0, > 0, <= 0 or >= 0, as the comparison type says.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/search/search_expression.h"

namespace dud {

// The comparison codes index searches, scan conditions and SQL share.
enum TDUDScanComparison : uint8_t {
  scNone = 0,  // an expression condition
  scEqual = 1,
  scLess = 2,
  scGreater = 3,
  scLessOrEqual = 4,
  scGreaterOrEqual = 5,
};

// Which end of a range the comparison bounds: -1 the lower end (">", ">="), +1 the upper end
// ("<", "<="), 0 both ("=").
int ComparisonSide(uint8_t comparison);
// Whether a key comparison result (record against search key) satisfies the comparison.
bool ComparisonHolds(uint8_t comparison, int keyComparison);

class TDUDScanSearchCondition {
 public:
  TDUDScanSearchCondition() = default;
  // An index condition whose key buffer (a record image holding the key values) is borrowed: it
  // must outlive the condition.
  static TDUDScanSearchCondition Borrowing(uint8_t comparison, const uint8_t* key, int32_t keySize,
                                           int32_t columnCount, int32_t indexID);
  // An index condition owning a copy of the key buffer.
  static TDUDScanSearchCondition Owning(uint8_t comparison, std::vector<uint8_t> key, int32_t columnCount,
                                        int32_t indexID);
  static TDUDScanSearchCondition ForExpression(TDUDSearchExpression& expression);

  // A copy owns its key buffer, whether the original borrowed it or not.
  TDUDScanSearchCondition(const TDUDScanSearchCondition& other);
  TDUDScanSearchCondition& operator=(const TDUDScanSearchCondition& other);
  TDUDScanSearchCondition(TDUDScanSearchCondition&& other) noexcept;
  TDUDScanSearchCondition& operator=(TDUDScanSearchCondition&& other) noexcept;

  bool IsExpressionCondition() const { return Expression != nullptr; }
  bool IsIndexCondition() const { return Expression == nullptr && IndexID != -1; }
  const uint8_t* Key() const { return key_; }
  int32_t KeySize() const { return keySize_; }
  bool OwnsKey() const { return key_ == nullptr || key_ == owned_.data(); }
  // Makes the condition use (a copy of) another key buffer.
  void SetKey(const uint8_t* key, int32_t keySize);

  TDUDSearchExpression* Expression = nullptr;
  uint8_t Comparison = scNone;
  // How many leading columns of the index take part.
  int32_t ColumnCount = 0;
  int32_t IndexID = -1;
  // Set when the index conditions answer the condition completely: it need not be tested.
  bool Satisfied = false;

 private:
  void TakeKeyOf(const TDUDScanSearchCondition& other, bool copy);

  std::vector<uint8_t> owned_;
  const uint8_t* key_ = nullptr;
  int32_t keySize_ = 0;
};

// The conditions of one search, in order.
class TDUDScanSearchConditionArray {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  TDUDScanSearchCondition& Item(int itemNo) { return items_[static_cast<size_t>(itemNo)]; }
  const TDUDScanSearchCondition& Item(int itemNo) const { return items_[static_cast<size_t>(itemNo)]; }

  // Appends a copy (which owns its key), or the condition itself (a borrowed key stays borrowed).
  // A condition with neither an expression nor an index (with a comparison and a key) raises 10388.
  void Add(const TDUDScanSearchCondition& condition);
  void Add(TDUDScanSearchCondition&& condition);
  void AddExpression(TDUDSearchExpression& expression);
  // A number outside the array raises 10413.
  void Delete(int itemNo);
  void Clear() { items_.clear(); }

 private:
  std::vector<TDUDScanSearchCondition> items_;
};

}  // namespace dud
