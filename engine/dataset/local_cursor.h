// The engine cursor over the local engine: it finds the table object of its table in the database
// object of its session, connects to it and performs every read and change under the database
// object's lock, with the re-read checks that catch records changed or deleted by another writer.
#pragma once

#include <functional>

#include <memory>
#include <vector>

#include "engine/dataset/cursor.h"
#include "engine/sql/expr/expression.h"

namespace dud {

class TDUDDatabaseData;
class TDUDTableData;

class TDUDLocalCursor : public TDUDCursor {
 public:
  TDUDLocalCursor(TDUDLocalSession& session, std::string tableName);
  // Closes the cursor first.
  ~TDUDLocalCursor() override;

  void CreateTable(const TDUDFieldDefs& fields, const TDUDIndexDefs& indexes,
                   const TDUDConstraintDefs& constraints) override;
  // These three raise 20132, 20133 and 20134 for a table that does not exist.
  void DeleteTable() override;
  void EmptyTable() override;
  // Refuses the table's own name (30452; another letter case is a rename) and the name of another
  // table (30451).
  void RenameTable(const std::string& newName) override;
  // The cursor's table takes the name of another table of the database, which is deleted in the
  // same change (a table built aside replacing the one it was built for). Without such a table it
  // is a rename.
  void ReplaceTable(const std::string& replacedName);
  void InitFieldDefs() override;
  // A table the in-memory or temporary database does not hold raises 10028.
  void OpenTable(const TDUDFieldDefs& fields = {}, const TDUDIndexDefs& indexes = {},
                 const TDUDConstraintDefs& constraints = {}) override;
  void CloseTable() override;
  void BeginTableAccess() override;
  void EndTableAccess() override;
  // Single-user sessions and in-memory tables take no locks: both succeed at once.
  bool LockTable(int lockType, int attempts, int delayMs) override;
  void UnlockTable(int lockType, bool force) override;
  void RenameField(const std::string& oldName, const std::string& newName) override;
  const TDUDIndexDefs& GetIndexDefs() override;
  void AddIndex(const TDUDIndexDef& definition) override;
  // An unknown index raises 20021.
  void DeleteIndex(const std::string& indexName) override;
  void DeleteAllIndexes() override;
  std::string AddTemporaryIndex(const std::vector<std::string>& fieldNames, const std::vector<bool>& descending,
                                const std::vector<bool>& caseInsensitive) override;
  // Every field NULL (the whole null bitmap 0xFF), every other byte of the image 0, then the
  // fields' default values when asked (never for temporary tables).
  void InitRecordBuffer(uint8_t* buffer, bool applyDefaults) override;
  int64_t GetRecordCount() override;
  TDUDGetRecordResult GetRecord(TDUDGetRecordMode mode) override;
  void SetRecNo(int64_t recNo) override;
  int64_t GetRecNo() override;
  void First() override;
  void Last() override;
  void BeginInsert() override {}
  void EditRecord() override;
  void CancelRecord(bool wasInsert) override;
  void PostRecord(bool isInsert) override;
  void DeleteRecord() override;
  void SortByFields(const std::vector<std::string>& fieldNames, const std::vector<bool>& descending,
                    const std::vector<bool>& caseInsensitive) override;
  // Parses the text (TDUDExpression::ParseFilter) into the filter expression that every record
  // must satisfy to pass the cursor. A text that does not parse raises and leaves no filter
  // expression (the previous one is dropped too).
  void SetFilter(const std::string& filterText, bool caseInsensitive, bool partialCompare) override;
  void ClearFilter() override;
  // The condition of the SQL statement whose result this cursor shows (an expression already bound
  // to this cursor's table). It holds besides the filter text a dataset sets, for as long as the
  // cursor lives.
  void SetSQLFilter(std::unique_ptr<TDUDExpression> filter) {
    sqlFilter_ = std::move(filter);
    InstallFilterCallback();
  }
  // The dataset's record filter (OnFilterRecord), asked about the records that pass the filter
  // expression; none: every such record passes.
  void SetRecordCallback(TDUDRecordFilter callback);
  // Unequal counts of names and values raise 30112, an unknown field name 30115. A scan of the
  // records in the cursor's order.
  bool Locate(const std::vector<std::string>& fieldNames, const std::vector<TDUDVariant>& values,
              bool caseInsensitive, bool partial) override;
  // 1 equal, 3 greater, 5 greater or equal, on the search key (SetSearchKey).
  bool FindKey(int searchMode) override;
  // The first record, in the cursor's order, whose field compares with the value as `option` says:
  // 1 =, 2 <, 3 >, 4 <=, 5 >= (30973 for another option).
  bool LocateValue(const std::string& fieldName, const TDUDVariant& value, int option) override;
  // A field index outside the visible fields raises 10110; a second writable stream on a field
  // raises 10423.
  TDUDLocalBLOBStream* OpenBlob(bool isInsert, bool isEdit, bool isBrowse, TDUDBlobOpenMode openMode,
                                int fieldIndex) override;
  void CloseBlob(int fieldIndex) override;
  void FreeBlobs(bool onlyWritable) override;
  int64_t LastAutoincValue(int fieldIndex) override;
  void BeginBatch() override;
  void CommitBatch() override;
  void RollbackBatch() override;
  // Runs `work` in a batch: committed when it returns, rolled back when it raises. Returns what
  // `work` returns.
  int64_t RunInBatch(const std::function<int64_t()>& work);
  // Raises the first violation's message.
  bool CheckConstraints(bool isInsert) override;

