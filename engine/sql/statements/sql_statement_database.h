// The catalog of the database a statement names tables in: its table names and the views it keeps.
// The database component is referenced (opened when needed) for as long as the object lives, as a
// table dataset would hold it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/expr/expression.h"
#include "engine/storage/tables/view_list.h"

namespace dud {

class TDUDDatabase;
class TDUDDatabaseData;

class TDUDStatementDatabase {
 public:
  // The query's database, or the in-memory database "MEMORY" when `inMemory` or the query is.
  TDUDStatementDatabase(const TDUDQueryContext& query, bool inMemory);
  ~TDUDStatementDatabase();
  TDUDStatementDatabase(const TDUDStatementDatabase&) = delete;
  TDUDStatementDatabase& operator=(const TDUDStatementDatabase&) = delete;

  // The component name tables of this database are opened under.
  const std::string& Name() const { return name_; }
  bool InMemory() const { return inMemory_; }
  std::vector<std::string> TableNames() const;
  bool TableExists(std::string_view name) const;
  // The database object that keeps the views.
  TDUDDatabaseData& Data() const;
  bool FindView(std::string_view name, TDUDViewDefinition& view) const;
  bool IsView(std::string_view name) const;
  // The first view that reads the table or view `name`; empty when none does.
  std::string ViewReading(std::string_view name) const;

 private:
  std::string sessionName_;
  std::string name_;
  bool inMemory_;
  TDUDDatabase* database_ = nullptr;
};

// INSERT, UPDATE and DELETE change tables only: a view as their target raises 31006.
void RefuseViewAsTarget(const TDUDQueryContext& query, bool inMemory, const std::string& name);

}  // namespace dud
