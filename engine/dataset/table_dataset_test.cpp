/*
 * Runs each table-dataset test twice through the parameter: once on a database file and once on
 * the in-memory database. The fixture builds the lines and orders tables directly through engine
 * cursors. Each test then opens TDUDTable components on them through Prepare, which sets the
 * component name, the database and the table name. The tests cover how components navigate, report
 * errors, raise events, post and cancel implicitly, keep bookmarks, handle conflicts between two
 * datasets and follow a master.
 */
#include "engine/dataset/table_dataset.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/dataset/engine_error.h"
#include "engine/dataset/session.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"
#include "platform/db/data_source.h"
#include "platform/db/field.h"

namespace dud {
namespace {

using testing::Defs;
using testing::ErrorOf;
using testing::IndexDef;
using testing::Storage;

// Orders and their lines, in a database file or in the in-memory database. Lines: an
// auto-increment key, the order number (indexed), a unique article name, a price and a moment.
class TableDataSetTest : public ::testing::TestWithParam<Storage> {
 protected:
  TableDataSetTest() {
    TDUDLocalSession& session = *database.EngineSession();
    TDUDIndexDefs indexes;
    indexes.Add(IndexDef("PK", {{"ID"}}, true, true));
    indexes.Add(IndexDef("BY_ORDER", {{"ORDERNR"}}, false, false));
    indexes.Add(IndexDef("ART", {{"ARTICLE"}}, true, false));
    TDUDConstraintDefs constraints;
    // The constraint targets the ART index; its name is what the duplicate-key error must contain.
    auto unique = std::make_unique<TDUDConstraintDefUnique>();
    unique->Name = "C_Unique$ARTICLE";
    unique->SetTarget("ART", -1);
    unique->Columns = {{"ARTICLE", -1}};
    constraints.Add(std::move(unique));
    // The cursors are temporaries used only to create the tables, so no TDUDTable is involved in
    // setting up.
    TDUDLocalCursor(session, lines)
        .CreateTable(Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("ORDERNR", aftInteger),
                           TDUDFieldDef("ARTICLE", aftString, 20), TDUDFieldDef("PRICE", aftCurrency),
                           TDUDFieldDef("MOMENT", aftDateTime), TDUDFieldDef("NOTE", aftMemo)}),
                     indexes, constraints);
    TDUDIndexDefs orderIndexes;
    orderIndexes.Add(IndexDef("PK", {{"NR"}}, true, true));
    // The orders table has only its NR key and serves as the master in the detail test.
    TDUDLocalCursor(session, orders).CreateTable(Defs({TDUDFieldDef("NR", aftInteger)}), orderIndexes, {});
  }
  void Prepare(TDUDTable& table, const std::string& tableName, const std::string& name = "TLines") {
    // The name prefixes dataset error texts, such as "TLines: Record not found".
    table.SetName(name);
    table.SetDatabaseName(databaseName);
    table.SetTableName(tableName);
  }
  void AddLine(TDUDTable& table, int orderNr, const std::string& article, double price = 1.5) {
    table.Append();
    table.FieldByName("ORDERNR").SetAsInteger(orderNr);
    table.FieldByName("ARTICLE").SetAsString(article);
    table.FieldByName("PRICE").SetAsCurrency(price);
    table.Post();
  }
  std::vector<std::string> Articles(TDUDTable& table) {
    std::vector<std::string> articles;
    // Starting with First moves the cursor, so the table is left at Eof afterwards.
    for (table.First(); !table.Eof(); table.Next()) articles.push_back(table.FieldByName("ARTICLE").AsString());
    return articles;
  }

  testing::TestDatabase testDb{GetParam(), "DbTables"};
  TDUDDatabase& database = testDb.database;
  const std::string databaseName = testDb.Name(), lines = testDb.Named("LINES"), orders = testDb.Named("ORDERS");
};

