/*
 * The tests make a till database in a scratch directory through TillDirectory and read it back
 * with Reader, which opens tables through a second database component on the same file. The first
 * test checks every stored table's field and index definitions against the schema lists. The
 * second checks that creating over an existing file throws and leaves its bytes unchanged. The
 * last two read back the starter and demo data and check how groups, VAT codes, zones and articles
 * refer to each other, using the shared helpers SubGroupIds, VatRates and kSixBySix.
 */
#include "till/data/till_database.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "engine/dataset/database.h"
#include "engine/dataset/table_dataset.h"
#include "platform/db/field.h"
#include "till/data/schema.h"
#include "till/data/till_test_support.h"

namespace till {
namespace {

using testing::TillDirectory;

// Opens the tables of a till database by their stored names.
class Reader {
 public:
  // Every table that Open makes names "reader" as its database, so this component name and the one
  // in Open must stay equal.
  explicit Reader(const std::string& fileName) {
    database_.SetDatabaseName("reader");
    database_.SetDatabaseFileName(fileName);
  }
  dud::TDUDTable& Open(const TTableSchema& schema) {
    // Each call adds a new table, even for a dataset already opened, and all of them stay open for
    // the Reader's life; the unique_ptr keeps the returned reference valid when the vector grows.
    auto& table = *tables_.emplace_back(std::make_unique<dud::TDUDTable>());
    table.SetName(schema.datasetName);
    table.SetDatabaseName("reader");
    table.SetTableName(schema.tableName);
    table.Open();
    return table;
  }
  // TillTable throws std::out_of_range for a dataset name found in neither schema list.
  dud::TDUDTable& Open(const std::string& datasetName) { return Open(TillTable(datasetName)); }

