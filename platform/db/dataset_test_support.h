// Shared by the framework's tests: a small article table in memory and a recorder of the events
// a dataset and its data source send.
#pragma once

#include <string>
#include <vector>

#include "platform/db/data_source.h"
#include "platform/db/memory_rows_dataset.h"

namespace db::testing {

// Five articles: ID 1..5, NAAM "A".."E", PRIJS 1.5 * ID, VOORRAAD 10 * ID.
inline void DeclareArticles(TMemoryRowsDataSet& dataSet, int rows = 5) {
  dataSet.SetName("TArtikels");
  dataSet.FieldDefs().Add("ID", ftInteger, 0, true);
  dataSet.FieldDefs().Add("NAAM", ftString, 20);
  dataSet.FieldDefs().Add("PRIJS", ftCurrency);
  dataSet.FieldDefs().Add("VOORRAAD", ftInteger);
  for (int id = 1; id <= rows; ++id) {
    dataSet.AppendRow({id, std::string(1, static_cast<char>('A' + id - 1)), Currency{1.5 * id}, 10 * id});
  }
}

inline const char* StateName(TDataSetState state) {
  switch (state) {
    case dsInactive: return "inactive";
    case dsBrowse: return "browse";
    case dsEdit: return "edit";
    case dsInsert: return "insert";
    case dsSetKey: return "setkey";
    default: return "other";
  }
}

// Records every dataset event by its name and every state change the data source reports as
// "state:<name>".
class EventLog {
 public:
  explicit EventLog(TDataSet& dataSet) : source_(&dataSet) {
    auto record = [this](const char* name) { return [this, name](TDataSet&) { entries.emplace_back(name); }; };
    dataSet.BeforeOpen = record("BeforeOpen");
    dataSet.AfterOpen = record("AfterOpen");
    dataSet.BeforeClose = record("BeforeClose");
    dataSet.AfterClose = record("AfterClose");
    dataSet.BeforeInsert = record("BeforeInsert");
    dataSet.AfterInsert = record("AfterInsert");
    dataSet.BeforeEdit = record("BeforeEdit");
    dataSet.AfterEdit = record("AfterEdit");
    dataSet.BeforePost = record("BeforePost");
    dataSet.AfterPost = record("AfterPost");
    dataSet.BeforeCancel = record("BeforeCancel");
    dataSet.AfterCancel = record("AfterCancel");
    dataSet.BeforeDelete = record("BeforeDelete");
    dataSet.AfterDelete = record("AfterDelete");
    dataSet.BeforeScroll = record("BeforeScroll");
    dataSet.AfterScroll = record("AfterScroll");
    dataSet.BeforeRefresh = record("BeforeRefresh");
    dataSet.AfterRefresh = record("AfterRefresh");
    dataSet.OnNewRecord = record("OnNewRecord");
    source_.OnStateChange = [this](TDataSource& source) {
      entries.push_back(std::string("state:") + StateName(source.State()));
    };
  }

  std::vector<std::string> entries;

 private:
  TDataSource source_;
};

}  // namespace db::testing
