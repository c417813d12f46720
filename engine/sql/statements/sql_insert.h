// TDUDSQLInsert: INSERT with a list of value rows or the rows of a query.
//
//   INSERT INTO [MEMORY] table [PASSWORD 'text'] [ '(' column { ',' column } ')' ]
//          ( VALUES '(' value { ',' value } ')' { ',' '(' value { ',' value } ')' }
//          | query | '(' query ')' )
//
// The table may be given by a parameter (its text). Made on the token after INSERT.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/table_dataset.h"
#include "engine/sql/expr/expression.h"
#include "engine/sql/parser/sql_processor_grammar.h"
#include "engine/sql/statements/sql_union.h"

namespace dud {

class TDUDSQLInsert : public TDUDSQLGrammarCommand {
 public:
  using TDUDSQLGrammarCommand::TDUDSQLGrammarCommand;
  ~TDUDSQLInsert() override;
  // With a column list every row must have one value per listed column (20259).
  void Parse() override;
  // Appends and posts one record per row, counting them. Values go to the listed columns, or
  // without a list to the table's columns in order; columns without a value keep their defaults.
  // A query's rows are copied aside first. The rows go in all or none: outside a transaction
  // under a write lock and inside a write batch that an error rolls back, inside one behind a
  // savepoint that an error goes back to. In-memory tables hold nothing back: there the rows
  // posted before a failing one are deleted again.
  void Execute(bool requestLive, bool& readOnly) override;

  // Read and kept; tables have no password of their own (the database file carries it).
  const std::string& Password() const { return password_; }

 private:
  using TValueRow = std::vector<std::unique_ptr<TDUDExpression>>;

  void ReadTable();
  void ReadColumnList();
  void ReadValueRows();
  TValueRow ReadValueRow();
  // query | '(' query ')' up to the end of the command.
  void ReadSourceQuery();
  void ExecuteValueRows(TDUDTable& table);
  void ExecuteSourceQuery(TDUDTable& table);
  // Appends one record per row of `rows`, its column i into target column i.
  int64_t AppendRows(TDUDTable& table, TDUDTable& rows) const;
  // Appends a record, fills it and posts it, adding its bookmark to `posted`; a failure cancels it.
  static void PostRow(TDUDTable& table, std::vector<db::TBookmark>& posted,
                      const std::function<void()>& fill);
  // Runs `postRows` as one change of the table (see Execute); returns the number of rows posted.
  static int64_t PostAsOneChange(TDUDTable& table,
                                 const std::function<void(std::vector<db::TBookmark>&)>& postRows);
  // Deletes the rows posted, the last first.
  static void DeletePosted(TDUDTable& table, const std::vector<db::TBookmark>& posted);
  // "')' or ','" where a list goes on or ends.
  [[noreturn]] void ListSeparatorExpected() const;
  // The field of the open table that value `index` of a row goes to.
  db::TField& TargetField(TDUDTable& table, size_t index) const;

  std::string tableName_;
  bool inMemory_ = false;
  std::string password_;
  std::vector<std::string> columns_;
  std::vector<TValueRow> rows_;
  std::unique_ptr<TDUDSQLUnion> source_;
  // Where the query starts, for the error about a column count it does not match.
  TToken sourceStart_;
};

}  // namespace dud
