#include "engine/sql/expr/expr_node_aggregate.h"

#include "engine/core/errors.h"

namespace dud {

TDUDExprNodeAggregated::TDUDExprNodeAggregated(TDUDExprKind kind, TDUDExprNodePtr argument, bool distinct)
    : TDUDExprNode(kind, argument ? MakeOperands(std::move(argument)) : TDUDExprNodes{}),
      distinct_(distinct) {}

void TDUDExprNodeAggregated::RaiseUnknownKind() const {
  RaiseError(30134, ExprKindName(Kind()));
}

void TDUDExprNodeAggregated::ResetAggregate() {
  count_ = 0;
  floatSum_ = 0;
  value_ = TDUDVariant();
  taken_.clear();
}

void TDUDExprNodeAggregated::Accumulate() {
  if (Kind() == ekCountAll) {
    ++count_;
    return;
  }
  const TDUDVariant& value = ValueOf(0);
  if (value.IsNull()) return;
  const bool extremum = Kind() == ekMin || Kind() == ekMax;
  if (distinct_ && !extremum && !taken_.insert(value).second) return;
  switch (Kind()) {
    case ekCount:
      ++count_;
      break;
    case ekSum:
      if (!IsNumericBaseType(value.DataType())) RaiseError(30132, "SUM");
      // The total is kept in the declared type, so that a sum of INTEGER values may pass INTEGER's
      // range.
      if (value_.IsNull()) {
        value_ = value.ConvertedTo(BaseTypeOf(GetDataType()));
      } else {
        value_.Add(value);
      }
      break;
    case ekAvg:
      if (!IsNumericBaseType(value.DataType())) RaiseError(30133, "AVG");
      floatSum_ += value.AsFloat();
      ++count_;
      break;
    case ekMin:
    case ekMax: {
      const int order = value_.IsNull() ? 0 : value.CompareOrder(value_, false, true);
      if (value_.IsNull() || (Kind() == ekMin ? order < 0 : order > 0)) value_ = value;
      break;
    }
    default:
      RaiseUnknownKind();
  }
}

const TDUDVariant& TDUDExprNodeAggregated::GetValue() {
  switch (Kind()) {
    case ekCount:
    case ekCountAll:
      result_ = TDUDVariant(bftInteger);
      result_.SetInteger(static_cast<int32_t>(count_));
      break;
    case ekAvg:
      result_ = TDUDVariant(bftFloat);
      if (count_ > 0) result_.SetFloat(floatSum_ / static_cast<double>(count_));
      break;
    case ekSum:
    case ekMin:
    case ekMax:
      result_ = value_.IsNull() ? TDUDVariant(BaseTypeOf(GetDataType())) : value_;
      break;
    default:
      RaiseUnknownKind();
  }
  return result_;
}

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

int32_t TDUDExprNodeAggregated::GetDataSize() const {
  return Kind() == ekMin || Kind() == ekMax ? Operand(0).GetDataSize() : 0;
}

}  // namespace dud