TEST_P(TableDataSetTest, OpensByNameWithTypedFieldsAndNavigates) {
  TDUDTable table;
  Prepare(table, lines);
  table.Open();
  ASSERT_EQ(table.FieldCount(), 6);
  EXPECT_EQ(table.Fields(0).DataType(), db::ftAutoInc);
  // Field lookup ignores case: "article" finds ARTICLE.
  EXPECT_EQ(table.FieldByName("article").DataType(), db::ftString);
  EXPECT_EQ(table.FieldByName("ARTICLE").Size(), 20);
  EXPECT_EQ(table.FieldByName("PRICE").DataType(), db::ftCurrency);
  EXPECT_EQ(table.InMemory(), GetParam() == Storage::Memory);
  EXPECT_TRUE(table.IsEmpty());
  // An empty table is at both Bof and Eof.
  EXPECT_TRUE(table.Bof() && table.Eof());

  AddLine(table, 1, "Koffie", 2.5);
  AddLine(table, 1, "Thee");
  table.Append();
  table.FieldByName("ARTICLE").SetAsString("Cola");
  // An appended record has no record number until it is posted.
  EXPECT_EQ(table.RecNo(), -1);  // not yet posted
  table.Post();
  // A posted insert is the current record.
  EXPECT_EQ(table.FieldByName("ARTICLE").AsString(), "Cola");
  EXPECT_EQ(table.RecNo(), 3);
  EXPECT_EQ(table.RecordCount(), 3);
  // With no index, records come back in insertion order.
  EXPECT_EQ(Articles(table), (std::vector<std::string>{"Koffie", "Thee", "Cola"}));

  table.First();
  EXPECT_TRUE(table.Bof());
  EXPECT_FALSE(table.Eof());
  EXPECT_EQ(table.FieldByName("ID").AsInteger(), 1);
  EXPECT_DOUBLE_EQ(table.FieldByName("PRICE").AsCurrency(), 2.5);
  EXPECT_TRUE(table.FieldByName("MOMENT").IsNull());
  // MoveBy returns how far it actually moved. From record 1 of 3, a move of -1 moves 0, and a move
  // of 5 moves 2 to the last record, which sets Eof while Cola stays current.
  EXPECT_EQ(table.MoveBy(-1), 0);  // already at the beginning
  EXPECT_EQ(table.MoveBy(5), 2);
  EXPECT_TRUE(table.Eof());
  EXPECT_EQ(table.FieldByName("ARTICLE").AsString(), "Cola");
  EXPECT_EQ(table.MoveBy(1), 0);
  // Prior clears Eof and lands on record 2.
  table.Prior();
  EXPECT_FALSE(table.Eof());
  EXPECT_EQ(table.RecNo(), 2);
  table.Last();
  EXPECT_TRUE(table.Eof());
  table.SetRecNo(2);
  EXPECT_EQ(table.FieldByName("ARTICLE").AsString(), "Thee");

  // The index orders the records.
  table.SetIndexName("ART");
  // ART sorts by article, so the same three records read Cola, Koffie, Thee.
  EXPECT_EQ(Articles(table), (std::vector<std::string>{"Cola", "Koffie", "Thee"}));
  table.Close();
  // Closing releases the database reference.
  EXPECT_EQ(table.Database(), nullptr);
}

TEST_P(TableDataSetTest, OpeningErrors) {
  TDUDTable table;
  table.SetName("TLines");
  // The checks run in order: the database name, then the table name (blanks count as missing),
  // then the engine's own lookup. Dataset errors carry the component name as a prefix.
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "TLines: DatabaseName property is blank");
  table.SetDatabaseName(databaseName);
  table.SetTableName("   ");
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "TLines: Missing TableName property");
  table.SetTableName("NO_SUCH_TABLE");
  // Each engine reports a missing table in its own words and with its own native code.
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), GetParam() == Storage::Memory
                                                ? "Table not found, table name = NO_SUCH_TABLE - Native error: 10028"
                                                : "Table 'NO_SUCH_TABLE' not exists. - Native error: 30396");
  EXPECT_FALSE(table.Active());
  // A failed open holds no database reference.
  EXPECT_EQ(table.Database(), nullptr);
  table.SetTableName(lines);
  table.SetIndexName("NO_INDEX");
  // The index name is checked only when the table opens.
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "Cannot find index NO_INDEX - Native error: 10325");

  // The database name "MEMORY" and InMemory follow each other both ways.
  table.SetDatabaseName("MEMORY");
  EXPECT_TRUE(table.InMemory());
  table.SetDatabaseName("zavro");
  EXPECT_FALSE(table.InMemory());
  table.SetInMemory(true);
  EXPECT_EQ(table.DatabaseName(), "MEMORY");
  EXPECT_EQ(table.CurrentVersion(), "4.90 ");
}

