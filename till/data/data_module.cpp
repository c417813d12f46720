/*
 * Builds the till's data module. The constructor names the database, declares each table from its
 * schema, declares the queries and data sources, and attaches the record and deletion rules. It
 * then links the order lines to the current order and calls DataModuleCreate to connect and open
 * the tables. Each data source points at its table or query. OpenOrdersPerZone later replaces the
 * per-zone query's text with a parameterised one.
 */
#include "till/data/data_module.h"

#include <filesystem>
#include <tuple>

#include "platform/db/params.h"
#include "till/data/schema.h"

namespace till {

// An empty `databaseFile` means kDatabaseFileName in the executable's directory.
TDm::TDm(const std::string& executablePath, const std::function<void()>& reportFailure,
         const std::string& databaseFile)
    : executablePath_(executablePath),
      databaseFile_(databaseFile.empty()
                        ? (std::filesystem::path(executablePath).parent_path() / kDatabaseFileName).string()
                        : databaseFile) {
  // Every table and query is declared against this database name.
  DUDDatabase1.SetDatabaseName("zavro");
  DUDDatabase1.SetSessionName("Default");
  DUDDatabase1.SetExclusive(false);
  DUDDatabase1.SetMultiUser(false);
  DUDDatabase1.SetMaxConnections(1);
  // Each table takes its physical name, fields and index from the schema looked up under the same
  // dataset name.
  DeclareTable(TParts, "TParts");
  DeclareTable(Tverkopers, "Tverkopers");
  DeclareTable(TOrders, "TOrders");
  DeclareTable(TOrderlyn, "TOrderlyn");
  DeclareTable(TTafels, "TTafels");
  DeclareTable(TBtw, "TBtw");
  DeclareTable(TDefault, "TDefault");
  DeclareTable(TDoel, "TDoel");
  DeclareTable(TTeksten, "TTeksten");
  DeclareTable(TZone, "TZone");
  DeclareTable(THoofdgroep, "THoofdgroep");
  DeclareTable(TSubgroep, "TSubgroep");
  DeclareTable(THistoriek, "THistoriek");
  DeclareQueries();
  DeclareDataSources();
  AttachRecordRules();
  AttachDeletionRules();
  // The lines shown are those of the current order.
  TOrderlyn.SetMasterSource(&DsTOrders);
  TOrderlyn.SetMasterFields("NUMMER");
  try {
    // Runs last, after every dataset, source and rule exists, so opening tables can already fire
    // the attached rules.
    DataModuleCreate();
  } catch (...) {
    // Construction does not end here. The module stays usable with whatever was opened before the
    // failure.
    reportFailure();
  }
}

TDm::~TDm() {
  try {
    // Destructors must not throw, so any failure of disconnecting is swallowed.
    DUDDatabase1.SetConnected(false);
  } catch (...) {
    // The tables and the connection are released by their own destructors whatever closing said.
  }
}

void TDm::DeclareTable(dud::TDUDTable& table, const std::string& datasetName) {
  const TTableSchema& schema = TillTable(datasetName);
  table.SetName(datasetName);
  table.SetDatabaseName("zavro");
  table.SetTableName(schema.tableName);
  // Field definitions are declared only for schemas that ask for them. Field objects are always
  // declared.
  if (schema.declaresDefinitions) DeclareDefinitions(table, schema);
  DeclareFieldObjects(table, schema);
  // An empty index list leaves the table's order unset.
  if (!schema.indexFieldNames.empty()) table.SetIndexFieldNames(schema.indexFieldNames);
}

void TDm::DeclareQueries() {
  const std::tuple<dud::TDUDQuery*, const char*, const char*> queries[] = {
      {&QSubgroep, "QSubgroep", "select * from subgroep"},
      {&QSub2, "QSub2", "select * from parts"},
      {&QMaxOrdernr, "QMaxOrdernr", "select max(nummer) from orders"},
      {&QMaxLijnnummer, "QMaxLijnnummer", "select max(lijnnummer) from orderlyn"},
      {&QOrdersPerZone, "QOrdersPerZone", "select * from  orders"},
      {&QTafelsPerZone, "QTafelsPerZone", "select * from tafels"},
      {&Q36, "Q36", "select count(*) as aantal from parts"},
      {&QMaxVerkoper, "QMaxVerkoper", "select max(nummer) from verkopers"}};
  // Each query gets its name, the database and read-only access, and holds this text until a
  // screen replaces it.
  for (auto [query, name, sql] : queries) {
    query->SetName(name);
    query->SetDatabaseName("zavro");
    query->SetReadOnly(true);
    query->SetSQL({sql});
  }
  // The maxima are read by position and declare no field objects.
  DeclareFieldObjects(QSubgroep, TillTable("TSubgroep"));
  DeclareFieldObjects(QSub2, TillTable("TParts"));
  DeclareFieldObjects(QOrdersPerZone, TillTable("TOrders"));
  // Per-zone tables are read only through NAAM, so that is the one field declared.
  QTafelsPerZone.AddField("NAAM", db::ftString, 20);
  // The count query's alias "aantal" is exposed as an integer field.
  Q36.AddField("aantal", db::ftInteger);
}

void TDm::DeclareDataSources() {
  const std::pair<db::TDataSource*, const char*> names[] = {
      {&DsTParts, "DsTParts"},       {&DsQSubgroep, "DsQSubgroep"},         {&DsSub2, "DsSub2"},
      {&DsVerkopers, "DsVerkopers"}, {&DsTOrderlyn, "DsTOrderlyn"},         {&DsTafels, "DsTafels"},
      {&DsTOrders, "DsTOrders"},     {&DsBtw, "DsBtw"},                     {&DsDefault, "DsDefault"},
      {&DsDoel, "DsDoel"},           {&DsTeksten, "DsTeksten"},             {&DsZone, "DsZone"},
      {&DsOrdersPerZone, "DsOrdersPerZone"}, {&DsHoofdgroep, "DsHoofdgroep"}, {&DsSubgroep, "DsSubgroep"},
      {&DsTafelsPerZone, "DsTafelsPerZone"}};
  // Each source is named here before being bound to its dataset below.
  for (auto [source, name] : names) source->SetName(name);
  DsTParts.SetDataSet(&TParts);
  DsVerkopers.SetDataSet(&Tverkopers);
  DsTOrderlyn.SetDataSet(&TOrderlyn);
  DsTafels.SetDataSet(&TTafels);
  DsTOrders.SetDataSet(&TOrders);
  DsBtw.SetDataSet(&TBtw);
  DsDefault.SetDataSet(&TDefault);
  DsDoel.SetDataSet(&TDoel);
  DsTeksten.SetDataSet(&TTeksten);
  DsZone.SetDataSet(&TZone);
  DsHoofdgroep.SetDataSet(&THoofdgroep);
  DsSubgroep.SetDataSet(&TSubgroep);
  DsQSubgroep.SetDataSet(&QSubgroep);
  DsSub2.SetDataSet(&QSub2);
  DsOrdersPerZone.SetDataSet(&QOrdersPerZone);
  DsTafelsPerZone.SetDataSet(&QTafelsPerZone);
  // A tap in the sub-group grid only moves the query.
  DsQSubgroep.SetAutoEdit(false);
}

void TDm::DataModuleCreate() {
  // Beside the program by default, whatever the working directory.
  DUDDatabase1.SetDatabaseFileName(databaseFile_);
  DUDDatabase1.SetConnected(true);
  // THistoriek is left out of this list.
  for (dud::TDUDTable* table : {&TParts, &Tverkopers, &TOrders, &TOrderlyn, &TTafels, &TBtw, &TDefault, &TDoel,
                                &TTeksten, &TZone, &THoofdgroep, &TSubgroep})
    table->Open();
}

void TDm::OpenOrdersPerZone(int zone) {
  // Closed before its text is replaced, as a query cannot change SQL while open.
  QOrdersPerZone.Close();
  QOrdersPerZone.ClearSQL();
  QOrdersPerZone.AddSQL("Select * from orders");
  QOrdersPerZone.AddSQL("where betaald = false");
  QOrdersPerZone.AddSQL("and zones =:Par1");
  // :Par1 is the query's only parameter, hence index 0. For example, OpenOrdersPerZone(3) lists
  // the unpaid orders whose zones field is 3.
  QOrdersPerZone.Params().Items(0).SetAsInteger(zone);
  QOrdersPerZone.Open();
}

}  // namespace till
