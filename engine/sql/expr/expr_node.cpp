/*
 * Gives operator kinds their message text and supplies the base expression node, whose defaults
 * work the same way on every kind of node. Option, preparation, aggregate, binding and
 * record-buffer calls are passed down through the whole operand subtree. Type questions are
 * answered by folding the arithmetic common type of the operands, raising 30283 when there is
 * none. Every index-use and join check answers false unless a subclass overrides it.
 */
#include "engine/sql/expr/expr_node.h"

#include <algorithm>

#include "engine/core/common_type.h"
#include "engine/core/errors.h"

namespace dud {

namespace {

// Pairs a kind with the text that messages show for it.
struct KindName {
  TDUDExprKind kind;
  const char* name;
};

constexpr KindName kKindNames[] = {
    {ekEqual, "="},
    {ekNotEqual, "<>"},
    {ekGreater, ">"},
    {ekLess, "<"},
    {ekGreaterOrEqual, ">="},
    {ekLessOrEqual, "<="},
    {ekNot, "NOT"},
    {ekAnd, "AND"},
    {ekOr, "OR"},
    {ekIn, "IN"},
    {ekNotIn, "NOT IN"},
    {ekExists, "EXISTS"},
    {ekBetween, "BETWEEN"},
    {ekNotBetween, "NOT BETWEEN"},
    {ekLike, "LIKE"},
    {ekNotLike, "NOT LIKE"},
    {ekIsNull, "IS NULL"},
    {ekIsNotNull, "IS NOT NULL"},
    {ekAdd, "+"},
    {ekNegate, "-"},
    {ekMultiply, "*"},
    {ekDivide, "/"},
    {ekConcat, "||"},
    {ekUpper, "UPPER"},
    {ekLower, "LOWER"},
    {ekTrim, "TRIM"},
    {ekLTrim, "LTRIM"},
    {ekRTrim, "RTRIM"},
    {ekLength, "LENGTH"},
    {ekPos, "POS"},
    {ekSubstring, "SUBSTRING"},
    {ekSum, "SUM"},
    {ekAvg, "AVG"},
    {ekMin, "MIN"},
    {ekMax, "MAX"},
    {ekCount, "COUNT"},
    {ekCountAll, "COUNT(*)"},
    {ekNow, "NOW"},
    {ekCurrentDate, "CURRENT_DATE"},
    {ekCurrentTime, "CURRENT_TIME"},
    {ekToDate, "TODATE"},
    {ekToString, "TOSTRING"},
    {ekExtract, "EXTRACT"},
    {ekLastAutoinc, "LASTAUTOINC"},
    {ekMimeToBin, "MIMETOBIN"},
    {ekRowNum, "ROWNUM"},
    {ekDud, "DUD"},
    {ekAcos, "ACOS"},
    {ekAsin, "ASIN"},
    {ekAtan, "ATAN"},
    {ekCeil, "CEIL"},
    {ekCos, "COS"},
    {ekExp, "EXP"},
    {ekFloor, "FLOOR"},
    {ekLog, "LOG"},
    {ekPower, "POWER"},
    {ekRand, "RAND"},
    {ekRound, "ROUND"},
    {ekSign, "SIGN"},
    {ekSin, "SIN"},
    {ekSqr, "SQR"},
    {ekSqrt, "SQRT"},
};

}  // namespace

// A linear search of the table. Kinds that are not listed, such as ekNone, give "unknown".
std::string ExprKindName(TDUDExprKind kind) {
  for (const KindName& entry : kKindNames)
    if (entry.kind == kind) return entry.name;
  return "unknown";
}

TDUDExprNode::TDUDExprNode(TDUDExprKind kind, TDUDExprNodes operands)
    : kind_(kind), operands_(std::move(operands)) {}

// Both flags are stored here and set on every operand in turn, so one call on the root reaches the
// whole tree. Each operand pointer must be non-null.
void TDUDExprNode::SetOptions(bool caseInsensitive, bool partial) {
  caseInsensitive_ = caseInsensitive;
  partial_ = partial;
  for (auto& operand : operands_) operand->SetOptions(caseInsensitive, partial);
}

void TDUDExprNode::Prepare() {
  for (auto& operand : operands_) operand->Prepare();
}

// A node with no operands has no aggregate below it, so it gives false unless a subclass overrides
// this.
bool TDUDExprNode::IsAggregate() const {
  return std::ranges::any_of(operands_, [](const auto& operand) { return operand->IsAggregate(); });
}

void TDUDExprNode::ResetAggregate() {
  for (auto& operand : operands_) operand->ResetAggregate();
}

void TDUDExprNode::Accumulate() {
  for (auto& operand : operands_) operand->Accumulate();
}

void TDUDExprNode::BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary,
                                   TDUDExprRowSource* outer) {
  for (auto& operand : operands_) operand->BindToOperators(primary, secondary, outer);
}

