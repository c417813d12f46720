// Base of every table object: the table's name, its field, index, constraint and record managers,
// the cursors connected to it, and the operations the engine cursor performs on it. A table has
// no lock of its own; every data operation runs under its database's lock.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/storage/btree/index_manager.h"
#include "engine/storage/records/constraint_manager.h"
#include "engine/storage/records/field_manager.h"
#include "engine/storage/records/record_manager.h"
#include "engine/storage/search/scan_condition.h"
#include "engine/storage/tables/cursor_state.h"

namespace dud {

class TDUDDatabaseData;
class TDUDLocalBLOBStream;
struct TDUDSearchPlan;
enum TDUDBlobOpenMode : uint8_t;

class TDUDTableData {
 public:
  // `pages` keeps the table's index pages, `temporaryPages` those of its temporary indexes.
  TDUDTableData(TDUDDatabaseData& database, std::string tableName, bool inMemory, TDUDPageManager& pages,
                TDUDPageManager& temporaryPages);
  virtual ~TDUDTableData() = default;
  TDUDTableData(const TDUDTableData&) = delete;
  TDUDTableData& operator=(const TDUDTableData&) = delete;

  TDUDDatabaseData& Database() const { return database_; }
  const std::string& TableName() const { return tableName_; }
  bool InMemory() const { return inMemory_; }
  std::unique_lock<std::recursive_mutex> Lock() const;

  // The field and index managers always exist (empty until the table is created); the constraint
  // and record managers are absent until then.
  TDUDBaseFieldManager& FieldManager() const { return *fieldManager_; }
  TDUDBaseIndexManager& IndexManager() const { return *indexManager_; }
  TDUDBaseConstraintManager* ConstraintManager() const { return constraintManager_.get(); }
  TDUDBaseRecordManager* RecordManager() const { return recordManager_.get(); }
  TDUDPageManager& PageManager() const { return pages_; }
  const std::vector<TDUDCursorState*>& Cursors() const { return cursors_; }

