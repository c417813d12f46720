#include "engine/storage/records/disk_record_manager.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>

#include "engine/storage/records/record_buffer.h"
#include "engine/testing/map_page_store.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;

constexpr int32_t kSession = 1;
constexpr int32_t kTableID = 42;

TEST(DiskRecordManager, RecordsPerPage) {
  EXPECT_EQ(TDUDDiskRecordManager::RecordsPerPage(4056, 100), 40);
  EXPECT_EQ(TDUDDiskRecordManager::RecordsPerPage(4056, 4054), 1);
  EXPECT_EQ(TDUDDiskRecordManager::RecordsPerPage(4056, 4055), 0);

  testing::MapPageStore store(4096);
  TDUDFieldDefs big;
  big.Add(std::make_unique<TDUDFieldDef>("B", aftBytes, 4054));  // with the 1-byte null bitmap: 4055
  big.ComputeLayout();
  EXPECT_EQ(CodeOf([&] { TDUDDiskRecordManager(store, big, kTableID, -1); }), 20174);
}

// A record manager over a small-page store, driven against a model of {RecordID -> value}.
class DiskRecordManagerTest : public ::testing::Test {
 protected:
  DiskRecordManagerTest() : store(512) {
    fields.Add(std::make_unique<TDUDFieldDef>("N", aftLargeInt));
    fields.Add(std::make_unique<TDUDFieldDef>("PAD", aftBytes, 40));
    fields.ComputeLayout();
    TDUDBTreeRecordPageIndex index(store, -1);
    index.CreateRoot(kSession);
    records = std::make_unique<TDUDDiskRecordManager>(store, fields, kTableID, index.RootPageNo());
    record.resize(static_cast<size_t>(fields.MemoryRecordSize()));
  }
  RecordID Insert(int64_t value) {
    InitNewRecord(fields, record.data());
    SetFieldData(0, fields, &value, record.data());
    RecordID id;
    EXPECT_TRUE(records->InsertRecord(kSession, record.data(), id));
    records->KeepInsertPage(kSession);  // as a table does once the insert is complete
    return id;
  }
  int64_t Value() {
    int64_t value = 0;
    GetFieldData(0, fields, &value, record.data());
    return value;
  }
  std::vector<int64_t> Walk(bool forwards) {
    std::vector<int64_t> values;
    TDUDRecordRequest request;
    request.Mode = forwards ? grmNext : grmPrior;
    request.AtBOF = forwards;
    request.AtEOF = !forwards;
    request.Buffer = record.data();
    for (records->GetRecord(kSession, request); request.Result == grFound; records->GetRecord(kSession, request))
      values.push_back(Value());
    EXPECT_EQ(request.Result, forwards ? grEOF : grBOF);
    return values;
  }
  testing::MapPageStore store;
  TDUDFieldDefs fields;
  std::unique_ptr<TDUDDiskRecordManager> records;
  std::vector<uint8_t> record;
};

