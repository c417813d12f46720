/*
 * Tests how the data module is built. It must open the database file found beside the program
 * path, whatever the working directory is. It must bind its field objects, make order lines follow
 * the current order and open each query from its own SQL text. Any failure to open must be passed
 * to the callback given at construction. Failures records those failures: its reporter rethrows
 * the exception being handled and keeps its text.
 */
#include "till/data/data_module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <tuple>

#include "platform/db/field.h"
#include "till/data/till_test_support.h"

namespace till {
namespace {

using testing::TillDirectory;

// Collects the text of each failure reported while the module is created.
struct Failures {
  // The callback is meant to run inside a catch handler, because the bare throw rethrows the
  // exception currently being handled. Only std::exception failures are recorded; any other kind
  // leaves the reporter. Called with no exception active, throw ends the program through
  // std::terminate.
  std::function<void()> Reporter() {
    return [this] {
      try {
        throw;
      } catch (const std::exception& e) {
        messages.push_back(e.what());
      }
    };
  }
  std::vector<std::string> messages;
};

// The order matters to the last test: TParts, Tverkopers and TOrders come before TOrderlyn, which
// is fourth. THistoriek is left out because it must stay closed after construction.
std::vector<dud::TDUDTable*> OpenedTables(TDm& dm) {
  return {&dm.TParts, &dm.Tverkopers, &dm.TOrders, &dm.TOrderlyn, &dm.TTafels, &dm.TBtw,
          &dm.TDefault, &dm.TDoel, &dm.TTeksten, &dm.TZone, &dm.THoofdgroep, &dm.TSubgroep};
}

TEST(DataModule, OpensTheDatabaseBesideTheProgramWhateverTheWorkingDirectory) {
  TillDirectory till;
  TillDirectory elsewhere;  // a database in the working directory must not be the one opened
  const auto workingDirectory = std::filesystem::current_path();
  // With the working directory inside the other directory's database folder, a lookup relative to
  // the working directory would find a database there. The file-name check below tells the two
  // apart.
  std::filesystem::current_path(std::filesystem::path(elsewhere.DatabaseFile()).parent_path());
  Failures failures;
  {
    TDm dm(till.ProgramPath(), failures.Reporter());
    // Restored right after construction, while dm still exists, so the later checks and dm's
    // destruction run in the original directory.
    std::filesystem::current_path(workingDirectory);
    EXPECT_TRUE(failures.messages.empty());
    EXPECT_EQ(dm.DUDDatabase1.DatabaseFileName(), till.DatabaseFile());
    for (dud::TDUDTable* table : OpenedTables(dm)) EXPECT_TRUE(table->Active()) << table->Name();
    EXPECT_FALSE(dm.THistoriek.Active());
    // The demo database has four waiters, and "Jan" is the name on the current record after
    // opening.
    EXPECT_EQ(dm.Tverkopers.RecordCount(), 4);
    // Every declared field object was bound to a stored field of its type.
    EXPECT_EQ(dm.TParts.FieldCount(), 35);
    EXPECT_EQ(dm.TOrders.FieldCount(), 31);
    EXPECT_EQ(dm.TOrderlyn.FieldCount(), 22);
    EXPECT_EQ(dm.TDefault.FieldCount(), 47);
    EXPECT_EQ(dm.Tverkopers.FieldByName("Naam").AsString(), "Jan");
  }
  std::filesystem::current_path(workingDirectory);
}

TEST(DataModule, OrderLinesFollowTheCurrentOrder) {
  TillDirectory till;
  Failures failures;
  TDm dm(till.ProgramPath(), failures.Reporter());
  for (const char* table : {"Tafel 1", "Tafel 2"}) {
    dm.TOrders.Append();
    dm.TOrders.FieldByName("TAFEL").SetAsString(table);
    dm.TOrders.Post();
    // table[6] is the digit of "Tafel 1" or "Tafel 2", so the first order gets two lines and the
    // second gets one. The lines never set Ordernr themselves.
    for (int line = 1; line <= (table[6] == '1' ? 2 : 1); ++line) {
      dm.TOrderlyn.Append();
      dm.TOrderlyn.FieldByName("LIJNNUMMER").SetAsInteger(line);
      dm.TOrderlyn.FieldByName("ARTIKEL").SetAsString("Koffie");
      dm.TOrderlyn.Post();
    }
  }
  // The line counts of 2, then 1 after Next show that TOrderlyn shows only the lines of the
  // current order. Its Ordernr equals that order's NUMMER, although no line was given one.
  dm.TOrders.First();
  EXPECT_EQ(dm.TOrderlyn.RecordCount(), 2);
  EXPECT_EQ(dm.TOrderlyn.FieldByName("Ordernr").AsInteger(), dm.TOrders.FieldByName("NUMMER").AsInteger());
  dm.TOrders.Next();
  EXPECT_EQ(dm.TOrderlyn.RecordCount(), 1);
  // A new order is open (unpaid) without anyone setting it.
  EXPECT_FALSE(dm.TOrders.FieldByName("BETAALD").IsNull());
  EXPECT_FALSE(dm.TOrders.FieldByName("BETAALD").AsBoolean());
}

TEST(DataModule, QueriesOpenTheirDesignTimeTextThroughTheirFieldObjects) {
  TillDirectory till;
  Failures failures;
  TDm dm(till.ProgramPath(), failures.Reporter());
  const std::tuple<dud::TDUDQuery*, const char*, int, db::TDataSource*> queries[] = {
      {&dm.QSubgroep, "select * from subgroep", 3, &dm.DsQSubgroep},
      {&dm.QSub2, "select * from parts", 35, &dm.DsSub2},
      {&dm.QMaxOrdernr, "select max(nummer) from orders", 1, nullptr},
      {&dm.QMaxLijnnummer, "select max(lijnnummer) from orderlyn", 1, nullptr},
      {&dm.QOrdersPerZone, "select * from  orders", 31, &dm.DsOrdersPerZone},
      {&dm.QTafelsPerZone, "select * from tafels", 1, &dm.DsTafelsPerZone},
      {&dm.Q36, "select count(*) as aantal from parts", 1, nullptr},
      {&dm.QMaxVerkoper, "select max(nummer) from verkopers", 1, nullptr}};
  // Each entry holds the query, its expected one-line SQL, its field count once open, and the data
  // source that must point at it (nullptr when there is none).
  for (const auto& [query, sql, fields, source] : queries) {
    SCOPED_TRACE(query->Name());
    EXPECT_EQ(query->SQL(), std::vector<std::string>{sql});
    EXPECT_EQ(query->DatabaseName(), "zavro");
    query->Open();
    EXPECT_TRUE(query->ReadOnly());
    EXPECT_EQ(query->FieldCount(), fields);
    if (source) {
      EXPECT_EQ(source->DataSet(), query);
    }
  }
  EXPECT_EQ(dm.QSub2.FieldByName("Verkprijs").DataType(), db::ftFloat);
  EXPECT_EQ(dm.QTafelsPerZone.Fields(0).FieldName(), "NAAM");
  EXPECT_EQ(dm.Q36.FieldByName("aantal").AsInteger(), dm.TParts.RecordCount());
}

TEST(DataModule, MissingDatabaseIsReportedOnceAndLeavesEveryTableClosed) {
  // With no database file, construction must report exactly one failure, whose text contains the
  // missing file's path.
  TillDirectory empty(false, false);
  Failures failures;
  TDm dm(empty.ProgramPath(), failures.Reporter());
  ASSERT_EQ(failures.messages.size(), 1u);
  EXPECT_NE(failures.messages[0].find(empty.DatabaseFile()), std::string::npos) << failures.messages[0];
  for (dud::TDUDTable* table : OpenedTables(dm)) EXPECT_FALSE(table->Active()) << table->Name();
  EXPECT_EQ(dm.Tverkopers.RecordCount(), 0);
}

TEST(DataModule, TablesAfterAMissingOneStayClosed) {
  TillDirectory till(false);
  {
    // The file is opened under a separate name ("damage") so that Orderlyn can be deleted before
    // the module exists. The scope destroys these objects before TDm opens the file.
    dud::TDUDDatabase database(nullptr, "Damage");
    database.SetDatabaseName("damage");
    database.SetDatabaseFileName(till.DatabaseFile());
    dud::TDUDTable orderlyn;
    orderlyn.SetDatabaseName("damage");
    orderlyn.SetTableName("Orderlyn");
    // Deleted before anything opened it since the file was opened.
    orderlyn.DeleteTable();
  }
  Failures failures;
  TDm dm(till.ProgramPath(), failures.Reporter());
  ASSERT_EQ(failures.messages.size(), 1u);
  EXPECT_NE(failures.messages[0].find("Orderlyn"), std::string::npos) << failures.messages[0];
  const std::vector<dud::TDUDTable*> tables = OpenedTables(dm);
  // Only the first three tables, those before Orderlyn, are open. Orderlyn and every table after
  // it stay closed, so opening stops at the first table that fails.
  for (size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(tables[i]->Active(), i < 3) << tables[i]->Name();
}

}  // namespace
}  // namespace till
