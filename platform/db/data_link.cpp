/*
 * A data link tracks whether its source's dataset is open and in edit state. It maps the dataset's
 * buffer ring onto a window of BufferCount rows that starts at firstRecord_. DataEvent receives
 * each change: UpdateState recomputes the active and editing flags, and UpdateRange keeps the
 * window over the active record, before the matching virtual hook runs. Every attach, detach or
 * buffer-count change asks the dataset to recount its buffers. The field link narrows record
 * changes to its one field, and the master link turns master changes into its detail's callbacks.
 */
#include "platform/db/data_link.h"

#include <algorithm>

#include "platform/db/data_source.h"
#include "platform/db/dataset.h"

namespace db {

TDataLink::~TDataLink() {
  // Detach without calling back into a derived part that no longer exists.
  if (dataSource_ != nullptr) {
    // Unlike SetDataSource, the destructor skips UpdateState, whose hooks are virtual.
    auto& links = dataSource_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    if (TDataSet* dataSet = dataSource_->DataSet()) dataSet->UpdateBufferCount();
  }
}

void TDataLink::SetDataSource(TDataSource* source) {
  // Setting the same source again returns at once, so no state hooks fire.
  if (source == dataSource_) return;
  if (dataSource_ != nullptr) {
    auto& links = dataSource_->links_;
    links.erase(std::remove(links.begin(), links.end(), this), links.end());
    if (TDataSet* dataSet = dataSource_->DataSet()) dataSet->UpdateBufferCount();
  }
  dataSource_ = source;
  if (dataSource_ != nullptr) {
    dataSource_->links_.push_back(this);
    // The dataset is asked to recount after the list changes, both on leaving the old source and
    // on joining the new one.
    if (TDataSet* dataSet = dataSource_->DataSet()) dataSet->UpdateBufferCount();
  }
  // UpdateState runs once, after both steps, so the hooks fire with the new source already in
  // place.
  UpdateState();
}

TDataSet* TDataLink::DataSet() const { return dataSource_ != nullptr ? dataSource_->DataSet() : nullptr; }

void TDataLink::SetReadOnly(bool readOnly) {
  readOnly_ = readOnly;
  UpdateState();
}

void TDataLink::SetBufferCount(int count) {
  // Counts below one become one; for example, 0 or -3 gives 1.
  count = std::max(1, count);
  if (count == bufferCount_) return;
  bufferCount_ = count;
  // While the link is inactive, only the count is kept; UpdateState builds the window when the
  // link becomes active.
  if (!active_) return;
  DataSet()->UpdateBufferCount();
  UpdateRange(0);
}

// An inactive link reports row 0.
int TDataLink::ActiveRecord() const { return active_ ? DataSet()->activeRecord_ - firstRecord_ : 0; }

void TDataLink::SetActiveRecord(int row) {
  // Rows outside the window are ignored without notice; for example, row 3 when RecordCount is 2.
  if (!active_ || row < 0 || row >= RecordCount()) return;
  DataSet()->activeRecord_ = firstRecord_ + row;
}

int TDataLink::RecordCount() const {
  if (!active_) return 0;
  // Example: with 10 records, firstRecord_ 7 and bufferCount_ 5, the result is 3. If the dataset
  // drops below the window start, a negative difference clamps to 0.
  return std::clamp(DataSet()->recordCount_ - firstRecord_, 0, bufferCount_);
}

bool TDataLink::Edit() {
  if (!readOnly_ && dataSource_ != nullptr) dataSource_->Edit();
  // The result is editing_ as UpdateState last set it, not the outcome of the source's Edit call
  // itself.
  return editing_;
}

void TDataLink::UpdateRecord() {
  // updating_ stays set while UpdateData writes the control's value, so the field and record
  // changes this causes do not call RecordChanged back. The catch clears the flag before
  // rethrowing.
  updating_ = true;
  try {
    UpdateData();
  } catch (...) {
    updating_ = false;
    throw;
  }
  updating_ = false;
}

void TDataLink::UpdateState() {
  const TDataSet* dataSet = DataSet();
  const bool active = dataSource_ != nullptr && dataSource_->Enabled() && dataSet != nullptr && dataSet->Active();
  if (active != active_) {
    active_ = active;
    // The window restarts at the top whenever the active flag flips; UpdateRange then moves it to
    // show the active record.
    firstRecord_ = 0;
    if (active_) UpdateRange(0);
    ActiveChanged();
  }
  // dataSet is dereferenced only when active_ is true, and active_ is true only when dataSet is
  // non-null.
  const bool editing =
      active_ && !readOnly_ && (dataSet->State() == dsEdit || dataSet->State() == dsInsert);
  if (editing != editing_) {
    editing_ = editing;
    EditingChanged();
  }
}

int TDataLink::UpdateRange(int distance) {
  const TDataSet& dataSet = *DataSet();
  const int active = dataSet.activeRecord_;
  // Example: with activeRecord_ 7, bufferCount_ 3 and recordCount_ 10, lowest is 5 and highest is
  // 7. With firstRecord_ 4 and a distance of 2, shifted is 6, which stays, and 0 is returned. With
  // a distance of -1, shifted is 3, which clamps to 5, and -2 is returned.
  const int lowest = std::max(0, active - bufferCount_ + 1);
  // With fewer records than BufferCount, the second term is negative, and taking the max with
  // lowest keeps the window at the top.
  const int highest = std::max(lowest, std::min(active, dataSet.recordCount_ - bufferCount_));
  const int shifted = firstRecord_ + distance;
  firstRecord_ = std::clamp(shifted, lowest, highest);
  return shifted - firstRecord_;
}

void TDataLink::DataEvent(TDataEvent event, TField* field, int distance) {
  // State events are handled even while the link is inactive, because they are how it becomes
  // active.
  if (event == deUpdateState) {
    UpdateState();
    return;
  }
  if (!active_) return;
  switch (event) {
    case deFieldChange:
    case deRecordChange:
      // Changes caused by this link's own UpdateRecord are not echoed back to it.
      if (!updating_) RecordChanged(field);
      break;
    case deDataSetChange:
      UpdateRange(0);
      DataSetChanged();
      break;
    case deDataSetScroll:
      // The ring's shift goes through UpdateRange, and the hook receives the value UpdateRange
      // returns.
      DataSetScrolled(UpdateRange(distance));
      break;
    case deLayoutChange:
      UpdateRange(0);
      LayoutChanged();
      break;
    case deUpdateRecord:
      UpdateRecord();
      break;
    case deCheckBrowseMode:
      CheckBrowseMode();
      break;
    case deUpdateState:
      break;
  }
}

// ----- TFieldDataLink

void TFieldDataLink::SetFieldName(std::string name) {
  if (name == fieldName_) return;
  fieldName_ = std::move(name);
  UpdateField();
}

bool TFieldDataLink::CanModify() const { return !ReadOnly() && field_ != nullptr && field_->CanModify(); }

bool TFieldDataLink::Edit() {
  if (CanModify()) TDataLink::Edit();
  return Editing();
}

void TFieldDataLink::Reset() { RecordChanged(nullptr); }

void TFieldDataLink::UpdateField() {
  // field_ is null while the link is inactive or has no field name.
  field_ = Active() && !fieldName_.empty() ? DataSet()->FindField(fieldName_) : nullptr;
  RecordChanged(nullptr);
}

void TFieldDataLink::ActiveChanged() {
  UpdateField();
  if (OnActiveChange) OnActiveChange();
}

void TFieldDataLink::EditingChanged() {
  if (OnEditingChange) OnEditingChange();
}

void TFieldDataLink::LayoutChanged() { UpdateField(); }

void TFieldDataLink::RecordChanged(TField* field) {
  // A change to another field is ignored; nullptr stands for the whole record, which always
  // refreshes the control and drops its pending change.
  if (field != nullptr && field != field_) return;
  modified_ = false;
  if (OnDataChange) OnDataChange();
}

void TFieldDataLink::UpdateData() {
  // modified_ is cleared even when no field is bound, so the pending change is then dropped
  // unwritten.
  if (!modified_) return;
  if (field_ != nullptr && OnUpdateData) OnUpdateData();
  modified_ = false;
}

// ----- TMasterDataLink

void TMasterDataLink::SetFieldNames(std::string names) {
  if (names == fieldNames_) return;
  fieldNames_ = std::move(names);
  ActiveChanged();
}

void TMasterDataLink::ActiveChanged() {
  fields_.clear();
  // The field list is looked up again on every activation and layout change, so it follows the
  // master's current fields.
  if (Active()) fields_ = DataSet()->GetFieldList(fieldNames_);
  // Nothing is reported while the detail dataset is closed.
  if (!detail_.Active()) return;
  // An active master with no resolved master fields is treated the same as a disabled one.
  if (Active() && !fields_.empty()) {
    if (OnMasterChange) OnMasterChange();
  } else if (OnMasterDisable) {
    OnMasterDisable();
  }
}

void TMasterDataLink::CheckBrowseMode() {
  if (detail_.Active()) detail_.CheckBrowseMode();
}

void TMasterDataLink::RecordChanged(TField* field) {
  if (DataSource()->State() == dsSetKey || !detail_.Active() || fields_.empty()) return;
  // A single-field change matters only when that field is one of the master fields; a whole-record
  // change (nullptr) always does.
  if (field != nullptr && std::find(fields_.begin(), fields_.end(), field) == fields_.end()) return;
  if (OnMasterChange) OnMasterChange();
}

}  // namespace db

