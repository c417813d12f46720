/*
 * Implements the process's temporary database. Each of its tables is a TDUDTemporaryTableData
 * object, registered while the database lock is held. Object ids come from a counter that starts
 * at zero and is raised before it is returned, so the first id is 1.
 */
#include "engine/storage/tables/temporary_database_data.h"

#include "engine/storage/tables/temporary_table_data.h"

namespace dud {

TDUDTemporaryDatabaseData::TDUDTemporaryDatabaseData() : TDUDDatabaseData("TEMP") {}

TDUDTemporaryDatabaseData::~TDUDTemporaryDatabaseData() { DestroyTables(); }

TDUDTableData& TDUDTemporaryDatabaseData::CreateTableData(const TDUDCursorState& cursor) {
  return CreateTemporaryTable(cursor, false);
}

TDUDTableData& TDUDTemporaryDatabaseData::CreateTemporaryTable(const TDUDCursorState& cursor, bool inMemory) {
  auto guard = std::lock_guard(Lock());
  return RegisterTable(std::make_unique<TDUDTemporaryTableData>(*this, cursor.TableName, inMemory));
}

int32_t TDUDTemporaryDatabaseData::GetNextObjectID() {
  auto guard = std::lock_guard(Lock());
  return ++objectIDCounter_;
}

// This is a function-local static: it is built on the first call, and its destructor destroys the
// remaining tables when the program ends.
TDUDTemporaryDatabaseData& TemporaryDatabase() {
  static TDUDTemporaryDatabaseData database;
  return database;
}

}  // namespace dud
