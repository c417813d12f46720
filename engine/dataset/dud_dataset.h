// The engine's dataset: the dataset framework's record source over an engine cursor. Every read
// and change goes through the cursor; this class lays out the record buffers, converts field values
// at the framework boundary, maps bookmarks to RecordIDs and turns the cursor's result codes into
// EDUDEngineError. TDUDTable opens its cursor on a stored table.
//
// A record buffer holds the cursor's layout (record image, 6-byte RecordID, bookmark flag); the
// framework keeps calculated values in the buffer object itself, so each buffer owns its values.
#pragma once

#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/dataset/database.h"
#include "engine/dataset/local_cursor.h"
#include "platform/db/dataset.h"
#include "platform/db/provider_support.h"

namespace dud {

// The reasons a dataset needs its database; it holds a reference while any of them is set.
enum TDUDDatabaseReason { drOpen = 0, drPrepared = 1, drExecuting = 2, drProviderTransaction = 10 };

// Where a dataset finds its data: the database named by DatabaseName in the session named by
// SessionName ("MEMORY", any letter case, is the built-in in-memory database). While it needs the
// database (open, or a query prepared) it holds a reference to it, and the database closes it when
// the database closes.
class TDUDDataSet : public db::TDataSet, public TDUDDatabaseClient, public db::TProviderSupport {
 public:
  TDUDDataSet() = default;
  ~TDUDDataSet() override;

  const std::string& DatabaseName() const { return databaseName_; }
  // Only while closed and without a database reference; "MEMORY" (any case) also sets InMemory.
  void SetDatabaseName(const std::string& name);
  const std::string& SessionName() const { return sessionName_; }
  void SetSessionName(const std::string& name);
  bool InMemory() const { return inMemory_; }
  // Only while closed; true also sets DatabaseName to "MEMORY".
  void SetInMemory(bool inMemory);
  // The database this dataset holds a reference to; none without one.
  TDUDDatabase* Database() const { return database_; }

  static constexpr const char* kCurrentVersion = "4.90 ";
  std::string CurrentVersion() const { return kCurrentVersion; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);
  bool CanModify() const override { return !readOnly_; }

  int RecordCount() const override;
  int RecNo() const override;
  int CompareBookmarks(const db::TBookmark& a, const db::TBookmark& b) const override;
  bool BookmarkValid(const db::TBookmark& bookmark) const override;
  // Locate: 10271 on a closed dataset; unequal counts of fields and values raise 30112.
  bool Locate(std::string_view keyFields, const std::vector<db::Variant>& keyValues,
              db::TLocateOptions options) override;
  std::vector<db::Variant> Lookup(std::string_view keyFields, const std::vector<db::Variant>& keyValues,
                                  std::string_view resultFields) override;

  // --- Keys of the current index. Values go to the index fields in index order: more values
  // than index fields fail with "Field index out of range", no current index with "No index
  // currently active". A key with fewer values than index fields matches on its leading fields.
  // Whether a record with these leading key values exists; found, it becomes current.
  bool FindKey(const std::vector<db::Variant>& keyValues);
  // Moves to the first record whose key is at or after the values (after them when the lookup
  // key is exclusive), or to the last record when there is none.
  void FindNearest(const std::vector<db::Variant>& keyValues);
  // Set-key state on the lookup key (cleared, or as it was): assign index fields, then GotoKey or
  // GotoNearest. Only index fields may be assigned (20019).
  void SetKey();
  void EditKey();
  bool GotoKey();
  void GotoNearest();
  // Set-key state on the range's start or end key; Post keeps the values, Cancel restores them.
  void SetRangeStart();
  void SetRangeEnd();
  void EditRangeStart();
  void EditRangeEnd();
  // Shows only the records between the range keys (moving to the first when the range changed).
  void ApplyRange();
  void CancelRange();
  void SetRange(const std::vector<db::Variant>& startValues, const std::vector<db::Variant>& endValues);
  // The Exclusive flag and field count (0: all index fields) of the key being edited.
  bool KeyExclusive() const;
  void SetKeyExclusive(bool exclusive);
  int KeyFieldCount() const;
  void SetKeyFieldCount(int count);

