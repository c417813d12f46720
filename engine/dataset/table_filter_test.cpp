// Filter texts of a table dataset (Filter, Filtered, FilterOptions) alone, with OnFilterRecord and
// in FindFirst / FindNext, in a database file and in the in-memory database.
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/dataset/table_dataset.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/table_driver.h"
#include "platform/db/application_exceptions.h"
#include "platform/db/field.h"

namespace dud {
namespace {

using testing::Defs;
using testing::ErrorOf;
using testing::Storage;
using Names = std::vector<std::string>;

class TableFilterTest : public ::testing::TestWithParam<Storage> {
 protected:
  TableFilterTest() {
    TDUDLocalCursor(*testDb.database.EngineSession(), testDb.Named("ARTIKEL"))
        .CreateTable(Defs({TDUDFieldDef("Naam", aftString, 30), TDUDFieldDef("Groep", aftInteger)}), {}, {});
    articles.SetName("TArtikel");
    articles.SetDatabaseName(testDb.Name());
    articles.SetTableName(testDb.Named("ARTIKEL"));
    articles.Open();
    for (const auto& [name, group] : std::vector<std::pair<const char*, int>>{
             {"Abdij", 2}, {"Cola", 1}, {"bier", 2}, {"Aardbei", 2}, {"Water", 1}, {"Abricot", 3}, {"Cider", 2}}) {
      articles.Append();
      articles.FieldByName("Naam").SetAsString(name);
      articles.FieldByName("Groep").SetAsInteger(group);
      articles.Post();
    }
  }
  ~TableFilterTest() override { articles.Close(); }

  std::string Name() { return articles.FieldByName("Naam").AsString(); }
  Names Forward() {
    Names names;
    for (articles.First(); !articles.Eof(); articles.Next()) names.push_back(Name());
    return names;
  }
  Names Backward() {
    Names names;
    for (articles.Last(); !articles.Bof(); articles.Prior()) names.push_back(Name());
    return names;
  }

