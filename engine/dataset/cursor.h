// The engine cursor: the one path between a dataset and the storage. It declares every operation
// a dataset, a query or a structure operation performs on a table; TDUDLocalCursor implements them
// over the local engine.
//
// Record buffer layout (RecordBufferSize bytes from the engine memory manager):
//   0         DataSize  the memory record image (null bitmap, then the fields)
//   DataSize  6         the record's RecordID: 32-bit page number, 16-bit record number (LE)
//   +6        1         bookmark flag: 0 current, 1 before first, 2 after last, 3 inserted
//   +7        ...       the dataset's calculated fields (CalcFieldsOffset)
// A key buffer is the record image followed by a Modified byte, an Exclusive byte and a 32-bit
// field count (KeyBufferSize = DataSize + 6): the number of leading index columns that take part,
// 0 meaning all of them.
//
// Record operations never raise for their expected outcomes; they leave 0 or a negative code in
// ResultCode (the dataset raises EDUDEngineError for it).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/table_definitions.h"
#include "engine/core/variant.h"
#include "engine/dataset/local_session.h"
#include "engine/storage/blobs/local_blob_stream.h"
#include "engine/storage/locks/table_lock_types.h"
#include "engine/storage/tables/cursor_state.h"

namespace dud {

// Result codes of the record operations.
enum TDUDCursorResult : int32_t {
  crOK = 0,
  crInsertFailed = -1,
  crUpdateFailed = -2,
  crDeleteFailed = -3,
  crUpdateModified = -4,
  crDeleteModified = -5,
  crUpdateDeleted = -6,
  crDeleteDeleted = -7,
  crPostException = -8,
  crEditTemporary = -9,
  crDeleteTemporary = -10,
  crRecordLocked = -12,
  crTableLocked = -13,
};

// Bookmark flags of a record buffer.
enum TDUDBookmarkFlag : uint8_t { bfCurrent = 0, bfBOF = 1, bfEOF = 2, bfInserted = 3 };

// Where a cursor stands; saved and restored around operations that move it.
struct TDUDCursorPosition {
  bool AtBOF = true;
  bool AtEOF = false;
  RecordID CurrentRecordID;
};

class TDUDCursor : public TDUDCursorState {
 public:
  TDUDCursor(TDUDLocalSession& session, std::string tableName);
  ~TDUDCursor() override = default;
  TDUDCursor(const TDUDCursor&) = delete;
  TDUDCursor& operator=(const TDUDCursor&) = delete;

  // --- operations, in slot order ---
  virtual void CreateTable(const TDUDFieldDefs& fields, const TDUDIndexDefs& indexes,
                           const TDUDConstraintDefs& constraints) = 0;
  virtual void DeleteTable() = 0;
  virtual void EmptyTable() = 0;
  virtual void RenameTable(const std::string& newName) = 0;
  virtual void InitFieldDefs() = 0;
  // The definitions are used only when the table does not exist yet (disk databases create it).
  virtual void OpenTable(const TDUDFieldDefs& fields = {}, const TDUDIndexDefs& indexes = {},
                         const TDUDConstraintDefs& constraints = {}) = 0;
  virtual void CloseTable() = 0;
  virtual void BeginTableAccess() = 0;
  virtual void EndTableAccess() = 0;
  virtual bool LockTable(int lockType, int attempts, int delayMs) = 0;
  virtual void UnlockTable(int lockType, bool force) = 0;
  // Renames in PhysicalFieldDefs: 30345 for an unknown field, 30346 for a name in use.
  virtual void RenameField(const std::string& oldName, const std::string& newName);
  virtual const TDUDIndexDefs& GetIndexDefs() { return IndexDefs; }
  virtual void AddIndex(const TDUDIndexDef& definition) = 0;
  virtual void DeleteIndex(const std::string& indexName) = 0;
  virtual void DeleteAllIndexes() = 0;
  virtual std::string AddTemporaryIndex(const std::vector<std::string>& fieldNames, const std::vector<bool>& descending,
                                        const std::vector<bool>& caseInsensitive) = 0;
  virtual void InitRecordBuffer(uint8_t* buffer, bool applyDefaults) = 0;
  virtual void FreeRecordBuffer(uint8_t*& buffer);
  virtual int64_t GetRecordCount() = 0;
  virtual TDUDGetRecordResult GetRecord(TDUDGetRecordMode mode) = 0;
  virtual void SetRecNo(int64_t recNo) = 0;
  virtual int64_t GetRecNo() = 0;
  virtual void First() = 0;
  virtual void Last() = 0;
  virtual void BeginInsert() = 0;
  virtual void EditRecord() = 0;
  virtual void CancelRecord(bool wasInsert) = 0;
  virtual void PostRecord(bool isInsert) = 0;
  virtual void DeleteRecord() = 0;
  virtual void SortByFields(const std::vector<std::string>& fieldNames, const std::vector<bool>& descending,
                            const std::vector<bool>& caseInsensitive) = 0;
  virtual void SetFilter(const std::string& filterText, bool caseInsensitive, bool partialCompare) = 0;
  virtual void ClearFilter() = 0;
  virtual bool Locate(const std::vector<std::string>& fieldNames, const std::vector<TDUDVariant>& values,
                      bool caseInsensitive, bool partial) = 0;
  virtual bool FindKey(int searchMode) = 0;
  virtual bool LocateValue(const std::string& fieldName, const TDUDVariant& value, int option) = 0;
  // A stream on a field of CurrentBuffer, owned by the cursor until CloseBlob or FreeBlobs; none
  // when, in browse state, the record no longer exists.
  virtual TDUDLocalBLOBStream* OpenBlob(bool isInsert, bool isEdit, bool isBrowse, TDUDBlobOpenMode openMode,
                                        int fieldIndex) = 0;
  virtual void CloseBlob(int fieldIndex) = 0;
  virtual void FreeBlobs(bool onlyWritable) = 0;
  virtual int64_t LastAutoincValue(int fieldIndex) = 0;
  virtual void BeginBatch() = 0;
  virtual void CommitBatch() = 0;
  virtual void RollbackBatch() = 0;
  virtual bool CheckConstraints(bool isInsert) = 0;

