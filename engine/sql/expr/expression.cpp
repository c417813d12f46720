/*
 * Holds a parsed expression tree and the operations statements and cursors perform on it. Parse
 * reads through the expression parser and saves the tokens it consumed, so Copy can read them
 * again into an independent tree. A condition's root AND is kept flat, so TakeConjuncts and
 * KeepConjuncts can take it apart and rebuild it. PushDown and TakeJoinPairs use these two to move
 * single conjuncts out. Binding to a cursor also records the session used when index conditions
 * are derived.
 */
#include "engine/sql/expr/expression.h"

#include <algorithm>
#include <utility>

#include "engine/core/errors.h"
#include "engine/dataset/local_cursor.h"
#include "engine/sql/ops/ao_base.h"
#include "engine/sql/ops/ao_fields.h"
#include "engine/sql/expr/expr_node_boolean.h"
#include "engine/sql/expr/expr_node_comparison.h"
#include "engine/sql/expr/expr_index_use.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/parser/expression_parser.h"
#include "engine/sql/lexer/lexer.h"

namespace dud {
namespace {

bool IsAnd(const TDUDExprNode* node) {
  // The node's type is checked as well as its kind, because callers move operands straight out of
  // the node.
  return node != nullptr && node->Kind() == ekAnd && dynamic_cast<const TDUDExprNodeBoolean*>(node) != nullptr;
}

}  // namespace

TDUDExpression::TDUDExpression() = default;
TDUDExpression::~TDUDExpression() = default;

void TDUDExpression::ParseCondition(const TDUDQueryContext* query, TDUDLexer& lexer) { Parse(query, lexer, true); }

void TDUDExpression::ParseValue(const TDUDQueryContext* query, TDUDLexer& lexer) { Parse(query, lexer, false); }

void TDUDExpression::Parse(const TDUDQueryContext* query, TDUDLexer& lexer, bool condition) {
  root_.reset();
  // Cleared first so that a parser exception leaves the expression without a tree.
  tokens_.clear();
  condition_ = condition;
  query_ = query;
  // The start position lets the consumed tokens be saved after parsing.
  const int32_t start = lexer.GetTokenPosition();
  TDUDExpressionParser parser(lexer, query, caseInsensitive_, partial_);
  root_ = condition ? parser.ReadCondition() : parser.ReadValue();
  if (condition) FlattenRootAnd();
  tokens_ = lexer.TokensBetween(start, lexer.GetTokenPosition());
}

std::unique_ptr<TDUDExpression> TDUDExpression::Copy() const {
  auto copy = std::make_unique<TDUDExpression>();
  copy->caseInsensitive_ = caseInsensitive_;
  copy->partial_ = partial_;
  copy->condition_ = condition_;
  // An expression never parsed has no tokens; its copy keeps only the options.
  if (tokens_.empty()) return copy;
  TDUDLexer lexer = TDUDLexer::OfTokens(tokens_);
  // The copy shares the same query context pointer, which must outlive both expressions.
  copy->Parse(query_, lexer, condition_);
  return copy;
}

void TDUDExpression::PushDown(const std::vector<TDUDAO*>& operators) {
  TDUDExprNodes left;
  for (TDUDExprNodePtr& conjunct : TakeConjuncts()) {
    // The first operator in list order that can evaluate the conjunct takes it; null entries are
    // skipped.
    const auto target = std::ranges::find_if(
        operators, [&](const TDUDAO* ao) { return ao != nullptr && conjunct->CanEvaluateIn(*ao); });
    if (target == operators.end()) {
      left.push_back(std::move(conjunct));
      continue;
    }
    // A pushed conjunct becomes its own condition expression with this one's query and options but
    // no tokens, so copying it gives an empty expression.
    auto part = std::make_unique<TDUDExpression>();
    part->root_ = std::move(conjunct);
    part->condition_ = true;
    part->query_ = query_;
    part->caseInsensitive_ = caseInsensitive_;
    part->partial_ = partial_;
    (*target)->AddFilter(std::move(part));
  }
  KeepConjuncts(std::move(left));
}

void TDUDExpression::TakeJoinPairs(const TDUDExprRowSource& left, const TDUDExprRowSource& right,
                                   std::vector<TDUDSelectListItem>& leftColumns,
                                   std::vector<TDUDSelectListItem>& rightColumns) {
  TDUDExprNodes kept;
  for (TDUDExprNodePtr& conjunct : TakeConjuncts()) {
    if (!conjunct->IsJoinCondition(left, right)) {
      kept.push_back(std::move(conjunct));
      continue;
    }
    // A join condition is an equality of two column references.
    const auto& a = static_cast<const TDUDExprNodeField&>(conjunct->Operand(0));
    const auto& b = static_cast<const TDUDExprNodeField&>(conjunct->Operand(1));
    leftColumns.emplace_back(a.TableName(), a.ColumnName());
    rightColumns.emplace_back(b.TableName(), b.ColumnName());
  }
  KeepConjuncts(std::move(kept));
}

TDUDExprNodes TDUDExpression::TakeConjuncts() {
  TDUDExprNodes conjuncts;
  // An empty root AND is freed as well.
  if (IsEmpty()) {
    root_.reset();
    return conjuncts;
  }
  if (IsAnd(root_.get()))
    conjuncts = std::move(root_->Operands());
  else
    conjuncts.push_back(std::move(root_));
  // The moved-from AND node is discarded with the root.
  root_.reset();
  return conjuncts;
}

void TDUDExpression::KeepConjuncts(TDUDExprNodes conjuncts) {
  if (conjuncts.empty()) return;
  // A single conjunct is not wrapped. Example: of three conjuncts, two pushed down leave the third
  // as the bare root.
  if (conjuncts.size() == 1)
    root_ = std::move(conjuncts.front());
  else
    root_ = std::make_unique<TDUDExprNodeBoolean>(ekAnd, std::move(conjuncts));
}

void TDUDExpression::ReplaceSelectListReferences(const std::vector<TDUDSelectListItem>& selectList) {
  if (root_) root_->ReplaceSelectListReferences(selectList);
}

void TDUDExpression::ParseFilter(TDUDLocalCursor& cursor, const std::string& text, bool partial,
                                 bool caseInsensitive) {
  root_.reset();
  TDUDLexer lexer(text, nullptr);
  if (lexer.CommandCount() == 0) RaiseError(30119);
  lexer.NextCommand();
  partial_ = partial;
  caseInsensitive_ = caseInsensitive;
  ParseCondition(nullptr, lexer);
  // The filter is the whole text: a token after the condition, or a second command, is an error.
  TToken rest;
  // Checks the rest of this command, then the first token of any next command. Example: "a = 1 b"
  // raises 30971 for b.
  if (lexer.GetCurrentToken(rest) || (lexer.NextCommand() && lexer.GetCurrentToken(rest))) {
    root_.reset();
    RaiseError(30971, rest.Text, rest.Line, rest.Column);
  }
  // If binding or Prepare fails, the tree is freed so no half-bound condition stays.
  try {
    root_->BindToCursor(cursor, nullptr);
    searchSessionID_ = cursor.SessionID();
    root_->Prepare();
  } catch (...) {
    root_.reset();
    throw;
  }
}

void TDUDExpression::BuildFieldComparison(TDUDLocalCursor& cursor, const std::string& fieldName,
                                          const TDUDVariant& value, TDUDExprKind comparison) {
  root_.reset();
  condition_ = true;
  // Ordering mode as the parser chooses it for a column against this constant.
  const bool ordering = value.IsNull() || IsStringBaseType(value.DataType()) || IsDateTimeBaseType(value.DataType());
  auto node = std::make_unique<TDUDExprNodeComparison>(
      comparison, std::make_unique<TDUDExprNodeField>(std::string(), fieldName),
      std::make_unique<TDUDExprNodeConst>(value), ordering);
  // Prefix matching is enabled only for a string constant.
  node->SetOptions(caseInsensitive_, partial_ && IsStringBaseType(value.DataType()));
  node->BindToCursor(cursor, nullptr);
  searchSessionID_ = cursor.SessionID();
  node->Prepare();
  // The root is set only after binding and Prepare succeed; because of the reset at the start, a
  // throw leaves the expression empty.
  root_ = std::move(node);
}

std::unique_ptr<TDUDExpression> TDUDExpression::ColumnReference(const std::string& table, const std::string& column) {
  auto reference = std::make_unique<TDUDExpression>();
  reference->root_ = std::make_unique<TDUDExprNodeField>(table, column);
  return reference;
}

TDUDExprNode& TDUDExpression::CheckedRoot() const {
  if (!root_) RaiseError(30110);
  return *root_;
}

TDUDVariant TDUDExpression::GetValue(bool nullAllowed) {
  TDUDVariant value = CheckedRoot().GetValue();
  // Only conditions turn NULL into FALSE; a value expression returns its NULL.
  if (condition_ && value.IsNull() && !nullAllowed) value.SetLogical(false);
  return value;
}

bool TDUDExpression::IsTrue() {
  const TDUDVariant& value = CheckedRoot().GetValue();
  return !value.IsNull() && value.AsLogical();
}

bool TDUDExpression::Evaluate(const uint8_t* record, RecordID) {
  if (IsEmpty()) return true;
  root_->SetRecordBuffer(record);
  return IsTrue();
}

bool TDUDExpression::DeriveIndexConditions(const TDUDTableData& table, TDUDScanSearchConditionArray& out) {
  if (IsEmpty()) return false;
  // Uses the session recorded by the last BindToCursor, ParseFilter or BuildFieldComparison.
  return dud::DeriveIndexConditions(*root_, table, searchSessionID_, out);
}

bool TDUDExpression::IsAggregate() const { return root_ && root_->IsAggregate(); }

void TDUDExpression::ResetAggregate() {
  if (root_) root_->ResetAggregate();
}

void TDUDExpression::Accumulate() {
  if (root_) root_->Accumulate();
}

void TDUDExpression::BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary,
                                     TDUDExprRowSource* outer) {
  if (root_) root_->BindToOperators(primary, secondary, outer);
}

