// Joins over base tables: every join type with duplicate and NULL keys, the join condition,
// string keys, a comparison with a nested loop over random tables, and the checks of the column
// pairs.
#include "engine/sql/ops/ao_join.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <random>

#include "engine/sql/ops/ao_table.h"
#include "engine/sql/ops/ao_test_fixture.h"

namespace dud::testing {
namespace {

// Join output order depends on the sorts and on swaps, so results are compared sorted.
Rows Sorted(Rows rows) {
  std::ranges::sort(rows);
  return rows;
}

class AOJoinTest : public OperatorTest {
 protected:
  // Key 2 occurs twice on each side, giving four inner pairs. NULL keys match nothing, 4 exists
  // only on the left and 3 only on the right.
  AOJoinTest() {
    MakeTable("L", {TDUDFieldDef("K", aftInteger), TDUDFieldDef("S", aftString, 5)},
              {{1, std::string("a")},
               {2, std::string("b")},
               {2, std::string("c")},
               {db::Null{}, std::string("n")},
               {4, std::string("d")}});
    MakeTable("R", {TDUDFieldDef("K", aftInteger), TDUDFieldDef("S", aftString, 5)},
              {{2, std::string("x")},
               {3, std::string("z")},
               {2, std::string("y")},
               {db::Null{}, std::string("m")},
               {1, std::string("w")}});
  }
  std::unique_ptr<TDUDAOTable> Table(const std::string& name, const std::string& alias) {
    return std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named(name), alias);
  }
  // Each field gets only a table and a column name; the third part stays empty.
  static TDUDFields Columns(std::initializer_list<std::pair<const char*, const char*>> columns) {
    TDUDFields fields;
    for (auto [table, column] : columns) fields.push_back({table, column, ""});
    return fields;
  }
  std::unique_ptr<TDUDAOJoin> Join(TDUDJoinType type, const TDUDFields& left, const TDUDFields& right,
                                   const char* condition = nullptr) {
    // L is always the left input with alias l, and R the right with alias r.
    return std::make_unique<TDUDAOJoin>(Table("L", "l"), Table("R", "r"), type, left, right,
                                        condition != nullptr ? Condition(condition) : nullptr);
  }
};

TEST_P(AOJoinTest, EveryJoinTypeOnDuplicateAndNullKeys) {
  // Key 1 pairs once and key 2 pairs 2 × 2 = 4 times, giving five inner rows.
  const Rows inner = {{"1", "a", "1", "w"},
                      {"2", "b", "2", "x"},
                      {"2", "b", "2", "y"},
                      {"2", "c", "2", "x"},
                      {"2", "c", "2", "y"}};
  // Rows with a NULL key show up only as unmatched rows, never inside a pair.
  const Rows leftOnly = {{"4", "d", "NULL", "NULL"}, {"NULL", "n", "NULL", "NULL"}};
  const Rows rightOnly = {{"NULL", "NULL", "3", "z"}, {"NULL", "NULL", "NULL", "m"}};
  const auto plus = [](Rows a, const Rows& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  const struct {
    TDUDJoinType type;
    Rows rows;
  } cases[] = {
      {jtInner, inner},
      {jtLeft, plus(inner, leftOnly)},
      {jtRight, plus(inner, rightOnly)},
      {jtFull, plus(plus(inner, leftOnly), rightOnly)},
  };
  for (const auto& c : cases) {
    auto join = Join(c.type, Columns({{"l", "k"}}), Columns({{"r", "k"}}));
    join->Open();
    // Opening a join yields a materialized result here.
    EXPECT_TRUE(join->Materialized());
    EXPECT_EQ(Sorted(RowsOf(*join)), Sorted(c.rows)) << c.type;
  }
}

TEST_P(AOJoinTest, ColumnsKeepTheirWrittenOrderAndTheirTables) {
  // The right input is the smaller one here, so an inner join lets it drive the merge.
  auto left = std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named("L"), "l");
  auto right = Table("R", "r");
  // The filter leaves R with its two k = 2 rows against L's five, so the inner join swaps the
  // sides.
  right->AddFilter(Condition("k = 2"));
  // A pair written the other way round is turned around.
  TDUDAOJoin join(std::move(left), std::move(right), jtInner, Columns({{"r", "k"}}), Columns({{"l", "k"}}),
                  nullptr);
  // The output columns are l.k, l.s, r.k, r.s, so r.s is at index 3.
  EXPECT_EQ(join.FindColumns("r", "s"), (std::vector<int>{3}));
  // An unqualified s is ambiguous and finds both columns.
  EXPECT_EQ(join.FindColumns("", "s").size(), 2u);
  EXPECT_EQ(join.Column(3).ShownName(), "S_1");  // the result table needs distinct names
  join.Open();
  // Despite the swap, each row lists the left columns first.
  EXPECT_EQ(Sorted(RowsOf(join)),
            (Rows{{"2", "b", "2", "x"}, {"2", "b", "2", "y"}, {"2", "c", "2", "x"}, {"2", "c", "2", "y"}}));
}

TEST_P(AOJoinTest, ConditionIsTestedOnEveryCandidatePair) {
  const struct {
    TDUDJoinType type;
    bool pairs;
    const char* condition;
    Rows rows;
  } cases[] = {
      // An outer join's own condition: a left row whose candidates all fail it keeps NULLs.
      {jtLeft,
       true,
       "r.s <> 'x'",
       {{"1", "a", "1", "w"},
        {"2", "b", "2", "y"},
        {"2", "c", "2", "y"},
        {"4", "d", "NULL", "NULL"},
        {"NULL", "n", "NULL", "NULL"}}},
      {jtRight,
       true,
       "l.s = 'b'",
       {{"2", "b", "2", "x"},
        {"2", "b", "2", "y"},
        {"NULL", "NULL", "1", "w"},
        {"NULL", "NULL", "3", "z"},
        {"NULL", "NULL", "NULL", "m"}}},
      // Without pairs every combination is a candidate.
      {jtInner,
       false,
       "l.k > r.k",
       {{"2", "b", "1", "w"},
        {"2", "c", "1", "w"},
        {"4", "d", "1", "w"},
        {"4", "d", "2", "x"},
        {"4", "d", "2", "y"},
        {"4", "d", "3", "z"}}},
  };
  // Without pairs, empty column lists are passed and only the condition selects rows.
  for (const auto& c : cases) {
    auto join = c.pairs ? Join(c.type, Columns({{"l", "k"}}), Columns({{"r", "k"}}), c.condition)
                        : Join(c.type, {}, {}, c.condition);
    join->Open();
    EXPECT_EQ(Sorted(RowsOf(*join)), Sorted(c.rows)) << c.condition;
  }
}

TEST_P(AOJoinTest, CrossJoinsYieldEveryCombination) {
  auto cross = Join(jtCross, {}, {});
  cross->Open();
  // 5 × 5 = 25, NULL-key rows included, since a cross join compares no keys.
  EXPECT_EQ(cross->RecordCount(), 25);

  // An empty side: no combination, but an outer join keeps the other side's rows.
  for (TDUDJoinType type : {jtCross, jtLeft}) {
    auto right = Table("R", "r");
    // No R row has k > 100, so the right side is empty.
    right->AddFilter(Condition("k > 100"));
    TDUDAOJoin join(Table("L", "l"), std::move(right), type, {}, {}, nullptr);
    join.Open();
    // CROSS yields nothing, while LEFT keeps all five L rows with NULLs.
    EXPECT_EQ(join.RecordCount(), type == jtCross ? 0 : 5) << type;
  }
}

TEST_P(AOJoinTest, StringKeysMatchCaseSensitively) {
  MakeTable(
      "A", {TDUDFieldDef("S", aftString, 5)},
      {{std::string("b")}, {std::string("A")}, {std::string("a")}, {std::string("B")}, {std::string("a")}});
  MakeTable("B", {TDUDFieldDef("S", aftString, 5)},
            {{std::string("a")}, {std::string("B")}, {std::string("c")}, {std::string("Ab")}});
  TDUDAOJoin join(Table("A", "x"), Table("B", "y"), jtInner, Columns({{"x", "s"}}), Columns({{"y", "s"}}),
                  nullptr);
  join.Open();
  // 'b', 'A' and 'Ab' match nothing. 'a' occurs twice in A and once in B, so it gives two rows.
  EXPECT_EQ(Sorted(RowsOf(join)), (Rows{{"B", "B"}, {"a", "a"}, {"a", "a"}}));
}

// Random tables of small keys and values, NULLs included, joined every way; the result must be
// what a nested loop over the two tables gives.
TEST_P(AOJoinTest, AgreesWithANestedLoopOnRandomTables) {
  using Value = std::optional<int>;
  using Contents = std::vector<std::pair<Value, Value>>;
  // The text form matches what RowsOf gives for NULLs.
  const auto text = [](Value v) { return v ? std::to_string(*v) : std::string("NULL"); };
  // A NULL on either side makes the condition false, as a SQL comparison with NULL is not true.
  const auto lessOrEqual = [](Value a, Value b) { return a && b && *a <= *b; };
  const struct {
    TDUDJoinType type;
    bool pairs;
    const char* condition;
  } cases[] = {
      {jtInner, true, nullptr},       {jtLeft, true, nullptr},      {jtRight, true, nullptr},
      {jtFull, true, nullptr},        {jtFull, true, "a.v <= b.v"}, {jtLeft, false, "a.v <= b.v"},
      {jtRight, false, "a.v <= b.v"}, {jtCross, false, nullptr},
  };
  // A fixed seed makes every run build the same tables.
  std::mt19937 random(20240611);
  for (int round = 0; round < 6; ++round) {
    const auto randomValue = [&]() -> Value {
      // Values 0 to 3 are kept, and the fifth outcome, 4, becomes NULL.
      const int v = static_cast<int>(random() % 5);
      return v == 4 ? std::nullopt : Value(v);
    };
    Contents tables[2];
    for (int t = 0; t < 2; ++t) {
      // 0 to 8 rows, so empty tables are covered.
      const size_t size = random() % 9;  // empty tables too
      std::vector<std::vector<db::Variant>> rows;
      for (size_t i = 0; i < size; ++i) {
        tables[t].push_back({randomValue(), randomValue()});
        const auto variant = [](Value v) { return v ? db::Variant(*v) : db::Variant(db::Null{}); };
        rows.push_back({variant(tables[t].back().first), variant(tables[t].back().second)});
      }
      // Each round gets its own table names, so a round never reuses an older table.
      MakeTable((t == 0 ? "A" : "B") + std::to_string(round),
                {TDUDFieldDef("K", aftInteger), TDUDFieldDef("V", aftInteger)}, rows);
    }
    for (const auto& c : cases) {
      Rows expected;
      std::vector<bool> rightMatched(tables[1].size());
      for (const auto& [lk, lv] : tables[0]) {
        bool matched = false;
        for (size_t j = 0; j < tables[1].size(); ++j) {
          const auto& [rk, rv] = tables[1][j];
          // Key pairs match only when both keys are non-NULL and equal.
          if (c.pairs && !(lk && rk && *lk == *rk)) continue;
          if (c.condition != nullptr && !lessOrEqual(lv, rv)) continue;
          // rightMatched records which right rows found a partner, so RIGHT and FULL can add the
          // rest afterward.
          matched = rightMatched[j] = true;
          expected.push_back({text(lk), text(lv), text(rk), text(rv)});
        }
        // A left row is padded only after every right row has been tried against it.
        if (!matched && (c.type == jtLeft || c.type == jtFull))
          expected.push_back({text(lk), text(lv), "NULL", "NULL"});
      }
      for (size_t j = 0; j < tables[1].size(); ++j)
        if (!rightMatched[j] && (c.type == jtRight || c.type == jtFull))
          expected.push_back({"NULL", "NULL", text(tables[1][j].first), text(tables[1][j].second)});

      const std::string round_ = std::to_string(round);
      TDUDAOJoin join(Table("A" + round_, "a"), Table("B" + round_, "b"), c.type,
                      c.pairs ? Columns({{"a", "k"}}) : TDUDFields{},
                      c.pairs ? Columns({{"b", "k"}}) : TDUDFields{},
                      c.condition != nullptr ? Condition(c.condition) : nullptr);
      join.Open();
      EXPECT_EQ(Sorted(RowsOf(join)), Sorted(expected))
          << "round " << round << ", type " << c.type << ", pairs " << c.pairs;
    }
  }
}

TEST_P(AOJoinTest, ThePairsAreChecked) {
  const struct {
    TDUDFields left, right;
    const char* error;
  } cases[] = {
      {Columns({{"l", "k"}, {"l", "s"}}), Columns({{"r", "k"}}), "different lists length. L1 = 2, L2 = 1"},
      {Columns({{"l", "q"}}), Columns({{"r", "k"}}),
       "Invalid field for join operation. Table name = 'l', FieldName = 'q', i = 0, FieldExists = 0"},
      {Columns({{"l", "k"}}), Columns({{"", "q"}}), "FieldName = 'q', i = 0, FieldExists = 0"},
      {Columns({{"l", "k"}}), Columns({{"l", "s"}}),
       "Both join fields are from the same table. Field1 = 'k', Field2 = 's', No1 = 0, No2 = 1."},
  };
  // Each case is checked by a substring of the raised message.
  for (const auto& c : cases)
    EXPECT_NE(ErrorOf([&] { Join(jtInner, c.left, c.right); }).find(c.error), std::string::npos) << c.error;

  // Keys whose types cannot be compared fail while merging.
  MakeTable("D", {TDUDFieldDef("K", aftBytes, 4)}, {{std::string("abcd")}});
  // The constructor accepts a bytes key against an integer key; the failure comes from Open, when
  // the merge first compares keys.
  TDUDAOJoin join(Table("L", "l"), Table("D", "d"), jtInner, Columns({{"l", "k"}}), Columns({{"d", "k"}}),
                  nullptr);
  EXPECT_NE(ErrorOf([&] { join.Open(); }).find("Cannot compare values for fields: K, K"), std::string::npos);
}

// Every test runs once with disk storage and once with memory storage.
INSTANTIATE_TEST_SUITE_P(Storages, AOJoinTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
