// The in-memory database "MEMORY": one per process, holding tables that live only in memory.
#pragma once

#include "engine/storage/tables/database_data.h"

namespace dud {

class TDUDMemoryDatabaseData : public TDUDDatabaseData {
 public:
  TDUDMemoryDatabaseData();
  ~TDUDMemoryDatabaseData() override;

  TDUDTableData& CreateTableData(const TDUDCursorState& cursor) override;
  int32_t GetNextObjectID() override;

 private:
  int32_t objectIDCounter_ = 0;
};

// The process's in-memory database, created on first use.
TDUDMemoryDatabaseData& MemoryDatabase();

}  // namespace dud
