// Navigation through a cursor's range and filter, compared with a plain walk of the index: random
// keys with duplicates, NULLs, strings that agree on the 20 characters an index keeps, and
// descending and case-insensitive columns.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "engine/storage/btree/index_key.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::Defs;
using testing::Index;

// One record as the plain index walk read it: the ID from field 0 and a copy of the whole record
// buffer, from which keys are built for comparison.
struct Row {
  int64_t id;
  std::vector<uint8_t> record;
};

class TableNavigationTest : public ::testing::Test, public testing::TableDriver {
 protected:
  // Each test creates its table under its own test name.
  TableNavigationTest() : TableDriver(memoryDatabase) {
    TDUDIndexDefs indexes;
    // Order number, then the article ignoring case (cut to 20 characters).
    indexes.Add(std::make_unique<TDUDIndexDef>(Index("NR_ART", {{"NR"}, {"ART", false, true, 20}})));
    // The article as written, then the quantity descending.
    indexes.Add(std::make_unique<TDUDIndexDef>(Index("ART_QTY", {{"ART", false, false, 20}, {"QTY", true}})));
    Create(::testing::UnitTest::GetInstance()->current_test_info()->name(),
           Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("NR", aftInteger), TDUDFieldDef("ART", aftString, 30),
                 TDUDFieldDef("QTY", aftSmallInt)}),
           {}, indexes);
  }
  // Removes the driver's cursor from the table's list of connected cursors.
  ~TableNavigationTest() override { table->DisconnectCursor(cursor); }

  void Fill(std::mt19937& random, int count) {
    const std::vector<std::string> articles = {"Koffie verkeerd met extra melk", "Koffie verkeerd met extra room",
                                               "koffie verkeerd met extra melk", "Koffie verkeerd met",
                                               "Thee", "thee", "Cola", ""};
    for (int i = 0; i < count; ++i) {
      Post([&](uint8_t* record) {
        // One record in 8 leaves NR unset. The others get 0 to 4, so the duplicates are many.
        if (random() % 8 != 0) SetInteger(record, 1, static_cast<int32_t>(random() % 5));
        // The articles differ in case, are prefixes of each other, or agree on their first 20
        // characters.
        const std::string& article = articles[random() % articles.size()];
        if (!article.empty()) SetFieldData(2, Fields(), article.c_str(), record);
        // One record in 6 leaves QTY unset. The others get -2 to 2, so descending order meets
        // negative values.
        if (random() % 6 != 0) SetInteger(record, 3, static_cast<int16_t>(static_cast<int>(random() % 5) - 2));
      });
    }
  }
  // Every record in the index's order, read by the plain index walk.
  std::vector<Row> Ordered() {
    // The range and filter are cleared so that the walk sees every record.
    cursor.Range = {};
    cursor.FilterCallback = nullptr;
    std::vector<Row> rows;
    // First puts the cursor before the first record, so the first Next yields it.
    for (First(); Move(grmNext) == grFound;) rows.push_back({IntegerAt(0), buffer});
    return rows;
  }
  // Walks field 0 through the cursor's current range and filter.
  std::vector<int64_t> WalkIds(bool forwards) { return Walk(0, forwards); }
  TDUDKeyBound RandomBound(std::mt19937& random, const std::vector<Row>& rows) {
    TDUDKeyBound bound;
    // The key is a copy of a random existing record.
    bound.Key = rows[random() % rows.size()].record;
    // Now and then a key that no record holds.
    if (random() % 4 == 0) SetInteger(bound.Key.data(), 1, 7);
    bound.Exclusive = random() % 2 == 0;
    // A field count of 0 means the whole key; compare turns it into -1.
    bound.FieldCount = static_cast<int32_t>(random() % 3);
    return bound;
  }

  TDUDMemoryDatabaseData memoryDatabase;
};

