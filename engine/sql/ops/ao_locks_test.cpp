// Read locks over an operator tree: the base tables in tree order, all locked or none, retries
// after a refusal, and the errors of a table that cannot be opened or locked.
#include "engine/sql/ops/ao_locks.h"

#include "engine/sql/ops/ao_join.h"
#include "engine/sql/ops/ao_table.h"
#include "engine/sql/ops/ao_test_fixture.h"

namespace dud::testing {
namespace {

// A base table whose lock is refused a given number of times (the engine grants every read lock
// of a single-user database, so refusals have to be staged).
class RefusingTable : public TDUDAOTable {
 public:
  RefusingTable(const std::string& database, const std::string& table, int refusals)
      : TDUDAOTable("", database, table), refusals_(refusals) {}
  bool LockForReading() override {
    ++requests;
    if (refusals_ != 0) {
      --refusals_;
      return false;
    }
    return TDUDAOTable::LockForReading();
  }
  int requests = 0;

 private:
  int refusals_;
};

class AOLocksTest : public OperatorTest {
 protected:
  AOLocksTest() {
    for (const char* name : {"A", "B", "C"}) MakeTable(name, {TDUDFieldDef("K", aftInteger)}, {{1}});
  }
  std::unique_ptr<TDUDAOTable> Table(const char* name) {
    return std::make_unique<TDUDAOTable>("", testDb.Name(), testDb.Named(name));
  }
  std::unique_ptr<RefusingTable> Refusing(const char* name, int refusals) {
    return std::make_unique<RefusingTable>(testDb.Name(), testDb.Named(name), refusals);
  }
  static std::unique_ptr<TDUDAOJoin> Cross(std::unique_ptr<TDUDAO> left, std::unique_ptr<TDUDAO> right) {
    return std::make_unique<TDUDAOJoin>(std::move(left), std::move(right), jtCross, TDUDFields{},
                                        TDUDFields{}, nullptr);
  }
};

TEST_P(AOLocksTest, LocksEveryBaseTableLeftBeforeRightAndReleasesThem) {
  auto tree = Cross(Cross(Table("A"), Table("B")), Table("C"));
  std::vector<std::string> names;
  for (TDUDAOTable* table : tree->BaseTables()) names.push_back(table->ResultDataset()->TableName());
  EXPECT_EQ(names, (std::vector<std::string>{testDb.Named("A"), testDb.Named("B"), testDb.Named("C")}));

  LockTreeForReading(*tree, [](uint32_t) { FAIL() << "no refusal, no pause"; });
  for (TDUDAOTable* table : tree->BaseTables()) EXPECT_TRUE(table->HoldsReadLock());
  UnlockTreeAfterReading(*tree);
  for (TDUDAOTable* table : tree->BaseTables()) EXPECT_FALSE(table->HoldsReadLock());
}

TEST_P(AOLocksTest, ARefusalReleasesWhatWasTakenAndTriesAgain) {
  auto first = Refusing("A", 2);
  auto second = Refusing("B", 0);
  RefusingTable& a = *first;
  RefusingTable& b = *second;
  auto tree = Cross(std::move(first), std::move(second));
  std::vector<uint32_t> pauses;
  LockTreeForReading(*tree, [&](uint32_t ms) {
    pauses.push_back(ms);
    EXPECT_FALSE(a.HoldsReadLock() || b.HoldsReadLock()) << "a refused attempt keeps no lock";
  });
  EXPECT_EQ(pauses, (std::vector<uint32_t>{100, 100}));
  // The tables after a refusal are not asked in that attempt.
  EXPECT_EQ(a.requests, 3);
  EXPECT_EQ(b.requests, 1);
  EXPECT_TRUE(a.HoldsReadLock() && b.HoldsReadLock());

  // A table that never gives in: 900 attempts, then the tree counts as locked.
  auto stubborn = Cross(Table("C"), Refusing("A", -1));
  int pauseCount = 0;
  EXPECT_NE(ErrorOf([&] {
              LockTreeForReading(*stubborn, [&](uint32_t) { ++pauseCount; });
            }).find("Table is locked"),
            std::string::npos);
  EXPECT_EQ(pauseCount, 899);
  EXPECT_FALSE(stubborn->BaseTables().front()->HoldsReadLock());
}

TEST_P(AOLocksTest, ATableThatCannotBeOpenedCountsAsLocked) {
  auto tree = Cross(Table("A"), Table("B"));
  TDUDAOTable& b = *tree->BaseTables().back();
  b.ResultDataset()->Close();
  TDUDLocalCursor(*testDb.database.EngineSession(), testDb.Named("B")).DeleteTable();
  EXPECT_NE(ErrorOf([&] { LockTreeForReading(*tree, [](uint32_t) {}); }).find("Table is locked"),
            std::string::npos);

  // A table closed by someone else is simply opened again.
  auto reopened = Table("A");
  reopened->ResultDataset()->Close();
  reopened->OpenBaseTables();
  EXPECT_TRUE(reopened->ResultDataset()->Active());
}

INSTANTIATE_TEST_SUITE_P(Storages, AOLocksTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