 private:
  dud::TDUDDatabase database_{nullptr, "Reader"};
  // Members are destroyed in reverse order, so the tables go before the database component they
  // name.
  std::vector<std::unique_ptr<dud::TDUDTable>> tables_;
};

TEST(TillDatabase, HoldsEveryTableWithItsFieldsAndIndexes) {
  // Without demo data every table must still be empty, which the IsEmpty check below relies on.
  TillDirectory till(false);
  Reader reader(till.DatabaseFile());
  for (const TTableSchema& schema : AllTillTables()) {
    SCOPED_TRACE(schema.tableName);
    dud::TDUDTable& table = reader.Open(schema);
    // ASSERT ends this table's checks on a count mismatch, so Items(i) is never read past the
    // stored definitions.
    ASSERT_EQ(table.FieldDefs().Count(), static_cast<int>(schema.fields.size()));
    for (size_t i = 0; i < schema.fields.size(); ++i) {
      const db::TFieldDef& def = table.FieldDefs().Items(static_cast<int>(i));
      EXPECT_EQ(def.Name(), schema.fields[i].name);
      EXPECT_EQ(def.DataType(), schema.fields[i].type) << def.Name();
      EXPECT_EQ(def.Size(), schema.fields[i].size) << def.Name();
      // An auto-increment field reads back as not required, whatever its constraint says.
      EXPECT_EQ(def.Required(), schema.fields[i].required && schema.fields[i].type != db::ftAutoInc) << def.Name();
    }
    // Only the schema's indexes are looked up; extra stored indexes are not noticed.
    for (const TIndexSchema& index : schema.indexes) {
      const db::TIndexDef* stored = table.IndexDefs().Find(index.name);
      ASSERT_NE(stored, nullptr) << index.name;
      EXPECT_EQ(stored->Fields(), index.fields) << index.name;
      EXPECT_EQ(stored->Options().primary, index.options.primary) << index.name;
      // A primary index reads back as unique even when the schema leaves unique off.
      EXPECT_EQ(stored->Options().unique, index.options.unique || index.options.primary) << index.name;
      EXPECT_EQ(stored->Options().caseInsensitive, index.options.caseInsensitive) << index.name;
      // An empty caseInsFields means no partial list was declared, so the stored one is not
      // compared.
      if (!index.caseInsFields.empty()) {
        EXPECT_EQ(stored->CaseInsFields(), index.caseInsFields) << index.name;
      }
    }
    EXPECT_TRUE(table.IsEmpty());
  }
  // Adding an article searches the order's lines on this pair.
  dud::TDUDTable& lines = reader.Open("TOrderlyn");
  EXPECT_EQ(lines.IndexDefs().FindIndexForFields("Ordernr;ARTIKEL")->Name(), "IndexOrdernrArtikel");
  lines.SetIndexFieldNames("Ordernr;ARTIKEL");
  EXPECT_EQ(lines.IndexFieldNames(), "Ordernr;ARTIKEL");
}

TEST(TillDatabase, AnExistingFileIsLeftAlone) {
  TillDirectory till;
  // Comparing raw bytes catches any write to the file, not only its removal by the cleanup in
  // CreateTillDatabase.
  const std::vector<uint8_t> before = ::dud::testing::FileBytes(till.DatabaseFile());
  EXPECT_THROW(CreateTillDatabase(till.DatabaseFile()), std::runtime_error);
  EXPECT_EQ(::dud::testing::FileBytes(till.DatabaseFile()), before);
}

// The sub groups' Ids per main group, in stored order.
std::map<int, std::vector<int>> SubGroupIds(Reader& reader) {
  // For example, a row with IdHoofdgroep 2 and Id 3 appends 3 to subIds[2]; order within each list
  // is the table's stored order.
  std::map<int, std::vector<int>> subIds;
  dud::TDUDTable& subGroups = reader.Open("TSubgroep");
  for (subGroups.First(); !subGroups.Eof(); subGroups.Next())
    subIds[subGroups.FieldByName("IdHoofdgroep").AsInteger()].push_back(subGroups.FieldByName("Id").AsInteger());
  return subIds;
}

std::set<double> VatRates(Reader& reader) {
  // A set collapses equal rates, so codes 21, 12, 6 and 0 give exactly {0, 6, 12, 21}, compared as
  // exact doubles.
  std::set<double> rates;
  dud::TDUDTable& vat = reader.Open("TBtw");
  for (vat.First(); !vat.Eof(); vat.Next()) rates.insert(vat.FieldByName("Percentage").AsFloat());
  return rates;
}

// Main groups 1 to 6, each with sub group Ids 1 to 6 in that order.
const std::map<int, std::vector<int>> kSixBySix = {{1, {1, 2, 3, 4, 5, 6}}, {2, {1, 2, 3, 4, 5, 6}},
                                                   {3, {1, 2, 3, 4, 5, 6}}, {4, {1, 2, 3, 4, 5, 6}},
                                                   {5, {1, 2, 3, 4, 5, 6}}, {6, {1, 2, 3, 4, 5, 6}}};

// A new café's database holds what the settings screen cannot add: the sales screen's six main
// groups of six sub groups, for renaming, and the VAT codes. The rest is the owner's to enter.
TEST(TillDatabase, StarterDataHoldsTheGroupsAndVatCodes) {
  TillDirectory till(false);
  FillStarterData(till.DatabaseFile());
  Reader reader(till.DatabaseFile());
  dud::TDUDTable& mainGroups = reader.Open("THoofdgroep");
  EXPECT_EQ(mainGroups.RecordCount(), 6);
  // Last moves to the final record in the table's order, where the sixth generated name must be.
  mainGroups.Last();
  EXPECT_EQ(mainGroups.FieldByName("Naam").AsString(), "Hoofdgroep 6");
  EXPECT_EQ(SubGroupIds(reader), kSixBySix);
  EXPECT_EQ(VatRates(reader), (std::set<double>{0, 6, 12, 21}));
  // TTicketopties is one of the till's own tables and holds its single row of receipt options.
  EXPECT_EQ(reader.Open("TTicketopties").RecordCount(), 1);
  for (const char* empty : {"Tverkopers", "TParts", "TZone", "TTafels", "TDoel", "TTeksten", "TDefault"})
    EXPECT_TRUE(reader.Open(empty).IsEmpty()) << empty;
}

TEST(TillDatabase, DemoDataFitsTheSalesScreen) {
  TillDirectory till;
  Reader reader(till.DatabaseFile());
  EXPECT_EQ(reader.Open("Tverkopers").RecordCount(), 4);

  std::map<std::string, std::string> vatTypes;
  dud::TDUDTable& vat = reader.Open("TBtw");
  for (vat.First(); !vat.Eof(); vat.Next())
    vatTypes[vat.FieldByName("Nummer").AsString()] = vat.FieldByName("Type").AsString();
  EXPECT_EQ(VatRates(reader), (std::set<double>{0, 6, 12, 21}));
  // The map is keyed by Nummer, so a duplicated VAT number would be counted once.
  EXPECT_EQ(std::count_if(vatTypes.begin(), vatTypes.end(), [](const auto& v) { return v.second == "E"; }), 2);

  // Zones with tables.
  std::set<int> zones, zonesWithTables;
  dud::TDUDTable& zone = reader.Open("TZone");
  for (zone.First(); !zone.Eof(); zone.Next()) zones.insert(zone.FieldByName("ID").AsInteger());
  dud::TDUDTable& tables = reader.Open("TTafels");
  for (tables.First(); !tables.Eof(); tables.Next()) zonesWithTables.insert(tables.FieldByName("ZONES").AsInteger());
  EXPECT_GE(zones.size(), 3u);
  // Equality holds only when every zone has at least one table and no table names a zone missing
  // from TZone.
  EXPECT_EQ(zonesWithTables, zones);

  // Six main groups; the sub groups of each carry the Ids 1, 2, ... in stored order.
  dud::TDUDTable& mainGroups = reader.Open("THoofdgroep");
  EXPECT_EQ(mainGroups.RecordCount(), 6);
  const std::map<int, std::vector<int>> subIds = SubGroupIds(reader);
  EXPECT_EQ(subIds, kSixBySix);

  // Every article lies in an existing sub group, has a price and a known VAT code; every main group sells.
  std::set<int> groupsWithArticles;
  dud::TDUDTable& parts = reader.Open("TParts");
  for (parts.First(); !parts.Eof(); parts.Next()) {
    const int group = parts.FieldByName("Groep").AsInteger();
    const int sub = parts.FieldByName("Subgroep").AsInteger();
    // The bounds 1 to 6 hold only because subIds was checked equal to kSixBySix above.
    EXPECT_TRUE(subIds.contains(group) && sub >= 1 && sub <= 6) << parts.FieldByName("Nummer").AsString();
    EXPECT_FALSE(parts.FieldByName("Verkprijs").IsNull());
    EXPECT_TRUE(vatTypes.contains(parts.FieldByName("Btw").AsString())) << parts.FieldByName("Nummer").AsString();
    groupsWithArticles.insert(group);
  }
  // Six distinct groups among the articles means each of the six main groups has something to
  // sell.
  EXPECT_EQ(groupsWithArticles.size(), 6u);

  dud::TDUDTable& shop = reader.Open("TDefault");
  EXPECT_EQ(shop.RecordCount(), 1);
  EXPECT_FALSE(shop.FieldByName("Paswoord").AsString().empty());
  EXPECT_TRUE(vatTypes.contains(shop.FieldByName("BtwArtikelen").AsString()));
  EXPECT_GT(reader.Open("TDoel").RecordCount(), 0);
  EXPECT_GT(reader.Open("TTeksten").RecordCount(), 0);
}

}  // namespace
}  // namespace till