void TDUDExpression::BindToCursor(TDUDLocalCursor& cursor, TDUDExprRowSource* outer) {
  if (!root_) return;
  root_->BindToCursor(cursor, outer);
  searchSessionID_ = cursor.SessionID();
}

void TDUDExpression::SetRecordBuffer(const uint8_t* record) {
  if (root_) root_->SetRecordBuffer(record);
}

TDUDAdvancedFieldType TDUDExpression::GetDataType() const { return CheckedRoot().GetDataType(); }

// Unlike GetDataType, a missing tree gives 0 rather than an error.
int32_t TDUDExpression::GetDataSize() const { return root_ ? root_->GetDataSize() : 0; }

bool TDUDExpression::CanEvaluateIn(const TDUDExprRowSource& source) const {
  return !root_ || root_->CanEvaluateIn(source);
}

bool TDUDExpression::UsesOnlyTable(std::string_view table) const { return !root_ || root_->UsesOnlyTable(table); }

bool TDUDExpression::IsEmpty() const { return !root_ || (IsAnd(root_.get()) && root_->OperandCount() == 0); }

bool TDUDExpression::IsField() const { return dynamic_cast<const TDUDExprNodeField*>(root_.get()) != nullptr; }

void TDUDExpression::GetFieldName(std::string& table, std::string& field) const {
  const auto* column = dynamic_cast<const TDUDExprNodeField*>(root_.get());
  if (column == nullptr) RaiseError(30198);
  table = column->TableName();
  field = column->ColumnName();
}

