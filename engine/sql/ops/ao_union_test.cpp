// Set operations over base tables: UNION, INTERSECT and EXCEPT with and without ALL over
// duplicates and NULLs, pairing by position and by name, columns that cannot be compared, and
// the checks of the pairing.
#include "engine/sql/ops/ao_union.h"

#include <algorithm>
#include <functional>

#include "engine/sql/ops/ao_table.h"
#include "engine/sql/ops/ao_test_fixture.h"

namespace dud::testing {
namespace {

// Sorts the rows as lists of strings, so results whose order depends on the operation can be
// compared.
Rows Sorted(Rows rows) {
  std::ranges::sort(rows);
  return rows;
}

class AOUnionTest : public OperatorTest {
 protected:
  // A holds (1,a) three times, (NULL,n) twice, and (2,b) and (3,c) once each; B holds (1,a) and
  // (2,b) twice each, and (4,d) and (NULL,n) once. S has size 5 in A and 10 in B.
  AOUnionTest() {
    const db::Variant null = db::Null{};
    MakeTable("A", {TDUDFieldDef("N", aftInteger), TDUDFieldDef("S", aftString, 5)},
              {{1, std::string("a")},
               {3, std::string("c")},
               {1, std::string("a")},
               {null, std::string("n")},
               {2, std::string("b")},
               {1, std::string("a")},
               {null, std::string("n")}});
    MakeTable("B", {TDUDFieldDef("N", aftInteger), TDUDFieldDef("S", aftString, 10)},
              {{2, std::string("b")},
               {1, std::string("a")},
               {4, std::string("d")},
               {null, std::string("n")},
               {2, std::string("b")},
               {1, std::string("a")}});
  }
  std::unique_ptr<TDUDAOTable> Table(const std::string& name) {
    return std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named(name), name);
  }
  std::unique_ptr<TDUDAOUnion> SetOperation(const std::string& left, const std::string& right, int kind,
                                            bool all, bool corresponding = false,
                                            const TDUDFields& names = {}) {
    return std::make_unique<TDUDAOUnion>(Table(left), Table(right), kind, all, corresponding, names);
  }
};

TEST_P(AOUnionTest, EveryOperationWithAndWithoutAll) {
  const struct {
    int kind;
    bool all;
    Rows rows;
  } cases[] = {
      {soUnion, false, {{"1", "a"}, {"2", "b"}, {"3", "c"}, {"4", "d"}, {"NULL", "n"}}},
      {soUnion,
       true,
       {{"1", "a"},
        {"1", "a"},
        {"1", "a"},
        {"1", "a"},
        {"1", "a"},
        {"2", "b"},
        {"2", "b"},
        {"2", "b"},
        {"3", "c"},
        {"4", "d"},
        {"NULL", "n"},
        {"NULL", "n"},
        {"NULL", "n"}}},
      // NULLs are equal to each other here.
      {soIntersect, false, {{"1", "a"}, {"2", "b"}, {"NULL", "n"}}},
      // With ALL a row shows as often as on the side that has it less often.
      {soIntersect, true, {{"1", "a"}, {"1", "a"}, {"2", "b"}, {"NULL", "n"}}},
      {soExcept, false, {{"3", "c"}}},
      // With ALL each right row takes away one equal left row.
      {soExcept, true, {{"1", "a"}, {"3", "c"}, {"NULL", "n"}}},
  };
  // Worked counts: UNION ALL gives 7 + 6 = 13 rows. INTERSECT ALL gives (1,a) min(3,2) = 2 times
  // and (2,b) and (NULL,n) once each. EXCEPT ALL gives (1,a) 3 - 2 = 1 time, (NULL,n) 2 - 1 = 1
  // time and (3,c) once, while (2,b) has 1 - 2, which leaves none.
  for (const auto& c : cases) {
    auto operation = SetOperation("A", "B", c.kind, c.all);
    operation->Open();
    EXPECT_EQ(Sorted(RowsOf(*operation)), Sorted(c.rows)) << c.kind << (c.all ? " ALL" : "");
  }
  // The other way round, EXCEPT keeps what only the right table had.
  auto reversed = SetOperation("B", "A", soExcept, false);
  reversed->Open();
  // Here the single expected row needs no sorting.
  EXPECT_EQ(RowsOf(*reversed), (Rows{{"4", "d"}}));
}

TEST_P(AOUnionTest, ResultColumnsTakeTheLeftNameAndTypeAndTheLargerSize) {
  // S takes A's name and type and the size of B's S, 10 rather than 5.
  auto operation = SetOperation("A", "B", soUnion, true);
  EXPECT_EQ(operation->Column(1).ShownName(), "S");
  EXPECT_EQ(operation->ColumnType(1), aftString);
  EXPECT_EQ(operation->ColumnSize(1), 10);
}

TEST_P(AOUnionTest, CorrespondingPairsColumnsByName) {
  MakeTable("C",
            {TDUDFieldDef("Q", aftInteger), TDUDFieldDef("S", aftString, 3), TDUDFieldDef("N", aftInteger)},
            {{7, std::string("c"), 3}, {8, std::string("x"), 9}});
  // All common names, in the left input's order.
  auto common = SetOperation("A", "C", soIntersect, false, true);
  common->Open();
  EXPECT_EQ(RowsOf(*common), (Rows{{"3", "c"}}));

  TDUDFields listed = {{"", "n", ""}};
  // The listed "n" matches N ignoring case; C's N values are 3 and 9, and neither is among B's, so
  // both remain.
  auto byList = SetOperation("C", "B", soExcept, false, true, listed);
  byList->Open();
  EXPECT_EQ(byList->VisibleColumns().size(), 1u);
  EXPECT_EQ(Sorted(RowsOf(*byList)), (Rows{{"3"}, {"9"}}));
}

TEST_P(AOUnionTest, ColumnsThatCannotBeComparedAreLeftOutWhereRowsAreCompared) {
  MakeTable("P", {TDUDFieldDef("N", aftInteger), TDUDFieldDef("X", aftBlob)},
            {{1, std::string("one")}, {1, std::string("uno")}});
  // The blob pair is dropped, so the one result column is N, and the rows (1,one) and (1,uno) are
  // equal on it.
  auto distinct = SetOperation("P", "P", soUnion, false);
  distinct->Open();
  EXPECT_EQ(RowsOf(*distinct), (Rows{{"1"}}));

  auto all = SetOperation("P", "P", soUnion, true);
  all->Open();
  // UNION ALL keeps the blob column and every row: 2 + 2 = 4.
  EXPECT_EQ(all->VisibleColumns().size(), 2u);
  EXPECT_EQ(all->ColumnType(1), aftBlob);
  EXPECT_EQ(all->RecordCount(), 4);
}

TEST_P(AOUnionTest, ThePairingIsChecked) {
  // P is made fresh here with only a blob column.
  MakeTable("P", {TDUDFieldDef("X", aftBlob)}, {});
  MakeTable("W", {TDUDFieldDef("L", aftLogical)}, {{true}});
  MakeTable("V", {TDUDFieldDef("C", aftCurrency)}, {{1.5}});
  TDUDFields missing = {{"", "q", ""}};
  const struct {
    std::function<void()> action;
    const char* error;
  } cases[] = {
      {[&] { SetOperation("A", "B", 7, false); }, "Invalid union type = 7"},
      {[&] { SetOperation("A", "W", soUnion, true); }, "different lists length. L1 = 2, L2 = 1"},
      {[&] { SetOperation("A", "B", soUnion, false, true, missing); }, "Cannot find field q"},
      {[&] { SetOperation("P", "P", soIntersect, false); }, "Empty field list, item count = 1"},
      {[&] { SetOperation("A", "P", soUnion, false, true); }, "Empty field list, item count = 0"},
      {[&] { SetOperation("W", "V", soUnion, false)->Open(); }, "Cannot compare values for fields: L, C"},
  };
  // Each expected message only has to appear within the raised error's text.
  for (const auto& c : cases) EXPECT_NE(ErrorOf(c.action).find(c.error), std::string::npos) << c.error;
}

INSTANTIATE_TEST_SUITE_P(Storages, AOUnionTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
