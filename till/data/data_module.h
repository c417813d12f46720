// The till's data module: the one connection to "zavro.dud", every table the till uses, and the
// data sources the screens bind to. The current waiter, zone, order and line are the current
// records of Tverkopers, TZone, TOrders and TOrderlyn; the module keeps no other state.
//
// The record rules (record_rules.cpp) attach to the datasets' events: they number new orders and
// lines, give new articles the default VAT code and keep the article groups within their limits;
// the deletion rules (deletion_rules.cpp) keep the zones, tables and waiters that open orders use.
// The queries hold their design-time text until a screen replaces it; a screen that opens one
// first closes it, clears its text and adds its own lines.
#pragma once

#include <functional>
#include <string>

#include "engine/dataset/database.h"
#include "engine/dataset/query_dataset.h"
#include "engine/dataset/table_dataset.h"
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"

namespace till {

class TDm {
 public:
  static constexpr const char* kDatabaseFileName = "zavro.dud";

  // `executablePath` is the full path of the program (tests give another directory); the database
  // is kDatabaseFileName beside it unless `databaseFile` names another. Creation runs
  // DataModuleCreate; a failure there goes to `reportFailure`, called inside the catch block, and
  // creation goes on with the tables opened so far.
  TDm(const std::string& executablePath, const std::function<void()>& reportFailure,
      const std::string& databaseFile = {});
  ~TDm();
  TDm(const TDm&) = delete;
  TDm& operator=(const TDm&) = delete;

  const std::string& ExecutablePath() const { return executablePath_; }

  // Connects the database (in the program's directory unless another was named) and opens the tables (not THistoriek, which
  // settlement opens for itself).
  void DataModuleCreate();

  dud::TDUDDatabase DUDDatabase1{this, "DUDDatabase1"};

  dud::TDUDTable TParts, Tverkopers, TOrders, TOrderlyn, TTafels, TBtw, TDefault, TDoel, TTeksten, TZone,
      THoofdgroep, TSubgroep, THistoriek;

  dud::TDUDQuery QSubgroep, QSub2, QMaxOrdernr, QMaxLijnnummer, QOrdersPerZone, QTafelsPerZone, Q36;
  // The highest waiter number, for numbering a new waiter.
  dud::TDUDQuery QMaxVerkoper;

  db::TDataSource DsTParts, DsQSubgroep, DsSub2, DsVerkopers, DsTOrderlyn, DsTafels, DsTOrders, DsBtw, DsDefault,
      DsDoel, DsTeksten, DsZone, DsOrdersPerZone, DsHoofdgroep, DsSubgroep, DsTafelsPerZone;

  // Loads QOrdersPerZone with the unpaid orders of the zone of that ID.
  void OpenOrdersPerZone(int zone);

  // The settings screen, while it is open, shows the article count of its current groups and hides
  // its sub-group edit panel through these; empty while it is closed.
  std::function<void(const std::string& caption)> ShowArticleCount;
  std::function<void()> HideSubgroepPanel;

  // Record rules. A rule that refuses an operation tells the user why and ends it with the silent
  // abort (db::EAbort), storing nothing.
  void TOrdersNewRecord(db::TDataSet& dataSet);
  void TverkopersNewRecord(db::TDataSet& dataSet);
  void TOrderlynNewRecord(db::TDataSet& dataSet);
  void TPartsNewRecord(db::TDataSet& dataSet);
  void TPartsBeforePost(db::TDataSet& dataSet);
  void TPartsAfterPost(db::TDataSet& dataSet);
  void THoofdgroepBeforeInsert(db::TDataSet& dataSet);
  // After a sub group was stored or its edit cancelled.
  void TSubgroepAfterPost(db::TDataSet& dataSet);
  // Deleting a zone, a table or a waiter that open orders still use is refused, naming them.
  void TZoneBeforeDelete(db::TDataSet& dataSet);
  void TTafelsBeforeDelete(db::TDataSet& dataSet);
  void TverkopersBeforeDelete(db::TDataSet& dataSet);

 private:
  void DeclareTable(dud::TDUDTable& table, const std::string& datasetName);
  void DeclareQueries();
  void AttachRecordRules();
  void AttachDeletionRules();
  // Refuses the article being posted: the message, the article's edit cancelled, the silent abort.
  [[noreturn]] void RefuseArticle(const std::string& message);
  void DeclareDataSources();

  std::string executablePath_;
  std::string databaseFile_;
};

}  // namespace till
