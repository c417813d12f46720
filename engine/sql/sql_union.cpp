/*
 * Parses a query made of SELECTs joined by UNION, EXCEPT or MINUS, and INTERSECT into a tree of
 * nodes, then builds an operator tree from that tree. Parsing descends by precedence.
 * ParseExpression joins terms with UNION and EXCEPT from left to right, ParseTerm binds INTERSECT
 * tighter, and ParsePrimary reads either a parenthesized expression or one SELECT. Each expression
 * level may end with an ORDER BY. When the root is a single SELECT, it takes over the statement's
 * sort order and its INTO target. Building a leaf node is handed to its SELECT; a set operation
 * node goes to BuildSetOperation.
 */
#include "engine/sql/sql_union.h"

#include "engine/dataset/errors.h"

namespace dud {

TDUDSQLUnion::TDUDSQLUnion(TDUDLexer& lexer, const TDUDQueryContext& query) : TDUDSQLCursorCommand(lexer, query) {}

TDUDSQLUnion::~TDUDSQLUnion() = default;

void TDUDSQLUnion::Parse() {
  // A command with no tokens at all has no query and fails with 30155.
  if (AtEnd()) RaiseError(30155);
  ParseQuery();
  // Any token left after the query and its ORDER BY fails with 20260.
  if (!AtEnd()) FoundInstead(20260);
}

void TDUDSQLUnion::ParseQuery() {
  // The statement's own specification is passed, so the root level's ORDER BY stays in the
  // statement and is not moved out.
  root_ = ParseExpression(SortSpecification());
  if (!root_->IsLeaf()) return;
  // A single SELECT is the statement: it takes the query's order, and its INTO is the query's.
  TDUDSQLSelect& select = *root_->Select;
  // The SELECT's own order is replaced only when the statement level read a non-empty ORDER BY.
  if (!SortSpecification().empty()) select.SortSpecification() = SortSpecification();
  Into() = select.Into();
  // The target is cleared on the SELECT, so only the statement holds it afterwards.
  select.Into() = {};
}

// Joins terms from left to right, so a UNION b EXCEPT c becomes (a UNION b) EXCEPT c. The ORDER BY
// that follows this level is handed to `sort`.
std::unique_ptr<TDUDQueryExprNode> TDUDSQLUnion::ParseExpression(std::vector<TDUDSortSpecification>& sort) {
  std::unique_ptr<TDUDQueryExprNode> node = ParseTerm();
  for (;;) {
    if (IsWord(rwUNION)) {
      Next();
      node = ParseSetOperation(soUnion, std::move(node));
    } else if (IsWord(rwEXCEPT) || IsWord(rwMINUS)) {
      Next();
      node = ParseSetOperation(soExcept, std::move(node));
    } else {
      break;
    }
  }
  // The current size marks where the items read by this level begin in the statement's list.
  const size_t before = SortSpecification().size();
  ParseOrderBy();
  // ParseOrderBy fills the statement's own specification; a nested query keeps its own.
  if (&sort != &SortSpecification()) {
    // Moves only the items just read to the nested level and trims the statement's list back. For
    // example, with 1 item before and 2 read, items 2 and 3 move out and the size returns to 1.
    sort.assign(SortSpecification().begin() + static_cast<std::ptrdiff_t>(before), SortSpecification().end());
    SortSpecification().resize(before);
  }
  return node;
}

// INTERSECT binds tighter than UNION and EXCEPT, so a UNION b INTERSECT c parses as a UNION (b
// INTERSECT c).
std::unique_ptr<TDUDQueryExprNode> TDUDSQLUnion::ParseTerm() {
  std::unique_ptr<TDUDQueryExprNode> node = ParsePrimary();
  while (IsWord(rwINTERSECT)) {
    Next();
    node = ParseSetOperation(soIntersect, std::move(node));
  }
  return node;
}

std::unique_ptr<TDUDQueryExprNode> TDUDSQLUnion::ParsePrimary() {
  if (Token().TokenType == tktLeftParenthesis) {
    Next();
    std::vector<TDUDSortSpecification> sort;
    std::unique_ptr<TDUDQueryExprNode> node = ParseExpression(sort);
    if (Token().TokenType != tktRightParenthesis) ExpectedInstead(30977, ")");
    Next();
    // An empty inner order leaves any existing order alone. A single SELECT takes the inner order
    // itself; a set node keeps it in Sort.
    if (!sort.empty()) {
      if (node->IsLeaf())
        node->Select->SortSpecification() = std::move(sort);
      else
        node->Sort = std::move(sort);
    }
    return node;
  }
  if (!IsWord(rwSELECT)) ExpectedInstead(30194, "SELECT");
  auto node = std::make_unique<TDUDQueryExprNode>();
  node->Select = std::make_unique<TDUDSQLSelect>(Lexer(), Query());
  node->Select->ParseSelect();
  // The SELECT advanced the shared lexer through its own token copy, so this command re-reads the
  // token at the lexer's cursor.
  Sync();
  return node;
}

// After the operator word, reads ALL, then CORRESPONDING with an optional BY list of column names,
// and then the right operand.
std::unique_ptr<TDUDQueryExprNode> TDUDSQLUnion::ParseSetOperation(TDUDSetOperation operation,
                                                                   std::unique_ptr<TDUDQueryExprNode> left) {
  auto node = std::make_unique<TDUDQueryExprNode>();
  node->Operation = operation;
  if (IsWord(rwALL)) {
    node->All = true;
    Next();
  }
  if (IsWord(rwCORRESPONDING)) {
    node->Corresponding = true;
    Next();
    if (IsWord(rwBY)) {
      Next();
      if (Token().TokenType != tktLeftParenthesis) ExpectedInstead(30193, "(");
      // Each pass first steps past either the '(' or the comma before reading a column name.
      do {
        Next();
        TDUDSelectListItem column;
        // A column must be a name or a quoted string; anything else, such as a number, fails with
        // 30978.
        if (!AtName() && Token().TokenType != tktQuotedString) FoundInstead(30978);
        column.ColumnName = Token().Text;
        Next();
        node->CorrespondingColumns.push_back(std::move(column));
      } while (Token().TokenType == tktComma);
      if (Token().TokenType != tktRightParenthesis) ExpectedInstead(30979, ")");
      Next();
    }
  }
  node->Left = std::move(left);
  // The right side of INTERSECT is one primary, so ParseTerm's loop keeps INTERSECT chains
  // left-associative. UNION and EXCEPT take a whole term on their right, so INTERSECT groups
  // first.
  node->Right = operation == soIntersect ? ParsePrimary() : ParseTerm();
  // No operand of a set operation may carry INTO; a leaf SELECT that has one fails with 20272.
  RefuseInto(*node->Left);
  RefuseInto(*node->Right);
  return node;
}

void TDUDSQLUnion::RefuseInto(const TDUDQueryExprNode& node) {
  if (node.IsLeaf() && node.Select->Into().Present()) RaiseError(20272);
}

std::unique_ptr<TDUDAO> TDUDSQLUnion::BuildOperatorTree(bool requestLive, TDUDBaseTables& tables) {
  return BuildNode(*root_, requestLive, tables);
}

// A leaf passes the same live request and table list on to its SELECT.
std::unique_ptr<TDUDAO> TDUDSQLUnion::BuildNode(TDUDQueryExprNode& node, bool requestLive, TDUDBaseTables& tables) {
  if (node.IsLeaf()) return node.Select->BuildOperatorTree(requestLive, tables);
  return BuildSetOperation(node, tables);
}

std::unique_ptr<TDUDAO> TDUDSQLUnion::BuildSetOperation(TDUDQueryExprNode&, TDUDBaseTables&) {
  RaiseError(30975);
}

}  // namespace dud
