// The temporary database "TEMP": one per process, holding the tables in which SQL statements keep
// intermediate and result sets.
#pragma once

#include "engine/storage/tables/database_data.h"

namespace dud {

class TDUDTemporaryDatabaseData : public TDUDDatabaseData {
 public:
  TDUDTemporaryDatabaseData();
  ~TDUDTemporaryDatabaseData() override;

  // A disk-backed temporary table named after the cursor's table.
  TDUDTableData& CreateTableData(const TDUDCursorState& cursor) override;
  // The same, kept wholly in memory when asked.
  TDUDTableData& CreateTemporaryTable(const TDUDCursorState& cursor, bool inMemory);
  int32_t GetNextObjectID() override;

 private:
  int32_t objectIDCounter_ = 0;
};

// The process's temporary database, created on first use.
TDUDTemporaryDatabaseData& TemporaryDatabase();

}  // namespace dud
