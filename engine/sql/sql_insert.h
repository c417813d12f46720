// TDUDSQLInsert: INSERT with a list of value rows.
//
//   INSERT INTO [MEMORY] table [PASSWORD 'text'] [ '(' column { ',' column } ')' ]
//          VALUES '(' value { ',' value } ')' { ',' '(' value { ',' value } ')' }
//
// The table may be given by a parameter (its text). Made on the token after INSERT.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/table_dataset.h"
#include "engine/sql/expression.h"
#include "engine/sql/sql_processor_grammar.h"

namespace dud {

class TDUDSQLInsert : public TDUDSQLGrammarCommand {
 public:
  using TDUDSQLGrammarCommand::TDUDSQLGrammarCommand;
  // With a column list every row must have one value per listed column (20259).
  void Parse() override;
  // Appends and posts one record per row, counting it. A row that fails is cancelled and the
  // error passed on; the rows posted before it stay. Values go to the listed columns, or without
  // a list to the table's columns in order; columns without a value keep their defaults.
  void Execute(bool requestLive, bool& readOnly) override;

  // Read and kept; tables have no password of their own (the database file carries it).
  const std::string& Password() const { return password_; }

 private:
  using TValueRow = std::vector<std::unique_ptr<TDUDExpression>>;

  void ReadTable();
  void ReadColumnList();
  void ReadValueRows();
  TValueRow ReadValueRow();
  // "')' or ','" where a list goes on or ends.
  [[noreturn]] void ListSeparatorExpected() const;
  // The field of the open table that value `index` of a row goes to.
  db::TField& TargetField(TDUDTable& table, size_t index) const;

  std::string tableName_;
  bool inMemory_ = false;
  std::string password_;
  std::vector<std::string> columns_;
  std::vector<TValueRow> rows_;
};

}  // namespace dud