  virtual void CreateRecordManager() = 0;
  virtual void CreateFieldManager(const TDUDFieldDefs& fields);
  virtual void CreateIndexManager(const TDUDIndexDefs& indexes);
  virtual void CreateConstraintManager(const TDUDConstraintDefs& constraints);
  // Tells the cursor the memory record size and where the first field starts; a table without
  // fields raises 10131.
  virtual void InitCursor(TDUDCursorState& cursor);
  // Unless in a transaction, make the session's page changes permanent, or drop them.
  virtual void ApplyChanges(int32_t sessionID, bool inTransaction);
  virtual void CancelChanges(int32_t sessionID, bool inTransaction);
  // Savepoints (page_manager.h) over the table's pages and those of its temporary indexes. Going
  // back also makes what the table keeps in memory follow its pages again. Only tables whose
  // records live in pages can go back (KeepsSavepoints).
  bool KeepsSavepoints() const;
  void MarkSavepoint(int32_t sessionID);
  void ReleaseSavepoint(int32_t sessionID);
  void RollbackToSavepoint(int32_t sessionID);
  virtual void CreateTable(TDUDCursorState& cursor, const TDUDFieldDefs& fields,
                           const TDUDConstraintDefs& constraints, const TDUDIndexDefs& indexes) = 0;
  // Refuses (20017) while cursors are connected, unless forced.
  virtual void DeleteTable(int32_t sessionID, bool force);
  virtual void EmptyTable(int32_t sessionID);
  virtual void RenameTable(const std::string& newName, int32_t sessionID);
  // This table takes the name of `replaced`, another table of the same database, which is deleted.
  // A database file does both in one commit, so that the name always holds one of the two tables;
  // elsewhere it is a delete followed by a rename. Refuses while cursors use either table.
  virtual void ReplaceTable(TDUDTableData& replaced, int32_t sessionID);
  virtual void ConnectCursor(TDUDCursorState& cursor);
  virtual void DisconnectCursor(TDUDCursorState& cursor);
  virtual void RenameField(const std::string& oldName, const std::string& newName);
  // Creates and fills an index; a unique or primary one brings its constraint (unless the cursor
  // is restructuring the table). A name already in use raises 20022.
  virtual void AddIndex(const TDUDIndexDef& definition, TDUDCursorState& cursor);
  virtual void DeleteIndex(int32_t indexID, TDUDCursorState& cursor);
  // An index whose columns serve the field list in the asked directions ("ASC", "DESC", else
  // either) and case options ("CASE", "NO_CASE", else either), or a new temporary index of the
  // cursor's session. Returns its name and whether it was created.
  virtual std::pair<std::string, bool> FindOrCreateIndex(TDUDCursorState& cursor, const std::vector<std::string>& fields,
                                                         const std::vector<std::string>& directions,
                                                         const std::vector<std::string>& caseOptions);
  virtual int64_t GetRecordIDRange(int32_t sessionID) = 0;
  virtual int64_t RecordIDToBitNo(RecordID id) = 0;
  virtual RecordID BitNoToRecordID(int64_t bitNo) = 0;
  // Frees the BLOB values a record buffer holds that were never posted (a cancelled insert or
  // edit); the stored record's values stay.
  virtual void ReleaseRecordBlobs(uint8_t*) {}
  // Next and prior pass over records that do not pass the cursor (its range and filter); mode
  // current gives grNotFound for such a record.
  virtual TDUDGetRecordResult GetRecord(TDUDCursorState& cursor, TDUDGetRecordMode mode);
  // Searches forward from the first record in the cursor's order for the first record that passes
  // the cursor and satisfies the expression; found, the cursor stands on it (read into its
  // buffer), else it stays.
  virtual bool Locate(TDUDCursorState& cursor, TDUDSearchExpression& expression);
  bool Locate(TDUDCursorState& cursor, const TDUDRecordFilter& match);
  // Searches the current index (20258 without one) from its first record for the first record
  // that passes the cursor and whose key compares with the cursor's search key, over the search
  // field count, as the mode asks: 1 equal, 3 greater, 5 greater or equal. Positions as Locate.
  virtual bool FindKey(TDUDCursorState& cursor, int searchMode);
  // Makes the stream's content the field's value in the cursor's record buffer when the stream was
  // modified; the value is stored with the record when it is posted.
  virtual void WriteBlob(TDUDCursorState& cursor, int fieldNo, TDUDLocalBLOBStream& stream) = 0;
  virtual void FreeBlob(uint8_t* record, int fieldNo);
  virtual void FreeRecordBlobs(uint8_t* record);
  // A stream on the field's value in the cursor's record buffer: empty for the write mode, else
  // loaded from the value. `isInsert` tells that the buffer holds a record being inserted.
  virtual std::unique_ptr<TDUDLocalBLOBStream> OpenBlob(TDUDCursorState& cursor, bool isInsert,
                                                         TDUDBlobOpenMode openMode, int fieldNo) = 0;
  virtual bool InsertRecord(TDUDCursorState& cursor) = 0;
  virtual bool DeleteRecord(TDUDCursorState& cursor) = 0;
  virtual bool UpdateRecord(TDUDCursorState& cursor) = 0;
  // Positions the cursor on record number n (counted from 1, clamped to the record count).
  virtual void SetRecNo(TDUDCursorState& cursor, int64_t recNo);
  // The cursor's record number, or -1 when it is not on a record.
  virtual int64_t GetRecNo(TDUDCursorState& cursor);
  virtual void SetPhysicalRecNo(TDUDCursorState& cursor, int64_t recNo) = 0;
  virtual int64_t GetPhysicalRecNo(TDUDCursorState& cursor) = 0;
  virtual int64_t GetRecordCount(TDUDCursorState& cursor) = 0;
  virtual int64_t GetLastAutoincValue(const TDUDSessionData& session, int fieldNo);
  // After the session's page changes were dropped: what the table keeps in memory follows the
  // pages again.
  virtual void RefreshSession(int32_t) {}
  // Other processes sharing the file commit records too: in multi-user mode what the table keeps
  // of its record count, change counter and auto-increment values is read again from the file.
  // Done before each read, count and change, and by a cursor before it numbers a new record.
  virtual void RefreshSharedCounters(int32_t) {}

  // Table and record locks of the multi-user engine (table_lock_types.h). Tables nobody else can
  // reach grant each at once.
  virtual bool LockTable(int32_t /*sessionID*/, int /*lockType*/, int /*pauseBase*/, int /*attempts*/) { return true; }
  virtual void UnlockTable(int32_t /*sessionID*/, int /*lockType*/, bool /*force*/, bool /*onlyIfHeld*/) {}
  virtual bool LockRecord(int32_t /*sessionID*/, RecordID /*id*/, int /*pause*/, int /*attempts*/) { return true; }
  virtual bool UnlockRecord(int32_t /*sessionID*/, RecordID /*id*/) { return true; }