TEST_F(DiskRecordManagerTest, MatchesAModelUnderRandomChanges) {
  std::map<RecordID, int64_t> live;
  std::mt19937 random(8);
  int64_t next = 0;
  auto insert = [&] {
    ++next;
    InitNewRecord(fields, record.data());
    SetFieldData(0, fields, &next, record.data());
    RecordID id;
    ASSERT_TRUE(records->InsertRecord(kSession, record.data(), id));
    records->KeepInsertPage(kSession);
    ASSERT_EQ(live.count(id), 0u);
    live[id] = next;
  };
  for (int round = 0; round < 30; ++round) {
    for (int op = 0; op < 60; ++op) {
      if (live.empty() || random() % 10 < 6) {
        insert();
        continue;
      }
      auto it = std::next(live.begin(), static_cast<long>(random() % live.size()));
      if (random() % 2) {
        int64_t value = ++next;
        InitNewRecord(fields, record.data());
        SetFieldData(0, fields, &value, record.data());
        ASSERT_TRUE(records->UpdateRecord(kSession, record.data(), it->first));
        it->second = value;
      } else {
        ASSERT_TRUE(records->DeleteRecord(kSession, it->first));
        EXPECT_FALSE(records->DeleteRecord(kSession, it->first));
        live.erase(it);
      }
    }
    if (round % 3 == 0) store.ApplyChanges(kSession);
    std::vector<int64_t> expected;
    for (const auto& [id, value] : live) expected.push_back(value);
    ASSERT_EQ(records->RecordCount(), static_cast<int64_t>(live.size()));
    ASSERT_EQ(Walk(true), expected);
    std::reverse(expected.begin(), expected.end());
    ASSERT_EQ(Walk(false), expected);
    // Physical record numbers both ways.
    int64_t n = 1;
    for (const auto& [id, value] : live) {
      if (n % 7 == 1) {
        EXPECT_EQ(records->RecordAt(kSession, n), id);
        EXPECT_EQ(records->NumberOf(kSession, id), n);
      }
      ++n;
    }
  }
  EXPECT_EQ(CodeOf([&] { records->RecordAt(kSession, records->RecordCount() + 1); }), 20113);

  // Emptying gives every record page back.
  records->EmptyTable(kSession);
  store.ApplyChanges(kSession);
  EXPECT_EQ(records->RecordCount(), 0);
  EXPECT_TRUE(Walk(true).empty());
  EXPECT_EQ(store.stored.size(), 1u);  // the page index's root
}

TEST_F(DiskRecordManagerTest, PagesAreFreedAndSlotsReused) {
  const int32_t perPage = records->RecordsPerPage();
  std::vector<RecordID> ids;
  for (int i = 0; i < perPage + 2; ++i) ids.push_back(Insert(i));
  EXPECT_EQ(ids[perPage].PageNo, ids[perPage + 1].PageNo);
  EXPECT_NE(ids[0].PageNo, ids[perPage].PageNo);
  store.ApplyChanges(kSession);
  const size_t pagesWithTwo = store.stored.size();
  // Emptying the second page frees it.
  ASSERT_TRUE(records->DeleteRecord(kSession, ids[perPage]));
  ASSERT_TRUE(records->DeleteRecord(kSession, ids[perPage + 1]));
  store.ApplyChanges(kSession);
  EXPECT_EQ(store.stored.size(), pagesWithTwo - 1);
  // A slot freed on the last page is taken again by the next insert.
  ASSERT_TRUE(records->DeleteRecord(kSession, ids[3]));
  EXPECT_EQ(Insert(99), ids[3]);
}

TEST_F(DiskRecordManagerTest, PagesOfAnotherOwnerHoldNoRecords) {
  Insert(1);
  const RecordID second = Insert(2);
  Insert(3);
  store.ApplyChanges(kSession);
  // Another table takes the page over (its owner field changes).
  store.SetCacheCapacity(0);
  store.ApplyChanges(kSession);
  StoreLE<int32_t>(store.stored[second.PageNo].data() + page_header::kTableID, 7);
  TDUDRecordRequest request;
  request.ID = second;
  request.Buffer = record.data();
  records->GetRecord(kSession, request);
  EXPECT_EQ(request.Result, grNotFound);
  EXPECT_FALSE(records->UpdateRecord(kSession, record.data(), second));
  request.Mode = grmNext;
  records->GetRecord(kSession, request);
  EXPECT_EQ(request.Result, grEOF);
  // Moving prior from there continues at the table's last record - none is left that this
  // table owns, so the page's records are refused with an engine error instead of being read.
  request.ID = second;
  request.Mode = grmPrior;
  request.AtEOF = request.AtBOF = false;
  EXPECT_EQ(CodeOf([&] { records->GetRecord(kSession, request); }), 20143);
  EXPECT_EQ(records->GetApproxPosition(kSession, second), 1);
}

