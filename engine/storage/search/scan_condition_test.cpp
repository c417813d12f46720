// Scan conditions and their merging. The merge is checked against a brute-force oracle: for every
// record of a small key space, the merged conditions must accept exactly the records the original
// ones accept, on a one- and a two-column index.
#include <gtest/gtest.h>

#include <random>

#include "engine/storage/search/scan_condition_merge.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::Defs;

// A copy made from a borrowing condition takes its own bytes: after the caller's buffer changes
// from 1 to 9 at byte 0, the copy still reads 1 and the borrowing original reads 9.
TEST(ScanCondition, CopiesOwnTheirKeyAndTheArrayChecksWhatItHolds) {
  std::vector<uint8_t> key = {1, 2, 3};
  const TDUDScanSearchCondition borrowed = TDUDScanSearchCondition::Borrowing(scLess, key.data(), 3, 1, 7);
  EXPECT_FALSE(borrowed.OwnsKey());
  const TDUDScanSearchCondition copy = borrowed;
  key[0] = 9;
  EXPECT_TRUE(copy.OwnsKey());
  EXPECT_EQ(copy.Key()[0], 1);
  EXPECT_EQ(borrowed.Key()[0], 9);

  TDUDScanSearchConditionArray conditions;
  // Adding a temporary moves it in, so the array holds the borrowed pointer into key rather than a
  // copy.
  conditions.Add(TDUDScanSearchCondition::Borrowing(scEqual, key.data(), 3, 1, 7));
  EXPECT_FALSE(conditions.Item(0).OwnsKey());  // a moved-in condition keeps borrowing
  conditions.Add(borrowed);
  EXPECT_TRUE(conditions.Item(1).OwnsKey());
  // An index ID of -1 leaves the condition with neither an expression nor an index, so it is
  // refused.
  EXPECT_EQ(CodeOf([&] { conditions.Add(TDUDScanSearchCondition::Borrowing(scEqual, key.data(), 3, 1, -1)); }),
            10388);
  // Code 9 matches none of the five comparisons, so the index condition is rejected like one
  // without an index.
  EXPECT_EQ(CodeOf([&] { conditions.Add(TDUDScanSearchCondition::Borrowing(9, key.data(), 3, 1, 7)); }), 10388);
  // The array holds two items here, so number 2 is past its end.
  EXPECT_EQ(CodeOf([&] { conditions.Delete(2); }), 10413);
  // Deleting the first item shifts the copied "<" condition down to number 0.
  conditions.Delete(0);
  EXPECT_EQ(conditions.Count(), 1);
  EXPECT_EQ(conditions.Item(0).Comparison, scLess);
}

// Builds a two-column table with a one-column index A and a two-column index AB, plus the whole
// key space of 5 × 5 = 25 records, where -1 stands for NULL.
class ScanConditionMergeTest : public ::testing::Test, public testing::TableDriver {
 protected:
  ScanConditionMergeTest() : TableDriver(memoryDatabase) {
    TDUDIndexDefs indexes;
    for (auto& [name, columns] : std::vector<std::pair<std::string, std::vector<TDUDIndexColumn>>>{
             {"A", {{"A"}}}, {"AB", {{"A"}, {"B", true}}}}) {
      auto index = std::make_unique<TDUDIndexDef>();
      index->Name = name;
      index->Columns = columns;
      indexes.Add(std::move(index));
    }
    Create("T", Defs({TDUDFieldDef("A", aftSmallInt), TDUDFieldDef("B", aftSmallInt)}), {}, indexes);
    // Every record of the key space: each column NULL or 0..3.
    for (int a = -1; a < 4; ++a)
      for (int b = -1; b < 4; ++b) records.push_back(Image(a, b));
  }
  ~ScanConditionMergeTest() override { table->DisconnectCursor(cursor); }

  // A negative value leaves the column as InitNewRecord set it, which is the NULL case of the key
  // space.
  std::vector<uint8_t> Image(int a, int b) {
    std::vector<uint8_t> record(buffer.size());
    InitNewRecord(Fields(), record.data());
    if (a >= 0) SetInteger(record.data(), 0, a);
    if (b >= 0) SetInteger(record.data(), 1, b);
    return record;
  }
  int32_t IndexID(const char* name) { return table->IndexManager().IndexDefs().FindByName(name)->ObjectID; }
  // The merge and the oracle both use the index's own key comparison, so NULL ordering and column
  // flags are treated alike on both sides.
  int Compare(int32_t indexID, const uint8_t* a, const uint8_t* b, int columns) {
    return table->IndexManager().OpenIndex(indexID).CompareRecordKeys(a, b, columns);
  }
  // The oracle accepts a record when every condition holds, comparing record against key as
  // ComparisonHolds expects; it reads only index conditions.
  bool Accepts(const TDUDScanSearchConditionArray& conditions, const std::vector<uint8_t>& record) {
    for (int i = 0; i < conditions.Count(); ++i) {
      const TDUDScanSearchCondition& c = conditions.Item(i);
      if (!ComparisonHolds(c.Comparison, Compare(c.IndexID, record.data(), c.Key(), c.ColumnCount))) return false;
    }
    return true;
  }
  bool Merge(TDUDScanSearchConditionArray& conditions) {
    return MergeScanConditions(conditions, [this](int32_t id, const uint8_t* a, const uint8_t* b, int columns) {
      return Compare(id, a, b, columns);
    });
  }

  TDUDMemoryDatabaseData memoryDatabase;
  std::vector<std::vector<uint8_t>> records;
};