TEST_F(TableNavigationTest, RangesAndKeySearchesAgreeWithAScan) {
  // A fixed seed makes every round repeat identically.
  std::mt19937 random(20240611);
  Fill(random, 260);
  for (const char* indexName : {"NR_ART", "ART_QTY"}) {
    UseIndex(indexName);
    const TDUDIndexKey key(*table->IndexManager().IndexDefs().FindByName(indexName), Fields());
    const auto compare = [&](const std::vector<uint8_t>& record, const TDUDKeyBound& bound) {
      std::vector<uint8_t> a(static_cast<size_t>(key.FullKeySize())), b(a.size());
      key.BuildFull(record.data(), a.data());
      key.BuildFull(bound.Key.data(), b.data());
      // A field count of 1 on NR_ART compares NR alone, so every record with that NR compares
      // equal to the bound.
      return key.CompareFull(a.data(), b.data(), bound.FieldCount == 0 ? -1 : bound.FieldCount);
    };
    const std::vector<Row> rows = Ordered();
    ASSERT_EQ(rows.size(), 260u);
    for (int round = 0; round < 60; ++round) {
      SCOPED_TRACE(std::string(indexName) + " round " + std::to_string(round));
      TDUDCursorRange range;
      // In round 1 of every 5 there is no start, in round 2 no end, and in the others both.
      if (round % 5 != 1) range.Start = RandomBound(random, rows);
      if (round % 5 != 2) range.End = RandomBound(random, rows);
      // Every third round a record filter as well.
      const bool filtered = round % 3 == 0;
      std::vector<int64_t> expected;
      // The expected IDs stay in the index order of the plain walk.
      for (const Row& row : rows) {
        if (range.Start.Present()) {
          const int c = compare(row.record, range.Start);
          // A record equal to an exclusive start is left out.
          if (c < 0 || (c == 0 && range.Start.Exclusive)) continue;
        }
        if (range.End.Present()) {
          const int c = compare(row.record, range.End);
          if (c > 0 || (c == 0 && range.End.Exclusive)) continue;
        }
        if (filtered && row.id % 3 == 0) continue;
        expected.push_back(row.id);
      }
      cursor.Range = range;
      // Mirrors the skip in the scan above: IDs divisible by 3 fail.
      if (filtered) cursor.FilterCallback = [this](const uint8_t* record, RecordID) {
        int64_t id = 0;
        GetFieldData(0, Fields(), &id, record);
        return id % 3 != 0;
      };
      EXPECT_EQ(WalkIds(true), expected);
      EXPECT_EQ(WalkIds(false), std::vector<int64_t>(expected.rbegin(), expected.rend()));
      EXPECT_EQ(table->GetFilteredRecordCount(cursor), static_cast<int64_t>(expected.size()));
      if (!expected.empty()) {
        // Record numbers are 1-based within the filtered range, so n runs from 1 to the number
        // expected.
        const int64_t n = 1 + static_cast<int64_t>(random() % expected.size());
        table->SetRecNo(cursor, n);
        ASSERT_EQ(Move(grmCurrent), grFound);
        EXPECT_EQ(IntegerAt(0), expected[static_cast<size_t>(n - 1)]);
        EXPECT_EQ(table->GetRecNo(cursor), n);
      }

      // The key search: the first passing record whose key compares as the mode asks.
      const TDUDKeyBound search = RandomBound(random, rows);
      cursor.SearchKey = search.Key;
      cursor.SearchFieldCount = search.FieldCount;
      for (int mode : {1, 3, 5}) {
        std::optional<int64_t> want;
        for (const Row& row : rows) {
          // Only records that pass the range and the filter may be found.
          if (std::find(expected.begin(), expected.end(), row.id) == expected.end()) continue;
          const int c = compare(row.record, search);
          // Mode 1 needs an equal key, mode 3 a greater one, mode 5 one not smaller. The first
          // record in index order that qualifies wins.
          if ((mode == 1 && c == 0) || (mode == 3 && c > 0) || (mode == 5 && c >= 0)) {
            want = row.id;
            break;
          }
        }
        // The cursor is put on the first record so that a failed search can be seen to leave it
        // there.
        First();
        Move(grmNext);
        const RecordID before = cursor.CurrentRecordID;
        const bool found = table->FindKey(cursor, mode);
        EXPECT_EQ(found, want.has_value()) << "mode " << mode;
        if (found && want) {
          EXPECT_EQ(IntegerAt(0), *want) << "mode " << mode;
        } else if (!found) {
          EXPECT_EQ(cursor.CurrentRecordID, before) << "mode " << mode;
        }
      }
      // Rounds without a filter never set the callback, so the last one must be cleared here.
      cursor.FilterCallback = nullptr;
    }
  }
}

TEST_F(TableNavigationTest, KeySearchNeedsAnIndexAndCurrentReadsRespectTheRange) {
  std::mt19937 random(7);
  Fill(random, 20);
  cursor.SearchKey = buffer;
  // No index is in use yet, so the key search raises 20258.
  EXPECT_EQ(CodeOf([&] { table->FindKey(cursor, 1); }), 20258);
  UseIndex("NR_ART");
  const std::vector<Row> rows = Ordered();
  // A range whose start lies above its end holds nothing.
  cursor.Range.Start = {rows.back().record, false, 1};
  cursor.Range.End = {rows.front().record, false, 1};
  EXPECT_TRUE(WalkIds(true).empty());
  EXPECT_EQ(table->GetFilteredRecordCount(cursor), 0);
  // In mode current a record inside the range is found, one outside it is not.
  cursor.Range.Start = cursor.Range.End = {rows.back().record, false, 0};
  First();
  // First and Next land on the first record inside the range, and reading it in mode current
  // succeeds.
  ASSERT_EQ(Move(grmNext), grFound);
  EXPECT_EQ(Move(grmCurrent), grFound);
  cursor.Range = {};
  First();
  ASSERT_EQ(Move(grmNext), grFound);
  // The cursor stays on the first record of the whole index, which lies outside the range set now.
  cursor.Range.Start = cursor.Range.End = {rows.back().record, false, 0};
  EXPECT_EQ(Move(grmCurrent), grNotFound);
}

}  // namespace
}  // namespace dud
