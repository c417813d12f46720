/*
 * Keeps each data source registered with its dataset (in `dataSources_`) and with its links, and
 * relays the dataset's notifications first to the links and then to the source's own OnDataChange,
 * OnStateChange and OnUpdateData handlers. SetDataSet refuses a dataset that already follows this
 * source, moves the registration from the old dataset to the new one, lets the new one size its
 * ring, and then refreshes each link's state. A source that is disabled or has no dataset reports
 * dsInactive to everything that asks.
 */
#include "platform/db/data_source.h"

#include <algorithm>

#include "platform/db/data_link.h"
#include "platform/db/dataset.h"

namespace db {

TDataSource::~TDataSource() {
  // Works on a copy because SetDataSource(nullptr) takes the link out of `links_` while the loop
  // runs.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->SetDataSource(nullptr);
  SetDataSet(nullptr);
}

void TDataSource::SetDataSet(TDataSet* dataSet) {
  if (dataSet == dataSet_) return;
  // The check runs before anything changes, so a refused dataset leaves the source on its old
  // dataset (the test expects dsOrders to keep showing orders).
  if (dataSet != nullptr && IsLinkedTo(dataSet)) DatabaseError("Circular datalinks are not allowed", name_);
  if (dataSet_ != nullptr) {
    auto& sources = dataSet_->dataSources_;
    sources.erase(std::remove(sources.begin(), sources.end(), this), sources.end());
  }
  dataSet_ = dataSet;
  if (dataSet_ != nullptr) {
    dataSet_->dataSources_.push_back(this);
    // The new dataset sizes its buffer ring now that this source's links see it.
    dataSet_->UpdateBufferCount();
  }
  UpdateLinkStates();
}

void TDataSource::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  UpdateLinkStates();
}

TDataSetState TDataSource::State() const {
  // A disabled source, or one without a dataset, looks to its links like a closed dataset.
  return dataSet_ != nullptr && enabled_ ? dataSet_->State() : dsInactive;
}

void TDataSource::Edit() {
  if (autoEdit_ && State() == dsBrowse) dataSet_->Edit();
}

// Walks master links upwards from `dataSet`. Example: this is dsOrders and `dataSet` is lines;
// lines' master is dsOrders, so the result is true. The walk stops false at the first dataset that
// has no master.
bool TDataSource::IsLinkedTo(const TDataSet* dataSet) const {
  while (dataSet != nullptr) {
    const TDataSource* master = dataSet->GetDataSource();
    if (master == nullptr) return false;
    if (master == this) return true;
    dataSet = master->DataSet();
  }
  return false;
}

void TDataSource::UpdateLinkStates() {
  for (TDataLink* link : std::vector<TDataLink*>(links_)) link->UpdateState();
  const TDataSetState state = State();
  // `state_` caches the last state reported, so OnStateChange fires only on a real change.
  if (state != state_) {
    state_ = state;
    if (OnStateChange) OnStateChange(*this);
  }
}

void TDataSource::DataEvent(TDataEvent event, TField* field, int distance, bool onlyFollowing) {
  // A handler may detach links (a control going away); only links still attached hear the rest.
  for (TDataLink* link : std::vector<TDataLink*>(links_)) {
    if (std::find(links_.begin(), links_.end(), link) == links_.end()) continue;
    if (!onlyFollowing || link->FollowsWhileDisabled()) link->DataEvent(event, field, distance);
  }
  // While the dataset's controls are suspended, only following links hear the event; the source's
  // own handlers stay silent.
  if (onlyFollowing) return;
  switch (event) {
    case deUpdateState:
      if (State() != state_) {
        state_ = State();
        if (OnStateChange) OnStateChange(*this);
      }
      break;
    case deFieldChange:
      if (OnDataChange) OnDataChange(*this, field);
      break;
    case deRecordChange:
    case deDataSetChange:
    case deDataSetScroll:
    case deLayoutChange:
      if (OnDataChange) OnDataChange(*this, nullptr);
      break;
    case deUpdateRecord:
      if (OnUpdateData) OnUpdateData(*this);
      break;
    case deCheckBrowseMode:
      break;
  }
}

}  // namespace db
