// The abstract dataset: states, the ring of record buffers shown to data-aware controls, field
// objects, bookmarks, events and the order in which operations run them. It reads and writes
// records only through the record-source operations below, which a concrete dataset (the engine's
// table and query datasets, the in-memory rows dataset) implements.
//
// Buffer ring: `buffers_` holds BufferCount() + 1 buffers. The first `recordCount_` hold the
// records shown around the active one (`activeRecord_`); the one after them is the spare that
// fetches read into before it joins the ring. `currentRecord_` is the buffer the record source is
// positioned on (-1: unknown, reposition before the next relative fetch).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/db/dataset_types.h"
#include "platform/db/errors.h"
#include "platform/db/field.h"
#include "platform/db/field_defs.h"
#include "platform/db/variant.h"

namespace db {

class TDataSource;

// One buffer of the ring. A record source derives from it to hold its record image and the
// record's position; the framework keeps the values of calculated and lookup fields here, so
// every buffer owns its own values.
class TRecordBuffer {
 public:
  virtual ~TRecordBuffer() = default;
  std::vector<Variant> calcValues;
};

class TDataSet {
 public:
  using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
  using TDataSetErrorEvent = std::function<void(TDataSet&, EDatabaseError&, TDataAction&)>;
  using TFilterRecordEvent = std::function<void(TDataSet&, bool& accept)>;

  TDataSet() = default;
  // A concrete dataset calls CloseForDestruction() in its own destructor, while its record-source
  // operations still exist.
  virtual ~TDataSet();
  TDataSet(const TDataSet&) = delete;
  TDataSet& operator=(const TDataSet&) = delete;

  // The component name that prefixes the framework's error messages ("TOrders: ...").
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  // --- Opening and state
  bool Active() const { return state_ != dsInactive && state_ != dsOpening; }
  void SetActive(bool active);
  void Open() { SetActive(true); }
  void Close() { SetActive(false); }
  TDataSetState State() const { return state_; }
  bool Modified() const { return modified_; }
  bool Bof() const { return bof_; }
  bool Eof() const { return eof_; }
  // No record to show (also while closed).
  bool IsEmpty() const { return recordCount_ == 0; }
  virtual bool CanModify() const { return true; }
  bool AutoCalcFields() const { return autoCalcFields_; }
  void SetAutoCalcFields(bool value) { autoCalcFields_ = value; }

  // --- Navigation. Each one first leaves edit state (posting a changed record, cancelling an
  // unchanged one).
  void First();
  void Last();
  void Next() { MoveBy(1); }
  void Prior() { MoveBy(-1); }
  // The signed number of records moved.
  int MoveBy(int distance);
  virtual void Refresh();
  // Records visible through the dataset (0 while closed), and the active record's 1-based number
  // (-1 when it has none, for example while inserting).
  virtual int RecordCount() const = 0;
  virtual int RecNo() const = 0;
  void SetRecNo(int recNo);
  // Leaves edit or insert state (posting or cancelling) and set-key state (posting the key).
  void CheckBrowseMode();
  void CheckActive() const;
  void CheckInactive() const;

  // --- Bookmarks
  bool BookmarkAvailable() const;
  // The active record's bookmark, or an empty one when there is none.
  TBookmark GetBookmark() const;
  // Fails with "Record not found" when the record no longer exists. An empty bookmark does nothing.
  void GotoBookmark(const TBookmark& bookmark);
  void FreeBookmark(TBookmark& bookmark) { bookmark.clear(); }
  // 1 when a comes later than b, -1 when earlier, 0 when equal; a missing bookmark sorts last.
  virtual int CompareBookmarks(const TBookmark& a, const TBookmark& b) const = 0;
  virtual bool BookmarkValid(const TBookmark& bookmark) const = 0;

  // --- Changing records
  void Edit();
  void Insert();
  void Append();
  virtual void Post();
  virtual void Cancel();
  void Delete();
  // Lets data-aware controls write their pending edits into the record.
  void UpdateRecord();

