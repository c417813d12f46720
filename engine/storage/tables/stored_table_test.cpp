// A table with an auto-increment primary key, a case-insensitive string index, a compound index
// and a descending index, driven through the same steps in the in-memory database and in a
// database file (where the table is also closed and reopened between the steps).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <tuple>

#include "engine/storage/tables/disk_database_data.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::Defs;
using testing::Index;

constexpr int kRecords = 100000;

struct Line {
  int64_t order;
  std::string article;
  int64_t quantity;
};

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

class StoredTableTest : public ::testing::TestWithParam<bool> {
 protected:
  bool OnDisk() const { return GetParam(); }

  void SetUp() override {
    if (OnDisk()) {
      TDUDDiskDatabaseSettings settings;
      disk = std::make_unique<TDUDDiskDatabaseData>(scratch.File("orders.dud"), settings);
      disk->CreateDatabase();
      disk->Pages().SetDurable(false);  // the test does not survive power cuts either
      database = disk.get();
    } else {
      memory = std::make_unique<TDUDMemoryDatabaseData>();
      database = memory.get();
    }
    driver = std::make_unique<testing::TableDriver>(*database);
  }

  // Closes and reopens the table: on disk the file is closed in between.
  void Reopen() {
    if (!OnDisk()) return;
    driver->CloseAll();
    driver->OpenTable("ORDERLYN");
  }

  int32_t UsedPages() {
    TDUDFreeSpaceMap& map = disk->Pages().FreeSpaceMap();
    int32_t used = 0;
    for (int32_t page = 0; page < map.TotalPageCount(); ++page) used += map.IsPageUsed(page) ? 1 : 0;
    return used;
  }

  void Create() {
    TDUDConstraintDefs constraints;
    auto pk = std::make_unique<TDUDConstraintDefPrimary>();
    pk->Name = "C_PK$ID";
    pk->SetTarget("PK", -1);
    pk->Columns = {{"ID", -1}};
    constraints.Add(std::move(pk));
    const TDUDIndexDefs indexes =
        testing::Indexes({Index("PK", {{"ID"}}, true, true), Index("ART", {{"ARTIKEL", false, true, 20}}),
                          Index("ORDER_ART", {{"ORDERNR"}, {"ARTIKEL", false, true, 20}}),
                          Index("AANTAL_DESC", {{"AANTAL", true}})});
    driver->Create("ORDERLYN",
                   Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("ORDERNR", aftInteger),
                         TDUDFieldDef("ARTIKEL", aftString, 40), TDUDFieldDef("AANTAL", aftSmallInt)}),
                   constraints, indexes);
  }

  void Post(const Line& line) {
    driver->Post([&](uint8_t* record) {
      driver->SetInteger(record, 1, line.order);
      SetFieldData(2, driver->Fields(), line.article.c_str(), record);
      driver->SetInteger(record, 3, line.quantity);
    });
    model[driver->IntegerAt(0)] = line;
  }

  // The table against the model: counts, physical order, and the order of every index.
  void Verify() {
    testing::TableDriver& d = *driver;
    ASSERT_EQ(d.table->GetRecordCount(d.cursor), static_cast<int64_t>(model.size()));
    auto ids = [&](const std::string& index, bool forwards) {
      d.UseIndex(index);
      return d.Walk(0, forwards);
    };
    auto sortedBy = [&](auto key) {
      std::vector<std::pair<decltype(key(model.begin()->second)), int64_t>> keyed;
      for (const auto& [id, line] : model) keyed.emplace_back(key(line), id);
      std::sort(keyed.begin(), keyed.end());
      std::vector<int64_t> result;
      for (const auto& k : keyed) result.push_back(k.second);
      return result;
    };
    std::vector<int64_t> byId;
    for (const auto& [id, line] : model) byId.push_back(id);
    std::vector<int64_t> physical = ids("", true);
    std::sort(physical.begin(), physical.end());
    EXPECT_EQ(physical, byId);
    EXPECT_EQ(ids("PK", true), byId);
    EXPECT_EQ(ids("ART", true), sortedBy([](const Line& l) { return Lower(l.article); }));
    std::vector<int64_t> byOrder =
        sortedBy([](const Line& l) { return std::make_pair(l.order, Lower(l.article)); });
    EXPECT_EQ(ids("ORDER_ART", true), byOrder);
    std::reverse(byOrder.begin(), byOrder.end());
    EXPECT_EQ(ids("ORDER_ART", false), byOrder);
    EXPECT_EQ(ids("AANTAL_DESC", true), sortedBy([](const Line& l) { return -l.quantity; }));
    for (int i = 0; i < d.table->IndexManager().IndexDefs().Count(); ++i)
      d.table->IndexManager()
          .OpenIndex(d.table->IndexManager().IndexDefs().Item(i).ObjectID)
          .CheckIntegrity(0);
    d.UseIndex("");
  }

  testing::ScratchDirectory scratch;
  std::unique_ptr<TDUDDiskDatabaseData> disk;
  std::unique_ptr<TDUDMemoryDatabaseData> memory;
  TDUDDatabaseData* database = nullptr;
  std::unique_ptr<testing::TableDriver> driver;
  std::map<int64_t, Line> model;
};

