// Filtered navigation, counts and record numbers through the cursor's record bitmap, against a
// model: random tables in memory and in a database file, in physical and in index order, with and
// without a range, while records change through the cursor and through another cursor between
// the calls.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "engine/storage/search/record_bitmap_positions.h"
#include "engine/storage/tables/disk_database_data.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::Defs;
using testing::Index;

constexpr int kID = 0, kN = 1, kS = 2;

struct Row {
  int64_t id;
  std::vector<uint8_t> record;
};

class BitmapTable : public testing::TableDriver {
 public:
  explicit BitmapTable(TDUDDatabaseData& database) : TableDriver(database) {
    const TDUDIndexDefs indexes =
        testing::Indexes({Index("N", {{"N"}}), Index("N_S", {{"N"}, {"S", false, true, 20}})});
    Create("T",
           Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("N", aftInteger),
                 TDUDFieldDef("S", aftString, 30)}),
           {}, indexes);
  }

  // N mostly from a few values (duplicates), now and then NULL; S alike in its first 20 characters.
  void FillRecord(std::mt19937& random, uint8_t* record) {
    static const std::vector<std::string> texts = {"Croque monsieur met salade",
                                                   "Croque monsieur met frietjes",
                                                   "croque monsieur met salade", "Soep", ""};
    if (random() % 6 != 0) SetInteger(record, kN, static_cast<int32_t>(random() % 8));
    const std::string& text = texts[random() % texts.size()];
    if (!text.empty()) SetFieldData(kS, Fields(), text.c_str(), record);
  }
  void Fill(std::mt19937& random, int count) {
    for (int i = 0; i < count; ++i) Post([&](uint8_t* record) { FillRecord(random, record); });
  }
  std::optional<int64_t> Value(const uint8_t* record, int fieldNo) {
    int32_t value = 0;
    if (!GetFieldData(fieldNo, Fields(), &value, record)) return std::nullopt;
    return value;
  }
  // Accepts about half of the records, depending on N so that updates move records in and out.
  bool Accepts(const uint8_t* record) {
    const std::optional<int64_t> n = Value(record, kN);
    return (*Value(record, kID) * 7 + n.value_or(3)) % 2 == 0;
  }
  void Filter() {
    cursor.FilterCallback = [this](const uint8_t* record, RecordID) {
      ++filterCalls;
      return Accepts(record);
    };
  }
  int64_t Count() { return table->GetFilteredRecordCount(cursor); }
  // Puts the cursor on its n-th record (from 1) and reads it.
  bool GoTo(int64_t n) {
    table->SetRecNo(cursor, n);
    return Move(grmCurrent) == grFound;
  }

  int filterCalls = 0;
};

class RecordBitmapTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      disk = std::make_unique<TDUDDiskDatabaseData>(scratch.File("bitmap.dud"), TDUDDiskDatabaseSettings{});
      disk->CreateDatabase();
      disk->Pages().SetDurable(false);
    }
    TDUDDatabaseData& database = disk ? static_cast<TDUDDatabaseData&>(*disk) : memory;
    t = std::make_unique<BitmapTable>(database);
    other = std::make_unique<testing::TableDriver>(database);
    other->OpenTable("T");
  }
  void TearDown() override {
    other->table->DisconnectCursor(other->cursor);
    if (disk) t->CloseAll();
    t.reset();
    disk.reset();
  }

  bool InRange(const std::vector<uint8_t>& record) {
    const TDUDCursorState& cursor = t->cursor;
    if (cursor.CurrentIndexID == -1) return true;
    TDUDBTreeRecordIndex& index = t->table->IndexManager().OpenIndex(cursor.CurrentIndexID);
    const TDUDKeyBound& start = cursor.Range.Start;
    const TDUDKeyBound& end = cursor.Range.End;
    if (start.Present()) {
      const int c = index.CompareRecordKeys(record.data(), start.Key.data(), start.FieldCount);
      if (c < 0 || (c == 0 && start.Exclusive)) return false;
    }
    if (end.Present()) {
      const int c = index.CompareRecordKeys(record.data(), end.Key.data(), end.FieldCount);
      if (c > 0 || (c == 0 && end.Exclusive)) return false;
    }
    return true;
  }
  // Every record in the order of t's cursor, by the plain walk of the other cursor, which has
  // neither range nor filter (t's filter stays untouched: a new one would build a new bitmap).
  std::vector<Row> Ordered() {
    other->cursor.CurrentIndexID = t->cursor.CurrentIndexID;
    std::vector<Row> rows;
    for (other->First(); other->Move(grmNext) == grFound;)
      rows.push_back({other->IntegerAt(kID), other->buffer});
    return rows;
  }
  // The ids that pass the cursor, in its order.
  std::vector<int64_t> Model(bool filtered) {
    std::vector<int64_t> ids;
    for (const Row& row : Ordered())
      if (InRange(row.record) && (!filtered || t->Accepts(row.record.data()))) ids.push_back(row.id);
    return ids;
  }

  // Counts first (which builds the bitmap), then walks both ways, then record numbers.
  void ExpectModel(std::mt19937& random, bool filtered) {
    const std::vector<int64_t> want = Model(filtered);
    const auto size = static_cast<int64_t>(want.size());
    ASSERT_EQ(t->Count(), size);
    EXPECT_EQ(t->Walk(kID, true), want);
    EXPECT_EQ(t->Walk(kID, false), std::vector<int64_t>(want.rbegin(), want.rend()));
    for (int probe = 0; probe < 4 && size > 0; ++probe) {
      const int64_t n = 1 + static_cast<int64_t>(random() % want.size());
      ASSERT_TRUE(t->GoTo(n));
      EXPECT_EQ(t->IntegerAt(kID), want[static_cast<size_t>(n - 1)]);
      EXPECT_EQ(t->table->GetRecNo(t->cursor), n);
      // Moving on from a record number.
      EXPECT_EQ(t->Move(grmNext), n < size ? grFound : grEOF);
      if (n < size) {
        EXPECT_EQ(t->IntegerAt(kID), want[static_cast<size_t>(n)]);
      }
    }
    // The bitmap built on its own holds the same records.
    TDUDRecordBitmap bitmap;
    RecordID unused;
    EXPECT_EQ(t->table->SearchRecords(t->cursor, nullptr, unused, true, true, nullptr, &bitmap, true),
              size > 0);
    EXPECT_EQ(bitmap.Bits.SetBitCount(), size);
  }

  // A few inserts, updates and deletes through the cursor or through the other one.
  void Change(std::mt19937& random) {
    for (int change = 1 + static_cast<int>(random() % 4); change > 0; --change) {
      const bool own = random() % 2 == 0;
      testing::TableDriver& d = own ? static_cast<testing::TableDriver&>(*t) : *other;
      const int what = static_cast<int>(random() % 3);
      if (what == 0) {
        d.Post([&](uint8_t* record) { t->FillRecord(random, record); });
        continue;
      }
      const int64_t count = d.table->GetFilteredRecordCount(d.cursor);
      if (count == 0) continue;
      d.table->SetRecNo(d.cursor, 1 + static_cast<int64_t>(random() % count));
      if (d.Move(grmCurrent) != grFound) continue;
      if (what == 1) {
        d.Update([&](uint8_t* record) {
          if (random() % 5 == 0) {
            SetFieldNull(record, kN, true);
          } else {
            d.SetInteger(record, kN, static_cast<int32_t>(random() % 8));
          }
        });
      } else {
        ASSERT_TRUE(d.table->DeleteRecord(d.cursor));
      }
    }
  }

  testing::ScratchDirectory scratch;
  TDUDMemoryDatabaseData memory;
  std::unique_ptr<TDUDDiskDatabaseData> disk;
  std::unique_ptr<BitmapTable> t;
  std::unique_ptr<testing::TableDriver> other;
};