// The fixed seed makes any failing round repeat with the same conditions.
TEST_F(ScanConditionMergeTest, MergedConditionsAcceptWhatTheOriginalsAccept) {
  std::mt19937 random(2024);
  const int32_t one = IndexID("A"), two = IndexID("AB");
  int contradictions = 0, shrunk = 0;
  for (int round = 0; round < 4000; ++round) {
    TDUDScanSearchConditionArray original;
    // Each round has 2 to 4 conditions, so conditions often meet others on the same index.
    const int count = 2 + static_cast<int>(random() % 3);
    for (int i = 0; i < count; ++i) {
      const bool onTwo = random() % 2 == 0;
      // Comparisons run over all five codes, and keys come from the key space itself, so equal
      // keys and NULL keys are frequent; on AB the count is 1 or 2 columns.
      original.Add(TDUDScanSearchCondition::Owning(static_cast<uint8_t>(1 + random() % 5),
                                                   records[random() % records.size()],
                                                   onTwo ? 1 + static_cast<int32_t>(random() % 2) : 1,
                                                   onTwo ? two : one));
    }
    // The merge works on a copy because a false result leaves its array unspecified, while the
    // oracle still needs the originals.
    TDUDScanSearchConditionArray merged = original;
    const bool satisfiable = Merge(merged);
    contradictions += satisfiable ? 0 : 1;
    shrunk += satisfiable && merged.Count() < original.Count() ? 1 : 0;
    for (size_t r = 0; r < records.size(); ++r) {
      const bool want = Accepts(original, records[r]);
      // A contradiction is sound only if no record of the key space passes the original
      // conditions.
      if (!satisfiable) {
        ASSERT_FALSE(want) << "round " << round << ": a contradiction, yet record " << r << " qualifies";
      } else {
        ASSERT_EQ(Accepts(merged, records[r]), want) << "round " << round << ", record " << r;
      }
    }
  }
  // The rounds reach both kinds of rewriting.
  EXPECT_GT(contradictions, 400);
  EXPECT_GT(shrunk, 400);
}

// For example, the first case takes P "<=" (2, 1) and Q ">=" (2, 1), both on 2 columns: the keys
// compare equal, and equal column counts turn P into "=" on 2 columns.
TEST_F(ScanConditionMergeTest, BoundsThatMeetBecomeOneCondition) {
  const int32_t two = IndexID("AB");
  struct Case {
    uint8_t p, q;
    int32_t columnsP, columnsQ;
    int a, b;  // Q's key; P's key is (2, 1)
    uint8_t comparison;  // what is left, 0 for a contradiction
    int32_t columns;
  };
  const Case cases[] = {
      {scLessOrEqual, scGreaterOrEqual, 2, 2, 2, 1, scEqual, 2},  // x <= k and x >= k: x = k
      {scLess, scLessOrEqual, 1, 1, 3, 0, scLess, 1},             // the stricter upper bound stays
      {scGreater, scGreater, 1, 2, 2, 3, scGreater, 1},           // > (2) implies > (2, 3)
      {scEqual, scEqual, 1, 2, 2, 0, scEqual, 2},                 // the longer equality stays
      {scEqual, scLess, 2, 2, 2, 1, 0, 0},                        // x = k and x < k
      {scGreaterOrEqual, scLess, 1, 1, 2, 1, 0, 0},               // x >= k and x < k
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.p) + " " + std::to_string(c.q));
    TDUDScanSearchConditionArray conditions;
    // P goes first so that it is the kept condition Q is tried against.
    conditions.Add(TDUDScanSearchCondition::Owning(c.p, Image(2, 1), c.columnsP, two));
    conditions.Add(TDUDScanSearchCondition::Owning(c.q, Image(c.a, c.b), c.columnsQ, two));
    const bool satisfiable = Merge(conditions);
    EXPECT_EQ(satisfiable, c.comparison != 0);
    if (!satisfiable) continue;
    ASSERT_EQ(conditions.Count(), 1);
    EXPECT_EQ(conditions.Item(0).Comparison, c.comparison);
    EXPECT_EQ(conditions.Item(0).ColumnCount, c.columns);
  }
}

TEST_F(ScanConditionMergeTest, DuplicatesGoAndExpressionsFollowTheIndexConditions) {
  // Accepts every record; only its address is checked afterwards.
  struct Anything : TDUDSearchExpression {
    bool Evaluate(const uint8_t*, RecordID) override { return true; }
  } expression;
  const int32_t one = IndexID("A"), two = IndexID("AB");
  TDUDScanSearchConditionArray conditions;
  conditions.AddExpression(expression);
  // On (A, B): two upper bounds that both stay, until a stricter one replaces each of them.
  conditions.Add(TDUDScanSearchCondition::Owning(scLessOrEqual, Image(2, 0), 1, two));
  conditions.Add(TDUDScanSearchCondition::Owning(scLess, Image(2, 1), 2, two));
  conditions.Add(TDUDScanSearchCondition::Owning(scGreater, Image(0, 0), 1, one));
  // "<" (1) is stricter than both bounds already kept on AB, so each is replaced by it; the two
  // identical results then collapse into one.
  conditions.Add(TDUDScanSearchCondition::Owning(scLess, Image(1, 0), 1, two));
  ASSERT_TRUE(Merge(conditions));
  ASSERT_EQ(conditions.Count(), 3);
  EXPECT_EQ(conditions.Item(0).IndexID, two);
  EXPECT_EQ(conditions.Item(0).Comparison, scLess);
  // Index A comes second because AB's first index condition appeared before it, and the
  // expression, though added first, ends up last.
  EXPECT_EQ(conditions.Item(1).IndexID, one);
  EXPECT_EQ(conditions.Item(2).Expression, &expression);
}

}  // namespace
}  // namespace dud