void TDUDExprNode::BindToCursor(TDUDLocalCursor& cursor, TDUDExprRowSource* outer) {
  for (auto& operand : operands_) operand->BindToCursor(cursor, outer);
}

void TDUDExprNode::SetRecordBuffer(const uint8_t* record) {
  for (auto& operand : operands_) operand->SetRecordBuffer(record);
}

// Asks the operand for its declared type, so a bad index fails through Operand's checked access.
TDUDBaseFieldType TDUDExprNode::OperandBaseType(int i) const {
  return BaseTypeOf(Operand(i).GetDataType());
}

// Resets the result to a LOGICAL value before storing the flag, so a result left over from an
// earlier row of another type is not kept.
void TDUDExprNode::SetLogicalResult(bool value) {
  result_ = TDUDVariant(bftLogical);
  result_.SetLogical(value);
}

TDUDAdvancedFieldType TDUDExprNode::DeclaredTypeOf(TDUDBaseFieldType type) {
  const TDUDAdvancedFieldType declared = AdvancedTypeOf(type);
  if (declared == aftUnknown) RaiseError(30283);
  return declared;
}

// Folds the listed operands from left to right. For example, with the list {0, 2}, the type of
// operand 0 is combined with that of operand 2. The fold stops at the first bftUnknown. An empty
// list leaves bftUnknown, which then goes to DeclaredTypeOf.
TDUDAdvancedFieldType TDUDExprNode::CommonOperandType(const std::vector<int>& operands) const {
  TDUDBaseFieldType common = bftUnknown;
  for (size_t k = 0; k < operands.size(); ++k) {
    const TDUDBaseFieldType type = OperandBaseType(operands[k]);
    common = k == 0 ? type : ArithmeticCommonType(common, type);
    if (common == bftUnknown) break;
  }
  return DeclaredTypeOf(common);
}

// Builds the index list 0..n-1 so that every operand takes part in the common type.
TDUDAdvancedFieldType TDUDExprNode::GetDataType() const {
  std::vector<int> all(operands_.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return CommonOperandType(all);
}

// Only + and concatenation add up sizes: operands of 10 and 5 characters give 15. Every other kind
// reports 0.
int32_t TDUDExprNode::GetDataSize() const {
  if (kind_ != ekAdd && kind_ != ekConcat) return 0;
  int32_t size = 0;
  for (const auto& operand : operands_) size += operand->GetDataSize();
  return size;
}

// Leaves with no operands give true here, so only overrides can refuse a source.
bool TDUDExprNode::CanEvaluateIn(const TDUDExprRowSource& source) const {
  return std::ranges::all_of(operands_, [&](const auto& operand) { return operand->CanEvaluateIn(source); });
}

// By default no node bounds an index column, and no node writes key values or scan conditions, so
// the search reads every record.
bool TDUDExprNode::CanUseIndexColumn(int, TDUDIndexUseContext&) { return false; }

bool TDUDExprNode::AddScanConditions(TDUDScanSearchConditionArray&, TDUDIndexUseContext&) { return false; }

bool TDUDExprNode::AddScanConditionValue(uint8_t*, int, TDUDIndexUseContext&) { return false; }

bool TDUDExprNode::IsJoinCondition(const TDUDExprRowSource&, const TDUDExprRowSource&) const {
  return false;
}

// True for a node without operands, like the source check above.
bool TDUDExprNode::UsesOnlyTable(std::string_view table) const {
  return std::ranges::all_of(operands_, [&](const auto& operand) { return operand->UsesOnlyTable(table); });
}

void TDUDExprNode::ReplaceSelectListReferences(const std::vector<TDUDSelectListItem>& selectList) {
  for (auto& operand : operands_) operand->ReplaceSelectListReferences(selectList);
}

}  // namespace dud