// Free pages in the middle of the file get page-index entries in the middle, where the search for
// a page with room never looks: consecutive inserts still fill the page they were given instead of
// taking a fresh page for every record.
TEST_F(DiskRecordManagerTest, ConsecutiveInsertsFillAPageTakenFromTheMiddle) {
  const int32_t perPage = records->RecordsPerPage();
  std::vector<RecordID> ids;
  for (int i = 0; i < 200 * perPage; ++i) ids.push_back(Insert(i));  // the page index has several leaves
  for (int page = 90; page < 100; ++page)
    for (int slot = 0; slot < perPage; ++slot) ASSERT_TRUE(records->DeleteRecord(kSession, ids[page * perPage + slot]));
  store.ApplyChanges(kSession);
  ASSERT_GE(store.freeNumbers.size(), 10u);
  std::set<int32_t> pages;
  for (int i = 0; i < 3 * perPage; ++i) pages.insert(Insert(i).PageNo);
  EXPECT_EQ(pages.size(), 3u);
}

// Deletes spread over the middle of a table leave its pages half full, away from the ends of the
// page index: inserts fill those pages again before the table takes new ones, and a page whose
// room a rollback took back is passed over.
TEST_F(DiskRecordManagerTest, InsertsFillPagesThatDeletesLeftWithRoom) {
  const int32_t perPage = records->RecordsPerPage();
  std::vector<RecordID> ids;
  for (int i = 0; i < 20 * perPage; ++i) ids.push_back(Insert(i));  // the page index has several leaves
  store.ApplyChanges(kSession);
  std::set<int32_t> tablePages;
  for (const RecordID& id : ids) tablePages.insert(id.PageNo);
  // Every second record of the middle pages; the first and last pages stay full.
  std::vector<RecordID> freed;
  for (int i = 2 * perPage; i < 18 * perPage; i += 2) {
    ASSERT_TRUE(records->DeleteRecord(kSession, ids[static_cast<size_t>(i)]));
    freed.push_back(ids[static_cast<size_t>(i)]);
  }
  store.ApplyChanges(kSession);
  std::set<RecordID> reused;
  for (size_t i = 0; i < freed.size(); ++i) {
    const RecordID id = Insert(1000 + static_cast<int64_t>(i));
    EXPECT_EQ(tablePages.count(id.PageNo), 1u) << "new page " << id.PageNo << " at insert " << i;
    reused.insert(id);
  }
  EXPECT_EQ(reused, std::set<RecordID>(freed.begin(), freed.end()));
  EXPECT_EQ(tablePages.count(Insert(1).PageNo), 0u);  // now every page is full
  store.ApplyChanges(kSession);

  // Room a rolled-back delete made is not room.
  ASSERT_TRUE(records->DeleteRecord(kSession, ids[5 * static_cast<size_t>(perPage)]));
  store.CancelChanges(kSession);
  records->SetCounters(records->RecordCount() + 1, records->ChangeCounter() + 1);
  const RecordID after = Insert(2);
  EXPECT_NE(after.PageNo, ids[5 * static_cast<size_t>(perPage)].PageNo);
  EXPECT_EQ(Walk(true).size(), ids.size() + 2);
}

// A record id whose page became another kind of page, or that names no page of the store, is a
// record that is gone: not found, not changed, and no error.
TEST_F(DiskRecordManagerTest, RecordsOfPagesTakenForOtherUsesAreGone) {
  const RecordID retyped = Insert(1);
  store.ApplyChanges(kSession);
  store.SetCacheCapacity(0);
  store.ApplyChanges(kSession);
  StoreLE<uint16_t>(store.stored[retyped.PageNo].data() + page_header::kType, ptTableIndex);
  for (const RecordID gone : {retyped, RecordID{store.GetTotalPageCount() + 3, 0}}) {
    TDUDRecordRequest request;
    request.ID = gone;
    request.Buffer = record.data();
    records->GetRecord(kSession, request);
    EXPECT_EQ(request.Result, grNotFound);
    request.Mode = grmNext;
    records->GetRecord(kSession, request);
    EXPECT_EQ(request.Result, grEOF);
    EXPECT_FALSE(records->UpdateRecord(kSession, record.data(), gone));
    EXPECT_FALSE(records->DeleteRecord(kSession, gone));
  }
}

}  // namespace
}  // namespace dud