  // --- helpers ---
  // A record buffer of RecordBufferSize bytes from the engine memory manager (10508 before the
  // field definitions are known).
  uint8_t* AllocateRecordBuffer() const;
  // A zero-filled key buffer of KeyBufferSize bytes.
  uint8_t* AllocateKeyBuffer() const;
  // Makes the named index current (-1 and physical order when no index has that name).
  void SetIndexName(const std::string& indexName);
  const std::string& IndexName() const { return indexName_; }
  // The range from two key buffers (record image and header). A buffer whose Modified byte is 0
  // sets no bound on its side.
  void SetRange(const uint8_t* startKeyBuffer, const uint8_t* endKeyBuffer);
  void ResetRange() { Range = {}; }
  // What FindKey searches for, from a key buffer.
  void SetSearchKey(const uint8_t* keyBuffer);
  // The value of visible field `visibleIndex` (a valid index) in a record image (NULL for a NULL
  // field); with
  // `copy` the value owns its bytes, else it borrows the record's.
  TDUDVariant FieldValue(const uint8_t* record, int visibleIndex, bool copy) const;
  TDUDCursorPosition SavePosition() const { return {AtBOF, AtEOF, CurrentRecordID}; }
  void RestorePosition(const TDUDCursorPosition& position);

  // The RecordID area and the bookmark flag of a record buffer.
  RecordID BufferRecordID(const uint8_t* buffer) const;
  void SetBufferRecordID(uint8_t* buffer, RecordID id) const;
  // The header of a key buffer.
  bool KeyModified(const uint8_t* keyBuffer) const { return keyBuffer[DataSize] != 0; }
  bool KeyExclusive(const uint8_t* keyBuffer) const { return keyBuffer[DataSize + 1] != 0; }
  int32_t KeyFieldCount(const uint8_t* keyBuffer) const;
  void SetKeyHeader(uint8_t* keyBuffer, bool modified, bool exclusive, int32_t fieldCount) const;
  uint8_t BufferFlag(const uint8_t* buffer) const { return buffer[DataSize + kRecordIDSize]; }
  void SetBufferFlag(uint8_t* buffer, uint8_t flag) const { buffer[DataSize + kRecordIDSize] = flag; }

  TDUDLocalSession& EngineSession() const { return session_; }
  bool Opened() const { return opened_; }

  bool ReadOnly = false;
  bool InMemory = false;
  bool TemporaryTable = false;
  // Temporary pages of this table's operations stay in memory.
  bool KeepTempInMemory = false;

  // Set by the dataset before a record operation: the buffer it reads or writes (CurrentBuffer,
  // inherited) and, while a record is being edited, the copy of the record as it was read.
  uint8_t* OldBuffer = nullptr;

  TDUDConstraintDefs ConstraintDefs;
  TDUDFieldDefs PhysicalFieldDefs;
  // The fields the dataset sees; each entry's PhysicalFieldIndex names its stored field.
  TDUDFieldDefs VisibleFieldDefs;
  TDUDIndexDefs IndexDefs;

  int32_t ResultCode = 0;
  // The message of the failure caught while posting (code -8).
  std::string ResultMessage;

  int32_t DataSize = 0;
  int32_t RecordBufferSize = 0;
  // The record size the dataset framework is told: DataSize + 7.
  int32_t FrameworkRecordSize = 0;
  int32_t KeyBufferSize = 0;
  int32_t CalcFieldsOffset = 0;

  // Fields of the active temporary sort index (0: none).
  int TemporaryIndexFieldCount = 0;
  // The dataset that owns the cursor (handed back to filter callbacks).
  void* Owner = nullptr;

 protected:
  void SetOpened(bool opened) { opened_ = opened; }
  // Lays out the buffers for the physical fields and rebuilds VisibleFieldDefs.
  void LayOutBuffers();

 private:
  TDUDLocalSession& session_;
  std::string indexName_;
  bool opened_ = false;
};

}  // namespace dud
