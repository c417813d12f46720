// Search conditions: OR, AND, NOT, IS TRUE / FALSE / UNKNOWN, parentheses and the predicates,
// with the rewrites of comparisons against constants.
#include <utility>

#include "engine/core/errors.h"
#include "engine/sql/expr/expr_node_boolean.h"
#include "engine/sql/expr/expr_node_comparison.h"
#include "engine/sql/expr/expr_node_const_field.h"
#include "engine/sql/parser/expression_parser.h"
#include "engine/sql/parser/nesting_depth.h"

namespace dud {
namespace {

// Pairs the text of a comparison operator with the node kind it builds; PredicateAfter checks the
// current token against each entry in turn.
struct ComparisonSymbol {
  std::string_view text;
  TDUDExprKind kind;
};

// The first entry that IsSymbol accepts decides the kind, and the loop in PredicateAfter stops
// there.
constexpr ComparisonSymbol kComparisonSymbols[] = {
    {"=", ekEqual}, {"<>", ekNotEqual}, {">", ekGreater}, {"<", ekLess}, {">=", ekGreaterOrEqual}, {"<=", ekLessOrEqual},
};

// Used twice: to tell a typed NULL from the plain keyword, and to put a column-against-constant
// comparison into ordering mode.
bool IsStringOrDate(TDUDBaseFieldType type) { return IsStringBaseType(type) || IsDateTimeBaseType(type); }

// A NULL that carries a string or date type: the plain keyword NULL is an INTEGER and is not one.
bool IsTypedNull(const TDUDVariant& value) { return value.IsNull() && IsStringOrDate(value.DataType()); }

// A NOT node with one operand, shared by the NOT prefix and by IS FALSE and IS NOT TRUE.
TDUDExprNodePtr Negation(TDUDExprNodePtr operand) {
  return std::make_unique<TDUDExprNodeBoolean>(ekNot, MakeOperands(std::move(operand)));
}

// A string constant ending in '*' (with something before it) loses the '*'; true when it did.
bool StripPrefixMark(TDUDExprNode& node) {
  // Only a non-null string constant qualifies; columns, other constants and every other node are
  // left alone.
  auto* constant = dynamic_cast<TDUDExprNodeConst*>(&node);
  if (constant == nullptr || constant->Value().IsNull() || !IsStringBaseType(constant->Value().DataType()))
    return false;
  // The text is copied out, so the view given to SetString points into this local string and not
  // into the value being rewritten.
  const std::string text = constant->Value().AsString();
  // 'Sm*' becomes 'Sm' and counts; a lone '*' (size 1) and 'a*b' stay as they are.
  if (text.size() < 2 || text.back() != '*') return false;
  constant->Value().SetString(std::string_view(text).substr(0, text.size() - 1));
  return true;
}

// Walks children before the node itself, so comparisons nested anywhere are reached. At a
// comparison the right side is tried only when the left had no mark. Name = 'Sm*' strips the right
// side and makes a prefix comparison on 'Sm'. 'a*' = 'b*' strips only the left.
void MarkPartialComparisons(TDUDExprNode& node, bool caseInsensitive) {
  for (TDUDExprNodePtr& operand : node.Operands()) MarkPartialComparisons(*operand, caseInsensitive);
  if (dynamic_cast<TDUDExprNodeComparison*>(&node) == nullptr) return;
  const bool left = StripPrefixMark(node.Operand(0));
  if (left || StripPrefixMark(node.Operand(1))) node.SetOptions(caseInsensitive, true);
}

}  // namespace

// Gives nothing when no and-term starts here, so a caller can try another reading. Once an OR has
// been read, a missing and-term is a hard error (30070). Each OR wraps the tree built so far, so a
// OR b OR c becomes OR(OR(a, b), c).
TDUDExprNodePtr TDUDExpressionParser::Condition() {
  TDUDNestingDepth depth(token_);
  TDUDExprNodePtr condition = AndTerm();
  if (!condition) return nullptr;
  TDUDChainLength chain;
  while (IsWord(rwOR)) {
    chain.Lengthen(token_);
    Next();
    TDUDExprNodePtr right = AndTerm();
    if (!right) FoundInstead(30070);
    condition = std::make_unique<TDUDExprNodeBoolean>(ekOr, MakeOperands(std::move(condition), std::move(right)));
  }
  return condition;
}

// A single not-term comes back unwrapped. Two or more are gathered flat into one AND node: a AND b
// AND c gives AND(a, b, c). A missing operand after AND is 30069.
TDUDExprNodePtr TDUDExpressionParser::AndTerm() {
  TDUDExprNodePtr first = NotTerm();
  if (!first || !IsWord(rwAND)) return first;
  TDUDExprNodes operands = MakeOperands(std::move(first));
  while (IsWord(rwAND)) {
    Next();
    TDUDExprNodePtr operand = NotTerm();
    if (!operand) FoundInstead(30069);
    operands.push_back(std::move(operand));
  }
  return std::make_unique<TDUDExprNodeBoolean>(ekAnd, std::move(operands));
}

// The position before NOT is kept so that a NOT with no test after it is given back whole.
TDUDExprNodePtr TDUDExpressionParser::NotTerm() {
  if (!IsWord(rwNOT)) return Test();
  const int32_t start = Position();
  Next();
  TDUDExprNodePtr operand = Test();
  if (!operand) return Fail(start);
  return Negation(std::move(operand));
}

// Reached only with whatever IS that PredicateAfter left unread, since IS [NOT] NULL was taken
// there. keeps: IS TRUE gives true != false, which is true; IS NOT FALSE gives false != true,
// which is true. The other two forms negate the condition. IS [NOT] UNKNOWN becomes a null test on
// the condition. Any other word is 30067.
TDUDExprNodePtr TDUDExpressionParser::Test() {
  TDUDExprNodePtr condition = PrimaryCondition();
  if (!condition || !IsWord(rwIS)) return condition;
  Next();
  const bool negated = IsWord(rwNOT);
  if (negated) Next();
  if (IsWord(rwTRUE) || IsWord(rwFALSE)) {
    const bool keeps = IsWord(rwTRUE) != negated;  // IS TRUE, IS NOT FALSE
    Next();
    return keeps ? std::move(condition) : Negation(std::move(condition));
  }
  ExpectWord(rwUNKNOWN, 30067, "TRUE, FALSE or UNKNOWN");
  return std::make_unique<TDUDExprNodeBoolean>(negated ? ekIsNotNull : ekIsNull, MakeOperands(std::move(condition)));
}

// '(' SELECT goes straight to the predicate, where it is read as a subquery value. For (a + b) > 3
// the inner Condition yields nothing at ')', so the position goes back to '(' and the whole text
// is read as a comparison.
TDUDExprNodePtr TDUDExpressionParser::PrimaryCondition() {
  if (Is(tktLeftParenthesis) && !NextIsWord(rwSELECT)) {
    const int32_t start = Position();
    Next();
    TDUDExprNodePtr condition = Condition();
    if (condition && Is(tktRightParenthesis)) {
      Next();
      return condition;
    }
    Restore(start);  // not a parenthesised condition: (a + b) > 3 is a comparison
  }
  return Predicate();
}

// EXISTS counts only when '(' follows it. When no predicate follows the first value, the position
// goes back to before that value.
TDUDExprNodePtr TDUDExpressionParser::Predicate() {
  if (IsWord(rwEXISTS) && NextIs(tktLeftParenthesis)) return Exists();
  const int32_t start = Position();
  TDUDExprNodePtr left = Value();
  if (left) {
    if (TDUDExprNodePtr predicate = PredicateAfter(left)) return predicate;
    Restore(start);
  }
  // TRUE and FALSE standing alone; tried last so that TRUE = x reads as a comparison.
  return LogicalConstant();
}

// On any failing path the position returns to just after the first value, and Predicate then
// rewinds past the value too.
TDUDExprNodePtr TDUDExpressionParser::PredicateAfter(TDUDExprNodePtr& left) {
  const int32_t start = Position();
  for (const ComparisonSymbol& symbol : kComparisonSymbols) {
    if (!IsSymbol(symbol.text)) continue;
    Next();
    // A quantifier must be followed by a subquery; otherwise the whole comparison fails.
    if (IsWord(rwALL) || IsWord(rwANY) || IsWord(rwSOME)) {
      if (TDUDExprNodePtr quantified = QuantifiedComparison(symbol.kind, left)) return quantified;
      return Fail(start);
    }
    TDUDExprNodePtr right = Value();
    if (!right) return Fail(start);
    return Comparison(symbol.kind, std::move(left), std::move(right));
  }
  // Only NULL is taken after IS [NOT].
  if (IsWord(rwIS)) {
    Next();
    const bool negated = IsWord(rwNOT);
    if (negated) Next();
    if (!IsWord(rwNULL)) return Fail(start);  // IS TRUE and the like belong to the test around
    Next();
    return std::make_unique<TDUDExprNodeBoolean>(negated ? ekIsNotNull : ekIsNull, MakeOperands(std::move(left)));
  }
  // A single NOT is shared by LIKE, BETWEEN and IN. NOT followed by anything else makes the
  // predicate fail.
  const bool negated = IsWord(rwNOT);
  if (negated) Next();
  if (IsWord(rwLIKE)) {
    Next();
    TDUDExprNodePtr pattern = Value();
    if (!pattern) return Fail(start);
    return std::make_unique<TDUDExprNodeBoolean>(negated ? ekNotLike : ekLike,
                                                 MakeOperands(std::move(left), std::move(pattern)));
  }
  if (IsWord(rwBETWEEN)) {
    Next();
    TDUDExprNodePtr low = Value();
    // BETWEEN takes its own AND. x BETWEEN 1 AND 5 AND y builds BETWEEN(x, 1, 5), and AndTerm then
    // reads AND y.
    if (!low || !IsWord(rwAND)) return Fail(start);
    Next();
    TDUDExprNodePtr high = Value();
    if (!high) return Fail(start);
    return std::make_unique<TDUDExprNodeBoolean>(negated ? ekNotBetween : ekBetween,
                                                 MakeOperands(std::move(left), std::move(low), std::move(high)));
  }
  // An IN whose list does not read makes the predicate fail instead of raising an error.
  if (IsWord(rwIN)) {
    Next();
    if (TDUDExprNodePtr in = InList(left, negated)) return in;
  }
  return Fail(start);
}

// A subquery is asked for one column. A list becomes flat operands: x IN (1, 2, 3) gives IN(x, 1,
// 2, 3) with four operands. An empty '()' gives nothing.
TDUDExprNodePtr TDUDExpressionParser::InList(TDUDExprNodePtr& left, bool negated) {
  if (AtSubquery())
    return std::make_unique<TDUDExprNodeBoolean>(negated ? ekNotIn : ekIn,
                                                 MakeOperands(std::move(left), Subquery(true)));
  if (!Is(tktLeftParenthesis)) return nullptr;
  TDUDExprNodes items;
  do {
    Next();  // over '(' or ','
    TDUDExprNodePtr item = Value();
    if (!item) return nullptr;
    items.push_back(std::move(item));
  } while (Is(tktComma));
  if (!Is(tktRightParenthesis)) return nullptr;
  Next();
  TDUDExprNodes operands = MakeOperands(std::move(left));
  for (TDUDExprNodePtr& item : items) operands.push_back(std::move(item));
  return std::make_unique<TDUDExprNodeBoolean>(negated ? ekNotIn : ekIn, std::move(operands));
}

// SOME and ANY both become Any. The node is built here with ordering off, so the constant rewrites
// in Comparison do not apply.
TDUDExprNodePtr TDUDExpressionParser::QuantifiedComparison(TDUDExprKind kind, TDUDExprNodePtr& left) {
  const TDUDQuantifier quantifier = IsWord(rwALL) ? TDUDQuantifier::All : TDUDQuantifier::Any;
  Next();
  if (!AtSubquery()) return nullptr;
  auto comparison = std::make_unique<TDUDExprNodeComparison>(kind, std::move(left), Subquery(true), false);
  comparison->SetQuantifier(quantifier);
  return comparison;
}

// EXISTS '(' query ')': the query may stand in further parentheses of its own.
TDUDExprNodePtr TDUDExpressionParser::Exists() {
  // Steps over EXISTS; the subquery is not limited to one column.
  Next();
  return std::make_unique<TDUDExprNodeBoolean>(ekExists, MakeOperands(Subquery(false)));
}

// A parameter counts only when it carries a value of logical type; every other token gives
// nothing.
TDUDExprNodePtr TDUDExpressionParser::LogicalConstant() {
  if (IsWord(rwTRUE) || IsWord(rwFALSE)) {
    TDUDVariant value(bftLogical);
    value.SetLogical(IsWord(rwTRUE));
    Next();
    return std::make_unique<TDUDExprNodeConst>(std::move(value));
  }
  if (Is(tktParameter) && token_.ParamValue && token_.ParamValue->DataType() == bftLogical) return ParameterConstant();
  return nullptr;
}

// The rewrites apply only when one side is a column and the other a constant; column against
// column, or constant against constant, compares as written. Name = NULL-of-a-string-type becomes
// IS NULL(Name), and <> becomes IS NOT NULL. The keyword NULL is INTEGER, so Name = NULL stays a
// comparison, but in ordering mode because its constant is null. Name < 'x' is ordered; Qty < 5 is
// not.
TDUDExprNodePtr TDUDExpressionParser::Comparison(TDUDExprKind kind, TDUDExprNodePtr left, TDUDExprNodePtr right) {
  const bool leftColumn = dynamic_cast<TDUDExprNodeField*>(left.get()) != nullptr;
  const bool rightColumn = dynamic_cast<TDUDExprNodeField*>(right.get()) != nullptr;
  const auto* leftConstant = dynamic_cast<const TDUDExprNodeConst*>(left.get());
  const auto* rightConstant = dynamic_cast<const TDUDExprNodeConst*>(right.get());
  // The constant a column is compared with, if that is the comparison.
  const TDUDVariant* constant = leftColumn && rightConstant   ? &rightConstant->Result()
                                : rightColumn && leftConstant ? &leftConstant->Result()
                                                              : nullptr;
  if (constant != nullptr && IsTypedNull(*constant) && (kind == ekEqual || kind == ekNotEqual)) {
    TDUDExprNodePtr column = leftColumn ? std::move(left) : std::move(right);
    return std::make_unique<TDUDExprNodeBoolean>(kind == ekEqual ? ekIsNull : ekIsNotNull,
                                                 MakeOperands(std::move(column)));
  }
  const bool ordering = constant != nullptr && (constant->IsNull() || IsStringOrDate(constant->DataType()));
  return std::make_unique<TDUDExprNodeComparison>(kind, std::move(left), std::move(right), ordering);
}

// Runs on the finished tree. Prefix marks are stripped only in partial mode, and those comparisons
// also take the case setting.
void TDUDExpressionParser::SetOptions(TDUDExprNode& root) const {
  root.SetOptions(caseInsensitive_, false);
  if (partial_) MarkPartialComparisons(root, caseInsensitive_);
}

}  // namespace dud
