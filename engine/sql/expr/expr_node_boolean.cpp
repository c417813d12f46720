/*
 * Evaluates three-valued logic and predicates. GetValue dispatches on the kind; the NOT IN, NOT
 * BETWEEN and NOT LIKE kinds are first computed as their positive forms and then inverted, with
 * NULL kept as NULL. IN defers to a subquery node whenever its second operand is one. The index
 * methods accept only IS NULL and IS NOT NULL on an indexed column: they report which positions
 * qualify and add a scan condition or a key value.
 */
#include "engine/sql/expr/expr_node_boolean.h"

#include "engine/core/common_type.h"
#include "engine/core/errors.h"
#include "engine/sql/expr/expr_index_use_context.h"
#include "engine/sql/expr/expr_like.h"
#include "engine/sql/expr/expr_node_subquery.h"

namespace dud {

TDUDExprNodeBoolean::TDUDExprNodeBoolean(TDUDExprKind kind, TDUDExprNodes operands)
    : TDUDExprNode(kind, std::move(operands)) {}

const TDUDVariant& TDUDExprNodeBoolean::GetValue() {
  switch (Kind()) {
    case ekNot: {
      const TDUDVariant& value = ValueOf(0);
      if (value.IsNull()) {
        SetNullResult(bftLogical);
      } else {
        SetLogicalResult(!value.AsLogical());
      }
      break;
    }
    case ekAnd:
      EvaluateAnd();
      break;
    case ekOr:
      EvaluateOr();
      break;
    case ekIn:
    case ekNotIn:
      EvaluateIn();
      break;
    case ekBetween:
    case ekNotBetween:
      EvaluateBetween();
      break;
    case ekLike:
    case ekNotLike:
      EvaluateLike();
      break;
    case ekExists: {
      auto& subquery = static_cast<TDUDExprNodeSubquery&>(Operand(0));
      subquery.Run(true);
      // EXISTS is true when the subquery's run produced any rows; the node never looks at the
      // values in those rows.
      SetLogicalResult(!subquery.RowValues().empty());
      break;
    }
    case ekIsNull:
      SetLogicalResult(ValueOf(0).IsNull());
      break;
    case ekIsNotNull:
      SetLogicalResult(!ValueOf(0).IsNull());
      break;
    default:
      RaiseError(30116, ExprKindName(Kind()));
  }
  // This inversion runs after the switch, so each positive helper stays unchanged; NOT (x IN
  // (...)) with an unknown result stays NULL through Negate.
  if (Kind() == ekNotIn || Kind() == ekNotBetween || Kind() == ekNotLike) Negate();
  return result_;
}

void TDUDExprNodeBoolean::Negate() {
  if (!result_.IsNull()) SetLogicalResult(!result_.AsLogical());
}

// FALSE decides at once; NULL makes the result unknown unless a later operand is FALSE.
void TDUDExprNodeBoolean::EvaluateAnd() {
  // Every operand is evaluated until one is FALSE: TRUE AND NULL AND FALSE gives FALSE, and TRUE
  // AND NULL gives NULL.
  bool unknown = false;
  for (int i = 0; i < OperandCount(); ++i) {
    const TDUDVariant& value = ValueOf(i);
    if (value.IsNull()) {
      unknown = true;
    } else if (!value.AsLogical()) {
      SetLogicalResult(false);
      return;
    }
  }
  if (unknown) {
    SetNullResult(bftLogical);
  } else {
    SetLogicalResult(true);
  }
}

void TDUDExprNodeBoolean::EvaluateOr() {
  // This is the mirror of AND: TRUE decides at once, so FALSE OR NULL gives NULL and NULL OR TRUE
  // gives TRUE.
  bool unknown = false;
  for (int i = 0; i < OperandCount(); ++i) {
    const TDUDVariant& value = ValueOf(i);
    if (value.IsNull()) {
      unknown = true;
    } else if (value.AsLogical()) {
      SetLogicalResult(true);
      return;
    }
  }
  if (unknown) {
    SetNullResult(bftLogical);
  } else {
    SetLogicalResult(false);
  }
}

// A NULL list value never equals anything, so it cannot make the answer unknown.
void TDUDExprNodeBoolean::EvaluateIn() {
  // The subquery check comes first, so the tested value is not read here in that case.
  if (auto* subquery = dynamic_cast<TDUDExprNodeSubquery*>(&Operand(1))) return EvaluateInSubquery(*subquery);
  const TDUDVariant& value = ValueOf(0);
  if (value.IsNull()) return SetNullResult(bftLogical);
  for (int i = 1; i < OperandCount(); ++i) {
    const TDUDVariant& item = ValueOf(i);
    // NULL items are skipped: 3 IN (1, NULL) gives FALSE, and 2 IN (1, NULL, 2) gives TRUE.
    if (!item.IsNull() && value.Compare(item, true, false, true) == crEqual) return SetLogicalResult(true);
  }
  SetLogicalResult(false);
}

// As over a list, except that a value is never found among no rows, not even an unknown one.
void TDUDExprNodeBoolean::EvaluateInSubquery(TDUDExprNodeSubquery& subquery) {
  // The tested value is copied rather than referenced, so the value tested is the one read before
  // the subquery runs.
  const TDUDVariant value = ValueOf(0);
  subquery.Run();
  // An empty subquery result is checked before the NULL test: NULL IN (no rows) gives FALSE, not
  // NULL.
  if (subquery.RowValues().empty()) return SetLogicalResult(false);
  if (value.IsNull()) return SetNullResult(bftLogical);
  SetLogicalResult(subquery.Contains(value));
}

void TDUDExprNodeBoolean::EvaluateBetween() {
  const TDUDVariant& value = ValueOf(0);
  const TDUDVariant& low = ValueOf(1);
  const TDUDVariant& high = ValueOf(2);
  if (value.IsNull() || low.IsNull() || high.IsNull()) return SetNullResult(bftLogical);
  // Both bounds are inclusive and must be given low first: 5 BETWEEN 5 AND 7 is TRUE, and 5
  // BETWEEN 7 AND 1 is FALSE.
  SetLogicalResult(value.CompareOrder(low, false, true) >= 0 && value.CompareOrder(high, false, true) <= 0);
}

void TDUDExprNodeBoolean::EvaluateLike() {
  const TDUDVariant& value = ValueOf(0);
  const TDUDVariant& pattern = ValueOf(1);
  if (value.IsNull() || pattern.IsNull()) return SetNullResult(bftLogical);
  // The common type decides the match: if either side brings the pair to a wide string type, both
  // are read as wide strings; any non-string common type raises 30120.
  const TDUDBaseFieldType common = ArithmeticCommonType(value.DataType(), pattern.DataType());
  if (!IsStringBaseType(common)) RaiseError(30120, "LIKE");
  if (IsWideStringBaseType(common)) {
    SetLogicalResult(LikeMatchesWide(value.AsWideString(), pattern.AsWideString(), CaseInsensitive()));
  } else {
    SetLogicalResult(LikeMatchesAnsi(value.AsAnsiString(), pattern.AsAnsiString(), CaseInsensitive()));
  }
}


bool TDUDExprNodeBoolean::CanUseIndexColumn(int position, TDUDIndexUseContext& context) {
  // IS NULL qualifies at any key position, IS NOT NULL only at position 0; in both cases the
  // operand must map to an indexed field at that position.
  const bool nullTest = Kind() == ekIsNull || (Kind() == ekIsNotNull && position == 0);
  return nullTest && IndexedFieldNo(Operand(0), position, context) >= 0;
}

bool TDUDExprNodeBoolean::AddScanConditions(TDUDScanSearchConditionArray& conditions,
                                            TDUDIndexUseContext& context) {
  if (!CanUseIndexColumn(0, context)) return false;
  if (Kind() == ekIsNull) {
    // IS NULL becomes an equality scan on the table's NULL key; IS NOT NULL uses the condition
    // that starts just above NULL.
    conditions.Add(IndexCondition(scEqual, NullKey(context.Table), context));
  } else {
    conditions.Add(NotNullCondition(context));
  }
  return true;
}

bool TDUDExprNodeBoolean::AddScanConditionValue(uint8_t* key, int position, TDUDIndexUseContext& context) {
  const int fieldNo = IndexedFieldNo(Operand(0), position, context);
  // Only IS NULL contributes a key value; IS NOT NULL and an operand that is not indexed return
  // false and leave the key untouched.
  if (Kind() != ekIsNull || fieldNo < 0) return false;
  StoreKeyValue(key, fieldNo, TDUDVariant(), context.Table);
  return true;
}

}  // namespace dud