TEST_P(StoredTableTest, KeepsRecordsAndIndexesThroughChanges) {
  int32_t pagesBefore = 0;
  if (OnDisk()) {
    TDUDSessionData probe;
    disk->ConnectSession(probe);
    pagesBefore = UsedPages();
    disk->DisconnectSession(probe);
  }
  Create();
  std::mt19937 random(21);
  const std::string prefix = "Spaghetti bolognese ";  // the 20 indexed characters
  for (int i = 0; i < kRecords; ++i) {
    std::string article =
        (i % 3 ? std::string(i % 2 ? "koffie " : "Koffie ") : prefix) + std::to_string(random() % 1000);
    Post({static_cast<int64_t>(random() % 500), article, static_cast<int64_t>(random() % 30)});
  }
  Reopen();
  Verify();

  // Counting and numbering go on where they stopped.
  Post({1, "Thee", 1});
  EXPECT_EQ(driver->IntegerAt(0), kRecords + 1);

  // Walking the primary key: about a third deleted, another third with changed keys.
  testing::TableDriver& d = *driver;
  d.UseIndex("PK");
  d.First();
  TDUDGetRecordResult result = d.Move(grmNext);
  size_t visited = 0;
  while (result == grFound) {
    const int64_t id = d.IntegerAt(0);
    ASSERT_EQ(model.count(id), 1u);
    const unsigned choice = random() % 3;
    if (choice == 0) {
      ASSERT_TRUE(d.table->DeleteRecord(d.cursor));
      model.erase(id);
      // The cursor rests on the next record in key order, or before the first when none is left.
      result = d.cursor.AtBOF ? grEOF : grFound;
      if (result == grFound) {
        ASSERT_EQ(d.IntegerAt(0), model.upper_bound(id)->first);
      }
    } else {
      if (choice == 1) {
        Line& line = model[id];
        line.order = static_cast<int64_t>(random() % 500);
        line.quantity = 99;
        d.Update([&](uint8_t* record) {
          d.SetInteger(record, 1, line.order);
          d.SetInteger(record, 3, line.quantity);
        });
      }
      result = d.Move(grmNext);
    }
    ++visited;
  }
  EXPECT_GT(visited, static_cast<size_t>(kRecords));
  Reopen();
  Verify();

  EXPECT_EQ(CodeOf([&] {
              d.Post([&](uint8_t* record) {
                d.SetInteger(record, 0, model.begin()->first);
                d.SetInteger(record, 1, 1);
              });
            }),
            30319);

  if (OnDisk()) {
    d.table->DisconnectCursor(d.cursor);
    d.table->DeleteTable(d.session.SessionID, false);
    EXPECT_FALSE(disk->TableExists("ORDERLYN"));
    EXPECT_EQ(UsedPages(), pagesBefore);
    disk->DisconnectSession(d.session);
  }
}

