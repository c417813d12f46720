/*
 * Tests, against a database file and against the in-memory database, how a table component
 * declares, creates and reads back field and index definitions. It also covers choosing an index
 * from a field list, refusing bad definitions and names, and emptying, renaming, deleting,
 * restructuring, copying and importing tables. The fixture builds one test database per parameter,
 * and its helpers give each test the same order-line table. RestructureTest adds an articles table
 * and readers that open fresh components, so checks see what storage holds rather than one
 * component's cached state. Steps within a test depend on their order: each works on what the
 * earlier steps left.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/dataset/session.h"
#include "engine/dataset/table_dataset.h"
#include "engine/testing/dataset_test_support.h"
#include "platform/db/field.h"

namespace dud {
namespace {

using testing::ErrorOf;
using testing::Storage;

// Tables declared the way the till declares its own, in a database file or in the in-memory one.
class TableStructureTest : public ::testing::TestWithParam<Storage> {
 protected:
  // Table names pass through the test database; the table counts find this run's tables among all
  // table names by their ending, `suffix`, which relies on names built here.
  std::string Named(const std::string& name) const { return testDb.Named(name); }
  // The component name TTest is what messages such as 'TTest: No index for fields' begin with.
  // Rebinding a component to another table keeps its field and index definitions, so callers that
  // reuse one clear them when needed.
  void Prepare(TDUDTable& table, const std::string& tableName) {
    table.SetName("TTest");
    table.SetDatabaseName(databaseName);
    table.SetTableName(tableName);
  }
  // Order lines declared the way the till declares its tables.
  void DeclareLines(TDUDTable& table) {
    // Ten fields and five indexes, with two indexes over Nummer and two over field lists starting
    // with Ordernr, so the index-selection test has ties to resolve.
    Prepare(table, Named("Orderlyn"));
    // Declared required, yet the read-back expects it not required.
    table.FieldDefs().Add("Nummer", db::ftAutoInc, 0, true);
    table.FieldDefs().Add("Ordernr", db::ftInteger);
    table.FieldDefs().Add("LIJNNUMMER", db::ftSmallint);
    table.FieldDefs().Add("ARTIKEL", db::ftString, 30);
    // The only field that reads back required; Post fails while it is null.
    table.FieldDefs().Add("Omschrijving", db::ftString, 40, true);
    table.FieldDefs().Add("Prijs", db::ftFloat);
    table.FieldDefs().Add("Totaal", db::ftCurrency);
    table.FieldDefs().Add("Betaald", db::ftBoolean);
    table.FieldDefs().Add("Datum", db::ftDate);
    table.FieldDefs().Add("Nota", db::ftMemo);
    // Declaration order decides ties between indexes: this one comes before IndexNummer on the
    // same field.
    table.IndexDefs().Add("idxPrimaryKey", "Nummer", {.primary = true, .unique = true});
    table.IndexDefs().Add("IndexOmschrijving", "Omschrijving", {.caseInsensitive = true});
    // Index fields are joined with semicolons, the form they read back in.
    table.IndexDefs().Add("IndexOrderLijn", "Ordernr;LIJNNUMMER");
    table.IndexDefs().Add("IndexOrderArtikel", "Ordernr;ARTIKEL");
    table.IndexDefs().Add("IndexNummer", "Nummer");
    table.SetStoreDefs(true);
  }
  // Leaves the order-line table stored and closed, holding the single record Koffie.
  void CreateLinesWithOneLine(TDUDTable& table) {
    DeclareLines(table);
    table.CreateTable();
    table.Open();
    AddLine(table, 1, 1, "Koffie");
    table.Close();
  }
  // Omschrijving gets the article plus " groot" so the required field is never null; Nummer is
  // left for the engine to fill.
  void AddLine(TDUDTable& table, int order, int line, const std::string& article) {
    table.Append();
    table.FieldByName("Ordernr").SetAsInteger(order);
    table.FieldByName("LIJNNUMMER").SetAsInteger(line);
    table.FieldByName("ARTIKEL").SetAsString(article);
    table.FieldByName("Omschrijving").SetAsString(article + " groot");
    table.Post();
  }
  // Needs an open table; reads ARTIKEL of each row in the current index order and leaves the
  // cursor at Eof.
  std::vector<std::string> Articles(TDUDTable& table) {
    std::vector<std::string> articles;
    for (table.First(); !table.Eof(); table.Next()) articles.push_back(table.FieldByName("ARTIKEL").AsString());
    return articles;
  }

  // Must stay declared before the members below: they are references into it, and members are
  // initialized in declaration order.
  testing::TestDatabase testDb{GetParam(), "DbStructure"};
  TDUDDatabase& database = testDb.database;
  testing::ScratchDirectory& directory = testDb.directory;
  // databaseName is what components are pointed at; suffix ends the names of this run's tables and
  // is used to count them.
  const std::string databaseName = testDb.Name(), suffix = testDb.Suffix();
};

// The parts of a field definition compared after read-back; the defaulted == compares all four
// members.
struct FieldShape {
  std::string name;
  db::TFieldType type;
  int size;
  bool required;
  bool operator==(const FieldShape&) const = default;
};

// Keeps definition order, so comparing shapes also checks the order of the fields.
std::vector<FieldShape> ShapeOf(const db::TFieldDefs& defs) {
  std::vector<FieldShape> shape;
  for (int i = 0; i < defs.Count(); ++i) {
    const db::TFieldDef& def = defs.Items(i);
    shape.push_back({def.Name(), def.DataType(), def.Size(), def.Required()});
  }
  return shape;
}

// Each index renders as name(fields options) with nothing between indexes; options always appear
// in the order primary, unique, nocase, desc. An index AB over A;B ignoring case gives "AB(A;B
// nocase)".
std::string ShapeOf(const db::TIndexDefs& defs) {
  std::string shape;
  for (int i = 0; i < defs.Count(); ++i) {
    const db::TIndexDef& def = defs.Items(i);
    const db::TIndexOptions o = def.Options();
    shape += def.Name() + "(" + def.Fields() + (o.primary ? " primary" : "") + (o.unique ? " unique" : "") +
             (o.caseInsensitive ? " nocase" : "") + (o.descending ? " desc" : "") + ")";
  }
  return shape;
}

// Definitions declared on one component must come back from storage through other components, both
// closed and open.
TEST_P(TableStructureTest, CreatedTableReadsBackItsDeclaredDefinitions) {
  TDUDTable declared;
  DeclareLines(declared);
  // Declaring definitions makes nothing; only CreateTable creates the table.
  EXPECT_FALSE(declared.Exists());
  declared.CreateTable();
  EXPECT_TRUE(declared.Exists());

  // Expected read-back: same order, sizes only on strings, and only Omschrijving required.
  const std::vector<FieldShape> fields = {
      {"Nummer", db::ftAutoInc, 0, false},  // the engine supplies the value: never required
      {"Ordernr", db::ftInteger, 0, false},
      {"LIJNNUMMER", db::ftSmallint, 0, false},
      {"ARTIKEL", db::ftString, 30, false},
      {"Omschrijving", db::ftString, 40, true},
      {"Prijs", db::ftFloat, 0, false},
      {"Totaal", db::ftCurrency, 0, false},
      {"Betaald", db::ftBoolean, 0, false},
      {"Datum", db::ftDate, 0, false},
      {"Nota", db::ftMemo, 0, false},
  };
  const std::string indexes =
      "idxPrimaryKey(Nummer primary unique)IndexOmschrijving(Omschrijving nocase)"
      "IndexOrderLijn(Ordernr;LIJNNUMMER)IndexOrderArtikel(Ordernr;ARTIKEL)IndexNummer(Nummer)";

  // Read while closed, through a fresh component.
  TDUDTable closed;
  Prepare(closed, Named("Orderlyn"));
  // Both reads come from storage without opening the table.
  closed.InitFieldDefs();
  closed.UpdateIndexDefs();
  EXPECT_EQ(ShapeOf(closed.FieldDefs()), fields);
  EXPECT_EQ(ShapeOf(closed.IndexDefs()), indexes);
  // Updated reports the index definitions as read; DeleteIndex later clears it.
  EXPECT_TRUE(closed.IndexDefs().Updated());

  // And while open, after the database was closed and opened again.
  database.SetConnected(false);
  TDUDTable reopened;
  Prepare(reopened, Named("Orderlyn"));
  reopened.Open();
  EXPECT_EQ(ShapeOf(reopened.FieldDefs()), fields);
  EXPECT_EQ(ShapeOf(reopened.IndexDefs()), indexes);
  EXPECT_TRUE(reopened.FieldByName("Omschrijving").Required());
  EXPECT_FALSE(reopened.FieldByName("Nummer").Required());
  // The not-null constraint holds; the auto-increment field fills itself.
  reopened.Append();
  reopened.FieldByName("ARTIKEL").SetAsString("Koffie");
  // Omschrijving is null, so Post must raise; Cancel then drops the unposted record before a valid
  // one is added.
  EXPECT_NE(ErrorOf([&] { reopened.Post(); }), "");
  reopened.Cancel();
  AddLine(reopened, 1, 1, "Koffie");
  // The engine filled Nummer with at least 1, and LastAutoincValue reports that same value.
  EXPECT_GE(reopened.FieldByName("Nummer").AsInteger(), 1);
  EXPECT_EQ(reopened.LastAutoincValue("Nummer"), reopened.FieldByName("Nummer").AsInteger());
}

TEST_P(TableStructureTest, IndexFieldNamesChoosesTheIndexOfAFieldList) {
  TDUDTable table;
  DeclareLines(table);
  table.CreateTable();
  table.SetIndexFieldNames("Ordernr;ARTIKEL");  // closed: kept and resolved when opening
  table.Open();
  AddLine(table, 2, 1, "Thee");
  AddLine(table, 1, 2, "Cola");
  AddLine(table, 1, 1, "Water");
  EXPECT_EQ(table.IndexFieldNames(), "Ordernr;ARTIKEL");
  // With a field list set, IndexName stays empty.
  EXPECT_EQ(table.IndexName(), "");
  // Sorted by order then article: (1, Cola), (1, Water), (2, Thee).
  EXPECT_EQ(Articles(table), (std::vector<std::string>{"Cola", "Water", "Thee"}));

  struct Case {
    std::string fields;
    std::vector<std::string> order;
  };
  // Ordernr;LIJNNUMMER gives (1,1) Water, (1,2) Cola, (2,1) Thee; Nummer and the empty list give
  // insertion order.
  const Case cases[] = {
      {"Nummer", {"Thee", "Cola", "Water"}},
      {"ordernr", {"Water", "Cola", "Thee"}},  // a prefix of "Ordernr;LIJNNUMMER", ignoring case
      {"ORDERNR;lijnnummer", {"Water", "Cola", "Thee"}},
      {"", {"Thee", "Cola", "Water"}},  // physical order
  };
  // The table stays open; each new field list re-sorts it at once.
  for (const Case& c : cases) {
    table.SetIndexFieldNames(c.fields);
    EXPECT_EQ(Articles(table), c.order) << c.fields;
  }
  // The empty field list left the cursor on no index.
  EXPECT_EQ(table.Cursor()->IndexName(), "");
  table.SetIndexFieldNames("Nummer");
  // The first exact match: the primary key, not the later index on the same field.
  EXPECT_EQ(table.Cursor()->IndexName(), "idxPrimaryKey");
  // Ordernr alone matches no index exactly; the first index it begins, IndexOrderLijn, is taken
  // over the later IndexOrderArtikel.
  table.SetIndexFieldNames("Ordernr");
  EXPECT_EQ(table.Cursor()->IndexName(), "IndexOrderLijn");

  // Whole names only; the index stays as it was.
  EXPECT_EQ(ErrorOf([&] { table.SetIndexFieldNames("Order"); }), "TTest: No index for fields 'Order'");
  // The refused call left the field list, and so the index, as they were.
  EXPECT_EQ(table.IndexFieldNames(), "Ordernr");
  // Nota is a real field, but no index covers it.
  EXPECT_EQ(ErrorOf([&] { table.SetIndexFieldNames("Nota"); }), "TTest: No index for fields 'Nota'");

  // Setting an index name clears the field list.
  table.SetIndexName("IndexOrderArtikel");
  EXPECT_EQ(table.IndexFieldNames(), "");
  EXPECT_EQ(table.IndexName(), "IndexOrderArtikel");
  EXPECT_EQ(Articles(table), (std::vector<std::string>{"Cola", "Water", "Thee"}));
  table.Close();
  // While closed a bad field list is accepted; it is checked only by Open, which then raises and
  // leaves the table closed.
  table.SetIndexFieldNames("Order");
  EXPECT_EQ(ErrorOf([&] { table.Open(); }), "TTest: No index for fields 'Order'");
  EXPECT_FALSE(table.Active());
}

// Both indexes cover Naam and the descending one comes first, yet the field list takes the
// ascending one.
TEST_P(TableStructureTest, DescendingIndexesDoNotServeAFieldList) {
  TDUDTable table;
  Prepare(table, Named("Artikel"));
  table.FieldDefs().Add("Naam", db::ftString, 20);
  table.IndexDefs().Add("ByNameDown", "Naam", {.descending = true});
  table.IndexDefs().Add("ByName", "Naam");
  table.CreateTable();
  table.Open();
  EXPECT_EQ(ShapeOf(table.IndexDefs()), "ByNameDown(Naam desc)ByName(Naam)");
  table.SetIndexFieldNames("Naam");
  EXPECT_EQ(table.Cursor()->IndexName(), "ByName");
}

// Each bad definition is refused with the storage's native error, and none of the refused attempts
// leaves a table behind.
TEST_P(TableStructureTest, CreateTableRefusesBadDefinitions) {
  TDUDTable table;
  Prepare(table, Named("Bad"));
  // A string of size 0 is refused.
  table.FieldDefs().Add("Naam", db::ftString, 0);
  EXPECT_EQ(ErrorOf([&] { table.CreateTable(); }),
            "Cannot create table '" + Named("Bad") + "' with field: Naam STRING(0) - Native error: 30453");
  // Definitions stay on the component across failed CreateTable calls, so each attempt clears the
  // part it replaces.
  table.FieldDefs().Clear();
  table.FieldDefs().Add("Naam", db::ftString, 10);
  table.IndexDefs().Add("ByX", "X");
  EXPECT_EQ(ErrorOf([&] { table.CreateTable(); }), "Cannot find index field 'X' - Native error: 20050");
  table.IndexDefs().Clear();
  table.IndexDefs().Add("", "Naam");
  EXPECT_EQ(ErrorOf([&] { table.CreateTable(); }), "Invalid index name '' - Native error: 20048");
  EXPECT_FALSE(table.Exists());

  table.IndexDefs().Clear();
  // Naam is still in FieldDefs, yet once this creation succeeds the table reads back only Foto.
  table.AdvFieldDefs().AddNew();
  table.AdvFieldDefs().Item(0).Name = "Foto";
  table.AdvFieldDefs().Item(0).AdvancedType = aftBlob;
  table.AdvFieldDefs().Item(0).BlobCompressionAlgorithm = 1;
  // 10 is outside the 1..9 range the message names; 9 is accepted below.
  table.AdvFieldDefs().Item(0).BlobCompressionMode = 10;
  EXPECT_EQ(ErrorOf([&] { table.CreateTable(); }),
            "Invalid BlobCompressionMode (must be in 1..9 range) for blob field 'Foto'. Cannot create table '" +
                Named("Bad") + "' - Native error: 20257");
  table.AdvFieldDefs().Item(0).BlobCompressionMode = 9;
  table.CreateTable();
  EXPECT_EQ(ShapeOf(table.FieldDefs()), (std::vector<FieldShape>{{"Foto", db::ftBlob, 0, false}}));
  EXPECT_TRUE(table.Exists());
  // Deleting an unknown advanced field raises rather than doing nothing.
  EXPECT_EQ(ErrorOf([&] { table.AdvFieldDefs().DeleteByName("Nope"); }), "Field 'Nope' not found - Native error: 30349");
}

// A new table's name is checked before anything is created or renamed, in both engines alike: a
// name a table list cannot keep whole, or with a control character or a path separator, is refused.
TEST_P(TableStructureTest, NewTableNamesAreCheckedBeforeAnythingChanges) {
  // Exactly 255 characters, the longest name accepted; one more x gives 256, which is refused.
  std::string longest = Named("T");
  longest += std::string(255 - longest.size(), 'x');
  // Refused: 256 characters, an embedded NUL, a '/' or '\' separator, and a tab.
  const std::string refused[] = {longest + "x", Named("A") + std::string(1, '\0') + "B", Named("dir/T"),
                                 Named("dir\\T"), Named("tab\tT")};
  TDUDTable table;
  for (const std::string& name : refused) {
    // One component is rebound to each name with the same single field, so only the name can be at
    // fault.
    Prepare(table, name);
    table.FieldDefs().Clear();
    table.FieldDefs().Add("Naam", db::ftString, 10);
    // The name's size is streamed so a failure shows which name it was.
    EXPECT_EQ(testing::CodeOf([&] { table.CreateTable(); }), 30997) << name.size();
  }
  // The 255-character name is accepted and reads back whole.
  Prepare(table, longest);
  table.CreateTable();
  table.Open();
  EXPECT_EQ(table.TableName(), longest);
  table.Close();
  // Renaming to a refused name fails the same way and keeps the old name.
  for (const std::string& name : refused) {
    EXPECT_EQ(testing::CodeOf([&] { table.RenameTable(name); }), 30997) << name.size();
  }
  EXPECT_EQ(table.TableName(), longest);
  EXPECT_TRUE(table.Exists());
}

// Field and index names are checked likewise (a '/' is fine in them: they name no file), before
// the table or the index is made.
TEST_P(TableStructureTest, NewFieldAndIndexNamesAreCheckedBeforeAnythingChanges) {
  // 256 characters, an embedded NUL and a tab; a '/' is accepted, as Prijs/stuk shows.
  const std::string refused[] = {std::string(256, 'F'), std::string("A") + '\0' + "B", "tab\tF"};
  TDUDTable table;
  for (const std::string& name : refused) {
    Prepare(table, Named("Velden"));
    table.FieldDefs().Clear();
    table.FieldDefs().Add("Naam", db::ftString, 10);
    // The bad name as a field beside a good one.
    table.FieldDefs().Add(name, db::ftInteger);
    EXPECT_EQ(testing::CodeOf([&] { table.CreateTable(); }), 30998) << name.size();
    table.FieldDefs().Clear();
    table.FieldDefs().Add("Naam", db::ftString, 10);
    table.IndexDefs().Clear();
    // Then the same name as an index over a good field.
    table.IndexDefs().Add(name, "Naam");
    EXPECT_EQ(testing::CodeOf([&] { table.CreateTable(); }), 30998) << name.size();
    EXPECT_FALSE(table.Exists());
  }
  Prepare(table, Named("Velden"));
  table.FieldDefs().Clear();
  table.IndexDefs().Clear();
  // 255 characters is the longest field name accepted.
  table.FieldDefs().Add(std::string(255, 'F'), db::ftInteger);
  table.FieldDefs().Add("Prijs/stuk", db::ftFloat);
  table.CreateTable();
  // AddIndex on the stored table checks index names the same way.
  for (const std::string& name : refused)
    EXPECT_EQ(testing::CodeOf([&] { table.AddIndex(name, "Prijs/stuk", {}); }), 30998) << name.size();
  table.Open();
  EXPECT_EQ(table.FieldDefs().Count(), 2);
  // None of the refused AddIndex calls left an index.
  EXPECT_EQ(table.IndexDefs().Count(), 0);
}

// A list written with commas or semicolons, with a space after the separator, reads back alike as
// "A;B".
TEST_P(TableStructureTest, CommasAndSemicolonsSeparateIndexFieldsAlike) {
  // Each separator gets its own table so the two passes do not collide.
  for (const std::string separator : {",", ";"}) {
    TDUDTable table;
    Prepare(table, Named("Sep" + std::string(separator == "," ? "Comma" : "Semicolon")));
    table.FieldDefs().Add("A", db::ftInteger);
    table.FieldDefs().Add("B", db::ftString, 5);
    table.IndexDefs().Add("AB", "A" + separator + " B", {.caseInsensitive = true});
    table.CreateTable();
    table.UpdateIndexDefs();
    EXPECT_EQ(ShapeOf(table.IndexDefs()), "AB(A;B nocase)") << separator;
    // The case-insensitive option lists every field of the index in CaseInsFields.
    EXPECT_EQ(table.AdvIndexDefs().Item(0).CaseInsFields, "A;B");
  }
}

// A failing CreateTable over an existing table keeps the old table and its record; a succeeding
// one replaces both.
TEST_P(TableStructureTest, CreateTableOverAnExistingTableKeepsItWhenCreationFails) {
  TDUDTable table;
  CreateLinesWithOneLine(table);

  // The key of the index is far too long for an index page: the storage refuses the new table
  // only while making it.
  TDUDTable replacement;
  Prepare(replacement, Named("Orderlyn"));
  replacement.FieldDefs().Add("Naam", db::ftString, 2000);
  replacement.AdvIndexDefs().AddNew();
  replacement.AdvIndexDefs().Item(0).Name = "ByName";
  replacement.AdvIndexDefs().Item(0).Fields = "Naam";
  // With MaxIndexedSizes of 2000 the creation fails; cleared, the same definitions succeed.
  replacement.AdvIndexDefs().Item(0).MaxIndexedSizes = "2000";
  EXPECT_NE(ErrorOf([&] { replacement.CreateTable(); }), "");

  table.Open();
  EXPECT_EQ(Articles(table), std::vector<std::string>{"Koffie"});
  EXPECT_EQ(table.FieldDefs().Count(), 10);
  table.Close();
  std::vector<std::string> names;
  database.GetTableNames(names);
  // Exactly one table of this run exists: the failed attempt left nothing beside the old table.
  EXPECT_EQ(std::count_if(names.begin(), names.end(), [&](const std::string& n) { return n.ends_with(suffix); }), 1);

  // A creation that succeeds replaces the table and its records.
  replacement.AdvIndexDefs().Item(0).MaxIndexedSizes = "";
  replacement.CreateTable();
  table.Open();
  EXPECT_EQ(table.FieldDefs().Count(), 1);
  EXPECT_TRUE(table.IsEmpty());
}

// A stored table going through empty, rename, index changes, field rename and delete in sequence.
TEST_P(TableStructureTest, TableOperations) {
  TDUDTable table;
  DeclareLines(table);
  table.CreateTable();
  table.Open();
  AddLine(table, 1, 1, "Koffie");
  // EmptyTable raises on an open table and works once it is closed.
  EXPECT_EQ(ErrorOf([&] { table.EmptyTable(); }), "TTest: Cannot perform this operation on an open dataset");
  table.Close();
  table.EmptyTable();
  table.Open();
  EXPECT_TRUE(table.IsEmpty());
  table.Close();

  // Renaming to the same name is refused; a name differing only in letter case is accepted.
  EXPECT_EQ(ErrorOf([&] { table.RenameTable(Named("Orderlyn")); }),
            "Cannot rename table '" + Named("Orderlyn") + "' into itself - Native error: 30452");
  table.RenameTable(Named("ORDERLYN"));  // another letter case is allowed
  EXPECT_EQ(table.TableName(), Named("ORDERLYN"));
  table.RenameTable(Named("Lines"));
  EXPECT_TRUE(table.Exists());
  TDUDTable old;
  Prepare(old, Named("Orderlyn"));
  // A fresh component under the old name finds no table.
  EXPECT_FALSE(old.Exists());

  // The fields are separated by a comma and read back with a semicolon; Ordernr is also named as
  // the descending field.
  table.AddIndex("ByArticle", "ARTIKEL,Ordernr", ixCaseInsensitive, "Ordernr");
  table.UpdateIndexDefs();
  const db::TIndexDef* added = table.IndexDefs().Find("ByArticle");
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Fields(), "ARTIKEL;Ordernr");
  EXPECT_EQ(added->DescFields(), "Ordernr");
  EXPECT_EQ(ErrorOf([&] { table.AddIndex("ByArticle", "ARTIKEL", 0); }),
            "Cannot create index 'ByArticle'. Index already exists - Native error: 20022");
  EXPECT_EQ(ErrorOf([&] { table.AddIndex("", "ARTIKEL", 0); }), "Invalid index name '' - Native error: 20046");
  EXPECT_EQ(ErrorOf([&] { table.AddIndex("X", "", 0); }), "Cannot find index field '' - Native error: 20047");
  table.DeleteIndex("ByArticle");
  // DeleteIndex marks the cached definitions stale; UpdateIndexDefs reads them again.
  EXPECT_FALSE(table.IndexDefs().Updated());
  table.UpdateIndexDefs();
  EXPECT_EQ(table.IndexDefs().Find("ByArticle"), nullptr);
  EXPECT_EQ(ErrorOf([&] { table.DeleteIndex("ByArticle"); }),
            "Cannot delete index 'ByArticle'. Index not found - Native error: 20021");

  table.RenameField("ARTIKEL", "Artikelnr");
  // Only the start of this message is fixed.
  EXPECT_TRUE(ErrorOf([&] { table.RenameField("Nope", "X"); }).starts_with("Field 'Nope' not found"));
  table.Open();
  EXPECT_NE(table.FindField("Artikelnr"), nullptr);
  table.Close();

  if (GetParam() == Storage::Disk) {  // the in-memory database has no transactions
    database.StartTransaction();
    EXPECT_EQ(ErrorOf([&] { table.DeleteTable(); }),
              "Cannot perform 'DeleteTable' operation on a database in transaction - Native error: 20183");
    EXPECT_EQ(ErrorOf([&] { table.CreateTable(); }),
              "Cannot perform 'CreateTable' operation on a database in transaction - Native error: 20182");
    // Rollback ends the transaction so the DeleteTable below can run.
    database.Rollback();
  }
  table.DeleteTable();
  EXPECT_FALSE(table.Exists());
  // A second delete reports the table missing.
  EXPECT_EQ(ErrorOf([&] { table.DeleteTable(); }),
            "Table '" + Named("Lines") + "' not found - Native error: 20132");
}

// Reconnecting unloads the tables of a database file: the operations must find them stored.
TEST_P(TableStructureTest, OperationsReachTablesNotOpenedSinceConnecting) {
  TDUDTable table;
  CreateLinesWithOneLine(table);
  // Disconnecting and connecting again before each operation.
  const auto reconnect = [&] {
    database.SetConnected(false);
    database.SetConnected(true);
  };
  reconnect();
  table.EmptyTable();
  table.Open();
  EXPECT_TRUE(table.IsEmpty());
  AddLine(table, 1, 1, "Thee");
  table.Close();
  reconnect();
  // The component now names Lines, so the following steps act on Lines.
  table.RenameTable(Named("Lines"));
  reconnect();
  table.CreateTable();  // replaces the stored table
  table.Open();
  EXPECT_TRUE(table.IsEmpty());
  table.Close();
  reconnect();
  table.DeleteTable();
  EXPECT_FALSE(table.Exists());
}

// Exists returns false rather than raising: with no database, with a database whose file was never
// created, and with a name no database has.
TEST_P(TableStructureTest, ExistsIsFalseForAnUnreachableDatabase) {
  TDUDTable table;
  table.SetTableName("Orders");
  EXPECT_FALSE(table.Exists());  // no database named
  TDUDDatabase missing{nullptr, "DbMissing"};
  missing.SetDatabaseName("missing");
  missing.SetDatabaseFileName(directory.File("missing.dud"));
  table.SetDatabaseName("missing");
  EXPECT_FALSE(table.Exists());
  table.SetDatabaseName("nowhere");
  EXPECT_FALSE(table.Exists());
}

// Runs each test once per storage, named Disk or Memory.
INSTANTIATE_TEST_SUITE_P(Storages, TableStructureTest, ::testing::Values(Storage::Disk, Storage::Memory),
                         [](const auto& info) { return info.param == Storage::Disk ? "Disk" : "Memory"; });

// Articles with an auto-increment number, a name, a price kept as text and a field to drop.
class RestructureTest : public TableStructureTest {
 protected:
  // Two articles share the name Koffie and one price, "duur", is no integer; the restructure tests
  // rely on both.
  void CreateArticles(TDUDTable& table) {
    Prepare(table, Named("Artikel"));
    table.FieldDefs().Add("Nummer", db::ftAutoInc);
    table.FieldDefs().Add("Naam", db::ftString, 20);
    table.FieldDefs().Add("Prijs", db::ftString, 10);
    table.FieldDefs().Add("Oud", db::ftInteger);
    table.IndexDefs().Add("idxPrimaryKey", "Nummer", {.primary = true, .unique = true});
    table.CreateTable();
    table.Open();
    for (const auto& [name, price] : {std::pair{"Koffie", "12"}, {"Thee", "duur"}, {"Koffie", "7"}}) {
      table.Append();
      table.FieldByName("Naam").SetAsString(name);
      table.FieldByName("Prijs").SetAsString(price);
      table.FieldByName("Oud").SetAsInteger(1);
      table.Post();
    }
    table.Close();
  }
  // Reads through a fresh component; each row joins its values with '|' and shows null as '-',
  // e.g. "2|Thee|-|-".
  std::vector<std::string> Rows(const std::string& tableName) {
    TDUDTable table;
    Prepare(table, tableName);
    table.Open();
    std::vector<std::string> rows;
    for (table.First(); !table.Eof(); table.Next()) {
      std::string row;
      for (int i = 0; i < table.FieldCount(); ++i)
        row += (i ? "|" : "") + (table.Fields(i).IsNull() ? "-" : table.Fields(i).AsString());
      rows.push_back(row);
    }
    return rows;
  }
  // Field names read from storage without opening the table.
  std::vector<std::string> FieldNames(const std::string& tableName) {
    TDUDTable table;
    Prepare(table, tableName);
    table.InitFieldDefs();
    std::vector<std::string> names;
    for (int i = 0; i < table.FieldDefs().Count(); ++i) names.push_back(table.FieldDefs().Items(i).Name());
    return names;
  }
  // Counts this run's tables, to show no extra table is left beside the one expected.
  size_t TableCount() {
    std::vector<std::string> names;
    database.GetTableNames(names);
    return std::count_if(names.begin(), names.end(), [&](const std::string& n) { return n.ends_with(suffix); });
  }
  // The rows CreateArticles stores, with Nummer 1 to 3 filled by the engine.
  const std::vector<std::string> original = {"1|Koffie|12|1", "2|Thee|duur|1", "3|Koffie|7|1"};
};

// Dropping, renaming, retyping and adding in one restructure; values that do not convert become
// null and are reported, yet the restructure succeeds.
TEST_P(RestructureTest, AddsDropsRetypesAndRenamesFieldsKeepingWhatFits) {
  TDUDTable table;
  CreateArticles(table);
  // The stored definitions are read first; the edits below then find Oud, Naam and Prijs by name.
  table.InitFieldDefs();
  table.UpdateIndexDefs();
  table.AdvFieldDefs().DeleteByName("Oud");
  table.AdvFieldDefs().FindByName("Naam")->Name = "Omschrijving";
  table.AdvFieldDefs().FindByName("Prijs")->AdvancedType = aftInteger;
  TDUDAdvFieldDef& added = table.AdvFieldDefs().AddNew();
  added.Name = "Voorraad";
  added.AdvancedType = aftSmallInt;
  std::string errors;
  EXPECT_TRUE(table.RestructureTable(errors));
  // Record 2's "duur" is no valid integer, so its Prijs is copied as null; the message ends with
  // CRLF.
  EXPECT_EQ(errors, "Error copying table. Record #2, field 'Prijs' was copied with Null value due to error: "
                    "'duur' is not a valid integer value\r\n");
  EXPECT_EQ(FieldNames(Named("Artikel")), (std::vector<std::string>{"Nummer", "Omschrijving", "Prijs", "Voorraad"}));
  // The new field Voorraad is null in every row; Oud is gone.
  EXPECT_EQ(Rows(Named("Artikel")), (std::vector<std::string>{"1|Koffie|12|-", "2|Thee|-|-", "3|Koffie|7|-"}));
  table.UpdateIndexDefs();
  EXPECT_EQ(ShapeOf(table.IndexDefs()), "idxPrimaryKey(Nummer primary unique)");
  // Only the restructured table remains.
  EXPECT_EQ(TableCount(), 1u);
}

// A failure while copying returns false and leaves the fields and rows as stored.
TEST_P(RestructureTest, AFailedCopyLeavesTheTableAsItWas) {
  TDUDTable table;
  CreateArticles(table);
  table.InitFieldDefs();
  table.UpdateIndexDefs();
  table.AdvFieldDefs().DeleteByName("Oud");
  // The names are not unique: the third record cannot be stored in the new table.
  TDUDAdvIndexDef& unique = table.AdvIndexDefs().AddNew();
  unique.Name = "ByName";
  unique.Fields = "Naam";
  unique.Options = ixUnique;
  std::string errors;
  // Record 3 repeats Koffie, so the unique index rejects it and the whole restructure is dropped,
  // Oud's removal included.
  EXPECT_FALSE(table.RestructureTable(errors));
  EXPECT_TRUE(errors.starts_with("Error copying table. Record #3 was not imported due to error: ")) << errors;
  EXPECT_EQ(FieldNames(Named("Artikel")), (std::vector<std::string>{"Nummer", "Naam", "Prijs", "Oud"}));
  EXPECT_EQ(Rows(Named("Artikel")), original);
  EXPECT_EQ(TableCount(), 1u);

  // A progress handler that stops the copy.
  table.AdvIndexDefs().Delete(table.AdvIndexDefs().IndexOfName("ByName"));
  std::vector<int> reported;
  // With three records the handler is called at 33 and 66 percent; go stays true after the first
  // call and turns false on the second.
  table.OnRestructureProgress = [&](TDUDTable&, int percent, bool& go) {
    reported.push_back(percent);
    go = reported.size() < 2;
  };
  errors.clear();
  EXPECT_FALSE(table.RestructureTable(errors));
  EXPECT_EQ(errors, "Terminated by User.");
  EXPECT_EQ(reported, (std::vector<int>{33, 66}));
  EXPECT_EQ(Rows(Named("Artikel")), original);
  EXPECT_EQ(TableCount(), 1u);
}

// A copy under a new name, then refusals: onto itself and onto an existing table.
TEST_P(RestructureTest, CopyTable) {
  TDUDTable table;
  CreateArticles(table);
  std::string errors;
  TDUDCopyTableOptions options;
  EXPECT_TRUE(table.CopyTable(Named("Kopie"), options, errors));
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Rows(Named("Kopie")), original);
  // The target differs from the source only in letter case and counts as the same table.
  EXPECT_EQ(ErrorOf([&] { table.CopyTable(Named("ARTIKEL"), options, errors); }),
            "Cannot copy table '" + databaseName + "." + Named("ARTIKEL") + "' into it self - Native error: 30447");
  EXPECT_EQ(ErrorOf([&] { table.CopyTable(Named("Kopie"), options, errors); }),
            "Table '" + databaseName + "." + Named("Kopie") + "' already exists - Native error: 30448");
  // With IgnoreErrors the call returns false and appends the message with CRLF to errors instead
  // of raising.
  options.IgnoreErrors = true;
  EXPECT_FALSE(table.CopyTable(Named("Kopie"), options, errors));
  EXPECT_EQ(errors, "Table '" + databaseName + "." + Named("Kopie") + "' already exists - Native error: 30448\r\n");

  // Overwriting: a copy stopped half-way leaves the old target; a complete one replaces it.
  TDUDTable other;
  Prepare(other, Named("Kopie"));
  other.Open();
  // Deletes the current record of Kopie, leaving 2 rows, so an interrupted overwrite can be told
  // from a complete one.
  other.Delete();
  other.Close();
  options.Overwrite = true;
  errors.clear();
  // Stops once the reported percent reaches 50; with three records that is at 66, and Kopie keeps
  // its 2 rows.
  table.OnCopyProgress = [](TDUDTable&, int percent, bool& go) { go = percent < 50; };
  EXPECT_FALSE(table.CopyTable(Named("Kopie"), options, errors));
  EXPECT_EQ(errors, "Terminated by User.");
  EXPECT_EQ(Rows(Named("Kopie")).size(), 2u);
  table.OnCopyProgress = nullptr;
  // Without a handler the overwrite completes and Kopie holds the original three rows.
  EXPECT_TRUE(table.CopyTable(Named("Kopie"), options, errors));
  EXPECT_EQ(Rows(Named("Kopie")), original);
  // Artikel and Kopie only: the interrupted overwrite left no extra table.
  EXPECT_EQ(TableCount(), 2u);
}

// TargetFileName sends the copy into another database file, read afterwards through that file's
// database name.
TEST_P(RestructureTest, CopyTableIntoAnotherFile) {
  TDUDTable table;
  CreateArticles(table);
  TDUDDatabase target{nullptr, "DbTarget"};
  target.SetDatabaseName("target");
  target.SetDatabaseFileName(directory.File("target.dud"));
  // The target file is created before copying into it.
  target.CreateDatabase();
  TDUDCopyTableOptions options;
  options.TargetFileName = directory.File("target.dud");
  std::string errors;
  EXPECT_TRUE(table.CopyTable("Artikel", options, errors));
  TDUDTable copy;
  copy.SetDatabaseName("target");
  copy.SetTableName("Artikel");
  copy.Open();
  EXPECT_EQ(copy.RecordCount(), 3);
  EXPECT_EQ(copy.FieldByName("Naam").AsString(), "Koffie");
}

// ImportTable creates the target from an open source's structure, including its primary index, and
// copies every record.
TEST_P(RestructureTest, ImportTableTakesStructureAndRecords) {
  TDUDTable source;
  CreateArticles(source);
  source.Open();
  // Leaves the source on its second row, Thee, to check that importing keeps that position.
  source.Next();
  TDUDTable table;
  Prepare(table, Named("Import"));
  std::string errors;
  EXPECT_TRUE(table.ImportTable(source, errors));
  EXPECT_EQ(errors, "");
  EXPECT_EQ(Rows(Named("Import")), original);
  EXPECT_EQ(source.FieldByName("Naam").AsString(), "Thee");  // the source stays where it was
  table.UpdateIndexDefs();
  EXPECT_EQ(ShapeOf(table.IndexDefs()), "idxPrimaryKey(Nummer primary unique)");
}

// Runs the restructure tests once per storage as well.
INSTANTIATE_TEST_SUITE_P(Storages, RestructureTest, ::testing::Values(Storage::Disk, Storage::Memory),
                         [](const auto& info) { return info.param == Storage::Disk ? "Disk" : "Memory"; });

}  // namespace
}  // namespace dud
