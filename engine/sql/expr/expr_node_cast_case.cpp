/*
 * Builds and evaluates CAST and the conditional values CASE (simple and searched) and COALESCE. A
 * cast resolves its target type by name once, at construction. Each evaluation then copies operand
 * 0 and converts it to the target's base type, taking a string's size from the optional second
 * operand. The CASE factories flatten the branches into one operand list (input, WHEN/THEN pairs,
 * ELSE) and record the branch count and whether an ELSE exists. Evaluation, result type and size
 * all index that list with the same offsets, so Flatten and the arithmetic in ResultOperands,
 * Selects and GetValue must stay in step.
 */
#include "engine/sql/expr/expr_node_cast_case.h"

#include <algorithm>

#include "engine/core/errors.h"

namespace dud {
namespace {

// Raises instead of returning for names it does not find and for targets that no value converts
// to, so a bad name never produces a node.
TDUDAdvancedFieldType CastTarget(std::string_view typeName) {
  const TypeNameRow* row = FindTypeName(typeName);
  if (row == nullptr || IsBytesAdvancedType(row->advanced) || IsBlobAdvancedType(row->advanced) ||
      row->advanced == aftGuid || row->advanced == aftGraphic)
    RaiseError(30077, typeName);
  return row->advanced;
}

}  // namespace

// The size becomes operand 1 only when it is given, so GetDataSize can tell from OperandCount
// whether a size exists.
TDUDExprNodeCast::TDUDExprNodeCast(TDUDExprNodePtr value, TDUDAdvancedFieldType target, TDUDExprNodePtr size)
    : TDUDExprNode(ekNone,
                   size ? MakeOperands(std::move(value), std::move(size)) : MakeOperands(std::move(value))),
      target_(target) {}

// Delegates so that the name is resolved, and may raise 30077, through CastTarget in the
// member-initializer list.
TDUDExprNodeCast::TDUDExprNodeCast(TDUDExprNodePtr value, std::string_view typeName, TDUDExprNodePtr size)
    : TDUDExprNodeCast(std::move(value), CastTarget(typeName), std::move(size)) {}

// The size expression is evaluated on each call. Example: a string target with size 10 gives 10,
// with no size or a NULL size 4096, and with size -3 it gives 0 through max.
int32_t TDUDExprNodeCast::GetDataSize() const {
  if (!IsStringAdvancedType(target_)) return 0;
  if (OperandCount() < 2) return kDefaultStringSize;
  const TDUDVariant& size = Operand(1).GetValue();
  return size.IsNull() ? kDefaultStringSize : std::max(size.AsInteger(), 0);
}

const TDUDVariant& TDUDExprNodeCast::GetValue() {
  // Converts a copy so that operand 0's own value is left as it is.
  TDUDVariant value(ValueOf(0));
  const TDUDBaseFieldType base = BaseTypeOf(target_);
  value.ConvertTo(base, IsStringBaseType(base) ? GetDataSize() : 0);
  // Kept in the member so that the returned reference outlives the call.
  result_ = std::move(value);
  return result_;
}

TDUDExprNodeCase::TDUDExprNodeCase(Form form, TDUDExprNodes operands, int branchCount, bool hasElse)
    : TDUDExprNode(ekNone, std::move(operands)), form_(form), branchCount_(branchCount), hasElse_(hasElse) {}

// Example: simple form, two branches, ELSE gives [input, w0, t0, w1, t1, else], 6 operands;
// searched without ELSE gives [w0, t0, w1, t1].
TDUDExprNodes TDUDExprNodeCase::Flatten(TDUDExprNodePtr input, std::vector<TDUDCaseBranch> branches,
                                        TDUDExprNodePtr elseValue) {
  TDUDExprNodes operands;
  if (input) operands.push_back(std::move(input));
  for (TDUDCaseBranch& branch : branches) {
    operands.push_back(std::move(branch.when));
    operands.push_back(std::move(branch.then));
  }
  if (elseValue) operands.push_back(std::move(elseValue));
  return operands;
}

std::unique_ptr<TDUDExprNodeCase> TDUDExprNodeCase::Simple(TDUDExprNodePtr input,
                                                           std::vector<TDUDCaseBranch> branches,
                                                           TDUDExprNodePtr elseValue) {
  // Count and ELSE flag are taken before branches and elseValue are moved into Flatten.
  const int count = static_cast<int>(branches.size());
  const bool hasElse = elseValue != nullptr;
  return std::unique_ptr<TDUDExprNodeCase>(new TDUDExprNodeCase(
      Form::kSimple, Flatten(std::move(input), std::move(branches), std::move(elseValue)), count, hasElse));
}

std::unique_ptr<TDUDExprNodeCase> TDUDExprNodeCase::Searched(std::vector<TDUDCaseBranch> branches,
                                                             TDUDExprNodePtr elseValue) {
  const int count = static_cast<int>(branches.size());
  const bool hasElse = elseValue != nullptr;
  return std::unique_ptr<TDUDExprNodeCase>(new TDUDExprNodeCase(
      Form::kSearched, Flatten(nullptr, std::move(branches), std::move(elseValue)), count, hasElse));
}

// COALESCE keeps its arguments as given, with zero branches and no ELSE, so only its form drives
// evaluation.
std::unique_ptr<TDUDExprNodeCase> TDUDExprNodeCase::Coalesce(TDUDExprNodes arguments) {
  return std::unique_ptr<TDUDExprNodeCase>(
      new TDUDExprNodeCase(Form::kCoalesce, std::move(arguments), 0, false));
}

// Example: simple form, two branches, ELSE, 6 operands: first is 1, so the THEN values are at 2
// and 4 and the ELSE at 5. With no branches and no ELSE the list is empty.
std::vector<int> TDUDExprNodeCase::ResultOperands() const {
  std::vector<int> operands;
  if (form_ == Form::kCoalesce) {
    for (int i = 0; i < OperandCount(); ++i) operands.push_back(i);
    return operands;
  }
  const int first = form_ == Form::kSimple ? 1 : 0;
  for (int branch = 0; branch < branchCount_; ++branch) operands.push_back(first + 2 * branch + 1);
  if (hasElse_) operands.push_back(OperandCount() - 1);
  return operands;
}

// Simple form: the input is compared with the WHEN value and order 0 means a match. Searched form:
// a NULL condition never selects, only a true one.
bool TDUDExprNodeCase::Selects(int branch, const TDUDVariant* input) {
  const int first = form_ == Form::kSimple ? 1 : 0;
  const TDUDVariant& when = ValueOf(first + 2 * branch);
  if (input != nullptr) return input->CompareOrder(when, false, true) == 0;
  return !when.IsNull() && when.AsLogical();
}

const TDUDVariant& TDUDExprNodeCase::GetValue() {
  // COALESCE evaluates arguments only up to the first non-NULL one; if every argument is NULL the
  // result is a NULL of the common type.
  if (form_ == Form::kCoalesce) {
    for (int i = 0; i < OperandCount(); ++i) {
      const TDUDVariant& value = ValueOf(i);
      if (!value.IsNull()) {
        result_ = value;
        return result_;
      }
    }
    SetNullResult(BaseTypeOf(GetDataType()));
    return result_;
  }
  // The input is evaluated once, and kept apart from the WHEN values it is compared with.
  const TDUDVariant input = form_ == Form::kSimple ? TDUDVariant(ValueOf(0)) : TDUDVariant();
  const int first = form_ == Form::kSimple ? 1 : 0;
  for (int branch = 0; branch < branchCount_; ++branch) {
    // WHEN values are evaluated only until a branch matches; the input pointer, given only in the
    // simple form, picks comparison over truth test in Selects.
    if (Selects(branch, form_ == Form::kSimple ? &input : nullptr)) {
      result_ = ValueOf(first + 2 * branch + 1);
      return result_;
    }
  }
  if (hasElse_) {
    // The ELSE value is always the last operand.
    result_ = ValueOf(OperandCount() - 1);
  } else {
    SetNullResult(BaseTypeOf(GetDataType()));
  }
  return result_;
}

TDUDAdvancedFieldType TDUDExprNodeCase::GetDataType() const {
  // Recomputed on each call from the possible results only; the input and WHEN values do not
  // count.
  return CommonOperandType(ResultOperands());
}

// 0 when no operand can be the result.
int32_t TDUDExprNodeCase::GetDataSize() const {
  int32_t size = 0;
  for (int i : ResultOperands()) size = std::max(size, Operand(i).GetDataSize());
  return size;
}

}  // namespace dud