// A delete right after a search may start from the entry the search ended on, but only when that
// entry is the deleted record's: searches that end on another record with the same indexed
// characters, inserts in between and deletes of other records must leave every index whole.
// A transaction far bigger than the page cache: its changed pages spill to a scratch file, and the
// table and every index still come out right in the transaction, after its rollback and after its
// commit.
TEST_P(StoredTableTest, ATransactionBiggerThanTheCacheRollsBackAndCommitsWhole) {
  if (!OnDisk()) GTEST_SKIP() << "the in-memory database keeps no transactions";
  Create();
  disk->Pages().SetCacheCapacity(16);
  std::mt19937 random(5);
  TDUDSessionData& session = driver->session;
  auto transaction = [&] {
    session.InTransaction = true;
    for (int i = 0; i < 3000; ++i)
      Post({static_cast<int64_t>(random() % 50), "Artikel " + std::to_string(random() % 1000),
            static_cast<int64_t>(random() % 100)});
    EXPECT_GT(disk->Pages().SpilledPageCount(), 0u);
    Verify();
  };
  transaction();
  disk->Rollback(session.SessionID);
  session.InTransaction = false;
  model.clear();
  Verify();
  transaction();
  disk->Commit(session.SessionID, false);
  session.InTransaction = false;
  EXPECT_EQ(disk->Pages().SpilledPageCount(), 0u);
  Reopen();
  Verify();
}

TEST_P(StoredTableTest, ADeleteAfterASearchRemovesOnlyItsOwnEntries) {
  Create();
  std::mt19937 random(8);
  for (int i = 0; i < 3000; ++i)
    Post({static_cast<int64_t>(random() % 50), "Spaghetti bolognese " + std::to_string(random() % 40),
          static_cast<int64_t>(random() % 30)});
  testing::TableDriver& d = *driver;
  TDUDBaseIndexManager& indexes = d.table->IndexManager();
  // The first entry of the index not below the line's key; the search is left in the index.
  auto search = [&](const std::string& name, int64_t id) {
    TDUDBTreeRecordIndex& index = indexes.OpenIndex(indexes.IndexDefs().FindByName(name)->ObjectID);
    const Line& line = model.at(id);
    std::vector<uint8_t> record(d.buffer.size()), key(static_cast<size_t>(index.Key().KeySize()));
    d.SetInteger(record.data(), 0, id);
    d.SetInteger(record.data(), 1, line.order);
    SetFieldData(2, d.Fields(), line.article.c_str(), record.data());
    d.SetInteger(record.data(), 3, line.quantity);
    index.Key().Build(record.data(), key.data());
    TDUDBTree tree = index.Tree(d.session.SessionID);
    TDUDKeyPath path;
    EXPECT_TRUE(tree.FindFirstNotBelow(key.data(), path));
    return TDUDBTreeRecordIndex::EntryRecordID(tree, path);
  };
  auto anyID = [&] { return std::next(model.begin(), static_cast<long>(random() % model.size()))->first; };
  for (int i = 0; i < 1500; ++i) {
    const int64_t doomed = anyID();
    d.cursor.CurrentRecordID = search("PK", doomed);
    ASSERT_EQ(d.Move(grmCurrent), grFound);
    const int64_t searched = i % 3 == 0 ? doomed : anyID();
    for (const char* name : {"ART", "ORDER_ART", "AANTAL_DESC"}) search(name, searched);
    if (i % 5 == 0) {
      const RecordID at = d.cursor.CurrentRecordID;
      // Unique keys: a record in a reused slot orders among equal keys by its address, not its id.
      Post({static_cast<int64_t>(random() % 50), "Spaghetti bolognese 7 " + std::to_string(i), 100 + i});
      d.cursor.CurrentRecordID = at;
      ASSERT_EQ(d.Move(grmCurrent), grFound);
    }
    ASSERT_EQ(d.IntegerAt(0), doomed);
    ASSERT_TRUE(d.table->DeleteRecord(d.cursor));
    model.erase(doomed);
  }
  Reopen();
  Verify();
}

