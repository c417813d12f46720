// The base-table operator: columns, select list, filters through the storage's search, sorting by
// a temporary index, and tables that cannot be opened.
#include "engine/sql/ops/ao_table.h"

#include "engine/sql/ops/ao_test_fixture.h"

namespace dud::testing {
namespace {

// The rows hold a duplicate a = 1, a NULL b in row 3, a NULL s in row 5, and "Apple" and "apple"
// for the case order.
class AOTableTest : public OperatorTest {
 protected:
  AOTableTest() {
    MakeTable(
        "T", {TDUDFieldDef("A", aftInteger), TDUDFieldDef("B", aftInteger), TDUDFieldDef("S", aftString, 10)},
        {{1, 5, std::string("pear")},
         {2, 2, std::string("Apple")},
         {3, db::Null{}, std::string("apple")},
         {1, 2, std::string("fig")},
         {4, 7, db::Null{}}});
  }
  std::unique_ptr<TDUDAOTable> Table() {
    return std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named("T"), "t");
  }
};

TEST_P(AOTableTest, ReadsEveryColumnOrTheSelectedOnesInTheirOrder) {
  auto all = Table();
  all->Open();
  EXPECT_EQ(all->RecordCount(), 5);
  // An unfiltered, unsorted table is not copied into a temporary table.
  EXPECT_FALSE(all->Materialized());
  EXPECT_EQ(RowsOf(*all).at(2), (std::vector<std::string>{"3", "NULL", "apple"}));

  auto some = Table();
  // The names match columns ignoring case and set the visible order: S (column 2), then A (column
  // 0).
  some->SetSelectList({"s", "A"});
  some->Open();
  EXPECT_EQ(some->VisibleColumns(), (std::vector<int>{2, 0}));
  EXPECT_EQ(RowsOf(*some).front(), (std::vector<std::string>{"pear", "1"}));
  // Hidden columns stay findable for column references, qualified by the alias.
  EXPECT_EQ(some->FindColumns("T", "b"), (std::vector<int>{1}));
  // "T" matched the alias "t" above, but a qualifier naming neither finds nothing.
  EXPECT_TRUE(some->FindColumns("other", "b").empty());
  // Type and size are looked up by column index, whatever the visible order.
  EXPECT_EQ(some->ColumnType(2), aftString);
  EXPECT_EQ(some->ColumnSize(2), 10);
}

TEST_P(AOTableTest, FiltersThroughTheDataset) {
  const struct {
    const char* condition;
    Rows rows;
  } cases[] = {
      // OR cannot use an index: the whole table is read and tested.
      {"a = 1 or b = 2", {{"1", "pear"}, {"2", "Apple"}, {"1", "fig"}}},
      {"a = 1 and b = 2", {{"1", "fig"}}},
      {"b is null", {{"3", "apple"}}},
      // Strings compare in the locale's order; NULL passes no comparison with a number.
      {"s > 'a'", {{"1", "pear"}, {"2", "Apple"}, {"3", "apple"}, {"1", "fig"}}},
      {"b <> 2", {{"1", "pear"}, {"4", "NULL"}}},
      {"a > 9", {}},
  };
  for (const auto& c : cases) {
    auto table = Table();
    table->SetSelectList({"A", "S"});
    table->AddFilter(Condition(c.condition));
    table->Open();
    EXPECT_EQ(RowsOf(*table), c.rows) << c.condition;
    // RecordCount counts the rows that pass the filter, not the table's five.
    EXPECT_EQ(table->RecordCount(), static_cast<int64_t>(c.rows.size())) << c.condition;
  }
}

TEST_P(AOTableTest, ConjunctsAddedSeparatelyAllHold) {
  auto table = Table();
  table->SetSelectList({"S"});
  // The two filters must both hold: a < 3 keeps rows 1, 2 and 4, and b = 2 then keeps rows 2 and
  // 4.
  table->AddFilter(Condition("a < 3"));
  table->AddFilter(Condition("b = 2"));
  table->Open();
  EXPECT_EQ(RowsOf(*table), (Rows{{"Apple"}, {"fig"}}));
}

TEST_P(AOTableTest, SortsByATemporaryIndex) {
  auto table = Table();
  table->SetSelectList({"A", "S"});
  table->SetSortSpecification({{"a", true, false}, {"S", false, false}});
  table->Open();
  // The two a = 1 rows are ordered by S, so fig comes before pear.
  EXPECT_EQ(RowsOf(*table),
            (Rows{{"4", "NULL"}, {"3", "apple"}, {"2", "Apple"}, {"1", "fig"}, {"1", "pear"}}));

  // The locale's case-sensitive order: a lower-case letter before its capital.
  auto byText = Table();
  byText->SetSelectList({"S"});
  // The NULL s row is filtered out, so only the four strings are ordered.
  byText->AddFilter(Condition("s is not null"));
  byText->SetSortSpecification({{"S", false, false}});
  byText->Open();
  EXPECT_EQ(RowsOf(*byText), (Rows{{"apple"}, {"Apple"}, {"fig"}, {"pear"}}));
}

TEST_P(AOTableTest, ErrorsOfTheTableAndItsColumns) {
  EXPECT_NE(ErrorOf([&] {
              // The table is opened in the constructor, so an unknown table fails there.
              TDUDAOTable("", testDb.Name(), "NO_SUCH_TABLE");
            }).find("Cannot open table NO_SUCH_TABLE"),
            std::string::npos);

  auto table = Table();
  EXPECT_NE(ErrorOf([&] {
              // An unknown select-list name fails in SetSelectList itself, before Open.
              table->SetSelectList({"A", "Q"});
            }).find("Cannot find field Q"),
            std::string::npos);

  auto open = Table();
  open->Open();
  TDUDVariant value;
  open->First();
  EXPECT_NE(ErrorOf([&] {
              // Columns are numbered 0 to 2, so 3 is out of range.
              open->GetColumnValue(value, 3);
            }).find("Invalid field number - FieldNo = 3, FieldCount = 3"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Storages, AOTableTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
