// Tables of the in-memory database: records in a TDUDMemoryRecordManager, kept for as long as the
// in-memory database object lives.
#pragma once

#include "engine/storage/pages/memory_page_manager.h"
#include <vector>

#include "engine/storage/blobs/memory_blob_store.h"
#include "engine/storage/records/memory_record_manager.h"
#include "engine/storage/tables/table_data.h"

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
  void WriteBlob(TDUDCursorState& cursor, int fieldNo, TDUDLocalBLOBStream& stream) override;
  void FreeBlob(uint8_t* record, int fieldNo) override;
  std::unique_ptr<TDUDLocalBLOBStream> OpenBlob(TDUDCursorState& cursor, bool isInsert, TDUDBlobOpenMode openMode,
                                                 int fieldNo) override;
  // Frees the BLOB values written into the record buffer and not posted (a cancelled insert or
  // edit); the record's stored values stay.
  void ReleaseRecordBlobValues(uint8_t* record);
  void ReleaseRecordBlobs(uint8_t* record) override { ReleaseRecordBlobValues(record); }
  bool InsertRecord(TDUDCursorState& cursor) override;
  bool DeleteRecord(TDUDCursorState& cursor) override;
  bool UpdateRecord(TDUDCursorState& cursor) override;
  void SetPhysicalRecNo(TDUDCursorState& cursor, int64_t recNo) override;
  int64_t GetPhysicalRecNo(TDUDCursorState& cursor) override;
  int64_t GetRecordCount(TDUDCursorState& cursor) override;
  int64_t GetLastAutoincValue(const TDUDSessionData& session, int fieldNo) override;

 private:
  TDUDMemoryRecordManager& Records() const;
  // A copy of the stored record, or nothing when the record does not exist.

  int32_t growthStep_;
  TDUDMemoryBlobStore blobs_;
};

}  // namespace dud
