/*
 * Opens the query's database component, or "MEMORY", through its session when constructed and
 * closes it in the destructor. While the object lives, each catalog question goes to that
 * database's engine session or to its database data object, which keeps the views.
 */
#include "engine/sql/statements/sql_statement_database.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/dataset/database.h"
#include "engine/dataset/session.h"
#include "engine/storage/tables/database_data.h"

namespace dud {

TDUDStatementDatabase::TDUDStatementDatabase(const TDUDQueryContext& query, bool inMemory)
    : sessionName_(query.SessionName),
      name_(inMemory || query.InMemory ? "MEMORY" : query.DatabaseName),
      inMemory_(inMemory || query.InMemory) {
  // This needs sessionName_ and name_ to be set already, which their declaration order before
  // database_ ensures.
  database_ = &Sessions().GetSession(sessionName_).OpenDatabase(name_);
}

TDUDStatementDatabase::~TDUDStatementDatabase() {
  database_->Session().CloseDatabase(*database_);
}

std::vector<std::string> TDUDStatementDatabase::TableNames() const {
  std::vector<std::string> names;
  database_->EngineSession()->GetTableNames(names);
  return names;
}

bool TDUDStatementDatabase::TableExists(std::string_view name) const {
  return database_->EngineSession()->TableExists(name);
}

TDUDDatabaseData& TDUDStatementDatabase::Data() const {
  return *database_->EngineSession()->Database();
}

bool TDUDStatementDatabase::FindView(std::string_view name, TDUDViewDefinition& view) const {
  return Data().FindView(name, view);
}

bool TDUDStatementDatabase::IsView(std::string_view name) const {
  TDUDViewDefinition view;
  return FindView(name, view);
}

// Views are scanned in the order Data() lists them, and read names are compared ignoring ASCII
// case, so "parts" matches a view reading "PARTS".
std::string TDUDStatementDatabase::ViewReading(std::string_view name) const {
  for (const TDUDViewDefinition& view : Data().Views())
    if (std::ranges::any_of(view.ReadNames,
                            [&](const std::string& read) { return AsciiEqualIgnoringCase(read, name); }))
      return view.Name;
  return {};
}

// A temporary catalog opens the database only for this check and closes it again when the
// statement ends.
void RefuseViewAsTarget(const TDUDQueryContext& query, bool inMemory, const std::string& name) {
  if (TDUDStatementDatabase(query, inMemory).IsView(name)) RaiseError(31006, name);
}

}  // namespace dud
