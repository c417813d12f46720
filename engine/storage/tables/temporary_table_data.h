// Tables of the temporary database: intermediate and result sets of SQL statements. Records are
// only appended (update and delete refuse); index pages live in a temporary page manager; BLOB
// values are appended to one BLOB store stream, each as a 20-byte entry header (block count,
// 32-bit; uncompressed size, 64-bit; stored size, 64-bit) followed by the stored form of its
// compressed BLOB stream. The first 8 bytes of a BLOB field's slot hold the entry's position.
#pragma once

#include <memory>

#include "engine/storage/pages/temporary_page_manager.h"
#include "engine/storage/records/temporary_record_manager.h"
#include "engine/storage/streams/engine_stream.h"
#include "engine/storage/tables/table_data.h"

namespace dud {

// The index pages of a temporary table, created before the table object itself.
struct TDUDTemporaryTablePages {
  explicit TDUDTemporaryTablePages(bool inMemory) : IndexPages(inMemory) {}
  TDUDTemporaryPageManager IndexPages;
};

class TDUDTemporaryTableData : private TDUDTemporaryTablePages, public TDUDTableData {
 public:
  static constexpr int kBlobEntryHeaderSize = 20;

  TDUDTemporaryTableData(TDUDDatabaseData& database, std::string tableName, bool inMemory);

  void CreateRecordManager() override;
  // No fields raise 10132.
  void CreateTable(TDUDCursorState& cursor, const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints,
                   const TDUDIndexDefs& indexes) override;
  // Destroys the table object (unless forced while cursors are still connected).
  void DeleteTable(int32_t sessionID, bool force) override;
  void EmptyTable(int32_t sessionID) override;
  int64_t GetRecordIDRange(int32_t sessionID) override;
  int64_t RecordIDToBitNo(RecordID id) override { return TDUDTemporaryRecordManager::SequenceOf(id); }
  RecordID BitNoToRecordID(int64_t bitNo) override { return TDUDTemporaryRecordManager::IDOf(bitNo); }
  void WriteBlob(TDUDCursorState& cursor, int fieldNo, TDUDLocalBLOBStream& stream) override;
  std::unique_ptr<TDUDLocalBLOBStream> OpenBlob(TDUDCursorState& cursor, bool isInsert, TDUDBlobOpenMode openMode,
                                                 int fieldNo) override;
  bool InsertRecord(TDUDCursorState& cursor) override;
  bool DeleteRecord(TDUDCursorState&) override { return false; }
  bool UpdateRecord(TDUDCursorState&) override { return false; }
  // Record n is the one with sequence number n - 1 (numbers below 2 give the first).
  void SetRecNo(TDUDCursorState& cursor, int64_t recNo) override;
  int64_t GetRecNo(TDUDCursorState& cursor) override;
  void SetPhysicalRecNo(TDUDCursorState& cursor, int64_t recNo) override;
  int64_t GetPhysicalRecNo(TDUDCursorState& cursor) override;
  int64_t GetRecordCount(TDUDCursorState& cursor) override;

  TDUDTemporaryRecordManager* Records() const { return static_cast<TDUDTemporaryRecordManager*>(recordManager_.get()); }

 private:
  void CreateBlobStore();

  std::unique_ptr<TDUDStream> blobStore_;
};

}  // namespace dud
