// TDUDSQLCursorCommand: the base of the statements that yield rows. It carries what a query adds
// around its operator tree (the ORDER BY sort order and the INTO target) and runs the tree: it
// builds it, locks its base tables for reading while the tree fills the result, and exposes the
// result set, which lives until the statement is freed.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/sql/ops/ao_base.h"
#include "engine/sql/statements/sql_command.h"

namespace dud {

// One ORDER BY item: a result column by name (optionally qualified) or by 1-based position.
struct TDUDSortSpecification {
  std::string TableName;
  std::string ColumnName;
  // 0 when the column is named.
  int32_t ColumnNumber = 0;
  bool Descending = false;
};

// SELECT ... INTO: the table the result is written to (created or replaced).
struct TDUDIntoTarget {
  std::string DatabaseName;
  std::string TableName;
  bool InMemory = false;
  bool Immediate = false;

  bool Present() const { return !TableName.empty(); }
};

// A base table an operator tree reads, as the tree opened it.
struct TDUDBaseTable {
  std::string DatabaseName;
  std::string TableName;
};
using TDUDBaseTables = std::vector<TDUDBaseTable>;

class TDUDSQLCursorCommand : public TDUDSQLCommand {
 public:
  using TDUDSQLCommand::TDUDSQLCommand;
  ~TDUDSQLCursorCommand() override;

  // Builds the operator tree, locks its base tables for reading while it runs, and makes its
  // output the result set (written into the INTO table when there is one). The result is
  // editable only when a live result was asked for and it is the base table itself or the INTO
  // table; `readOnly` tells which.
  void Execute(bool requestLive, bool& readOnly) override;
  TDUDLocalCursor* GetResultCursor() override;
  TDUDTable* GetResultSet() override { return result_; }
  // The operator tree of the last execution, its result opened; none before.
  TDUDAO* OperatorTree() const { return tree_.get(); }

  // Builds a new operator tree for the statement, not yet opened; the base tables it reads are
  // added to `tables` in tree order. Derived tables build the tree of their statement this way.
  virtual std::unique_ptr<TDUDAO> BuildOperatorTree(bool requestLive, TDUDBaseTables& tables) = 0;

  const std::vector<TDUDSortSpecification>& SortSpecification() const { return sort_; }
  std::vector<TDUDSortSpecification>& SortSpecification() { return sort_; }
  const TDUDIntoTarget& Into() const { return into_; }
  TDUDIntoTarget& Into() { return into_; }

  // A subquery's statement: the enclosing query's row, in which column references that the
  // statement's own sources do not know are looked up (none for a statement of its own).
  TDUDExprRowSource* EnclosingRow() const { return enclosingRow_; }
  void SetEnclosingRow(TDUDExprRowSource* row) { enclosingRow_ = row; }

  // The pause between two attempts to lock the base tables; a real sleep unless replaced.
  void SetLockPause(std::function<void(uint32_t milliseconds)> pause) { lockPause_ = std::move(pause); }

 protected:
  // Reads `ORDER BY` sort-item { ',' sort-item } when the current token is ORDER.
  void ParseOrderBy();
  // A plain word that is no operator, or a bracketed name.
  bool AtName() const;
  // Reads a table or database name: a plain word, a quoted or bracketed text, or a parameter (its
  // text value); false, with the token left, when none stands there.
  bool ReadName(std::string& name);
  // Reads the INTO target after the INTO word: [MEMORY [IMMEDIATE]] [database '.'] table.
  void ParseInto();
  // The database of a table the query reads or writes: "MEMORY" for an in-memory table or an
  // in-memory query, else the named database or the query's.
  std::string DatabaseFor(const std::string& databaseName, bool inMemory) const;
  // Hands the ORDER BY sort order to the operator: a position selects a visible column (20243
  // when there is none), a name must match a column (30195). `aliases` turns an alias of the
  // select list into the column it names, for operators that do not know the aliases.
  void ApplySortSpecification(TDUDAO& top, const std::vector<TDUDSortSpecification>& sort,
                              const std::vector<std::pair<std::string, std::string>>& aliases) const;

 private:
  std::vector<TDUDSortSpecification> sort_;
  TDUDIntoTarget into_;
  std::unique_ptr<TDUDAO> tree_;
  TDUDTable* result_ = nullptr;
  TDUDExprRowSource* enclosingRow_ = nullptr;
  std::function<void(uint32_t milliseconds)> lockPause_;
};

}  // namespace dud
