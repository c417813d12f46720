// Tables kept in the database file. Each has three internal files, named in the table list: the
// metadata file (definitions and the roots of its page indexes; zlib level 1), the counters file
// (auto-increment last values, change counter, record count) and the locks file (byte locks of
// the multi-user mode). The files and managers exist while cursors are connected.
#pragma once

#include "engine/storage/blobs/disk_blob_manager.h"
#include "engine/storage/records/disk_record_manager.h"
#include "engine/storage/tables/table_data.h"
#include "engine/storage/pages/temporary_page_manager.h"
#include "engine/storage/locks/table_locks_file.h"
#include "engine/storage/pages/transacted_file.h"

namespace dud {

class TDUDDiskDatabaseData;

// The pages of a disk table's temporary indexes, created before the table object itself.
struct TDUDDiskTablePages {
  TDUDDiskTablePages() : TemporaryIndexPages(false) {}
  TDUDTemporaryPageManager TemporaryIndexPages;
};

class TDUDDiskTableData : private TDUDDiskTablePages, public TDUDTableData {
 public:
  TDUDDiskTableData(TDUDDiskDatabaseData& database, std::string tableName);
  ~TDUDDiskTableData() override;

  int32_t ObjectID() const { return objectID_; }
  bool IsOpen() const { return open_; }

  void CreateRecordManager() override;
  // Creates the table in the file as the system session; a failure leaves no trace in the file.
  void CreateTable(TDUDCursorState& cursor, const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints,
                   const TDUDIndexDefs& indexes) override;
  void DeleteTable(int32_t sessionID, bool force) override;
  void EmptyTable(int32_t sessionID) override;
  void RenameTable(const std::string& newName, int32_t sessionID) override;
  void ReplaceTable(TDUDTableData& replaced, int32_t sessionID) override;
  // The first cursor opens the table (30405 when the table list has no such table).
  void ConnectCursor(TDUDCursorState& cursor) override;
  // The last cursor closes it; values written into record buffers and neither posted nor released
  // are lost then, which raises 20150 once the table is closed.
  void DisconnectCursor(TDUDCursorState& cursor) override;
  void RenameField(const std::string& oldName, const std::string& newName) override;
  void AddIndex(const TDUDIndexDef& definition, TDUDCursorState& cursor) override;
  void DeleteIndex(int32_t indexID, TDUDCursorState& cursor) override;
  int64_t GetRecordIDRange(int32_t sessionID) override;
  int64_t RecordIDToBitNo(RecordID id) override;
  RecordID BitNoToRecordID(int64_t bitNo) override;
  // The cursor's buffer is about to hold another record: values loaded for the one it holds go.
  TDUDGetRecordResult GetRecord(TDUDCursorState& cursor, TDUDGetRecordMode mode) override;
  // BLOB values: see TDUDDiskBlobManager. A stream that fails to open releases the value it loaded.
  void WriteBlob(TDUDCursorState& cursor, int fieldNo, TDUDLocalBLOBStream& stream) override;
  void FreeBlob(uint8_t* record, int fieldNo) override;
  std::unique_ptr<TDUDLocalBLOBStream> OpenBlob(TDUDCursorState& cursor, bool isInsert,
                                                TDUDBlobOpenMode openMode, int fieldNo) override;
  // Releases every pending value of the buffer, modified or not (a cancelled insert or edit).
  void ReleaseRecordBlobValues(uint8_t* record);
  void ReleaseRecordBlobs(uint8_t* record) override { ReleaseRecordBlobValues(record); }
  bool InsertRecord(TDUDCursorState& cursor) override;
  bool DeleteRecord(TDUDCursorState& cursor) override;
  bool UpdateRecord(TDUDCursorState& cursor) override;
  void SetPhysicalRecNo(TDUDCursorState& cursor, int64_t recNo) override;
  int64_t GetPhysicalRecNo(TDUDCursorState& cursor) override;
  int64_t GetRecordCount(TDUDCursorState& cursor) override;
  int64_t GetLastAutoincValue(const TDUDSessionData& session, int fieldNo) override;
  // Reads the counters back: a rolled-back session's inserts and deletes no longer count.
  void RefreshSession(int32_t sessionID) override;
  void RefreshSharedCounters(int32_t sessionID) override;
  // In a multi-user database these go to its lock manager with this table's locks file.
  bool LockTable(int32_t sessionID, int lockType, int pauseBase, int attempts) override;
  void UnlockTable(int32_t sessionID, int lockType, bool force, bool onlyIfHeld) override;
  bool LockRecord(int32_t sessionID, RecordID id, int pause, int attempts) override;
  bool UnlockRecord(int32_t sessionID, RecordID id) override;

 private:
  TDUDDiskDatabaseData& Disk() const;
  TDUDDiskRecordManager& Records() const;
  void Open(int32_t sessionID);
  void Close();
  // The open or exclusive table lock of a cursor or a schema change; 20209 or 20208 when refused.
  void TakeTableLock(int32_t sessionID, bool exclusive);
  // In a multi-user database the work runs while the session holds the table exclusively, which
  // proves that no other session (in any process) has it open.
  void RunExclusively(int32_t sessionID, const std::function<void()>& work);
  void WriteMetadata(int32_t sessionID);
  void ReadMetadata(int32_t sessionID, int32_t& pageIndexRoot, int32_t& blobIndexRoot);
  void CreateBlobManager(int32_t blobIndexRoot);
  // Runs the record manager's insert or update with the BLOB work around it; `previous` is the
  // stored record an update replaces.
  bool StoreRecord(TDUDCursorState& cursor, const uint8_t* previous, const std::function<bool()>& store);
  void WriteCounters(int32_t sessionID);
  // With `keepHigherAutoinc`, an auto-increment value above the stored one stays.
  void ReadCounters(int32_t sessionID, bool keepHigherAutoinc = false);
  // Runs a schema change as the system session under the all-tables lock, applying its changes,
  // or cancelling them and re-raising on failure.
  void SchemaChange(const std::function<void()>& change);
  // Inside a schema change: frees every page of the table and takes it out of the table list
  // (in memory; the caller writes the list).
  void DropStorage(int32_t sessionID);
  // After a failed schema change on the table: its managers and the table list are read again
  // from the file, which the cancelled change left as it was.
  void ForgetFailedSchemaChange();
  // After a replacement reached the file: the replaced table's object goes, this one takes its name.
  void TakePlaceOf(TDUDDiskTableData& replaced, const std::string& newName);

  int32_t objectID_ = -1;
  TDUDTransactedFile metadata_;
  TDUDTransactedFile counters_;
  // The counters' bytes, laid out again for every write; kept so that a write allocates nothing.
  std::vector<uint8_t> countersContent_;
  // Stays open while any session holds a lock on the table, even with no cursor connected.
  TDUDTableLocksFile locks_;
  std::unique_ptr<TDUDDiskBlobManager> blobs_;
  bool open_ = false;
};

}  // namespace dud
