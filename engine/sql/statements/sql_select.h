// TDUDSQLSelect: one SELECT of a query. It reads its clauses in their fixed order (select list,
// INTO, FROM, WHERE, GROUP BY, HAVING and, when it stands alone, ORDER BY) and builds the operator
// tree that computes its rows: a source (a table, a derived table or joins), the WHERE condition
// pushed into the operators that can test it, grouping, the projection that computes the select
// list, the sort order and the TOP row limit.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/ops/ao_fields.h"
#include "engine/sql/ops/ao_table_expr.h"
#include "engine/sql/statements/sql_cursor_command.h"
#include "engine/sql/statements/sql_table_reference.h"
#include "engine/sql/statements/sql_view_expansion.h"

namespace dud {

class TDUDSQLSelect : public TDUDSQLCursorCommand {
 public:
  TDUDSQLSelect(TDUDLexer& lexer, const TDUDQueryContext& query);
  ~TDUDSQLSelect() override;

  // Reads the whole SELECT, ORDER BY included, from the current token on; the tokens after it are
  // left to the caller.
  void Parse() override;
  // Reads the SELECT up to HAVING: in a query expression ORDER BY follows the last SELECT.
  void ParseSelect();
  std::unique_ptr<TDUDAO> BuildOperatorTree(bool requestLive, TDUDBaseTables& tables) override;

  bool Distinct() const { return distinct_; }
  // TOP: at most TopCount rows from row TopFirst on; -1 when absent.
  int64_t TopCount() const { return topCount_; }
  int64_t TopFirst() const { return topFirst_; }
  // `SELECT *`; the select list is empty then.
  bool AllColumns() const { return allColumns_; }
  const TDUDFields& SelectList() const { return selectList_; }
  const std::vector<std::unique_ptr<TDUDTableReference>>& From() const { return from_; }
  const TDUDExpression* Where() const { return where_.get(); }
  const TDUDFields& GroupBy() const { return groupBy_; }
  const TDUDExpression* Having() const { return having_.get(); }
  // Adds the (table, column) of each column reference of the select list, WHERE and HAVING whose
  // qualifier names no table of the FROM list: in a subquery, columns of the enclosing query.
  void AddUndeclaredQualifiedColumns(std::vector<std::pair<std::string, std::string>>& columns) const;
  // References to the source's visible columns, only those of `table` when it is not empty.
  static std::vector<TDUDSelectItem> ColumnItems(const TDUDAO& source, const std::string& table);

 private:
  // --- parsing (sql_select_parser.cpp, sql_select_from.cpp)
  int64_t ParseInteger(int32_t code);
  void ParseSelectList();
  void ParseSelectItem(bool first);
  // The alias after an item: required after AS, else an optional name.
  std::string ParseItemAlias();
  void ParseGroupBy();
  std::unique_ptr<TDUDExpression> ParseCondition();
  void ParseFrom();
  std::unique_ptr<TDUDTableReference> ParseTableReference();
  std::unique_ptr<TDUDTableReference> ParseTablePrimary();
  std::unique_ptr<TDUDTableReference> ParseStoredTable();
  std::unique_ptr<TDUDTableReference> ParseJoin(std::unique_ptr<TDUDTableReference> left);
  void ParseJoinCondition(TDUDTableReference& join);
  // [AS] alias after a table reference.
  void ParseTableAlias(TDUDTableReference& reference);
  void ExpectClosingParenthesis();
  // After the select list: the SELECT names no table (`SELECT 1 + 1`), as its text ends or goes on
  // with WHERE, a set operation, ORDER BY or the end of a subquery; never for `*`.
  bool EndsWithoutFrom() const;

  // --- building the source (sql_select_join.cpp)
  // One row without columns when the SELECT names no table. The FROM list's references joined
  // left to right; a comma join pairs the columns that `where` equates between its two sides (those
  // equalities leave `where`). When the next reference in the list has no such equality with those
  // joined so far, the first later one that has goes first, so that a cross join is made only when
  // no reference left is linked; the columns still show, and are named, in the list's order.
  // `pushTargets` receives the operators a WHERE condition may go into, deepest first.
  std::unique_ptr<TDUDAO> BuildSource(TDUDBaseTables& tables, TDUDExpression& where,
                                      std::vector<TDUDAO*>& pushTargets);
  // One reference: a table, a derived table (known by its alias) or a join.
  std::unique_ptr<TDUDAO> BuildReference(const TDUDTableReference& reference, TDUDBaseTables& tables,
                                         std::vector<TDUDAO*>& pushTargets);
  // An explicit join. Conditions above it never go into the side that supplies NULLs for an
  // outer join: `pushTargets` gets the operators of the sides that keep their rows, then the join.
  std::unique_ptr<TDUDAO> BuildJoin(const TDUDTableReference& join, TDUDBaseTables& tables,
                                    std::vector<TDUDAO*>& pushTargets);
  // 10406 when a column reference of the expression names more than one column of the sources
  // together.
  static void CheckUnambiguous(const TDUDExpression& expression, std::initializer_list<const TDUDAO*> sources);

  // A derived table's or a view's rows, their columns qualified by the name it is known by.
  static std::unique_ptr<TDUDAO> DerivedSource(std::unique_ptr<TDUDAO> source, const std::string& name);
  // The view a stored-table reference names, expanded and kept with the statement; none when the
  // reference names a table.
  TDUDExpandedView* ExpandView(const TDUDTableReference& reference);

  // --- building the rest (sql_select_build.cpp)
  // The select list over the source's columns: `*` and `t.*` stand for the visible columns.
  std::vector<TDUDSelectItem> Items(const TDUDAO& source) const;
  // The items a grouping over `source` computes; `underProjection`: the computed items named in
  // GROUP BY were computed below and are read by their aliases.
  std::vector<TDUDSelectItem> GroupItems(const TDUDAO& source, bool underProjection) const;
  // The projection a grouping reads when GROUP BY names a computed item's alias: those items and
  // every column of the source.
  std::unique_ptr<TDUDAO> GroupingProjection(std::unique_ptr<TDUDAO> source) const;
  std::unique_ptr<TDUDAO> Group(std::unique_ptr<TDUDAO> source, std::vector<TDUDAO*>& chain,
                                bool underProjection) const;
  // --- subqueries (sql_select_enclosing.cpp)
  // In a subquery: binds each column reference of the expression that `source` does not know, and
  // the enclosing query's row does, to that row.
  void BindEnclosingReferences(TDUDExpression& expression, const TDUDAO& source) const;
  // A fresh copy of a WHERE / HAVING condition with the select list's aliases replaced.
  std::unique_ptr<TDUDExpression> CopyCondition(const std::unique_ptr<TDUDExpression>& condition) const;
  bool GroupByNames(const std::string& alias) const;
  // Whether some item computes a value that is not an aggregate.
  bool HasComputedItem() const;
  bool HasAggregateItem() const;

  bool distinct_ = false;
  int64_t topCount_ = -1;
  int64_t topFirst_ = -1;
  bool allColumns_ = false;
  TDUDFields selectList_;
  std::vector<std::unique_ptr<TDUDTableReference>> from_;
  std::unique_ptr<TDUDExpression> where_;
  TDUDFields groupBy_;
  std::unique_ptr<TDUDExpression> having_;
  // The views the FROM list read when the operator tree was built.
  std::vector<std::unique_ptr<TDUDExpandedView>> views_;
};

}  // namespace dud