  // The records that pass the cursor.
  int64_t GetFilteredRecordCount(TDUDCursorState& cursor);
  // The first record beyond the cursor's position (from the first or the last record when
  // `fromEnd`), in the cursor's order and the search direction, that passes the cursor (range and
  // filter callback), satisfies the expression and meets the explicit condition, whose index must
  // be set (20258). The cursor does not move. False when there is none.
  // With `buildBitmap`, the bitmap is built instead: cleared, sized and given the bit of every
  // qualifying record in the cursor's order (index positions with a current index, record bit
  // numbers without), then marked valid for the cursor's restriction; `found` is left alone and
  // the result tells whether any record qualifies. An index whose positions would take too many
  // bits leaves the bitmap invalid. Given a valid bitmap and nothing else to search for, the
  // search takes the next set bit instead of reading records.
  bool SearchRecords(TDUDCursorState& cursor, TDUDSearchExpression* expression, RecordID& found, bool forwards,
                     bool fromEnd, const TDUDScanSearchCondition* condition = nullptr,
                     TDUDRecordBitmap* bitmap = nullptr, bool buildBitmap = false);
  // Brings the cursor's record bitmap up to date for its current restriction: kept when current,
  // caught up with the records changed since it was built when it is in physical order and the
  // table still knows them, else built again. False when the cursor gets no bitmap.
  bool RefreshRecordBitmap(TDUDCursorState& cursor);
  // The constraints checked for a record about to be inserted or to replace the cursor's record.
  bool CheckConstraints(TDUDCursorState& cursor, const uint8_t* record, bool raiseErrors, bool inserting);

 protected:
  TDUDDatabaseData& database_;
  std::string tableName_;
  std::unique_ptr<TDUDBaseFieldManager> fieldManager_;
  std::unique_ptr<TDUDBaseIndexManager> indexManager_;
  std::unique_ptr<TDUDBaseConstraintManager> constraintManager_;
  std::unique_ptr<TDUDBaseRecordManager> recordManager_;
  TDUDPageManager& pages_;
  TDUDPageManager& temporaryPages_;

 protected:
  // Creates the four managers in their order: fields, indexes, constraints, records.
  void CreateManagers(const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints,
                      const TDUDIndexDefs& indexes);
  // A table is renamed only while no cursor uses it (10150).
  void CheckRenamable() const;
  // Destroys this table object (unregistering it from its database) once no cursor is connected.
  void DestroyWhenUnused();

  // The stored record at the id as the session sees it; empty when there is none.
  std::vector<uint8_t> StoredRecord(int32_t sessionID, RecordID id) const;
  // The record a cursor rests on once its current record is deleted: the next one, or else the
  // previous one, found with the cursor's own navigation. The cursor is left as it was.
  std::optional<RecordID> NeighbourAfterDelete(TDUDCursorState& cursor);
  // Puts the cursor on the neighbour (read into its buffer), or before the first record.
  void RestAfterDelete(TDUDCursorState& cursor, std::optional<RecordID> neighbour);

  // The record steps with their index work. Each leaves nothing half-done: when an index or the
  // store fails, the operation's own changes are taken back before the error goes on.
  // Inserts the keys of a record just stored; a failure takes the record out of the store again.
  void InsertKeysOrUndo(int32_t sessionID, const uint8_t* record, RecordID id);
  // Old keys out, record written, new keys in; false when the store refuses the record.
  bool UpdateWithKeys(int32_t sessionID, const uint8_t* oldRecord, const uint8_t* newRecord, RecordID id);
  // Keys out, record deleted; false when the store refuses.
  bool DeleteWithKeys(int32_t sessionID, const uint8_t* record, RecordID id);