TEST_P(RecordBitmapTest, FilteredNavigationCountsAndNumbersFollowTheModel) {
  std::mt19937 random(GetParam() ? 101 : 102);
  t->Fill(random, 300);
  const std::vector<std::string> orders = {"", "N", "N_S"};
  // A random range on the current index, now and then.
  const auto randomRange = [&] {
    TDUDCursorRange range;
    if (t->cursor.CurrentIndexID == -1 || random() % 2 == 0) return range;
    const std::vector<Row> rows = Ordered();
    const auto bound = [&] {
      return TDUDKeyBound{rows[random() % rows.size()].record, random() % 2 == 0,
                          static_cast<int32_t>(random() % 3)};
    };
    if (random() % 3 != 0) range.Start = bound();
    if (random() % 3 != 0) range.End = bound();
    return range;
  };
  for (int round = 0; round < 36; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const std::string order = orders[static_cast<size_t>(round) % orders.size()];
    t->UseIndex(order);
    t->cursor.Range = randomRange();
    const bool filtered = round % 4 != 3;
    t->cursor.FilterCallback = nullptr;
    if (filtered) t->Filter();
    SCOPED_TRACE("order '" + order + (t->cursor.Range.Active() ? "' with a range" : "'") +
                 (filtered ? " filtered" : ""));
    ExpectModel(random, filtered);
    // Changes between navigation calls: the bitmap is caught up with them or built again.
    Change(random);
    ExpectModel(random, filtered);
    Change(random);
    EXPECT_EQ(t->Walk(kID, true), Model(filtered));
    Change(random);
    ExpectModel(random, filtered);
    // Another range, then another order and range, under the same filter.
    t->cursor.Range = randomRange();
    ExpectModel(random, filtered);
    t->UseIndex(orders[static_cast<size_t>(round + 1) % orders.size()]);
    t->cursor.Range = randomRange();
    ExpectModel(random, filtered);
  }
}

