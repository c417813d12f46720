/*
 * Base behaviour of expression tree nodes. A node owns its operand nodes and by default passes
 * each setup call down to every operand: options, preparation, aggregate reset and accumulation,
 * binding to row sources or a cursor, and the record buffer. ExprKindName gives a kind's SQL text
 * for error messages. The default type folds the operands' base types pairwise through
 * ArithmeticCommonType and maps the result back to a declared type. It raises 30283 when no such
 * type exists. Subclasses override whatever differs for their kind.
 */
#include "engine/sql/expr_node.h"

#include <algorithm>

#include "engine/dataset/errors.h"
#include "engine/sql/common_type.h"

namespace dud {

// ekNone, and any value not listed, falls through to "unknown".
std::string ExprKindName(TDUDExprKind kind) {
  switch (kind) {
    case ekEqual: return "=";
    case ekNotEqual: return "<>";
    case ekGreater: return ">";
    case ekLess: return "<";
    case ekGreaterOrEqual: return ">=";
    case ekLessOrEqual: return "<=";
    case ekNot: return "NOT";
    case ekAnd: return "AND";
    case ekOr: return "OR";
    case ekIn: return "IN";
    case ekNotIn: return "NOT IN";
    case ekExists: return "EXISTS";
    case ekBetween: return "BETWEEN";
    case ekNotBetween: return "NOT BETWEEN";
    case ekLike: return "LIKE";
    case ekNotLike: return "NOT LIKE";
    case ekIsNull: return "IS NULL";
    case ekIsNotNull: return "IS NOT NULL";
    case ekAdd: return "+";
    case ekNegate: return "-";
    case ekMultiply: return "*";
    case ekDivide: return "/";
    case ekConcat: return "||";
    case ekUpper: return "UPPER";
    case ekLower: return "LOWER";
    case ekTrim: return "TRIM";
    case ekLTrim: return "LTRIM";
    case ekRTrim: return "RTRIM";
    case ekLength: return "LENGTH";
    case ekPos: return "POS";
    case ekSubstring: return "SUBSTRING";
    case ekSum: return "SUM";
    case ekAvg: return "AVG";
    case ekMin: return "MIN";
    case ekMax: return "MAX";
    case ekCount: return "COUNT";
    case ekCountAll: return "COUNT(*)";
    case ekNow: return "NOW";
    case ekCurrentDate: return "CURRENT_DATE";
    case ekCurrentTime: return "CURRENT_TIME";
    case ekToDate: return "TODATE";
    case ekToString: return "TOSTRING";
    case ekExtract: return "EXTRACT";
    case ekLastAutoinc: return "LASTAUTOINC";
    case ekMimeToBin: return "MIMETOBIN";
    case ekRowNum: return "ROWNUM";
    case ekDud: return "DUD";
    case ekAcos: return "ACOS";
    case ekAsin: return "ASIN";
    case ekAtan: return "ATAN";
    case ekCeil: return "CEIL";
    case ekCos: return "COS";
    case ekExp: return "EXP";
    case ekFloor: return "FLOOR";
    case ekLog: return "LOG";
    case ekPower: return "POWER";
    case ekRand: return "RAND";
    case ekRound: return "ROUND";
    case ekSign: return "SIGN";
    case ekSin: return "SIN";
    case ekSqr: return "SQR";
    case ekSqrt: return "SQRT";
    case ekNone: break;
  }
  return "unknown";
}

TDUDExprNode::TDUDExprNode(TDUDExprKind kind, TDUDExprNodes operands)
    : kind_(kind), operands_(std::move(operands)) {}

// The options are set on the whole subtree, so a comparison nested under AND or NOT gets the same
// case and partial settings.
void TDUDExprNode::SetOptions(bool caseInsensitive, bool partial) {
  caseInsensitive_ = caseInsensitive;
  partial_ = partial;
  for (auto& operand : operands_) operand->SetOptions(caseInsensitive, partial);
}

void TDUDExprNode::Prepare() {
  for (auto& operand : operands_) operand->Prepare();
}

// A node is an aggregate if any operand is. A node without operands is not an aggregate by
// default, since any_of over an empty list is false.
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

TDUDBaseFieldType TDUDExprNode::OperandBaseType(int i) const { return BaseTypeOf(Operand(i).GetDataType()); }

// A fresh logical variant replaces the earlier result, so the type of a previous value cannot
// remain.
void TDUDExprNode::SetLogicalResult(bool value) {
  result_ = TDUDVariant(bftLogical);
  result_.SetLogical(value);
}

// A base type with no declared counterpart raises 30283. This includes bftUnknown, which comes
// from a failed common type.
TDUDAdvancedFieldType TDUDExprNode::DeclaredTypeOf(TDUDBaseFieldType type) {
  const TDUDAdvancedFieldType declared = AdvancedTypeOf(type);
  if (declared == aftUnknown) RaiseError(30283);
  return declared;
}

// The first operand's type seeds the fold, and each further type is combined with the running
// result. For three operands the result is common(common(t0, t1), t2). The loop stops at
// bftUnknown because no later operand can recover from it. An empty list leaves bftUnknown and
// raises 30283.
TDUDAdvancedFieldType TDUDExprNode::CommonOperandType(const std::vector<int>& operands) const {
  TDUDBaseFieldType common = bftUnknown;
  for (size_t k = 0; k < operands.size(); ++k) {
    const TDUDBaseFieldType type = OperandBaseType(operands[k]);
    common = k == 0 ? type : ArithmeticCommonType(common, type);
    if (common == bftUnknown) break;
  }
  return DeclaredTypeOf(common);
}

// By default a node's type is the common type of all its operands. A node without operands
// therefore raises 30283 unless a subclass overrides this.
TDUDAdvancedFieldType TDUDExprNode::GetDataType() const {
  std::vector<int> all(operands_.size());
  for (size_t i = 0; i < all.size(); ++i) all[i] = static_cast<int>(i);
  return CommonOperandType(all);
}

// Only + and || report a size, which is the sum of their operands' sizes. For example, two
// 20-character columns give 40. Every other kind reports 0.
int32_t TDUDExprNode::GetDataSize() const {
  if (kind_ != ekAdd && kind_ != ekConcat) return 0;
  int32_t size = 0;
  for (const auto& operand : operands_) size += operand->GetDataSize();
  return size;
}

// all_of over no operands is true, so by default a leaf can be evaluated in any source.
bool TDUDExprNode::CanEvaluateIn(const TDUDExprRowSource& source) const {
  return std::ranges::all_of(operands_, [&](const auto& operand) { return operand->CanEvaluateIn(source); });
}

// By default a node is never a join condition; comparisons override this.
bool TDUDExprNode::IsJoinCondition(const TDUDExprRowSource&, const TDUDExprRowSource&) const { return false; }

// This is also true for a node without operands.
bool TDUDExprNode::UsesOnlyTable(std::string_view table) const {
  return std::ranges::all_of(operands_, [&](const auto& operand) { return operand->UsesOnlyTable(table); });
}

}  // namespace dud