  // --- Searching. Key fields are a ';' list with one value per field.
  virtual bool Locate(std::string_view keyFields, const std::vector<Variant>& keyValues, TLocateOptions options) = 0;
  // The result fields' values of the first matching record (nulls when there is none); the
  // current record does not move.
  virtual std::vector<Variant> Lookup(std::string_view keyFields, const std::vector<Variant>& keyValues,
                                      std::string_view resultFields) = 0;

  // --- Searching through the filter: the first, next, prior or last record the dataset shows
  // (with Filtered false the record filter event takes no part). True, and the record current
  // with AfterScroll, when one was found.
  bool FindFirst() { return FindRecord(true, true); }
  bool FindNext() { return FindRecord(false, true); }
  bool FindPrior() { return FindRecord(false, false); }
  bool FindLast() { return FindRecord(true, false); }

  // --- Filtering. A concrete dataset applies the filter when these change.
  const std::string& Filter() const { return filter_; }
  virtual void SetFilter(std::string filter) { filter_ = std::move(filter); }
  bool Filtered() const { return filtered_; }
  virtual void SetFiltered(bool filtered) { filtered_ = filtered; }
  TFilterOptions FilterOptions() const { return filterOptions_; }
  virtual void SetFilterOptions(TFilterOptions options) { filterOptions_ = options; }

  // --- Fields
  TFieldDefs& FieldDefs() { return fieldDefs_; }
  const TFieldDefs& FieldDefs() const { return fieldDefs_; }
  TIndexDefs& IndexDefs() { return indexDefs_; }
  const TIndexDefs& IndexDefs() const { return indexDefs_; }
  int FieldCount() const { return static_cast<int>(fields_.size()); }
  TField& Fields(int index) const;
  // Names are compared ignoring case; FieldByName fails with "Field '<name>' not found".
  TField& FieldByName(std::string_view name) const;
  TField* FindField(std::string_view name) const;
  // The fields of a ';' list, failing for an unknown name.
  std::vector<TField*> GetFieldList(std::string_view fieldNames) const;
  // Declares a persistent field (only while closed). Without persistent fields the dataset makes
  // one default field per field definition when it opens and drops them when it closes.
  TField& AddField(std::string name, TFieldType dataType, int size = 0, TFieldKind kind = fkData);
  TField& AddField(std::unique_ptr<TField> field, std::string name, TFieldKind kind = fkData);
  bool DefaultFields() const { return defaultFields_; }

  // --- Suspending bound controls. While suspended, data sources pass notifications only to the
  // links that must keep following (master-detail); EnableControls then tells everything that
  // changed. Prefer TControlsDisabled, which always resumes.
  void DisableControls();
  void EnableControls();
  bool ControlsDisabled() const { return disableCount_ > 0; }

  // --- The buffer ring as data links see it.
  int BufferCount() const { return bufferCount_; }
  int ActiveRecord() const { return activeRecord_; }
  TRecordBuffer* ActiveBuffer() const;

  // --- Values, as fields read and write them (the buffer of the current state).
  Variant GetFieldValue(const TField& field) const;
  void SetFieldValue(TField& field, const Variant& storedValue);

  // The data source this dataset follows (its master), for the circular-link check.
  virtual TDataSource* GetDataSource() const { return nullptr; }
  // Whether `source` shows this dataset or one that follows it, directly or through others.
  bool IsLinkedTo(const TDataSource* source) const;

  // --- Events
  TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose, BeforeInsert, AfterInsert, BeforeEdit,
      AfterEdit, BeforePost, AfterPost, BeforeCancel, AfterCancel, BeforeDelete, AfterDelete, BeforeScroll,
      AfterScroll, BeforeRefresh, AfterRefresh, OnCalcFields, OnNewRecord;
  // Receive only the framework's database errors; the action starts as daFail (re-raise), daAbort
  // ends the operation silently, daRetry runs it again.
  TDataSetErrorEvent OnEditError, OnPostError, OnDeleteError;
  TFilterRecordEvent OnFilterRecord;

