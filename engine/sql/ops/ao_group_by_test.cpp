// Grouping over a base table: groups in group-column order with NULLs as one group, aggregates and
// HAVING per group, the single group without GROUP BY, and the checks of the select list.
#include "engine/sql/ops/ao_group_by.h"

#include "engine/sql/ops/ao_table.h"
#include "engine/sql/ops/ao_test_fixture.h"

namespace dud::testing {
namespace {

class AOGroupByTest : public OperatorTest {
 protected:
  AOGroupByTest() {
    MakeTable("T",
              {TDUDFieldDef("G", aftString, 5), TDUDFieldDef("N", aftInteger), TDUDFieldDef("H", aftInteger)},
              {{std::string("b"), 1, 0},
               {db::Null{}, 10, 0},
               {std::string("a"), 2, 0},
               {std::string("b"), 3, 1},
               {db::Null{}, db::Null{}, 0},
               {std::string("a"), 4, 0}});
  }
  std::unique_ptr<TDUDAO> Table(const char* filter = nullptr) {
    auto table = std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named("T"), "t");
    if (filter != nullptr) table->AddFilter(Condition(filter));
    return table;
  }
  static std::vector<TDUDSelectItem> Items(std::initializer_list<const char*> items) {
    std::vector<TDUDSelectItem> list;
    for (const char* sql : items) list.push_back({Value(sql), ""});
    return list;
  }
  static TDUDFields Group(std::initializer_list<const char*> columns) {
    TDUDFields fields;
    for (const char* column : columns) fields.push_back({"", column, ""});
    return fields;
  }
};

TEST_P(AOGroupByTest, OneRowPerGroupInGroupOrder) {
  TDUDAOGroupBy grouping(Table(), Items({"g", "count(*)", "count(n)", "sum(n)", "max(n) - min(n)"}),
                         Group({"G"}), nullptr);
  grouping.Open();
  EXPECT_TRUE(grouping.Materialized());
  EXPECT_EQ(RowsOf(grouping),
            (Rows{{"NULL", "2", "1", "10", "0"}, {"a", "2", "2", "6", "2"}, {"b", "2", "2", "4", "2"}}));
}

TEST_P(AOGroupByTest, HavingAndGroupColumnsInExpressions) {
  TDUDAOGroupBy grouping(Table(), Items({"g || '!'", "sum(n) + 1"}), Group({"g"}), Condition("sum(h) = 0"));
  grouping.Open();
  EXPECT_EQ(RowsOf(grouping), (Rows{{"!", "11"}, {"a!", "7"}}));  // concatenation skips a NULL

  // Two group columns: groups are runs equal in both.
  TDUDAOGroupBy pairs(Table("g is not null"), Items({"g", "h", "count(*)"}), Group({"g", "h"}), nullptr);
  pairs.Open();
  EXPECT_EQ(RowsOf(pairs), (Rows{{"a", "0", "2"}, {"b", "0", "1"}, {"b", "1", "1"}}));
}

TEST_P(AOGroupByTest, WithoutGroupByTheWholeInputIsOneRow) {
  const struct {
    const char* filter;
    Rows rows;
  } cases[] = {
      {"n > 0", {{"5", "20", "10"}}},
      // An empty input still yields its one row: COUNT is 0, the other aggregates NULL.
      {"n > 100", {{"0", "NULL", "NULL"}}},
  };
  for (const auto& c : cases) {
    TDUDAOGroupBy grouping(Table(c.filter), Items({"count(*)", "sum(n)", "max(n)"}), {}, nullptr);
    grouping.Open();
    EXPECT_EQ(RowsOf(grouping), c.rows) << c.filter;
  }
  // HAVING can reject the only row.
  TDUDAOGroupBy rejected(Table(), Items({"count(*)"}), {}, Condition("count(*) > 100"));
  rejected.Open();
  EXPECT_EQ(rejected.RecordCount(), 0);
}

TEST_P(AOGroupByTest, TheListsAreChecked) {
  const struct {
    std::vector<const char*> items;
    std::vector<const char*> group;
    const char* error;
  } cases[] = {
      {{"g", "count(*)"}, {}, "Field is not included in GROUP BY list. Table name = '', Field name = 'g'"},
      {{"n", "count(*)"}, {"g"}, "Field is not included in GROUP BY list"},
      {{"q"}, {"g"}, "Cannot find field q in table"},
      {{"n + 1"}, {"g"}, "cannot be used with GROUP BY"},
      {{"count(*)"},
       {"nope"},
       "Invalid field for GROUP BY. Table name = '', FieldName = 'nope', i = 0, FieldExists = 0"},
  };
  for (const auto& c : cases) {
    std::vector<TDUDSelectItem> items;
    for (const char* item : c.items) items.push_back({Value(item), ""});
    TDUDFields group;
    for (const char* column : c.group) group.push_back({"", column, ""});
    EXPECT_NE(ErrorOf([&] { TDUDAOGroupBy(Table(), std::move(items), group, nullptr); }).find(c.error),
              std::string::npos)
        << c.error;
  }
}

// Groups kept in memory are found by the comparison, not by the bytes of their key: 0 and -0 are
// one group, and so are long texts that differ only after the twentieth character wherever they
// lie in the input (a temporary index keeps only twenty characters of a key, so sorted runs split
// such a group). Every group gathers its own DISTINCT values.
TEST_P(AOGroupByTest, KeysThatCompareEqualFormOneGroup) {
  const std::string longer = "abcdefghijklmnopqrstuvwxyz-";
  MakeTable("K", {TDUDFieldDef("F", aftFloat), TDUDFieldDef("S", aftString, 40), TDUDFieldDef("N", aftInteger)},
            {{0.0, longer + "1", 1},
             {-0.0, longer + "2", 1},
             {1.5, longer + "1", 2},
             {0.0, longer + "2", 2},
             {1.5, longer + "1", 2}});
  const auto keyed = [&] { return std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named("K"), "k"); };
  TDUDAOGroupBy byNumber(keyed(), Items({"f", "count(*)", "count(distinct n)"}), Group({"F"}), nullptr);
  byNumber.Open();
  EXPECT_EQ(RowsOf(byNumber), (Rows{{"0", "3", "2"}, {"1.5", "2", "1"}}));
  TDUDAOGroupBy byText(keyed(), Items({"s", "count(*)", "sum(distinct n)"}), Group({"S"}), nullptr);
  byText.Open();
  EXPECT_EQ(RowsOf(byText), (Rows{{longer + "1", "3", "3"}, {longer + "2", "2", "3"}}));
  EXPECT_NE(byText.Plan().find("groups kept in memory"), std::string::npos) << byText.Plan();
}