TEST_P(TableDataSetTest, EditingRunsTheEventsInOrder) {
  TDUDTable table;
  Prepare(table, lines);
  std::vector<std::string> log;
  // Each handler captures the log by reference and its own name by value.
  auto record = [&](const char* name) { return [&log, name](db::TDataSet&) { log.push_back(name); }; };
  table.BeforeEdit = record("BeforeEdit");
  table.AfterEdit = record("AfterEdit");
  table.BeforeInsert = record("BeforeInsert");
  table.AfterInsert = record("AfterInsert");
  table.BeforePost = record("BeforePost");
  table.AfterPost = record("AfterPost");
  table.BeforeCancel = record("BeforeCancel");
  table.AfterCancel = record("AfterCancel");
  table.BeforeDelete = record("BeforeDelete");
  table.AfterDelete = record("AfterDelete");
  table.BeforeScroll = record("BeforeScroll");
  table.AfterScroll = record("AfterScroll");
  table.OnNewRecord = record("OnNewRecord");
  table.Open();

  // Edit on an empty dataset is Insert.
  table.Edit();
  EXPECT_EQ(table.State(), db::dsInsert);
  table.FieldByName("ARTICLE").SetAsString("Koffie");
  table.Post();
  // Edit on an empty table behaves as Insert, so the insert events wrap the scroll and OnNewRecord
  // events.
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert",
                                           "AfterScroll", "BeforePost", "AfterPost"}));
  log.clear();

  table.Edit();
  EXPECT_EQ(table.State(), db::dsEdit);
  table.FieldByName("ARTICLE").SetAsString("Espresso");
  table.Cancel();
  EXPECT_EQ(table.FieldByName("ARTICLE").AsString(), "Koffie");
  table.Delete();
  // Cancel restores Koffie. Deleting the only record empties the table, with the scroll events
  // between BeforeDelete and AfterDelete.
  EXPECT_EQ(log, (std::vector<std::string>{"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel", "BeforeDelete",
                                           "BeforeScroll", "AfterDelete", "AfterScroll"}));
  EXPECT_TRUE(table.IsEmpty());
  EXPECT_EQ(table.RecordCount(), 0);
}

TEST_P(TableDataSetTest, MovingOffPostsAndClosingCancels) {
  TDUDTable table;
  Prepare(table, lines);
  table.Open();
  AddLine(table, 1, "Koffie");
  AddLine(table, 1, "Thee");
  table.First();
  table.Edit();
  table.FieldByName("ARTICLE").SetAsString("Espresso");
  // Moving to another record posts the pending edit.
  table.Next();  // posts
  EXPECT_EQ(table.State(), db::dsBrowse);
  table.Edit();
  table.FieldByName("ARTICLE").SetAsString("Chai");
  table.Close();  // cancels
  table.Open();
  EXPECT_EQ(Articles(table), (std::vector<std::string>{"Espresso", "Thee"}));

  // Moving off an unchanged new record drops it.
  table.Append();
  table.First();
  // The empty new record is dropped without a post, so the count stays 2.
  EXPECT_EQ(table.RecordCount(), 2);
}

