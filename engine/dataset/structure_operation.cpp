/*
 * Gives a table's structure operations exclusive, writable cursors on the tables of one database.
 * Changes go through an aside table: it is created under a free random name, filled by the caller,
 * then swapped in with ReplaceTable or dropped. StructureOperation opens the table's database
 * through its session in its constructor and closes it in its destructor, so one reference is held
 * for the operation's lifetime.
 */
#include "engine/dataset/structure_operation.h"

#include "engine/dataset/session.h"
#include "platform/db/errors.h"
#include "platform/os/random.h"

namespace dud {

TableCursors::TableCursors(TDUDDatabase& database, bool inMemory) : database_(database), inMemory_(inMemory) {}

bool TableCursors::Exists(const std::string& tableName) const { return database_.TableExists(tableName); }

std::unique_ptr<TDUDLocalCursor> TableCursors::Cursor(const std::string& tableName, bool open) const {
  auto cursor = std::make_unique<TDUDLocalCursor>(*database_.EngineSession(), tableName);
  cursor->Exclusive = true;
  cursor->ReadOnly = false;
  cursor->InMemory = inMemory_;
  // Temporary data stays in memory when the table itself is in memory or the database disables
  // temporary files.
  cursor->KeepTempInMemory = inMemory_ || database_.DisableTempFiles();
  if (open) cursor->OpenTable();
  return cursor;
}

std::string TableCursors::FreeTableName(const std::string& stem) const {
  for (;;) {
    // A number from os::RandomBelow is appended to the stem, for example "ORDERS_NEW_" plus 4821,
    // until no table has the name.
    std::string name = stem + std::to_string(os::RandomBelow(1000000));
    if (!Exists(name)) return name;
  }
}

void TableCursors::Create(const std::string& tableName, const TDUDTableDefinitions& definitions) const {
  try {
    Cursor(tableName, false)->CreateTable(definitions.Fields, definitions.Indexes, definitions.Constraints);
  } catch (...) {
    // A commit can fail after the table reached the file (its journal could not be emptied).
    DropQuietly(tableName);
    throw;
  }
}

std::string TableCursors::CreateAside(const std::string& tableName, const TDUDTableDefinitions& definitions) const {
  const std::string asideName = FreeTableName(tableName + "_NEW_");
  Create(asideName, definitions);
  return asideName;
}

void TableCursors::PutInPlace(const std::string& asideName, const std::string& tableName) const {
  try {
    Cursor(asideName, false)->ReplaceTable(tableName);
  } catch (...) {
    // A failed swap drops the aside table, so no orphan is left under the random name.
    DropQuietly(asideName);
    throw;
  }
}

void TableCursors::DropQuietly(const std::string& tableName) const noexcept {
  try {
    if (Exists(tableName)) Cursor(tableName, false)->DeleteTable();
  } catch (...) {
    // Undoing after a failure: the failure that led here is the one to report.
  }
}

TDUDTable::StructureOperation::StructureOperation(const TDUDTable& table)
    : tableName_(table.CheckedTableName()), database_(OpenDatabase(table)), tables_(database_, table.InMemory()) {}

// This releases the reference taken by OpenDatabase in the constructor.
TDUDTable::StructureOperation::~StructureOperation() { database_.Session().CloseDatabase(database_); }

TDUDDatabase& TDUDTable::StructureOperation::OpenDatabase(const TDUDTable& table) {
  if (table.DatabaseName().empty()) db::DatabaseError("DatabaseName property is blank", table.Name());
  // GetSession raises for an unknown session name before any database is opened.
  return Sessions().GetSession(table.SessionName()).OpenDatabase(table.DatabaseName());
}

}  // namespace dud