// Past the limit of groups kept in memory the input is sorted and read in runs: the same groups,
// in the same order.
TEST_P(AOGroupByTest, TooManyGroupsAreFormedFromTheSortedInput) {
  constexpr int kKeys = static_cast<int>(TDUDAOGroupBy::kHashedGroupLimit) + 2;
  std::vector<std::vector<db::Variant>> rows;
  for (int i = 0; i < kKeys; ++i) rows.push_back({(i * 7919) % kKeys, i % 3});
  rows.push_back({kKeys - 1, 5});
  MakeTable("M", {TDUDFieldDef("K", aftInteger), TDUDFieldDef("N", aftInteger)}, rows);
  TDUDAOGroupBy grouping(std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named("M"), "m"),
                         Items({"k", "count(*)", "sum(n)"}), Group({"K"}), nullptr);
  grouping.Open();
  const Rows result = RowsOf(grouping);
  ASSERT_EQ(result.size(), static_cast<size_t>(kKeys));
  for (int k = 0; k < kKeys; ++k) ASSERT_EQ(result[static_cast<size_t>(k)][0], std::to_string(k));
  EXPECT_EQ(result.back(), (std::vector<std::string>{std::to_string(kKeys - 1), "2", "6"}));
  EXPECT_EQ(grouping.Plan().find("groups kept in memory"), std::string::npos) << grouping.Plan();
}

INSTANTIATE_TEST_SUITE_P(Storages, AOGroupByTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