TEST_P(TableDataSetTest, BookmarksFollowTheirRecords) {
  TDUDTable table;
  Prepare(table, lines);
  table.Open();
  for (const char* article : {"A", "B", "C", "D"}) AddLine(table, 1, article);
  table.SetRecNo(3);
  const db::TBookmark third = table.GetBookmark();
  table.SetRecNo(2);
  const db::TBookmark second = table.GetBookmark();
  // A later record compares as 1. An empty bookmark compares after any other, and two empty ones
  // are equal.
  EXPECT_EQ(table.CompareBookmarks(third, second), 1);
  EXPECT_EQ(table.CompareBookmarks(second, third), -1);
  EXPECT_EQ(table.CompareBookmarks({}, second), 1);
  EXPECT_EQ(table.CompareBookmarks(second, {}), -1);
  EXPECT_EQ(table.CompareBookmarks({}, {}), 0);
  table.First();
  table.Delete();  // another record goes
  // After A is deleted, C's record number drops from 3 to 2, yet its bookmark still finds it.
  table.GotoBookmark(third);
  EXPECT_EQ(table.FieldByName("ARTICLE").AsString(), "C");
  EXPECT_EQ(table.RecNo(), 2);
  table.GotoBookmark(second);
  table.Delete();
  EXPECT_FALSE(table.BookmarkValid(second));
  EXPECT_TRUE(table.BookmarkValid(third));
  EXPECT_EQ(ErrorOf([&] { table.GotoBookmark(second); }), "TLines: Record not found");
  // A bookmark of the wrong length names no record in either engine, and the position stays.
  table.GotoBookmark(third);
  // A one-byte bookmark and one a byte longer than a real one are both rejected.
  for (const db::TBookmark& foreign : {db::TBookmark{0}, db::TBookmark(third.size() + 1, 0)}) {
    EXPECT_FALSE(table.BookmarkValid(foreign));
    EXPECT_EQ(ErrorOf([&] { table.GotoBookmark(foreign); }), "TLines: Record not found");
    EXPECT_EQ(table.FieldByName("ARTICLE").AsString(), "C");
  }
}

TEST_P(TableDataSetTest, TwoDataSetsOnOneTable) {
  TDUDTable first, second;
  Prepare(first, lines, "TFirst");
  Prepare(second, lines, "TSecond");
  first.Open();
  second.Open();
  AddLine(first, 1, "Koffie");
  // The second dataset sees the first's insert only after Refresh.
  second.Refresh();
  EXPECT_EQ(Articles(second), (std::vector<std::string>{"Koffie"}));

  first.Edit();
  second.Edit();
  first.FieldByName("ARTICLE").SetAsString("Espresso");
  first.Post();
  second.FieldByName("ARTICLE").SetAsString("Latte");
  try {
    second.Post();
    ADD_FAILURE() << "the second post succeeded";
  } catch (const EDUDEngineError& e) {
    // Both datasets edited the same record and the first posted, so the second post fails with
    // engine code -4.
    EXPECT_EQ(e.ErrorCode(), -4);
    EXPECT_STREQ(e.what(),
                 "Vorkante Engine Error # -4 Error updating record - record was modified by other process");
  }
  // The failed post leaves the dataset in edit with the user's value, and Cancel re-reads the
  // stored Espresso.
  EXPECT_EQ(second.State(), db::dsEdit);
  EXPECT_EQ(second.FieldByName("ARTICLE").AsString(), "Latte");
  second.Cancel();
  EXPECT_EQ(second.FieldByName("ARTICLE").AsString(), "Espresso");

  // The error event sees the engine error and may end the post silently.
  second.Edit();
  first.Edit();
  first.FieldByName("PRICE").SetAsCurrency(3);
  first.Post();
  second.FieldByName("PRICE").SetAsCurrency(4);
  int seen = 0;
  second.OnPostError = [&](db::TDataSet&, db::EDatabaseError& error, db::TDataAction& action) {
    seen += dynamic_cast<EDUDEngineError*>(&error) != nullptr ? 1 : 0;
    // Abort turns the failure into EAbort; the handler runs once and sees the engine error type.
    action = db::daAbort;
  };
  EXPECT_THROW(second.Post(), db::EAbort);
  EXPECT_EQ(seen, 1);
  second.Cancel();

  // A record being edited that another dataset deleted.
  second.Edit();
  first.Delete();
  // Only a non-empty error is required here.
  EXPECT_NE(ErrorOf([&] { second.Post(); }), "");
}

TEST_P(TableDataSetTest, DeletingTheRecordBeingEdited) {
  TDUDTable table;
  Prepare(table, lines);
  table.Open();
  AddLine(table, 1, "Koffie");
  table.Edit();
  table.FieldByName("ARTICLE").SetAsString("Espresso");
  table.Delete();  // compares with the record as read, not the user's changes
  EXPECT_TRUE(table.IsEmpty());
  // The delete leaves the dataset in browse mode.
  EXPECT_EQ(table.State(), db::dsBrowse);
}

