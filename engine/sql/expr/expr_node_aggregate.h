// Aggregates over the rows of a group: after ResetAggregate, Accumulate once per row, then
// GetValue.
//
//   COUNT(*)  rows;  COUNT(x)  rows where x is not NULL  (INTEGER, 0 for an empty group)
//   SUM(x)    the non-NULL values added, in LARGEINT unless x is SINGLE, FLOAT, EXTENDED or
//             CURRENCY (then in x's type); NULL without values
//   AVG(x)    the non-NULL values' mean as FLOAT; NULL without values
//   MIN(x), MAX(x)   the smallest / largest non-NULL value (strings ignoring case); NULL without
//
// SUM and AVG take numeric values only. With DISTINCT, COUNT, SUM and AVG take each non-NULL value
// of the group once, values being equal as SELECT DISTINCT compares them (case-sensitive); MIN and
// MAX are the same either way. ALL, the default, keeps every value.
#pragma once

#include <set>

#include "engine/sql/expr/expr_node.h"

namespace dud {

// What an aggregate has gathered of one group's rows.
struct TDUDAggregateState {
  struct ValueOrder {
    bool operator()(const TDUDVariant& a, const TDUDVariant& b) const { return a.CompareOrder(b) < 0; }
  };
  // With DISTINCT: the values of the group taken so far.
  std::set<TDUDVariant, ValueOrder> taken;
  int64_t count = 0;
  double floatSum = 0;
  // SUM's running total, MIN's and MAX's value so far.
  TDUDVariant value;
};

class TDUDExprNodeAggregated : public TDUDExprNode {
 public:
  // COUNT(*) has no argument; every other kind one.
  TDUDExprNodeAggregated(TDUDExprKind kind, TDUDExprNodePtr argument, bool distinct = false);

  bool Distinct() const { return distinct_; }

  // 30134 for a kind that is no aggregate.
  const TDUDVariant& GetValue() override;
  bool IsAggregate() const override { return true; }
  void ResetAggregate() override;
  // A non-numeric value raises 30132 (SUM) or 30133 (AVG).
  void Accumulate() override;
  // COUNT(*) takes a number of rows at once, from a count that needs no reading of them.
  bool CountsRows() const { return Kind() == ekCountAll; }
  void AccumulateRows(int64_t rows) { state_->count += rows; }
  // Gathers into (and evaluates from) `state` from now on, so that a grouping operator can keep
  // many groups at once; nullptr returns to the node's own state.
  void UseState(TDUDAggregateState* state) { state_ = state != nullptr ? state : &own_; }
  TDUDAdvancedFieldType GetDataType() const override;
  int32_t GetDataSize() const override;
  // Only a grouping source evaluates aggregates.
  bool CanEvaluateIn(const TDUDExprRowSource& source) const override { return source.Groups(); }

 private:
  [[noreturn]] void RaiseUnknownKind() const;

  bool distinct_;
  TDUDAggregateState own_;
  TDUDAggregateState* state_ = &own_;
};

}  // namespace dud