// Damaged index and record pages in the file give the engine's errors, never a crash or a loop.
TEST(StoredTableDamage, DamagedPagesAreReported) {
  testing::ScratchDirectory scratch;
  const std::string file = scratch.File("damaged.dud");
  // Version 4.9: the sealed format refuses such pages before the table reads them.
  TDUDDiskDatabaseSettings settings;
  settings.FileFormat = testing::kVersion49;
  TDUDDiskDatabaseData database(file, settings);
  database.CreateDatabase();
  database.Pages().SetDurable(false);  // 800 commits: syncing each would be most of the test's time
  testing::TableDriver driver(database);
  TDUDIndexDefs indexes;
  indexes.Add(std::make_unique<TDUDIndexDef>(Index("PK", {{"ID"}}, true, true)));
  driver.Create("T", Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("N", aftInteger)}), {}, indexes);
  for (int i = 0; i < 800; ++i) driver.PostInteger(1, i);
  const TDUDIndexDef& pk = *driver.table->IndexManager().IndexDefs().FindByName("PK");
  const int32_t root = pk.RootPageNo;
  const int32_t keySize = 5;  // null byte and INTEGER
  driver.UseIndex("PK");
  driver.First();
  ASSERT_EQ(driver.Move(grmNext), grFound);
  const int32_t recordPage = driver.cursor.CurrentRecordID.PageNo;
  driver.CloseAll();

  const std::vector<uint8_t> intact = testing::FileBytes(file);
  auto pageData = [&](std::vector<uint8_t>& bytes, int32_t pageNo) {
    return bytes.data() + 380 + pageNo * 4096 + 40;
  };
  auto damagedRun = [&](const std::function<void(std::vector<uint8_t>&)>& damage,
                        const std::function<void()>& use) {
    std::vector<uint8_t> bytes = intact;
    damage(bytes);
    testing::WriteFileBytes(file, bytes);
    driver.OpenTable("T");
    const int32_t code = CodeOf(use);
    driver.CloseAll();
    return code;
  };
  auto walk = [&] {
    driver.UseIndex("PK");
    driver.Walk(0, false);
  };
  auto check = [&] {
    driver.table->IndexManager()
        .OpenIndex(driver.table->IndexManager().IndexDefs().FindByName("PK")->ObjectID)
        .CheckIntegrity(0);
  };
  // The root's second child points back at the root: a loop.
  auto loop = [&](std::vector<uint8_t>& bytes) {
    uint8_t* data = pageData(bytes, root);
    ASSERT_EQ(data[1], 0) << "the root should be an internal node";
    StoreLE<int32_t>(data + 18 + (keySize + 4) + keySize, root);
  };
  EXPECT_EQ(damagedRun(loop, walk), 20052);
  EXPECT_EQ(damagedRun(loop, check), 20032);
  // Two entries of the first leaf swapped: out of order.
  auto swapped = [&](std::vector<uint8_t>& bytes) {
    const int32_t firstLeaf = LoadLE<int32_t>(pageData(bytes, root) + 18 + keySize);
    uint8_t* entries = pageData(bytes, firstLeaf) + 18;
    std::swap_ranges(entries, entries + keySize + 6, entries + keySize + 6);
  };
  EXPECT_EQ(damagedRun(swapped, check), 20028);
  // A record page that became another type of page.
  auto retyped = [&](std::vector<uint8_t>& bytes) { pageData(bytes, recordPage)[-40 + 8] = ptTableBlob; };
  EXPECT_EQ(damagedRun(retyped, [&] { driver.Walk(0, true); }), 20153);
  // An entry count beyond what an index page holds.
  auto overfull = [&](std::vector<uint8_t>& bytes) { StoreLE<uint16_t>(pageData(bytes, root) + 14, 9999); };
  EXPECT_EQ(damagedRun(overfull, walk), 20194);
}

INSTANTIATE_TEST_SUITE_P(Engines, StoredTableTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Disk" : "Memory"; });

}  // namespace
}  // namespace dud
