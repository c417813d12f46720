// The table a statement works on: a closed TDUDTable of the query's session, in the query's
// database, in the in-memory database, or in a database file the statement names, which is opened
// under a name of its own for as long as the statement needs the table.
#pragma once

#include <memory>
#include <string>

#include "engine/dataset/table_dataset.h"
#include "engine/sql/expr/expression.h"

namespace dud {

class TDUDStatementTable {
 public:
  // `fileName` empty: the query's database (the in-memory one when `inMemory` or the query is).
  TDUDStatementTable(const TDUDQueryContext& query, const std::string& fileName, bool inMemory,
                     const std::string& tableName);
  ~TDUDStatementTable();
  TDUDStatementTable(const TDUDStatementTable&) = delete;
  TDUDStatementTable& operator=(const TDUDStatementTable&) = delete;

  TDUDTable& Table() { return table_; }

 private:
  // Declared first: the table closes before the database it reads goes.
  std::unique_ptr<TDUDDatabase> fileDatabase_;
  TDUDTable table_;
};

}  // namespace dud