TEST_P(RecordBitmapTest, ASecondCountAsksTheFilterNothing) {
  std::mt19937 random(5);
  t->Fill(random, 200);
  for (const std::string order : {"", "N"}) {
    SCOPED_TRACE("order '" + order + "'");
    t->UseIndex(order);
    t->Filter();
    t->filterCalls = 0;
    const int64_t count = t->Count();
    EXPECT_EQ(t->filterCalls, 200);
    t->filterCalls = 0;
    EXPECT_EQ(t->Count(), count);
    EXPECT_EQ(t->Walk(kID, true).size(), static_cast<size_t>(count));
    EXPECT_EQ(t->Walk(kID, false).size(), static_cast<size_t>(count));
    t->table->SetRecNo(t->cursor, count / 2);
    EXPECT_EQ(t->table->GetRecNo(t->cursor), count / 2);
    EXPECT_EQ(t->filterCalls, 0);

    // One record changed through the cursor: in physical order only that record is asked about;
    // in index order the positions moved, and the bitmap is built again.
    ASSERT_TRUE(t->GoTo(3));
    t->Update([&](uint8_t* record) { t->SetInteger(record, kN, 101); });
    t->filterCalls = 0;
    t->Count();
    EXPECT_EQ(t->filterCalls, order.empty() ? 1 : 200);

    // A new filter, or a reset (the dataset's refresh), asks about every record again.
    t->Filter();
    t->filterCalls = 0;
    t->Count();
    EXPECT_EQ(t->filterCalls, 200);
    t->cursor.RecordBitmap.Reset();
    t->filterCalls = 0;
    t->Count();
    EXPECT_EQ(t->filterCalls, 200);
  }
  t->cursor.FilterCallback = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordBitmapTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Disk" : "Memory"; });

// Dropped changes put the counters file's change counter back; the table's counter must still
// tell the cursor's bitmap that the records changed, even once as many new changes followed.
TEST(RecordBitmapRollbackTest, ABitmapBuiltBeforeARollbackIsNotTakenForCurrent) {
  testing::ScratchDirectory scratch;
  TDUDDiskDatabaseData disk(scratch.File("rollback.dud"), TDUDDiskDatabaseSettings{});
  disk.CreateDatabase();
  disk.Pages().SetDurable(false);
  BitmapTable t(disk);
  std::mt19937 random(9);
  t.Fill(random, 40);
  t.Filter();
  const int64_t before = t.Count();
  // Records 41 to 45 that pass (their id and N add up to an even number), dropped again.
  const auto postFive = [&](bool passing) {
    for (int64_t id = 41; id <= 45; ++id) {
      t.PostInteger(kN, passing ? id % 2 : 1 - id % 2);
      ASSERT_EQ(t.IntegerAt(kID), id);
    }
  };
  t.session.InTransaction = true;
  postFive(true);
  EXPECT_EQ(t.Count(), before + 5);
  t.session.InTransaction = false;
  disk.Rollback(t.session.SessionID);
  EXPECT_EQ(t.table->GetRecordCount(t.cursor), 40);
  // Records 41 to 45 again, in the same places, all failing.
  postFive(false);
  EXPECT_EQ(t.Count(), before);
  t.CloseAll();
}

// Long keys make a tree of several levels from a few thousand records: positions grow strictly
// along the key order, every entry's position leads back to it, and a filtered cursor in that
// order counts and numbers its records as the model does.
TEST(IndexPositionsTest, NumberTheEntriesOfADeepTreeInKeyOrder) {
  TDUDMemoryDatabaseData memory;
  testing::TableDriver t(memory);
  TDUDIndexDefs indexes;
  indexes.Add(std::make_unique<TDUDIndexDef>(Index("LONG", {{"S", false, false, 200}})));
  t.Create("DEEP", Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("S", aftString, 200)}), {}, indexes);
  std::mt19937 random(12);
  for (int i = 0; i < 1500; ++i) {
    const std::string text = std::to_string(random() % 100000);
    t.Post([&](uint8_t* record) { SetFieldData(1, t.Fields(), text.c_str(), record); });
  }
  t.UseIndex("LONG");
  TDUDBTreeRecordIndex& index = t.table->IndexManager().OpenIndex(t.cursor.CurrentIndexID);
  TDUDBTree tree = index.Tree(t.session.SessionID);
  const TDUDIndexPositions positions(tree, TDUDIndexPositions::Radix(index));
  ASSERT_GE(positions.Depth(), 3u);
  TDUDKeyPath path, back;
  int64_t previous = -1;
  std::vector<int64_t> accepted;
  for (bool more = tree.First(path); more; more = tree.Step(path, true)) {
    const int64_t position = positions.Of(path);
    EXPECT_GT(position, previous);
    previous = position;
    ASSERT_TRUE(
        TDUDIndexPositions(tree, TDUDIndexPositions::Radix(index), positions.Depth()).PathOf(position, back));
    EXPECT_EQ(TDUDBTreeRecordIndex::EntryRecordID(tree, back),
              TDUDBTreeRecordIndex::EntryRecordID(tree, path));
    if (TDUDBTreeRecordIndex::EntryRecordID(tree, path).PageNo % 3 != 0)
      accepted.push_back(TDUDBTreeRecordIndex::EntryRecordID(tree, path).PageNo);
  }
  EXPECT_EQ(positions.Bits(), previous + 1);

  t.cursor.FilterCallback = [](const uint8_t*, RecordID id) { return id.PageNo % 3 != 0; };
  ASSERT_EQ(t.table->GetFilteredRecordCount(t.cursor), static_cast<int64_t>(accepted.size()));
  for (int64_t n : {int64_t{1}, int64_t{500}, static_cast<int64_t>(accepted.size())}) {
    t.table->SetRecNo(t.cursor, n);
    EXPECT_EQ(t.cursor.CurrentRecordID.PageNo, accepted[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(t.table->GetRecNo(t.cursor), n);
  }
  std::vector<int64_t> walked;
  for (t.First(); t.Move(grmNext) == grFound;) walked.push_back(t.cursor.CurrentRecordID.PageNo);
  EXPECT_EQ(walked, accepted);
  t.table->DisconnectCursor(t.cursor);
}

}  // namespace
}  // namespace dud