  TDUDTableData* TableData() const { return table_; }
  TDUDDatabaseData* DatabaseData() const { return database_; }
  size_t OpenBlobCount() const { return blobs_.size(); }

 protected:
  // Record operations take table and record locks only for a multi-user session on a table of a
  // multi-user disk database.
  virtual bool UsesLocks() const;
  virtual bool LockRecord(int attempts, int delayMs);
  virtual void UnlockRecord();
  // The pause between two tries of a lock that was refused.
  virtual void PauseBeforeRetry(int milliseconds);

 private:
  // Lock waits of the multi-user engine: tries and the pause between two of them.
  static constexpr int kReadLockAttempts = 2250, kReadLockDelayMs = 40;
  static constexpr int kEditTableLockAttempts = 900, kEditTableLockDelayMs = 100;
  static constexpr int kRecordLockAttempts = 15, kRecordLockDelayMs = 100;
  static constexpr int kPostLockTries = 2250, kPostLockPauseMs = 40;
  static constexpr int kDeleteLockTries = 900, kDeleteLockPauseMs = 100;

  // Holds the table access (the database object's lock) for a scope.
  class TableAccess {
   public:
    explicit TableAccess(TDUDLocalCursor& cursor) : cursor_(cursor) { cursor_.BeginTableAccess(); }
    ~TableAccess() { cursor_.EndTableAccess(); }
    TableAccess(const TableAccess&) = delete;
    TableAccess& operator=(const TableAccess&) = delete;

   private:
    TDUDLocalCursor& cursor_;
  };

  TDUDDatabaseData& SessionDatabase() const;
  TDUDTableData& OpenedTable() const;
  // The table object of this cursor's table (loaded when the table is stored but was not opened
  // since the file was), or none.
  TDUDTableData* FindTable();
  // FindTable for a rename: 20134 when the table does not exist.
  TDUDTableData& TableToRename();
  // The RecordID of the record in CurrentBuffer (none without a buffer): the record a record
  // lock is about.
  RecordID BufferRecord() const;
  bool IsTemporary() const;
  int PhysicalFieldOf(int visibleFieldIndex) const;
  void ReloadIndexDefs();
  // Tries LockTable(type, 1, 0) up to `tries` times, leaving the table access while pausing.
  bool LockTableWithRetries(int lockType, int tries, int pauseMs);
  // The stored record at the buffer's RecordID, read into CurrentBuffer; the buffer's image is
  // returned. The cursor stands on that record afterwards.
  std::vector<uint8_t> ReReadCurrent(bool& found);
  void PutBack(const std::vector<uint8_t>& image);
  // Marks CurrentBuffer as holding the record the cursor stands on.
  void TakeFoundRecord();
  // The record lock, and outside a transaction the table lock the operation took.
  void ReleaseEditLocks(int tableLockType = ltEdit);
  void RunPost(bool isInsert);
  // Before a record change: inside a transaction marks a savepoint when the table keeps them.
  // Returns whether it did.
  bool BeginChange();
  // After a failed change: back to its savepoint, or without one (outside a transaction) the
  // session's held changes are dropped. When the savepoint cannot be gone back to, the transaction
  // becomes rollback-only and 31046 names the failure (in a rollback-only transaction every
  // change is refused with 31047 first).
  void TakeBackChange(bool toSavepoint, const std::string& failure);
  // A batch inside a transaction is a savepoint of the statement that began it.
  bool batchSavepoint_ = false;
  // FilterCallback: the filter expression, then the record callback; none when neither is set.
  void InstallFilterCallback();

  TDUDDatabaseData* database_ = nullptr;
  TDUDTableData* table_ = nullptr;
  std::vector<std::unique_ptr<TDUDLocalBLOBStream>> blobs_;
  std::unique_ptr<TDUDExpression> filter_;
  std::unique_ptr<TDUDExpression> sqlFilter_;
  TDUDRecordFilter recordCallback_;
};

}  // namespace dud
