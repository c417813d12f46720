// Tables of the in-memory database: records in a TDUDMemoryRecordManager, kept for as long as the
// in-memory database object lives.
#pragma once

#include "engine/storage/memory_page_manager.h"
#include "engine/storage/memory_record_manager.h"
#include "engine/storage/table_data.h"

namespace dud {

// The index pages of an in-memory table, created before the table object itself.
struct TDUDMemoryTablePages {
  TDUDMemoryPageManager IndexPages;
};

class TDUDMemoryTableData : private TDUDMemoryTablePages, public TDUDTableData {
 public:
  TDUDMemoryTableData(TDUDDatabaseData& database, std::string tableName, int32_t growthStep);

  void CreateRecordManager() override;
  void CreateTable(TDUDCursorState& cursor, const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints,
                   const TDUDIndexDefs& indexes) override;
  // Destroys the table object (unless forced while cursors are still connected).
  void DeleteTable(int32_t sessionID, bool force) override;
  void EmptyTable(int32_t sessionID) override;
  void ConnectCursor(TDUDCursorState& cursor) override;
  int64_t GetRecordIDRange(int32_t sessionID) override;
  int64_t RecordIDToBitNo(RecordID id) override { return id.PageNo; }
  RecordID BitNoToRecordID(int64_t bitNo) override { return RecordID{static_cast<int32_t>(bitNo), 0}; }
  bool InsertRecord(TDUDCursorState& cursor) override;
  bool DeleteRecord(TDUDCursorState& cursor) override;
  bool UpdateRecord(TDUDCursorState& cursor) override;
  void SetPhysicalRecNo(TDUDCursorState& cursor, int64_t recNo) override;
  int64_t GetPhysicalRecNo(TDUDCursorState& cursor) override;
  int64_t GetRecordCount(TDUDCursorState& cursor) override;
  int64_t GetLastAutoincValue(const TDUDSessionData& session, int fieldNo) override;

 private:
  TDUDMemoryRecordManager& Records() const;

  int32_t growthStep_;
};

}  // namespace dud
