// The till's data module: the one connection to "zavro.dud", every table the till uses, and the
// data sources the screens bind to. The current waiter, zone, order and line are the current
// records of Tverkopers, TZone, TOrders and TOrderlyn; the module keeps no other state.
//
// The record rules attach to the datasets' events (OnNewRecord, BeforePost, ...), which stay empty
// until those rules exist. The query datasets arrive with the SQL layer's dataset: until then their
// members hold none and their data sources show nothing.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "engine/dataset/database.h"
#include "engine/dataset/table_dataset.h"
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"

namespace till {

class TDm {
 public:
  static constexpr const char* kDatabaseFileName = "zavro.dud";

  // `executablePath` is the full path of the program (tests give another directory). Creation
  // runs DataModuleCreate; a failure there goes to `reportFailure`, called inside the catch block,
  // and creation goes on with the tables opened so far.
  TDm(const std::string& executablePath, const std::function<void()>& reportFailure);
  ~TDm();
  TDm(const TDm&) = delete;
  TDm& operator=(const TDm&) = delete;

  // Connects the database in the program's directory and opens the tables (not THistoriek, which
  // settlement opens for itself).
  void DataModuleCreate();

  dud::TDUDDatabase DUDDatabase1{this, "DUDDatabase1"};

  dud::TDUDTable TParts, Tverkopers, TOrders, TOrderlyn, TTafels, TBtw, TDefault, TDoel, TTeksten, TZone,
      THoofdgroep, TSubgroep, THistoriek;

  std::unique_ptr<db::TDataSet> QSubgroep, QSub2, QMaxOrdernr, QMaxLijnnummer, QOrdersPerZone, QTafelsPerZone, Q36;

  db::TDataSource DsTParts, DsQSubgroep, DsSub2, DsVerkopers, DsTOrderlyn, DsTafels, DsTOrders, DsBtw, DsDefault,
      DsDoel, DsTeksten, DsZone, DsOrdersPerZone, DsHoofdgroep, DsSubgroep, DsTafelsPerZone;

 private:
  void DeclareTable(dud::TDUDTable& table, const std::string& datasetName);
  void DeclareDataSources();

  std::string executablePath_;
};

}  // namespace till
