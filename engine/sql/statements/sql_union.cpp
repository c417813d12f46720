/*
 * Parses a query expression into a tree of TDUDQueryExprNode by recursive descent, then turns that
 * tree into an operator tree. ParseExpression reads UNION and EXCEPT chains, ParseTerm reads
 * INTERSECT chains, and ParsePrimary reads one SELECT or a parenthesised query, so INTERSECT binds
 * tighter and every chain builds left-deep. When the whole query is a single SELECT, that SELECT
 * takes over the statement's ORDER BY and INTO. Otherwise ParseSetOperation refuses an INTO on the
 * two operands of each node it builds. BuildOperatorTree walks the same tree, building each
 * SELECT's own operators and one TDUDAOUnion per set operation.
 */
#include "engine/sql/statements/sql_union.h"

#include "engine/core/errors.h"
#include "engine/sql/parser/nesting_depth.h"

namespace dud {

TDUDSQLUnion::TDUDSQLUnion(TDUDLexer& lexer, const TDUDQueryContext& query) : TDUDSQLCursorCommand(lexer, query) {}

TDUDSQLUnion::~TDUDSQLUnion() = default;

void TDUDSQLUnion::Parse() {
  if (AtEnd()) RaiseError(30155);
  ParseQuery();
  // Any token left after the query, such as a stray word after ORDER BY, raises 20260.
  if (!AtEnd()) FoundInstead(20260);
}

void TDUDSQLUnion::ParseQuery() {
  // Passing the statement's own vector makes ParseExpression leave the top-level ORDER BY where
  // ParseOrderBy put it.
  root_ = ParseExpression(SortSpecification());
  // For a set operation the ORDER BY stays on the statement, and BuildOperatorTree applies it to
  // the combined result.
  if (!root_->IsLeaf()) return;
  // A single SELECT is the statement: it takes the query's order, and its INTO is the query's.
  TDUDSQLSelect& select = *root_->Select;
  // The order is copied only when it is non-empty, so "(select ... order by x)" keeps the order
  // ParsePrimary already gave its SELECT.
  if (!SortSpecification().empty()) select.SortSpecification() = SortSpecification();
  // The INTO moves to the statement and is cleared on the SELECT, so only the statement holds it.
  Into() = select.Into();
  select.Into() = {};
}

std::unique_ptr<TDUDQueryExprNode> TDUDSQLUnion::ParseExpression(std::vector<TDUDSortSpecification>& sort) {
  std::unique_ptr<TDUDQueryExprNode> node = ParseTerm();
  TDUDChainLength chain;
  for (;;) {
    if (IsWord(rwUNION) || IsWord(rwEXCEPT) || IsWord(rwMINUS)) chain.Lengthen(Token());
    if (IsWord(rwUNION)) {
      Next();
      // Each operator takes everything parsed so far as its left operand: "A UNION B EXCEPT C"
      // becomes (A UNION B) EXCEPT C.
      node = ParseSetOperation(soUnion, std::move(node));
    } else if (IsWord(rwEXCEPT) || IsWord(rwMINUS)) {
      Next();
      node = ParseSetOperation(soExcept, std::move(node));
    } else {
      break;
    }
  }
  // The current size marks where this level's ORDER BY entries begin, so they can be cut off again
  // below.
  const size_t before = SortSpecification().size();
  ParseOrderBy();
  // ParseOrderBy fills the statement's own sort order; a nested query keeps its own.
  if (&sort != &SortSpecification()) {
    // Example: the statement already holds 2 entries and a nested ORDER BY adds 1; before is 2,
    // the third entry moves into sort, and the statement's vector shrinks back to 2.
    sort.assign(SortSpecification().begin() + static_cast<std::ptrdiff_t>(before), SortSpecification().end());
    SortSpecification().resize(before);
  }
  return node;
}

std::unique_ptr<TDUDQueryExprNode> TDUDSQLUnion::ParseTerm() {
  std::unique_ptr<TDUDQueryExprNode> node = ParsePrimary();
  TDUDChainLength chain;
  while (IsWord(rwINTERSECT)) {
    chain.Lengthen(Token());
    Next();
    node = ParseSetOperation(soIntersect, std::move(node));
  }
  return node;
}

std::unique_ptr<TDUDQueryExprNode> TDUDSQLUnion::ParsePrimary() {
  if (Token().TokenType == tktLeftParenthesis) {
    TDUDNestingDepth depth(Token());
    Next();
    // A local vector keeps the ORDER BY inside the parentheses off the statement's own order.
    std::vector<TDUDSortSpecification> sort;
    std::unique_ptr<TDUDQueryExprNode> node = ParseExpression(sort);
    if (Token().TokenType != tktRightParenthesis) ExpectedInstead(30977, ")");
    Next();
    if (!sort.empty()) {
      // A leaf gives the order to its SELECT; a set operation keeps it in Sort, which
      // BuildSetOperation applies.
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
  // ParseSelect reads through the same lexer, and Sync is called before this statement looks at
  // the next token.
  Sync();
  return node;
}

std::unique_ptr<TDUDQueryExprNode> TDUDSQLUnion::ParseSetOperation(TDUDSetOperation operation,
                                                                   std::unique_ptr<TDUDQueryExprNode> left) {
  auto node = std::make_unique<TDUDQueryExprNode>();
  node->Operation = operation;
  // ALL has to come before CORRESPONDING, and BY only follows CORRESPONDING.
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
      // The first Next skips the '(' and each later one skips a ','; every column is a name or a
      // quoted string.
      do {
        Next();
        TDUDSelectListItem column;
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
  // A UNION or EXCEPT operand is a whole term, so "A UNION B INTERSECT C" becomes A UNION (B
  // INTERSECT C); an INTERSECT operand is a primary, so ParseTerm's loop keeps INTERSECT chains
  // left-deep.
  node->Right = operation == soIntersect ? ParsePrimary() : ParseTerm();
  // Only direct leaf operands are checked here; deeper leaves were checked when their own set
  // operation was parsed.
  RefuseInto(*node->Left);
  RefuseInto(*node->Right);
  return node;
}

void TDUDSQLUnion::RefuseInto(const TDUDQueryExprNode& node) {
  if (node.IsLeaf() && node.Select->Into().Present()) RaiseError(20272);
}

std::vector<std::pair<std::string, std::string>> TDUDSQLUnion::UndeclaredQualifiedColumns() const {
  std::vector<std::pair<std::string, std::string>> columns;
  // An explicit stack walks the tree; Right is pushed last and popped first, so the right
  // operand's columns are listed before the left's.
  std::vector<const TDUDQueryExprNode*> pending{root_.get()};
  while (!pending.empty()) {
    const TDUDQueryExprNode& node = *pending.back();
    pending.pop_back();
    if (node.IsLeaf()) {
      node.Select->AddUndeclaredQualifiedColumns(columns);
    } else {
      pending.push_back(node.Left.get());
      pending.push_back(node.Right.get());
    }
  }
  return columns;
}

std::unique_ptr<TDUDAO> TDUDSQLUnion::BuildOperatorTree(bool requestLive, TDUDBaseTables& tables) {
  std::unique_ptr<TDUDAO> top = BuildNode(*root_, requestLive, tables);
  // A single SELECT took the query's ORDER BY over; a set operation sorts its own result.
  if (!root_->IsLeaf() && !SortSpecification().empty()) ApplySortSpecification(*top, SortSpecification(), {});
  return top;
}

std::unique_ptr<TDUDAO> TDUDSQLUnion::BuildNode(TDUDQueryExprNode& node, bool requestLive, TDUDBaseTables& tables) {
  if (node.IsLeaf()) {
    // Each SELECT is given the statement's enclosing row before it builds.
    node.Select->SetEnclosingRow(EnclosingRow());
    return node.Select->BuildOperatorTree(requestLive, tables);
  }
  // requestLive is not passed on here; BuildSetOperation builds both operands with false.
  return BuildSetOperation(node, tables);
}

std::unique_ptr<TDUDAO> TDUDSQLUnion::BuildSetOperation(TDUDQueryExprNode& node, TDUDBaseTables& tables) {
  // Each operand is a copy of its rows: a set operation never works on a live base table.
  std::unique_ptr<TDUDAO> left = BuildNode(*node.Left, false, tables);
  std::unique_ptr<TDUDAO> right = BuildNode(*node.Right, false, tables);
  auto operation = std::make_unique<TDUDAOUnion>(std::move(left), std::move(right), node.Operation, node.All,
                                                 node.Corresponding, node.CorrespondingColumns);
  // node.Sort is filled only for a parenthesised set operation; the root's outer ORDER BY is
  // applied in BuildOperatorTree instead.
  ApplySortSpecification(*operation, node.Sort, {});
  return operation;
}

}  // namespace dud
