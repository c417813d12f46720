// A query inside an expression: a scalar subquery, the rows an IN or a quantified comparison
// (op ANY | SOME | ALL) tests, or the query of EXISTS. The node keeps the query's tokens and reads
// them again into a statement of its own, which it runs the first time its rows are needed, and
// again for every evaluation when the query is correlated (reads a column of the enclosing query's
// row, see TDUDEnclosingRow). Of each row only the first column's value is kept.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/sql/expr/expr_enclosing_row.h"
#include "engine/sql/expr/expr_node.h"
#include "engine/sql/expr/expression.h"
#include "engine/sql/lexer/lexer.h"

namespace dud {

class TDUDSQLUnion;

class TDUDExprNodeSubquery : public TDUDExprNode {
 public:
  // `tokens`: the query without the parentheses around it. `oneColumn`: the query must yield
  // exactly one column (20246), as for a scalar, IN or a quantified comparison; EXISTS takes any.
  TDUDExprNodeSubquery(const std::vector<TToken>& tokens, const TDUDQueryContext& query, bool oneColumn);
  ~TDUDExprNodeSubquery() override;

  // How many of its tokens the query took: fewer than it was given when something follows it.
  int32_t TokensRead() const { return lexer_.GetTokenPosition(); }

  // Runs the query unless its rows are known and it is not correlated. `firstRowOnly` stops after
  // the first row, which is all EXISTS needs.
  void Run(bool firstRowOnly = false);
  // The first column's value of every row of the last run.
  const std::vector<TDUDVariant>& RowValues() const { return rows_; }
  // Whether a row of the last run equals the value (not NULL), ignoring case as IN does; the answer
  // for the previous value is reused while the query is not correlated. The rows of a query that is
  // not correlated are sorted once and searched by halving when they and the value share a type.
  bool Contains(const TDUDVariant& value);

  // The scalar: the first column of the only row, NULL without rows; 20247 for more rows.
  const TDUDVariant& GetValue() override;
  void BindToOperators(TDUDExprRowSource* primary, TDUDExprRowSource* secondary,
                       TDUDExprRowSource* outer) override;
  void BindToCursor(TDUDLocalCursor& cursor, TDUDExprRowSource* outer) override;
  void SetRecordBuffer(const uint8_t* record) override;
  // The first column's declared type and size (20246 when the query has another column count).
  TDUDAdvancedFieldType GetDataType() const override;
  int32_t GetDataSize() const override;
  // The query can be tested where every column it qualifies with a name it does not declare
  // itself resolves.
  bool CanEvaluateIn(const TDUDExprRowSource& source) const override;

 private:
  // The first column's declared type and size, from the last run or from a tree built for it.
  const std::pair<TDUDAdvancedFieldType, int32_t>& FirstColumn() const;
  // The non-NULL rows sorted (ignoring case) when all of them have this type; none otherwise.
  const std::vector<TDUDVariant>* SortedRows(TDUDBaseFieldType type);
  // 20246 unless the query yields one column.
  static void RequireOneColumn(size_t count);

  TDUDQueryContext query_;
  TDUDLexer lexer_;
  std::unique_ptr<TDUDSQLUnion> statement_;
  bool oneColumn_;
  // (table, column) of the references to columns of the enclosing query by qualified name.
  std::vector<std::pair<std::string, std::string>> enclosingColumns_;
  TDUDEnclosingRow enclosingRow_;
  bool ran_ = false;
  bool correlated_ = false;
  // The last run read every row (not only the first).
  bool complete_ = false;
  std::vector<TDUDVariant> rows_;
  // SortedRows of the last run, made on first use; sortedType_ is bftUnknown when the rows mix
  // types.
  std::optional<std::vector<TDUDVariant>> sortedRows_;
  TDUDBaseFieldType sortedType_ = bftUnknown;
  mutable std::unique_ptr<std::pair<TDUDAdvancedFieldType, int32_t>> firstColumn_;
  // The last value Contains was asked for, and its answer.
  std::unique_ptr<TDUDVariant> probe_;
  bool probeAnswer_ = false;
};

}  // namespace dud
