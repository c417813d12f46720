// The expression reader's entry points and its walk over the tokens.
#include "engine/sql/parser/expression_parser.h"

#include "engine/core/errors.h"
#include "engine/sql/expr/expr_node_subquery.h"
#include "engine/sql/parser/nesting_depth.h"

namespace dud {

// The lexer's current token is read here, so parsing starts wherever the lexer stands.
TDUDExpressionParser::TDUDExpressionParser(TDUDLexer& lexer, const TDUDQueryContext* query, bool caseInsensitive,
                                           bool partial)
    : lexer_(lexer), query_(query), caseInsensitive_(caseInsensitive), partial_(partial) {
  lexer_.GetCurrentToken(token_);
}

// An empty input raises 30118 with the token's position, and text that is not a condition raises
// 30066 naming the token found.
TDUDExprNodePtr TDUDExpressionParser::ReadCondition() {
  if (AtEnd()) RaiseError(30118, token_.Line, token_.Column);
  TDUDExprNodePtr root = Condition();
  if (!root) FoundInstead(30066);
  SetOptions(*root);
  return root;
}

TDUDExprNodePtr TDUDExpressionParser::ReadValue() {
  if (AtEnd()) RaiseError(30136, token_.Line, token_.Column);
  // Unlike ReadCondition, a value that cannot be read gives null here rather than raising.
  TDUDExprNodePtr root = Value();
  if (root) SetOptions(*root);
  return root;
}

void TDUDExpressionParser::Next() { lexer_.GetNextToken(token_); }

int32_t TDUDExpressionParser::Position() const { return lexer_.GetTokenPosition(); }

void TDUDExpressionParser::Restore(int32_t position) {
  lexer_.SetTokenPosition(position);
  // The token is read again so that token_ matches the restored position.
  lexer_.GetCurrentToken(token_);
}

// Lets a rule that fails put the position back to where it began and report null.
TDUDExprNodePtr TDUDExpressionParser::Fail(int32_t start) {
  Restore(start);
  return nullptr;
}

bool TDUDExpressionParser::IsSymbol(std::string_view symbol) const {
  return token_.TokenType == tktString && token_.Text == symbol;
}

bool TDUDExpressionParser::NextIs(TTokenType type) const {
  TToken next;
  lexer_.LookAheadToken(next);
  return next.TokenType == type;
}

bool TDUDExpressionParser::NextIsWord(int16_t word) const {
  TToken next;
  lexer_.LookAheadToken(next);
  return TDUDLexer::IsReservedWord(next, word);
}

bool TDUDExpressionParser::IsName() const {
  // A bracketed string is always a name, whatever its first character.
  if (token_.TokenType == tktBracketedString) return true;
  if (token_.TokenType != tktString || token_.Text.empty()) return false;
  // Operators are plain words to the lexer; names never start with their characters.
  return std::string_view("+-*/=<>|:?!").find(token_.Text.front()) == std::string_view::npos;
}

TDUDExprNodePtr TDUDExpressionParser::Subquery(bool oneColumn) {
  // A subquery can be read only with a query context.
  if (query_ == nullptr) RaiseError(30970, token_.Line, token_.Column);
  // Guards the nesting of subqueries against kSubqueryLevels.
  TDUDNestingDepth depth(token_, kSubqueryLevels);
  Next();  // over '('
  const int32_t start = Position();
  // The node reads the query, once, from the tokens up to the ')' that closes this '(' (reading it
  // here as well would double the work at every level of nested subqueries); where its reading
  // stopped, that ')' must stand.
  for (int open = 0; !AtEnd() && (open > 0 || !Is(tktRightParenthesis)); Next()) {
    // Nested parentheses are counted, so in "(select (1) from t)" the scan stops only at the outer
    // ')'.
    if (Is(tktLeftParenthesis)) ++open;
    if (Is(tktRightParenthesis)) --open;
  }
  auto node = std::make_unique<TDUDExprNodeSubquery>(lexer_.TokensBetween(start, Position()), *query_, oneColumn);
  // Resumes after the tokens the node consumed, which can be fewer than the scanned span; the
  // token there must be the closing ')'.
  Restore(start + node->TokensRead());
  if (!Is(tktRightParenthesis)) RaiseError(30492, token_.Line, token_.Column);
  Next();
  return node;
}

// The token is consumed only when it matches; otherwise the error names what was expected and what
// was found.
void TDUDExpressionParser::Expect(TTokenType type, int32_t code, std::string_view expected) {
  if (!Is(type)) RaiseError(code, expected, token_.Text, token_.Line, token_.Column);
  Next();
}

void TDUDExpressionParser::ExpectWord(int16_t word, int32_t code, std::string_view expected) {
  if (!IsWord(word)) RaiseError(code, expected, token_.Text, token_.Line, token_.Column);
  Next();
}

void TDUDExpressionParser::MissingArgument(int32_t code, std::string_view function) const {
  RaiseError(code, function, token_.Line, token_.Column);
}

void TDUDExpressionParser::FoundInstead(int32_t code) const {
  RaiseError(code, token_.Text, token_.Line, token_.Column);
}

TDUDExprNodePtr TDUDExpressionParser::Argument(int32_t code, std::string_view function) {
  // A missing value raises the given code with the function's name, so the result is never null.
  TDUDExprNodePtr argument = ValueExpression();
  if (!argument) MissingArgument(code, function);
  return argument;
}

}  // namespace dud