 private:
  // --- Navigation through the cursor's range and filter (table_navigation.cpp)
  // A range applies only on a current index.
  static bool HasRange(const TDUDCursorState& cursor);
  static bool RestrictsRecords(const TDUDCursorState& cursor);
  bool RecordPasses(TDUDCursorState& cursor, const uint8_t* record, RecordID id);
  TDUDGetRecordResult GetPassingRecord(TDUDCursorState& cursor, bool forwards);
  TDUDGetRecordResult GetPassingIndexRecord(TDUDCursorState& cursor, bool forwards);
  TDUDGetRecordResult GetPassingPhysicalRecord(TDUDCursorState& cursor, bool forwards);
  // Puts the cursor on the record and copies it into the cursor's buffer.
  void TakeRecord(TDUDCursorState& cursor, RecordID id, const std::vector<uint8_t>& record);
  // Visits the records that pass the cursor in its order until the visitor returns true; the
  // cursor's position, buffer and index place are left as they were.
  void VisitPassing(TDUDCursorState& cursor, const std::function<bool(const uint8_t* record, RecordID id)>& visit);
  // The cursor's range on its current index, when nothing else restricts the records: counts and
  // numbers then come from positions in the index.
  bool CountsByPosition(const TDUDCursorState& cursor) const;
  int64_t FirstPositionInRange(TDUDCursorState& cursor, int64_t& last);
  int64_t RestrictedRecordCount(TDUDCursorState& cursor);
  int64_t RestrictedRecNo(TDUDCursorState& cursor);
  void RestrictedSetRecNo(TDUDCursorState& cursor, int64_t recNo);

  // Reads the stored record at the id into the buffer; false when there is none.
  bool ReadStoredRecord(int32_t sessionID, RecordID id, std::vector<uint8_t>& record) const;

  // --- The cursor's record bitmap (record_bitmap.cpp)
  // A filter callback makes counts and numbers a pass over the records: the bitmap keeps the
  // answer. (A range alone is counted by positions in its index instead.)
  static bool UsesRecordBitmap(const TDUDCursorState& cursor);
  // Whether the bitmap answers for the cursor's restriction, changes aside.
  bool RecordBitmapMatches(const TDUDCursorState& cursor) const;
  // Current, or caught up with the changes since it was built; never builds.
  bool RecordBitmapUsable(TDUDCursorState& cursor);
  bool CatchUpRecordBitmap(TDUDCursorState& cursor);
  // Builds the bitmap when an index range bounds the filter's hint, so that navigation reads that
  // range once instead of every record; false (remembered for the filter) when none does.
  bool NarrowedByBitmap(TDUDCursorState& cursor);
  // `planned`: the search already planned for the cursor, the expression and the condition (taken
  // over), so that it is not planned again.
  bool BuildRecordBitmap(TDUDCursorState& cursor, TDUDSearchExpression* expression,
                         const TDUDScanSearchCondition* condition, TDUDRecordBitmap& bitmap,
                         TDUDSearchPlan* planned = nullptr);
  // Sets the bit of every record that passes the cursor and satisfies the expression and the
  // condition (record_search.cpp); the bitmap is sized and numbered already.
  void MarkQualifyingRecords(TDUDCursorState& cursor, TDUDSearchExpression* expression,
                             const TDUDScanSearchCondition* condition, TDUDRecordBitmap& bitmap,
                             TDUDSearchPlan* planned = nullptr);
  // The bit of the record in the bitmap (its index position or its bit number); -1 when the
  // record has no entry in the bitmap's index.
  int64_t BitOfRecord(TDUDCursorState& cursor, const TDUDRecordBitmap& bitmap, RecordID id,
                      TDUDKeyPath& path);
  // The record of a set bit, with its index path for an index-ordered bitmap.
  RecordID RecordOfBit(TDUDCursorState& cursor, const TDUDRecordBitmap& bitmap, int64_t bit,
                       TDUDKeyPath& path);
  // The next (or previous) set bit's record from the cursor's position (or from an end):
  // grFound, grEOF when there is none, grNotFound when the cursor's record left the index.
  TDUDGetRecordResult NextSetRecord(TDUDCursorState& cursor, const TDUDRecordBitmap& bitmap, bool forwards,
                                    bool fromEnd, RecordID& found, TDUDKeyPath& path);
  TDUDGetRecordResult GetRecordByBitmap(TDUDCursorState& cursor, bool forwards);
  int64_t BitmapRecNo(TDUDCursorState& cursor);
  void BitmapSetRecNo(TDUDCursorState& cursor, int64_t recNo);
  // Every successful insert, update and delete of a record is noted with the change counter it
  // took, so that bitmaps in physical order can catch up with a few changes instead of being
  // built again.
  void NoteRecordChange(RecordID id);
  struct RecordChange {
    int64_t changeCounter;
    RecordID id;
  };
  static constexpr size_t kNotedChanges = 256;
  std::deque<RecordChange> changes_;
  const TDUDBaseRecordManager* changesOf_ = nullptr;

  std::vector<TDUDCursorState*> cursors_;
  bool inMemory_;
};

}  // namespace dud
