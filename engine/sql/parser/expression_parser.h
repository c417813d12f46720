// The recursive-descent reader behind TDUDExpression. Every alternative remembers the token
// position, tries its reading and, when that does not apply, gives back nothing (what it built is
// freed with it) after putting the position back, so that the next alternative starts where it
// did. Hard errors are raised only where no alternative can apply: a function word without its
// '(', a missing argument, a missing ')'. Every error names the line and column of the token where
// the problem was seen.
//
// Grammar, alternatives in the order they are tried:
//   condition    := and-term { OR and-term }                  OR nodes nested to the left
//   and-term     := not-term { AND not-term }                 one AND node over all operands
//   not-term     := [NOT] test
//   test         := primary-condition [IS [NOT] (TRUE | FALSE | UNKNOWN)]
//   primary-cond := '(' condition ')' | predicate
//   predicate    := value op (ALL | ANY | SOME) subquery | value op value
//                 | value [NOT] LIKE value | value IS [NOT] NULL
//                 | value [NOT] BETWEEN value AND value
//                 | value [NOT] IN (subquery | '(' value {',' value} ')')
//                 | EXISTS '(' query ')' | TRUE | FALSE | LOGICAL parameter
//   subquery     := '(' SELECT ... ')'
//   value        := NULL | value-expression
//   value-expr   := numeric | string | date | TRUE | FALSE | NULL | MIMETOBIN('text')
//   numeric      := term {('+' | '-') term}                   '-' is the sign of the next term;
//                                                             one sum node; fails before '||'
//   term         := factor {('*' | '/') factor}               nested to the left
//   factor       := ['+' | '-'] primary
//   string       := string-primary {('||' | '+') string-primary}   one concatenation node
//   string-prim  := primary | UPPER.. | SUBSTRING | TOSTRING | date
//   date         := NOW | SYSDATE | CURRENT_... | TODATE | date, time or date-time parameter
//   primary      := literal | column | aggregate | subquery | COALESCE | CASE | '(' value-expr ')' | CAST
//                 | POS | POSITION | EXTRACT | LENGTH | LASTAUTOINC | ROWNUM | math function
// In a numeric context a literal or parameter of a non-numeric type is not a primary, so that the
// string alternative reads it. An expression without a query around it (a dataset filter) cannot
// run a subquery: 30970.
#pragma once

#include <string_view>

#include "engine/sql/expr/expr_node.h"
#include "engine/sql/expr/expression.h"
#include "engine/sql/lexer/lexer.h"

namespace dud {

class TDUDExpressionParser {
 public:
  TDUDExpressionParser(TDUDLexer& lexer, const TDUDQueryContext* query, bool caseInsensitive, bool partial);

  // The whole entry: the errors for an end of command or no condition / value at all, then the
  // tree with the expression's options set on it.
  TDUDExprNodePtr ReadCondition();
  TDUDExprNodePtr ReadValue();

 private:
  // --- conditions (expression_parser_conditions.cpp)
  TDUDExprNodePtr Condition();
  TDUDExprNodePtr AndTerm();
  TDUDExprNodePtr NotTerm();
  TDUDExprNodePtr Test();
  TDUDExprNodePtr PrimaryCondition();
  TDUDExprNodePtr Predicate();
  // The parts of a predicate after its first value; nothing when none follows.
  TDUDExprNodePtr PredicateAfter(TDUDExprNodePtr& left);
  TDUDExprNodePtr InList(TDUDExprNodePtr& left, bool negated);
  // op (ALL | ANY | SOME) subquery after the operator; nothing when no quantifier follows.
  TDUDExprNodePtr QuantifiedComparison(TDUDExprKind kind, TDUDExprNodePtr& left);
  TDUDExprNodePtr Exists();
  TDUDExprNodePtr LogicalConstant();
  // A comparison with the rewrites: = and <> against a typed NULL constant become IS [NOT] NULL;
  // a column against a string, date, time or NULL constant compares in ordering mode.
  TDUDExprNodePtr Comparison(TDUDExprKind kind, TDUDExprNodePtr left, TDUDExprNodePtr right);
  // Sets the options on the finished tree; in partial mode every comparison with a string constant
  // ending in '*' loses the '*' and compares by that prefix.
  void SetOptions(TDUDExprNode& root) const;