 protected:
  // ===== Record-source operations =====
  // Opening: OpenCursor, InternalInitFieldDefs (fill FieldDefs), InternalOpen (position before the
  // first record and call OpenFields). When any of them throws, CloseCursor runs.
  virtual void OpenCursor() {}
  virtual void InternalInitFieldDefs() = 0;
  virtual void InternalOpen() = 0;
  // Frees the ring, runs InternalClose and drops default fields; an override calls this first.
  virtual void CloseCursor();
  virtual void InternalClose() = 0;
  virtual bool IsCursorOpen() const = 0;

  // Buffers: a new buffer of the source's kind, and its blank record for Insert/Append.
  virtual std::unique_ptr<TRecordBuffer> AllocRecordBuffer() = 0;
  virtual void InternalInitRecord(TRecordBuffer& buffer) = 0;
  // Reads the current, next or prior record into the buffer and writes its bookmark and flag
  // bfCurrent there. grBOF / grEOF when there is none in that direction; grError (or an
  // exception when `doCheck`) when it cannot be read. The framework computes calculated fields.
  virtual TGetResult GetRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck) = 0;
  // Positions before the first / after the last record.
  virtual void InternalFirst() = 0;
  virtual void InternalLast() = 0;
  // Positions on the buffer's record (for an inserted buffer: the record it stands before).
  virtual void InternalSetToRecord(TRecordBuffer& buffer) = 0;
  virtual void InternalGotoBookmark(const TBookmark& bookmark) = 0;
  virtual void InternalSetRecNo(int recNo) = 0;
  virtual TBookmarkFlag GetBookmarkFlag(const TRecordBuffer& buffer) const = 0;
  virtual void SetBookmarkFlag(TRecordBuffer& buffer, TBookmarkFlag flag) = 0;
  virtual TBookmark GetBookmarkData(const TRecordBuffer& buffer) const = 0;
  virtual void SetBookmarkData(TRecordBuffer& buffer, const TBookmark& bookmark) = 0;

  // Changing records. The framework has positioned the source on the active record first.
  // InternalPost must leave the source on the posted record (a posted insert becomes current);
  // InternalDelete leaves it where the deleted record was, so that the next record follows.
  virtual void InternalEdit() {}
  virtual void InternalInsert() {}
  virtual void InternalPost() = 0;
  virtual void InternalCancel() {}
  virtual void InternalDelete() = 0;
  virtual void InternalRefresh() {}

  // Set-key state: fields read and write a key buffer (KeyStateBuffer) instead of a record. Post
  // runs InternalPostKey and Cancel runs InternalCancelKey, both before the state returns to
  // browse (the modified flag still tells whether a key field was assigned).
  virtual void InternalPostKey() {}
  virtual void InternalCancelKey() {}
  TRecordBuffer* KeyStateBuffer() const { return keyStateBuffer_; }
  void SetKeyStateBuffer(TRecordBuffer* buffer) { keyStateBuffer_ = buffer; }

  // Find first / next / prior / last: reads one record in the direction (from the first or last
  // with `restart`) through the source's filters and makes it current.
  virtual bool FindRecord(bool restart, bool goForward);

  // Data fields of a buffer; Null for a null value. Values arrive in the field's stored form.
  virtual Variant GetFieldData(const TField& field, const TRecordBuffer& buffer) const = 0;
  virtual void SetFieldData(const TField& field, TRecordBuffer& buffer, const Variant& value) = 0;

  // The buffer that fields read and write in the current state. The framework answers for
  // browse, edit, insert, calculate-fields, internal-calculate and filter; a source that supports
  // set-key, old-value or new-value states answers for those.
  virtual TRecordBuffer* StateBuffer() const;
  virtual void ClearCalcFields(TRecordBuffer& buffer);
  virtual void DoOnNewRecord();