  testing::TestDatabase testDb{GetParam(), "DbFilter"};
  TDUDTable articles;
};

TEST_P(TableFilterTest, AFilterTextShowsOnlyTheRecordsItHoldsFor) {
  articles.SetFilter("Groep = 2 and Naam > 'B'");
  EXPECT_EQ(articles.RecordCount(), 7);  // not Filtered yet
  articles.SetFiltered(true);
  EXPECT_EQ(articles.RecordCount(), 2);
  EXPECT_EQ(Forward(), (Names{"bier", "Cider"}));
  EXPECT_EQ(Backward(), (Names{"Cider", "bier"}));
  articles.First();
  EXPECT_EQ(Name(), "bier");
  articles.Last();
  EXPECT_EQ(Name(), "Cider");

  // A new text on a filtered dataset applies at once.
  articles.SetFilter("Groep <> 2");
  EXPECT_EQ(Forward(), (Names{"Cola", "Water", "Abricot"}));
  articles.SetFiltered(false);
  EXPECT_EQ(articles.RecordCount(), 7);
}

TEST_P(TableFilterTest, FilterOptions) {
  articles.SetFilter("Naam = 'Ab*'");
  articles.SetFiltered(true);
  EXPECT_EQ(Forward(), (Names{"Abdij", "Abricot"}));  // partial compare is on by default

  db::TFilterOptions options;
  options.noPartialCompare = true;
  articles.SetFilterOptions(options);
  EXPECT_EQ(articles.RecordCount(), 0);

  articles.SetFilter("Naam < 'b'");
  EXPECT_EQ(Forward(), (Names{"Abdij", "Aardbei", "Abricot"}));
  options = {};
  options.caseInsensitive = true;
  articles.SetFilterOptions(options);
  articles.SetFilter("naam = 'BIER' or Naam = 'c*'");
  EXPECT_EQ(Forward(), (Names{"Cola", "bier", "Cider"}));
}

// A filter nested deeper than the SQL readers allow is refused with their coded error (and leaves
// the dataset unfiltered), not a crash; one within the limit filters.
TEST_P(TableFilterTest, ADeeplyNestedFilterIsACodedError) {
  const auto nested = [](int levels) {
    return std::string(levels, '(') + "Groep = 1" + std::string(levels, ')');
  };
  articles.SetFilter(nested(200));
  articles.SetFiltered(true);
  EXPECT_EQ(Forward(), (Names{"Cola", "Water"}));
  articles.SetFiltered(false);
  EXPECT_EQ(testing::CodeOf([&] { articles.SetFilter(nested(20000)); articles.SetFiltered(true); }), 30995);
  articles.SetFiltered(false);
  EXPECT_EQ(articles.RecordCount(), 7);
}

TEST_P(TableFilterTest, TheTextAndOnFilterRecordMustBothAccept) {
  int asked = 0;
  articles.OnFilterRecord = [&asked](db::TDataSet& data, bool& accept) {
    ++asked;
    accept = data.FieldByName("Naam").AsString().size() > 4;
  };
  articles.SetFilter("Groep = 2");
  articles.SetFiltered(true);
  EXPECT_EQ(Forward(), (Names{"Abdij", "Aardbei", "Cider"}));
  EXPECT_GT(asked, 0);
  // The handler sees only the records the text lets through.
  asked = 0;
  articles.SetFilter("Groep = 9");
  EXPECT_EQ(articles.RecordCount(), 0);
  EXPECT_EQ(asked, 0);
  articles.SetFilter("");
  EXPECT_EQ(Forward(), (Names{"Abdij", "Aardbei", "Water", "Abricot", "Cider"}));
}

// A failing OnFilterRecord handler ends neither the open nor the reading: its exception goes to
// the application's exception handler, and the record is decided as the handler left it.
TEST_P(TableFilterTest, AFailingFilterHandlerGoesToTheApplication) {
  std::vector<std::string> shown;
  const db::TApplicationExceptionHandler previous = db::SetApplicationExceptionHandler([&shown] {
    try {
      throw;
    } catch (const std::exception& e) {
      shown.push_back(e.what());
    }
  });
  articles.Close();
  articles.OnFilterRecord = [](db::TDataSet& data, bool& accept) {
    const std::string name = data.FieldByName("Naam").AsString();
    accept = name.starts_with('C');
    if (name == "Cola" || name == "Water") throw std::runtime_error("kapot: " + name);
  };
  articles.SetFiltered(true);
  articles.Open();
  EXPECT_EQ(Forward(), (Names{"Cola", "Cider"}));
  EXPECT_EQ(articles.RecordCount(), 2);
  EXPECT_EQ(shown.empty() ? "" : shown.front(), "kapot: Cola");
  EXPECT_NE(std::ranges::find(shown, "kapot: Water"), shown.end());
  db::SetApplicationExceptionHandler(previous);
}

TEST_P(TableFilterTest, ABadTextRaisesAndLeavesTheDatasetUnfiltered) {
  articles.SetFilter("Groep = = 2");
  EXPECT_NE(ErrorOf([&] { articles.SetFiltered(true); }).find("Boolean expression expected, but 'Groep' found"),
            std::string::npos);
  EXPECT_FALSE(articles.Filtered());
  EXPECT_EQ(articles.RecordCount(), 7);

  articles.SetFilter("Prijs > 2");
  EXPECT_NE(ErrorOf([&] { articles.SetFiltered(true); }).find("Field 'Prijs' not found"), std::string::npos);
  EXPECT_FALSE(articles.Filtered());

  articles.SetFilter("Groep = :groep");
  EXPECT_NE(ErrorOf([&] { articles.SetFiltered(true); }).find("Error parsing parameter 'groep'"), std::string::npos);
  EXPECT_EQ(articles.RecordCount(), 7);

  // A bad text replacing a good one drops the old condition with it.
  articles.SetFilter("Groep = 1");
  articles.SetFiltered(true);
  EXPECT_EQ(articles.RecordCount(), 2);
  EXPECT_NE(ErrorOf([&] { articles.SetFilter("Groep ="); }), "");
  EXPECT_EQ(articles.RecordCount(), 7);
}

TEST_P(TableFilterTest, FindFirstAndFindNextUseTheTextWhileNotFiltered) {
  articles.SetFilter("Groep = 1");
  EXPECT_TRUE(articles.FindFirst());
  EXPECT_EQ(Name(), "Cola");
  EXPECT_TRUE(articles.FindNext());
  EXPECT_EQ(Name(), "Water");
  EXPECT_FALSE(articles.FindNext());
  EXPECT_TRUE(articles.FindLast());
  EXPECT_EQ(Name(), "Water");
  EXPECT_TRUE(articles.FindPrior());
  EXPECT_EQ(Name(), "Cola");
  // The search leaves the dataset as unfiltered as it found it.
  EXPECT_FALSE(articles.Filtered());
  EXPECT_EQ(articles.RecordCount(), 7);
  EXPECT_EQ(Forward().size(), 7u);
}

INSTANTIATE_TEST_SUITE_P(Storages, TableFilterTest, ::testing::Values(Storage::Disk, Storage::Memory),
                         [](const auto& info) { return info.param == Storage::Disk ? "Disk" : "Memory"; });

}  // namespace
}  // namespace dud