  // A filter text reaches the cursor, which parses it; OnFilterRecord is asked while Filtered.
  void SetFilter(std::string filter) override;
  void SetFiltered(bool filtered) override;
  void SetFilterOptions(db::TFilterOptions options) override;

  // --- Serving a provider (dud_dataset_provider.cpp). Statements run through a temporary query
  // on this dataset's database; a transaction holds the database until it ends.
  std::function<void(db::TDataSet& delta, db::TUpdateKind kind, db::TUpdateAction& action)> OnUpdateRecord;
  std::string ProviderQuoteChar() const override { return "`"; }
  bool ProviderIsSQLBased() const override { return true; }
  bool ProviderInTransaction() const override;
  void ProviderStartTransaction() override;
  void ProviderEndTransaction(bool commit) override;
  int64_t ProviderExecuteStatement(const std::string& sql, const db::TParams& params) override;
  bool ProviderUpdateRecord(db::TUpdateKind kind, db::TDataSet& delta) override;

  // The open cursor, or none while closed.
  TDUDLocalCursor* Cursor() const { return cursor_; }

 protected:
  struct EngineBuffer : db::TRecordBuffer {
    explicit EngineBuffer(size_t size) : bytes(size, 0) {}
    std::vector<uint8_t> bytes;
  };
  // The key buffers, each a record image followed by the key header (see cursor.h).
  enum TKeyBuffer { kbLookup, kbRangeStart, kbRangeEnd, kbCurrentRangeStart, kbCurrentRangeEnd, kbSave, kbCount };

  // Sets a reason to hold the database; the first one opens it in its session ("DatabaseName
  // property is blank" without a name). Setting a reason already set does nothing.
  TDUDDatabase& ReferenceDatabase(TDUDDatabaseReason reason);
  // Clears a reason; clearing the last one gives the reference back (the session closes the
  // database when it was its last one).
  void ReleaseDatabase(TDUDDatabaseReason reason);
  // DatabaseName, SessionName or InMemory changed.
  virtual void DatabasePropertiesChanged() {}

  // Subclasses make the cursor in OpenCursor and hand it over here.
  void SetCursor(std::unique_ptr<TDUDLocalCursor> cursor) {
    ownedCursor_ = std::move(cursor);
    cursor_ = ownedCursor_.get();
  }
  // A cursor that belongs to someone else (an SQL statement's result): closing only forgets it.
  void SetExternalCursor(TDUDLocalCursor* cursor) {
    ownedCursor_.reset();
    cursor_ = cursor;
  }
  TDUDLocalCursor& CheckedCursor(int32_t code) const;

  // The visible field numbers (0-based) of the current index's columns, in index order; empty
  // without a current index. Rebuilt when the dataset opens and when its index changes.
  const std::vector<int>& IndexFields() const { return indexFields_; }
  void RebuildKeyDescription();
  // Assigns the values to the leading index fields of a cleared key buffer (in a temporary
  // set-key state); its field count becomes the number of values.
  void SetKeyFields(TKeyBuffer key, const std::vector<db::Variant>& values);
  EngineBuffer& KeyBuffer(TKeyBuffer key) { return *keyBuffers_.at(key); }
  // Gives the cursor the range of the range keys; false when they are those already applied.
  bool SetCursorRange();
  // Removes the cursor's range; false when none was applied.
  bool ResetRange();

  void InternalPostKey() override;
  void InternalCancelKey() override;
  bool FindRecord(bool restart, bool goForward) override;