  // ===== Helpers for record sources =====
  // Creates default fields when there are no persistent ones and binds fields to FieldDefs.
  void OpenFields();
  // Re-reads the buffers around the source's current record. `exact`: that record must exist
  // ("Record not found"); otherwise the next, then the prior one is taken, or the dataset shows no
  // records. `center`: the record is shown in the middle of the ring.
  void Resync(bool exact, bool center);
  void CursorPosChanged() { currentRecord_ = -1; }
  void UpdateCursorPos();
  void SetState(TDataSetState state);
  void SetModified(bool modified) { modified_ = modified; }
  void DataEvent(TDataEvent event, TField* field = nullptr, int distance = 0);
  // Runs OnFilterRecord on the buffer in filter state; true when no filter applies.
  bool RecordPassesFilter(TRecordBuffer& buffer);
  void GetCalcFields(TRecordBuffer& buffer);
  void CloseForDestruction();
  // Fetches with GetRecord and computes calculated fields of a record read.
  TGetResult FetchRecord(TRecordBuffer& buffer, TGetMode mode, bool doCheck);
  // A buffer of the source's kind with room for the calculated values.
  std::unique_ptr<TRecordBuffer> NewBuffer();
  // The values of `fields` for a record read into a scratch buffer (calculated fields computed),
  // for searches that must not move the dataset.
  std::vector<Variant> FieldValuesOf(TRecordBuffer& buffer, const std::vector<TField*>& fields);
  void Fire(const TDataSetNotifyEvent& event);

  // Puts the dataset in a state for the life of the object, without telling controls, and puts
  // the state and the modified flag back afterwards.
  class TTempState {
   public:
    TTempState(TDataSet& dataSet, TDataSetState state);
    ~TTempState();
    TTempState(const TTempState&) = delete;
    TTempState& operator=(const TTempState&) = delete;

   private:
    TDataSet& dataSet_;
    TDataSetState savedState_;
    bool savedModified_;
  };

 private:
  friend class TDataSource;
  friend class TDataLink;

  void CheckCanModify() const;
  void CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent);
  void BeginInsertAppend();
  void EndInsertAppend();
  void InitRecord(TRecordBuffer& buffer);
  void BindFields();
  void CalcLookupValue(TField& field, TRecordBuffer& buffer);

  // The ring.
  void SetBufferCount(int count);
  void UpdateBufferCount();
  void AdjustLinkWindows(int delta);
  void MoveBuffer(int from, int to);
  void ActivateBuffers();
  void ClearBuffers();
  void SetCurrentRecord(int index);
  TGetResult FetchIntoSpare(TGetMode mode);
  bool GetNextRecord();
  bool GetPriorRecord();
  int GetNextRecords();
  int GetPriorRecords();

  std::string name_;
  TDataSetState state_ = dsInactive;
  bool modified_ = false;
  bool bof_ = true;
  bool eof_ = true;
  bool autoCalcFields_ = true;
  bool destroying_ = false;
  bool defaultFields_ = false;

  std::vector<std::unique_ptr<TRecordBuffer>> buffers_;
  int bufferCount_ = 0;
  int recordCount_ = 0;
  int activeRecord_ = 0;
  int currentRecord_ = -1;
  TRecordBuffer* calcBuffer_ = nullptr;
  TRecordBuffer* filterBuffer_ = nullptr;
  TRecordBuffer* keyStateBuffer_ = nullptr;

  TFieldDefs fieldDefs_;
  TIndexDefs indexDefs_;
  std::vector<std::unique_ptr<TField>> fields_;
  int calcFieldCount_ = 0;

  std::string filter_;
  bool filtered_ = false;
  TFilterOptions filterOptions_;

  std::vector<TDataSource*> dataSources_;
  int disableCount_ = 0;
  int tempStateDepth_ = 0;
  TDataSetState disableState_ = dsInactive;
  TDataEvent enableEvent_ = deDataSetChange;
};

// Suspends the dataset's bound controls for the life of the object and always resumes them, also
// when the work in between throws. A destructor never throws: a notification that fails while
// resuming goes to the application's exception handler, unless the scope is already being left by
// an exception (which then wins).
class TControlsDisabled {
 public:
  explicit TControlsDisabled(TDataSet& dataSet);
  ~TControlsDisabled();
  TControlsDisabled(const TControlsDisabled&) = delete;
  TControlsDisabled& operator=(const TControlsDisabled&) = delete;

 private:
  TDataSet& dataSet_;
  int uncaughtOnEntry_;
};

}  // namespace db
