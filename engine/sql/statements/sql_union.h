// TDUDSQLUnion: the statement of every query. It reads a query expression — SELECTs combined by
// UNION, EXCEPT (MINUS) and INTERSECT, which binds tighter, each with ALL and CORRESPONDING [BY
// (...)], parenthesised queries, and a final ORDER BY — into a tree of TDUDQueryExprNode and runs
// it as one cursor command.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/ops/ao_union.h"
#include "engine/sql/statements/sql_select.h"

namespace dud {

// A node of a query expression: a leaf holding one SELECT, or a set operation over two nodes.
struct TDUDQueryExprNode {
  bool IsLeaf() const { return Select != nullptr; }

  std::unique_ptr<TDUDSQLSelect> Select;
  TDUDSetOperation Operation = soUnion;
  std::unique_ptr<TDUDQueryExprNode> Left;
  std::unique_ptr<TDUDQueryExprNode> Right;
  bool All = false;
  bool Corresponding = false;
  // CORRESPONDING BY (...): the paired columns; empty pairs every common name.
  TDUDFields CorrespondingColumns;
  // The ORDER BY of a parenthesised set operation.
  std::vector<TDUDSortSpecification> Sort;
};

class TDUDSQLUnion : public TDUDSQLCursorCommand {
 public:
  TDUDSQLUnion(TDUDLexer& lexer, const TDUDQueryContext& query);
  ~TDUDSQLUnion() override;

  // Reads the whole command as one query: 30155 for an empty command, 20260 for a token left
  // after the query.
  void Parse() override;
  // Reads a query from the current token on and leaves the token after it (a derived table's ')').
  void ParseQuery();
  std::unique_ptr<TDUDAO> BuildOperatorTree(bool requestLive, TDUDBaseTables& tables) override;

  const TDUDQueryExprNode& Root() const { return *root_; }
  // The (table, column) of the column references of its SELECTs qualified by a name that the
  // SELECT's FROM list does not declare (see TDUDSQLSelect).
  std::vector<std::pair<std::string, std::string>> UndeclaredQualifiedColumns() const;

 private:
  // query := term { (UNION | EXCEPT | MINUS) term } [ORDER BY ...]; the ORDER BY goes to `sort`.
  std::unique_ptr<TDUDQueryExprNode> ParseExpression(std::vector<TDUDSortSpecification>& sort);
  // term := primary { INTERSECT primary }
  std::unique_ptr<TDUDQueryExprNode> ParseTerm();
  // primary := SELECT ... | '(' query ')'
  std::unique_ptr<TDUDQueryExprNode> ParsePrimary();
  // [ALL] [CORRESPONDING [BY (...)]] after a set operator, then the right operand.
  std::unique_ptr<TDUDQueryExprNode> ParseSetOperation(TDUDSetOperation operation,
                                                       std::unique_ptr<TDUDQueryExprNode> left);
  // A SELECT combined with others must not write INTO a table (20272).
  static void RefuseInto(const TDUDQueryExprNode& node);

  std::unique_ptr<TDUDAO> BuildNode(TDUDQueryExprNode& node, bool requestLive, TDUDBaseTables& tables);
  // The set operation over its two operands, sorted by the ORDER BY of its parentheses.
  std::unique_ptr<TDUDAO> BuildSetOperation(TDUDQueryExprNode& node, TDUDBaseTables& tables);

  std::unique_ptr<TDUDQueryExprNode> root_;
};

}  // namespace dud