TEST_P(TableDataSetTest, DuplicateKeyKeepsTheInsert) {
  TDUDTable table;
  Prepare(table, lines);
  table.Open();
  AddLine(table, 1, "Koffie");
  table.Append();
  table.FieldByName("ARTICLE").SetAsString("Koffie");
  table.FieldByName("ORDERNR").SetAsInteger(7);
  try {
    table.Post();
    ADD_FAILURE() << "the duplicate was posted";
  } catch (const EDUDEngineError& e) {
    // The article repeats, so the unique constraint fails with engine code -8 and its name appears
    // in the message.
    EXPECT_EQ(e.ErrorCode(), -8);
    EXPECT_NE(std::string(e.what()).find("C_Unique$ARTICLE"), std::string::npos) << e.what();
  }
  // The dataset stays in insert with both typed values, so correcting the article and posting
  // again works, giving two records.
  EXPECT_EQ(table.State(), db::dsInsert);
  EXPECT_EQ(table.FieldByName("ARTICLE").AsString(), "Koffie");
  EXPECT_EQ(table.FieldByName("ORDERNR").AsInteger(), 7);
  table.FieldByName("ARTICLE").SetAsString("Thee");
  table.Post();
  EXPECT_EQ(table.RecordCount(), 2);
}

TEST_P(TableDataSetTest, ValuesRoundTrip) {
  TDUDTable table;
  Prepare(table, lines);
  table.Open();
  // BLOB values go through the cursor's streams; disk tables do not store BLOBs yet.
  const bool blobs = GetParam() == Storage::Memory;
  // Whole and negative date-times, and a time of day that rounds up to midnight.
  const std::vector<std::pair<double, double>> moments = {
      {45000.5, 45000.5}, {-700.25, -700.25}, {45000.9999999999, 45001.0}, {0.0, 0.0}};
  for (size_t i = 0; i < moments.size(); ++i) {
    table.Append();
    // Each article carries a two-byte non-ASCII sequence, which must come back unchanged.
    table.FieldByName("ARTICLE").SetAsString("Artikel " + std::to_string(i) + " \xC3\xA9");
    table.FieldByName("MOMENT").SetAsDateTime(moments[i].first);
    if (blobs) table.FieldByName("NOTE").SetAsString(i == 0 ? std::string(5000, 'x') : "kort");
    table.Post();
  }
  table.Close();
  table.Open();
  size_t i = 0;
  for (table.First(); !table.Eof(); table.Next(), ++i) {
    EXPECT_EQ(table.FieldByName("ARTICLE").AsString(), "Artikel " + std::to_string(i) + " \xC3\xA9");
    // Example: 45000.9999999999 is read back as 45001.0, within 1e-9.
    EXPECT_NEAR(table.FieldByName("MOMENT").AsDateTime(), moments[i].second, 1e-9) << i;
    if (blobs) {
      EXPECT_EQ(table.FieldByName("NOTE").AsString(), i == 0 ? std::string(5000, 'x') : "kort");
    }
  }
  // Every appended record was read back.
  EXPECT_EQ(i, moments.size());
  // Text longer than the field is cut to its size.
  table.First();
  table.Edit();
  table.FieldByName("ARTICLE").SetAsString(std::string(30, 'y'));
  table.Post();
  // Thirty characters are stored as the field's twenty.
  EXPECT_EQ(table.FieldByName("ARTICLE").AsString(), std::string(20, 'y'));
}

