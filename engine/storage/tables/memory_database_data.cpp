/*
 * Supplies the process's single in-memory database. Table objects are created and registered under
 * the database lock, and object IDs come from a counter. The database object is a function-local
 * static, built on the first call.
 */
#include "engine/storage/tables/memory_database_data.h"

#include "engine/storage/tables/memory_table_data.h"

namespace dud {

TDUDMemoryDatabaseData::TDUDMemoryDatabaseData() : TDUDDatabaseData("MEMORY") {}

TDUDMemoryDatabaseData::~TDUDMemoryDatabaseData() { DestroyTables(); }

TDUDTableData& TDUDMemoryDatabaseData::CreateTableData(const TDUDCursorState& cursor) {
  auto guard = std::lock_guard(Lock());
  return RegisterTable(
      std::make_unique<TDUDMemoryTableData>(*this, cursor.TableName, TDUDMemoryRecordManager::kGrowthStep));
}

int32_t TDUDMemoryDatabaseData::GetNextObjectID() {
  auto guard = std::lock_guard(Lock());
  // The counter starts at 0 and is incremented before it is returned, so the first ID handed out
  // is 1.
  return ++objectIDCounter_;
}

TDUDMemoryDatabaseData& MemoryDatabase() {
  static TDUDMemoryDatabaseData database;
  return database;
}

}  // namespace dud
