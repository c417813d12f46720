// A cursor navigating by index keeps its key path between moves; these cases change the index
// under it in ways its own moves do not see.
#include <gtest/gtest.h>

#include "engine/storage/tables/disk_database_data.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::Defs;

class IndexPositionCacheTest : public ::testing::Test {
 protected:
  void SetUp() override {
    disk = std::make_unique<TDUDDiskDatabaseData>(scratch.File("cache.dud"), TDUDDiskDatabaseSettings{});
    disk->CreateDatabase();
    disk->Pages().SetDurable(false);
    TDUDIndexDefs indexes;
    auto index = std::make_unique<TDUDIndexDef>();
    index->Name = "BY_KEY";
    index->Columns = {{"KEY"}};
    indexes.Add(std::move(index));
    walker = std::make_unique<testing::TableDriver>(*disk);
    walker->Create("T", Defs({TDUDFieldDef("KEY", aftInteger)}), {}, indexes);
    other = std::make_unique<testing::TableDriver>(*disk);
    other->OpenTable("T");
    // Enough keys for several leaves: 0, 10, 20, ...
    walker->session.InTransaction = true;
    for (int64_t key = 0; key < 20000; key += 10) walker->PostInteger(0, key);
    walker->session.InTransaction = false;
    disk->Commit(walker->session.SessionID, false);
    walker->UseIndex("BY_KEY");
    other->UseIndex("BY_KEY");
  }
  void TearDown() override {
    other->table->DisconnectCursor(other->cursor);
    walker->CloseAll();
  }

  // Moves the driver's cursor through the index onto the record with the key.
  static void WalkTo(testing::TableDriver& d, int64_t key) {
    d.First();
    while (d.Move(grmNext) == grFound)
      if (d.IntegerAt(0) == key) return;
    FAIL() << "no record with key " << key;
  }

  testing::ScratchDirectory scratch;
  std::unique_ptr<TDUDDiskDatabaseData> disk;
  std::unique_ptr<testing::TableDriver> walker, other;
};

TEST_F(IndexPositionCacheTest, MovesFollowChangesMadeThroughAnotherCursor) {
  WalkTo(*walker, 10000);
  // Splits around the walker's leaf and removes its old successor.
  for (int64_t key = 10001; key < 10010; ++key) other->PostInteger(0, key);
  for (int64_t key = 9000; key < 11000; key += 10)
    for (int64_t offset : {3, 7}) other->PostInteger(0, key + offset);
  WalkTo(*other, 10010);
  ASSERT_TRUE(other->table->DeleteRecord(other->cursor));

  ASSERT_EQ(walker->Move(grmNext), grFound);
  EXPECT_EQ(walker->IntegerAt(0), 10001);
  ASSERT_EQ(walker->Move(grmPrior), grFound);
  EXPECT_EQ(walker->IntegerAt(0), 10000);
  ASSERT_EQ(walker->Move(grmPrior), grFound);
  EXPECT_EQ(walker->IntegerAt(0), 9997);
}

TEST_F(IndexPositionCacheTest, ARolledBackRecordIsNotFoundAgain) {
  walker->session.InTransaction = true;
  for (int64_t key = 30000; key < 31000; ++key) walker->PostInteger(0, key);
  WalkTo(*walker, 30999);
  disk->Rollback(walker->session.SessionID);
  walker->session.InTransaction = false;
  // The record and the index pages that led to it are gone.
  EXPECT_EQ(walker->Move(grmPrior), grNotFound);
  walker->Last();
  ASSERT_EQ(walker->Move(grmPrior), grFound);
  EXPECT_EQ(walker->IntegerAt(0), 19990);
}

}  // namespace
}  // namespace dud
