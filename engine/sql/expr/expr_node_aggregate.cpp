/*
 * Computes SQL aggregates (COUNT, COUNT(*), SUM, AVG, MIN and MAX) over a group. ResetAggregate
 * clears the group state, Accumulate is called once per row of the group, and GetValue reads the
 * total afterwards. The running state is kept through state_, and a DISTINCT set there stops
 * repeated values from being counted twice.
 */
#include "engine/sql/expr/expr_node_aggregate.h"

#include "engine/core/errors.h"

namespace dud {

// A null argument gives a node with no operand, as COUNT(*) has. Any kind that reads Operand(0)
// would then fail.
TDUDExprNodeAggregated::TDUDExprNodeAggregated(TDUDExprKind kind, TDUDExprNodePtr argument, bool distinct)
    : TDUDExprNode(kind, argument ? MakeOperands(std::move(argument)) : TDUDExprNodes{}),
      distinct_(distinct) {}

void TDUDExprNodeAggregated::RaiseUnknownKind() const {
  RaiseError(30134, ExprKindName(Kind()));
}

// Puts back the default state, so the next group starts with zero counts, a NULL value and an
// empty DISTINCT set.
void TDUDExprNodeAggregated::ResetAggregate() {
  *state_ = TDUDAggregateState();
}

// COUNT(*) counts every row, NULL included. The other kinds skip NULL values.
void TDUDExprNodeAggregated::Accumulate() {
  if (Kind() == ekCountAll) {
    ++state_->count;
    return;
  }
  const TDUDVariant& value = ValueOf(0);
  if (value.IsNull()) return;
  const bool extremum = Kind() == ekMin || Kind() == ekMax;
  TDUDAggregateState& state = *state_;
  // MIN and MAX bypass the DISTINCT set because a repeated value cannot change the extremum. For
  // COUNT(DISTINCT x) over 3, 3, NULL, 5, the result is 2.
  if (distinct_ && !extremum && !state.taken.insert(value).second) return;
  switch (Kind()) {
    case ekCount:
      ++state.count;
      break;
    case ekSum:
      if (!IsNumericBaseType(value.DataType())) RaiseError(30132, "SUM");
      // The total is kept in the declared type, so that a sum of INTEGER values may pass INTEGER's
      // range.
      if (state.value.IsNull()) {
        state.value = value.ConvertedTo(BaseTypeOf(GetDataType()));
      } else {
        state.value.Add(value);
      }
      break;
    case ekAvg:
      if (!IsNumericBaseType(value.DataType())) RaiseError(30133, "AVG");
      state.floatSum += value.AsFloat();
      ++state.count;
      break;
    case ekMin:
    case ekMax: {
      // On a tie the order is 0, so the value met first is kept.
      const int order = state.value.IsNull() ? 0 : value.CompareOrder(state.value, false, true);
      if (state.value.IsNull() || (Kind() == ekMin ? order < 0 : order > 0)) state.value = value;
      break;
    }
    default:
      RaiseUnknownKind();
  }
}

// A group with no counted rows gives an AVG that is a NULL FLOAT, and gives a SUM, MIN or MAX that
// is a NULL of the declared type. AVG of 1 and 2 gives 3.0 / 2 = 1.5.
const TDUDVariant& TDUDExprNodeAggregated::GetValue() {
  switch (Kind()) {
    case ekCount:
    case ekCountAll:
      result_ = TDUDVariant(bftInteger);
      result_.SetInteger(static_cast<int32_t>(state_->count));
      break;
    case ekAvg:
      result_ = TDUDVariant(bftFloat);
      if (state_->count > 0) result_.SetFloat(state_->floatSum / static_cast<double>(state_->count));
      break;
    case ekSum:
    case ekMin:
    case ekMax:
      result_ = state_->value.IsNull() ? TDUDVariant(BaseTypeOf(GetDataType())) : state_->value;
      break;
    default:
      RaiseUnknownKind();
  }
  return result_;
}

// SUM keeps a SINGLE, FLOAT, EXTENDED or CURRENCY operand type and widens every other type to
// LARGEINT. MIN and MAX take the operand's type.
TDUDAdvancedFieldType TDUDExprNodeAggregated::GetDataType() const {
  switch (Kind()) {
    case ekCount:
    case ekCountAll:
      return aftInteger;
    case ekAvg:
      return aftFloat;
    case ekSum: {
      const TDUDAdvancedFieldType type = Operand(0).GetDataType();
      const TDUDBaseFieldType base = BaseTypeOf(type);
      return base == bftSingle || base == bftFloat || base == bftExtended || base == bftCurrency
                 ? type
                 : aftLargeInt;
    }
    default:
      return Operand(0).GetDataType();
  }
}

// Only MIN and MAX return a value of the operand's own width.
int32_t TDUDExprNodeAggregated::GetDataSize() const {
  return Kind() == ekMin || Kind() == ekMax ? Operand(0).GetDataSize() : 0;
}

}  // namespace dud