  void InternalInitFieldDefs() override;
  void InternalOpen() override;
  void CloseCursor() override;
  void InternalClose() override;
  bool IsCursorOpen() const override { return cursor_ != nullptr; }
  std::unique_ptr<db::TRecordBuffer> AllocRecordBuffer() override;
  void InternalInitRecord(db::TRecordBuffer& buffer) override;
  db::TGetResult GetRecord(db::TRecordBuffer& buffer, db::TGetMode mode, bool doCheck) override;
  void InternalFirst() override;
  void InternalLast() override;
  void InternalSetToRecord(db::TRecordBuffer& buffer) override;
  void InternalGotoBookmark(const db::TBookmark& bookmark) override;
  void InternalSetRecNo(int recNo) override;
  // A filter handler may answer differently now: the cursor asks it again.
  void InternalRefresh() override;
  db::TBookmarkFlag GetBookmarkFlag(const db::TRecordBuffer& buffer) const override;
  void SetBookmarkFlag(db::TRecordBuffer& buffer, db::TBookmarkFlag flag) override;
  db::TBookmark GetBookmarkData(const db::TRecordBuffer& buffer) const override;
  void SetBookmarkData(db::TRecordBuffer& buffer, const db::TBookmark& bookmark) override;
  void InternalEdit() override;
  void InternalInsert() override;
  void InternalPost() override;
  void InternalCancel() override;
  void InternalDelete() override;
  db::Variant GetFieldData(const db::TField& field, const db::TRecordBuffer& buffer) const override;
  void SetFieldData(const db::TField& field, db::TRecordBuffer& buffer, const db::Variant& value) override;

 private:
  static EngineBuffer& Cast(db::TRecordBuffer& buffer);
  static const EngineBuffer& Cast(const db::TRecordBuffer& buffer);
  // The cursor's position and current buffer, put back when the scope ends.
  class SavedPosition {
   public:
    explicit SavedPosition(TDUDLocalCursor& cursor)
        : cursor_(cursor), position_(cursor.SavePosition()), buffer_(cursor.CurrentBuffer) {}
    ~SavedPosition() {
      cursor_.RestorePosition(position_);
      cursor_.CurrentBuffer = buffer_;
    }
    SavedPosition(const SavedPosition&) = delete;
    SavedPosition& operator=(const SavedPosition&) = delete;

   private:
    TDUDLocalCursor& cursor_;
    TDUDCursorPosition position_;
    uint8_t* buffer_;
  };
  // Reads the record at the cursor's position into `record` (a scratch of RecordBufferSize).
  bool ReadCurrent(uint8_t* record) const;
  // The 1-based number of the record among those the dataset shows (-1 when not among them).
  int64_t NumberOf(RecordID id) const;
  // Set-key state on a key buffer; `clear` empties it first.
  void BeginKeyEdit(TKeyBuffer key, bool clear);
  void ClearKeyBuffer(EngineBuffer& key);
  void AllocateKeyBuffers();
  // Searches the cursor for the first record with these field values; true and the cursor on it
  // when found.
  bool SearchRecord(std::string_view keyFields, const std::vector<db::Variant>& keyValues,
                    db::TLocateOptions options);
  // The record filter and the filter text go to the cursor (Filtered), or leave it.
  void ApplyFilter();
  void CancelFilter();
  // Whether the record image passes OnFilterRecord.
  bool FilterAccepts(const uint8_t* record, RecordID id);
  void RaiseResult() const;
  db::Variant ReadBlob(const db::TField& field, const EngineBuffer& buffer) const;
  void WriteBlob(const db::TField& field, EngineBuffer& buffer, const db::Variant& value);
  void ForgetEdit();

  // The cursor the dataset works on: its own, or an external one.
  TDUDLocalCursor* cursor_ = nullptr;
  std::unique_ptr<TDUDLocalCursor> ownedCursor_;
  std::string databaseName_;
  std::string sessionName_;
  bool inMemory_ = false;
  TDUDDatabase* database_ = nullptr;
  std::bitset<11> databaseReasons_;
  bool readOnly_ = false;
  std::vector<int> indexFields_;
  std::vector<std::unique_ptr<EngineBuffer>> keyBuffers_;
  // The buffer OnFilterRecord sees the records in (laid out for the open cursor).
  std::unique_ptr<db::TRecordBuffer> filterScratch_;
  // The key being edited in set-key state, and how many leading index fields were assigned.
  TKeyBuffer editedKey_ = kbLookup;
  int assignedKeyFields_ = 0;
  // The active record as read when editing began (empty outside edit state); the cursor compares
  // the stored record with it.
  std::vector<uint8_t> oldBuffer_;
};

}  // namespace dud