TEST_P(TableDataSetTest, ReadOnlyRefusesChanges) {
  TDUDTable table;
  Prepare(table, lines);
  table.Open();
  AddLine(table, 1, "Koffie");
  table.Close();
  table.SetReadOnly(true);
  table.Open();
  // Both refusals come from the dataset itself, and the state stays browse.
  EXPECT_EQ(ErrorOf([&] { table.Edit(); }), "TLines: Cannot modify a read-only dataset");
  EXPECT_EQ(ErrorOf([&] { table.Append(); }), "TLines: Cannot modify a read-only dataset");
  EXPECT_EQ(table.State(), db::dsBrowse);

  // A read-only database file makes its tables read-only (the in-memory database is never
  // read-only).
  if (GetParam() != Storage::Disk) return;
  table.Close();
  table.SetReadOnly(false);
  database.SetConnected(false);
  // The database is disconnected before it is made read-only.
  database.SetReadOnly(true);
  table.Open();
  // Opening on a read-only database makes the table read-only too.
  EXPECT_TRUE(table.ReadOnly());
  // The delete is refused by the engine, with native code 10069, not by the dataset's own check.
  EXPECT_EQ(ErrorOf([&] { table.Delete(); }), "Dataset is in read only mode - Native error: 10069");
}

TEST_P(TableDataSetTest, ClosingTheDatabaseClosesItsTables) {
  TDUDTable first, second;
  Prepare(first, lines, "TFirst");
  Prepare(second, orders, "TSecond");
  first.Open();
  second.Open();
  EXPECT_EQ(first.Database(), &database);
  first.Append();
  first.FieldByName("ARTICLE").SetAsString("Koffie");
  // Disconnecting closes both tables, cancels the pending insert and drops their database
  // reference.
  database.SetConnected(false);
  EXPECT_FALSE(first.Active());
  EXPECT_FALSE(second.Active());
  EXPECT_EQ(first.Database(), nullptr);
  database.SetConnected(true);
  first.Open();
  EXPECT_TRUE(first.IsEmpty());  // the insert in progress was cancelled
}

TEST_P(TableDataSetTest, DetailFollowsItsMaster) {
  TDUDTable master, detail;
  Prepare(master, orders, "TOrders");
  Prepare(detail, lines, "TLines");
  master.Open();
  detail.Open();
  for (int nr : {1, 2, 3}) {
    master.Append();
    master.FieldByName("NR").SetAsInteger(nr);
    master.Post();
  }
  AddLine(detail, 1, "Koffie");
  AddLine(detail, 2, "Thee");
  AddLine(detail, 1, "Cola");
  detail.Close();

  db::TDataSource source(&master);
  // BY_ORDER makes ORDERNR the leading index field, and NR is matched against it.
  detail.SetIndexName("BY_ORDER");
  detail.SetMasterSource(&source);
  detail.SetMasterFields("NR");
  master.First();
  detail.Open();
  // Master NR 1 shows its two lines, in insertion order, and RecordCount counts only the range.
  EXPECT_EQ(Articles(detail), (std::vector<std::string>{"Koffie", "Cola"}));
  EXPECT_EQ(detail.RecordCount(), 2);
  detail.Last();
  EXPECT_EQ(detail.RecNo(), 2);

  master.Next();
  // Moving the master to NR 2 leaves only Thee.
  EXPECT_EQ(Articles(detail), (std::vector<std::string>{"Thee"}));
  {
    // The detail keeps following while the master's controls are suspended.
    db::TControlsDisabled suspended(master);
    master.Next();
    // NR 3 has no lines yet, so the detail is empty even while the master's controls are
    // suspended.
    EXPECT_TRUE(detail.IsEmpty());
    master.First();
    EXPECT_EQ(Articles(detail), (std::vector<std::string>{"Koffie", "Cola"}));
  }
  // New detail records take the master's values.
  master.Last();
  detail.Append();
  detail.FieldByName("ARTICLE").SetAsString("Water");
  detail.Post();
  // The new line takes ORDERNR 3 from the master's current record and is the only line in the
  // range.
  EXPECT_EQ(detail.FieldByName("ORDERNR").AsInteger(), 3);
  EXPECT_EQ(Articles(detail), (std::vector<std::string>{"Water"}));
}

// The suffixes Disk and Memory name the two runs of each test.
INSTANTIATE_TEST_SUITE_P(Storages, TableDataSetTest, ::testing::Values(Storage::Disk, Storage::Memory),
                         [](const auto& info) { return info.param == Storage::Disk ? "Disk" : "Memory"; });

}  // namespace
}  // namespace dud