  // --- values (expression_parser_values.cpp)
  TDUDExprNodePtr Value();
  TDUDExprNodePtr ValueExpression();
  TDUDExprNodePtr NumericExpression();
  TDUDExprNodePtr Term();
  TDUDExprNodePtr Factor();
  TDUDExprNodePtr Primary(bool numeric);
  TDUDExprNodePtr ParenthesizedValue();
  TDUDExprNodePtr StringExpression();
  TDUDExprNodePtr StringPrimary();
  TDUDExprNodePtr DateExpression();
  TDUDExprNodePtr Literal(bool numeric);
  TDUDExprNodePtr NumberLiteral();
  TDUDExprNodePtr DateTimeLiteral();
  TDUDExprNodePtr ParameterConstant();
  TDUDExprNodePtr ColumnReference();

  // --- functions (expression_parser_functions.cpp, expression_parser_case.cpp)
  // The function a reserved word starts in a primary; nothing for other words.
  TDUDExprNodePtr PrimaryFunction();
  TDUDExprNodePtr Aggregate();
  TDUDExprNodePtr TextFunction();
  TDUDExprNodePtr Substring();
  TDUDExprNodePtr ToStringFunction();
  TDUDExprNodePtr ToDateFunction();
  TDUDExprNodePtr Length();
  TDUDExprNodePtr PositionFunction();
  TDUDExprNodePtr Extract();
  TDUDExprNodePtr Cast();
  TDUDExprNodePtr LastAutoinc();
  TDUDExprNodePtr MathFunction();
  // ABS(x): the magnitude function under the name other engines give it (a plain word here).
  TDUDExprNodePtr AbsFunction();
  // The function of one numeric argument at the current word.
  TDUDExprNodePtr OneArgumentFunction(TDUDExprKind kind, std::string_view name);
  TDUDExprNodePtr Power();
  TDUDExprNodePtr MimeToBin();
  TDUDExprNodePtr Coalesce();
  TDUDExprNodePtr Case();

  // --- tokens (expression_parser.cpp)
  void Next();
  int32_t Position() const;
  void Restore(int32_t position);
  // Puts the position back to where a failed alternative started; gives nothing.
  TDUDExprNodePtr Fail(int32_t start);
  bool AtEnd() const { return token_.TokenType == tktNone; }
  bool IsWord(int16_t word) const { return TDUDLexer::IsReservedWord(token_, word); }
  // A one- or two-character operator token ("+", "||", "<=" ...).
  bool IsSymbol(std::string_view symbol) const;
  bool Is(TTokenType type) const { return token_.TokenType == type; }
  bool NextIs(TTokenType type) const;
  bool NextIsWord(int16_t word) const;
  // A word that can name a table or a column: a plain word that is no operator, or a bracketed name.
  bool IsName() const;
  // '(' followed by SELECT.
  bool AtSubquery() const { return Is(tktLeftParenthesis) && NextIsWord(rwSELECT); }
  // The query in the parentheses at the current token, as a subquery node (see
  // TDUDExprNodeSubquery for `oneColumn`); 30492 for a missing ')', 30970 without a query around.
  TDUDExprNodePtr Subquery(bool oneColumn);
  // The current token must be `expected` (a token type or a word), else `code` with the expected
  // text, the token found and its position; steps over it.
  void Expect(TTokenType type, int32_t code, std::string_view expected);
  void ExpectWord(int16_t word, int32_t code, std::string_view expected);
  // "Argument expected for function '%s'" at the current token.
  [[noreturn]] void MissingArgument(int32_t code, std::string_view function) const;
  // "... but '%s' found at line %d, column %d" at the current token.
  [[noreturn]] void FoundInstead(int32_t code) const;
  // The argument of a function: a value expression, or `code` with the function's name.
  TDUDExprNodePtr Argument(int32_t code, std::string_view function);

  TDUDLexer& lexer_;
  const TDUDQueryContext* query_;
  bool caseInsensitive_;
  bool partial_;
  TToken token_;
};

}  // namespace dud