// Example: root a plus other b AND c becomes AND(a, AND(b, c)), then flattens to AND(a, b, c). The
// result is always marked a condition.
void TDUDExpression::AddConjunct(TDUDExpression& other) {
  if (other.IsEmpty()) {
    other.root_.reset();
    return;
  }
  if (IsEmpty()) {
    root_ = std::move(other.root_);
  } else {
    if (!IsAnd(root_.get())) root_ = std::make_unique<TDUDExprNodeBoolean>(ekAnd, MakeOperands(std::move(root_)));
    root_->Operands().push_back(std::move(other.root_));
  }
  condition_ = true;
  FlattenRootAnd();
}

// Each pass lifts one level, and the recursion repeats while an operand is still an AND. Example:
// AND(AND(AND(x, y), z), w) becomes AND(AND(x, y), z, w), then AND(x, y, z, w).
void TDUDExpression::FlattenRootAnd() {
  if (!IsAnd(root_.get())) return;
  TDUDExprNodes flat;
  for (TDUDExprNodePtr& operand : root_->Operands()) {
    if (!IsAnd(operand.get())) {
      flat.push_back(std::move(operand));
      continue;
    }
    for (TDUDExprNodePtr& inner : operand->Operands()) flat.push_back(std::move(inner));
  }
  root_->Operands() = std::move(flat);
  // An AND just taken apart may have held ANDs of its own.
  for (const TDUDExprNodePtr& operand : root_->Operands())
    if (IsAnd(operand.get())) return FlattenRootAnd();
}

}  // namespace dud
