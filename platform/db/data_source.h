// A data source binds data links (controls, master-detail links) to a dataset and passes the
// dataset's notifications on to them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/db/dataset_types.h"

namespace db {

class TDataSet;
class TDataLink;
class TField;

class TDataSource {
 public:
  TDataSource() = default;
  explicit TDataSource(TDataSet* dataSet) { SetDataSet(dataSet); }
  ~TDataSource();
  TDataSource(const TDataSource&) = delete;
  TDataSource& operator=(const TDataSource&) = delete;

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  TDataSet* DataSet() const { return dataSet_; }
  // Fails with "Circular datalinks are not allowed" when the dataset follows this source.
  void SetDataSet(TDataSet* dataSet);
  // A disabled source shows its links an inactive dataset.
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);
  // Whether a control's change puts a browsing dataset into edit state (Edit).
  bool AutoEdit() const { return autoEdit_; }
  void SetAutoEdit(bool autoEdit) { autoEdit_ = autoEdit; }
  TDataSetState State() const;
  void Edit();

  // Whether `dataSet` follows this source, directly or through the masters it follows.
  bool IsLinkedTo(const TDataSet* dataSet) const;

  // Events: a field (nullptr: the whole record) shows new data; the state changed; controls are
  // asked to write their pending edits.
  std::function<void(TDataSource&, TField*)> OnDataChange;
  std::function<void(TDataSource&)> OnStateChange;
  std::function<void(TDataSource&)> OnUpdateData;

 private:
  friend class TDataSet;
  friend class TDataLink;

  // `onlyFollowing`: the dataset's controls are disabled, so only the links that must keep
  // following (master-detail) hear it and the source's own events stay silent.
  void DataEvent(TDataEvent event, TField* field, int distance, bool onlyFollowing);
  void UpdateLinkStates();

  std::string name_;
  TDataSet* dataSet_ = nullptr;
  bool enabled_ = true;
  bool autoEdit_ = true;
  TDataSetState state_ = dsInactive;
  std::vector<TDataLink*> links_;
};

}  // namespace db
