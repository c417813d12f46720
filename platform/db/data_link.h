// Data links: what a data-aware control (or a detail dataset) attaches to a data source. A link
// sees a window of BufferCount records of the dataset's buffer ring: a grid asks for as many as
// it shows rows, a single-record control for one.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/db/dataset_types.h"

namespace db {

class TDataSet;
class TDataSource;
class TField;

class TDataLink {
 public:
  TDataLink() = default;
  virtual ~TDataLink();
  TDataLink(const TDataLink&) = delete;
  TDataLink& operator=(const TDataLink&) = delete;

  TDataSource* DataSource() const { return dataSource_; }
  void SetDataSource(TDataSource* source);
  TDataSet* DataSet() const;
  // The source is enabled and its dataset open.
  bool Active() const { return active_; }
  // Active, in edit or insert state, and the link not read-only.
  bool Editing() const { return editing_; }
  bool ReadOnly() const { return readOnly_; }
  void SetReadOnly(bool readOnly);

  int BufferCount() const { return bufferCount_; }
  void SetBufferCount(int count);
  // The active record's row within the link's window; setting it makes another buffered record
  // the dataset's active one (for drawing a grid's rows; put it back afterwards).
  int ActiveRecord() const;
  void SetActiveRecord(int row);
  // Records in the window (at most BufferCount).
  int RecordCount() const;

  // Asks the data source to put the dataset in edit state (when it edits automatically); true when
  // the link is then editing.
  bool Edit();
  // Writes the control's pending edit (UpdateData).
  void UpdateRecord();

 protected:
  virtual void ActiveChanged() {}
  // The dataset is about to leave the record.
  virtual void CheckBrowseMode() {}
  virtual void DataSetChanged() { RecordChanged(nullptr); }
  // The window's records moved by `rows` (positive: down).
  virtual void DataSetScrolled(int /*rows*/) { DataSetChanged(); }
  virtual void EditingChanged() {}
  virtual void LayoutChanged() { DataSetChanged(); }
  // A field (nullptr: the whole record) changed.
  virtual void RecordChanged(TField* /*field*/) {}
  virtual void UpdateData() {}
  // Links that keep following while the dataset's controls are disabled (master-detail).
  virtual bool FollowsWhileDisabled() const { return false; }

 private:
  friend class TDataSource;
  friend class TDataSet;

  void DataEvent(TDataEvent event, TField* field, int distance);
  void UpdateState();
  // Moves the window by the ring's shift and then just enough to show the active record, keeping
  // it full where records allow; returns the rows the window's records moved.
  int UpdateRange(int distance);

  TDataSource* dataSource_ = nullptr;
  bool active_ = false;
  bool editing_ = false;
  bool readOnly_ = false;
  bool updating_ = false;
  int bufferCount_ = 1;
  int firstRecord_ = 0;
};

// The link of a control that shows and edits one field.
class TFieldDataLink : public TDataLink {
 public:
  const std::string& FieldName() const { return fieldName_; }
  void SetFieldName(std::string name);
  // The field while the link is active and the dataset has it.
  TField* Field() const { return field_; }
  bool CanModify() const;
  // The control holds a change not yet written into the field.
  bool Modified() const { return modified_; }
  void SetModified(bool modified) { modified_ = modified; }
  // Puts the dataset in edit state when it may; true when editing.
  bool Edit();
  // Drops the control's pending change and shows the field's value again.
  void Reset();

  std::function<void()> OnDataChange;    // show the field's value
  std::function<void()> OnUpdateData;    // write the pending change into the field
  std::function<void()> OnEditingChange;
  std::function<void()> OnActiveChange;

 protected:
  void ActiveChanged() override;
  void EditingChanged() override;
  void LayoutChanged() override;
  void RecordChanged(TField* field) override;
  void UpdateData() override;

 private:
  void UpdateField();

  std::string fieldName_;
  TField* field_ = nullptr;
  bool modified_ = false;
};

// A link through which a dataset follows another one. It keeps following while the other
// dataset's controls are disabled: the detail must show the master's rows even when nothing is
// drawn.
class TDetailDataLink : public TDataLink {
 public:
  virtual TDataSet* DetailDataSet() const = 0;

 protected:
  bool FollowsWhileDisabled() const override { return true; }
};

// The master side of master-detail: tells its detail dataset when the master record (or one of
// the master fields) changes, and when the master goes away.
class TMasterDataLink : public TDetailDataLink {
 public:
  explicit TMasterDataLink(TDataSet& detail) : detail_(detail) {}

  TDataSet* DetailDataSet() const override { return &detail_; }
  // Master field names separated by ';'.
  const std::string& FieldNames() const { return fieldNames_; }
  void SetFieldNames(std::string names);
  // The master fields while active.
  const std::vector<TField*>& Fields() const { return fields_; }

  std::function<void()> OnMasterChange;
  std::function<void()> OnMasterDisable;

 protected:
  void ActiveChanged() override;
  void CheckBrowseMode() override;
  void LayoutChanged() override { ActiveChanged(); }
  void RecordChanged(TField* field) override;

 private:
  TDataSet& detail_;
  std::string fieldNames_;
  std::vector<TField*> fields_;
};

}  // namespace db
