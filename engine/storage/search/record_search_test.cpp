// The record search against a full scan that tests every condition: random tables in memory and
// in a database file, random ranges, key conditions, filters and expressions (some offering index
// conditions), in every order and direction, from either end or from a record.
#include <gtest/gtest.h>

#include <optional>
#include <random>

#include "engine/storage/tables/disk_database_data.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/testing/disk_test_support.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::Defs;
using testing::Index;

// Field numbers in the order Create lists the fields.
constexpr int kID = 0, kN = 1, kS = 2, kD = 3;

struct Row {
  RecordID id;
  std::vector<uint8_t> record;
};

// A table with an autoinc primary key, nullable integer N, string S and smallint D, indexed on
// each of PK, N, N_S and D.
class SearchTable : public testing::TableDriver {
 public:
  explicit SearchTable(TDUDDatabaseData& database) : TableDriver(database) {
    const TDUDIndexDefs indexes =
        testing::Indexes({Index("PK", {{"ID"}}, true, true), Index("N", {{"N"}}),
                          Index("N_S", {{"N"}, {"S", false, true, 20}}), Index("D", {{"D", true}})});
    Create("T",
           Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("N", aftInteger),
                 TDUDFieldDef("S", aftString, 30), TDUDFieldDef("D", aftSmallInt)}),
           {}, indexes);
  }
  // Disconnects the cursor only when a table was created.
  ~SearchTable() {
    if (table) table->DisconnectCursor(cursor);
  }

  // Leaves N NULL in about 1 record in 7 and D in about 1 in 5, and S unset for the empty text. N
  // runs over 0..9 and D over -3..3.
  void Fill(std::mt19937& random, int count) {
    // Texts alike in the 20 characters the index keeps.
    const std::vector<std::string> texts = {"Spaghetti bolognese groot",
                                            "Spaghetti bolognese klein",
                                            "spaghetti bolognese groot",
                                            "Thee",
                                            "thee",
                                            ""};
    for (int i = 0; i < count; ++i) {
      Post([&](uint8_t* record) {
        if (random() % 7 != 0) SetInteger(record, kN, static_cast<int32_t>(random() % 10));
        const std::string& text = texts[random() % texts.size()];
        if (!text.empty()) SetFieldData(kS, Fields(), text.c_str(), record);
        if (random() % 5 != 0)
          SetInteger(record, kD, static_cast<int16_t>(static_cast<int>(random() % 7) - 3));
      });
    }
  }
  int32_t IndexID(const std::string& name) {
    return table->IndexManager().IndexDefs().FindByName(name)->ObjectID;
  }
  int Compare(int32_t indexID, const uint8_t* record, const uint8_t* key, int columns) {
    return table->IndexManager().OpenIndex(indexID).CompareRecordKeys(record, key, columns);
  }
  // Reads into an int64, then narrows by the field's memory size: 2-byte fields as int16 and
  // others as int32, so the sign comes from the field's own width.
  std::optional<int64_t> Value(const uint8_t* record, int fieldNo) {
    int64_t value = 0;
    if (!GetFieldData(fieldNo, Fields(), &value, record)) return std::nullopt;
    return Fields().Item(fieldNo).MemoryDataSize() == 2 ? static_cast<int16_t>(value)
                                                        : static_cast<int64_t>(static_cast<int32_t>(value));
  }
  // Builds a whole new record with a single field set, used as the key that CompareRecordKeys
  // compares against a record.
  std::vector<uint8_t> KeyImage(int fieldNo, int64_t value) {
    std::vector<uint8_t> record(buffer.size());
    InitNewRecord(Fields(), record.data());
    SetInteger(record.data(), fieldNo, value);
    return record;
  }
  // Every record in the cursor's order, without its range and filter.
  std::vector<Row> Ordered() {
    const TDUDCursorRange range = cursor.Range;
    TDUDRecordFilter filter = cursor.FilterCallback.Function();
    cursor.Range = {};
    cursor.FilterCallback = nullptr;
    std::vector<Row> rows;
    for (First(); Move(grmNext) == grFound;) rows.push_back({cursor.CurrentRecordID, buffer});
    cursor.Range = range;
    cursor.FilterCallback = filter;
    return rows;
  }
};

// A test expression: lo <= field <= hi (NULL never). It offers the two bounds on an index whose
// first column is the field, and says whether they answer it completely; it counts its evaluations,
// which are the records the search reads and tests.
class FieldBetween : public TDUDSearchExpression {
 public:
  FieldBetween(SearchTable& t, int fieldNo, int64_t lo, int64_t hi, int32_t indexID = -1,
               bool sufficient = false)
      : t_(t), fieldNo_(fieldNo), lo_(lo), hi_(hi), indexID_(indexID), sufficient_(sufficient) {}

  // Answers without counting, so the full-scan check does not change evaluations.
  bool Holds(const uint8_t* record) {
    const std::optional<int64_t> value = t_.Value(record, fieldNo_);
    return value && *value >= lo_ && *value <= hi_;
  }
  bool Evaluate(const uint8_t* record, RecordID) override {
    ++evaluations;
    return Holds(record);
  }
  // Offers nothing without an index. Otherwise it offers two one-column bounds, and returns the
  // sufficient flag, which the planner stores as Satisfied.
  bool DeriveIndexConditions(const TDUDTableData& table, TDUDScanSearchConditionArray& conditions) override {
    if (indexID_ == -1) return false;
    const TDUDIndexDef& index = table.IndexManager().IndexByID(indexID_);
    // A descending column turns the key order around.
    const bool descending = index.Columns[0].Descending;
    conditions.Add(TDUDScanSearchCondition::Owning(descending ? scLessOrEqual : scGreaterOrEqual,
                                                   t_.KeyImage(fieldNo_, lo_), 1, indexID_));
    conditions.Add(TDUDScanSearchCondition::Owning(descending ? scGreaterOrEqual : scLessOrEqual,
                                                   t_.KeyImage(fieldNo_, hi_), 1, indexID_));
    return sufficient_;
  }

  int evaluations = 0;

 private:
  SearchTable& t_;
  int fieldNo_;
  int64_t lo_, hi_;
  int32_t indexID_;
  bool sufficient_;
};

// The parameter picks the engine: false for the in-memory database, true for a database file.
class RecordSearchTest : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam()) {
      disk = std::make_unique<TDUDDiskDatabaseData>(scratch.File("search.dud"), TDUDDiskDatabaseSettings{});
      disk->CreateDatabase();
      disk->Pages().SetDurable(false);
      t = std::make_unique<SearchTable>(*disk);
    } else {
      t = std::make_unique<SearchTable>(memory);
    }
  }
  void TearDown() override {
    // Only the file-backed table has handles that CloseAll must close.
    if (disk) t->CloseAll();
    t.reset();
    disk.reset();
  }

  testing::ScratchDirectory scratch;
  TDUDMemoryDatabaseData memory;
  std::unique_ptr<TDUDDiskDatabaseData> disk;
  std::unique_ptr<SearchTable> t;
};

// In each round, the expected result is the first row after the start position, in the cursor's
// order, that passes qualifies. The search must find exactly that record, or nothing when no row
// qualifies.
TEST_P(RecordSearchTest, FindsWhatAFullScanFinds) {
  // Each engine gets its own fixed seed, so failures repeat.
  std::mt19937 random(GetParam() ? 77 : 78);
  t->Fill(random, 600);
  const std::vector<std::string> orders = {"", "PK", "N", "N_S", "D"};
  const std::vector<Row> physical = t->Ordered();
  const auto randomKey = [&] {
    std::vector<uint8_t> key = physical[random() % physical.size()].record;
    if (random() % 5 == 0) t->SetInteger(key.data(), kN, 20);  // above every stored value
    return key;
  };
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    TDUDCursorState& cursor = t->cursor;
    const std::string order = orders[random() % orders.size()];
    t->UseIndex(order);
    const int32_t current = cursor.CurrentIndexID;
    const std::vector<Row> rows = t->Ordered();

    cursor.Range = {};
    // Range bounds are set only when the cursor has an index; each bound has a random exclusivity
    // and a field count of 0 to 2.
    if (current != -1 && random() % 2 == 0) {
      if (random() % 3 != 0)
        cursor.Range.Start = {randomKey(), random() % 2 == 0, static_cast<int32_t>(random() % 3)};
      if (random() % 3 != 0)
        cursor.Range.End = {randomKey(), random() % 2 == 0, static_cast<int32_t>(random() % 3)};
    }
    const bool filtered = random() % 3 == 0;
    cursor.FilterCallback = nullptr;
    if (filtered)
      cursor.FilterCallback = [&](const uint8_t* record, RecordID) { return *t->Value(record, kID) % 3; };

    std::unique_ptr<FieldBetween> expression;
    if (random() % 2 == 0) {
      // The expression is on N or D and may offer its bounds on N, N_S or D, or on none. Its width
      // runs from lo to lo+3. A random sufficient flag runs the search both with and without
      // testing the expression on each record.
      const bool onN = random() % 2 == 0;
      const std::vector<std::string> offers =
          onN ? std::vector<std::string>{"", "N", "N_S"} : std::vector<std::string>{"", "D"};
      const std::string offer = offers[random() % offers.size()];
      const int64_t lo = onN ? random() % 10 : static_cast<int>(random() % 7) - 3;
      expression =
          std::make_unique<FieldBetween>(*t, onN ? kN : kD, lo, lo + static_cast<int64_t>(random() % 4),
                                         offer.empty() ? -1 : t->IndexID(offer), random() % 2 == 0);
    }
    std::optional<TDUDScanSearchCondition> condition;
    // The explicit condition always names an index, never physical order, with a comparison code
    // from 1 to 5 and 0 to 2 columns.
    if (random() % 3 == 0) {
      const std::string on = orders[1 + random() % (orders.size() - 1)];
      condition = TDUDScanSearchCondition::Owning(static_cast<uint8_t>(1 + random() % 5), randomKey(),
                                                  static_cast<int32_t>(random() % 3), t->IndexID(on));
    }

    // Applies every condition directly to a record: the range bounds on the current index with
    // their exclusivity, the filter, the expression and the explicit condition.
    const auto qualifies = [&](const std::vector<uint8_t>& record) {
      const uint8_t* r = record.data();
      for (const TDUDKeyBound* bound : {&cursor.Range.Start, &cursor.Range.End}) {
        if (!bound->Present()) continue;
        const int c = t->Compare(current, r, bound->Key.data(), bound->FieldCount);
        if (bound == &cursor.Range.Start ? c < 0 || (c == 0 && bound->Exclusive)
                                         : c > 0 || (c == 0 && bound->Exclusive))
          return false;
      }
      if (filtered && *t->Value(r, kID) % 3 == 0) return false;
      if (expression && !expression->Holds(r)) return false;
      return !condition ||
             ComparisonHolds(condition->Comparison,
                             t->Compare(condition->IndexID, r, condition->Key(), condition->ColumnCount));
    };

    const bool forwards = random() % 2 == 0;
    const bool fromEnd = random() % 3 == 0;
    std::optional<RecordID> want;
    const int64_t size = static_cast<int64_t>(rows.size());
    // From the end, the start sits just outside the rows; for example, backwards over 600 rows
    // starts at 600, so the first row tried is 599. From a record, that record itself is skipped.
    int64_t from = forwards ? -1 : size;
    if (!fromEnd) {
      from = static_cast<int64_t>(random() % rows.size());
      cursor.CurrentRecordID = rows[static_cast<size_t>(from)].id;
      cursor.AtBOF = cursor.AtEOF = false;
      // The current record was set directly, so any cached index position is stale.
      cursor.PositionCache.Invalidate();
    }
    for (int64_t i = from + (forwards ? 1 : -1); i >= 0 && i < size && !want; i += forwards ? 1 : -1)
      if (qualifies(rows[static_cast<size_t>(i)].record)) want = rows[static_cast<size_t>(i)].id;

    RecordID found;
    const bool ok = t->table->SearchRecords(cursor, expression.get(), found, forwards, fromEnd,
                                            condition ? &*condition : nullptr);
    ASSERT_EQ(ok, want.has_value()) << "order " << order << (forwards ? " forwards" : " backwards")
                                    << (fromEnd ? " from the end" : " from a record");
    if (ok) {
      ASSERT_EQ(found, *want) << "order " << order;
    }
  }
  // Removes the callback, which refers to this test's locals, before the fixture is torn down.
  t->cursor.FilterCallback = nullptr;
}

INSTANTIATE_TEST_SUITE_P(Engines, RecordSearchTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Disk" : "Memory"; });

class RecordSearchReadsTest : public ::testing::Test {
 protected:
  // 500 in-memory records from a fixed seed, shared by the read-count tests.
  RecordSearchReadsTest() : t(memory) {
    std::mt19937 random(3);
    t.Fill(random, 500);
  }

  TDUDMemoryDatabaseData memory;
  SearchTable t;
};

// Whatever the current order, an equality on the unique PK makes the search read exactly one
// record.
TEST_F(RecordSearchReadsTest, AUniqueEqualityReadsOneRecord) {
  for (const char* order : {"", "N", "PK"}) {
    t.UseIndex(order);
    FieldBetween id(t, kID, 321, 321, t.IndexID("PK"));
    ASSERT_TRUE(t.table->Locate(t.cursor, id)) << order;
    EXPECT_EQ(t.IntegerAt(kID), 321);
    EXPECT_EQ(id.evaluations, 1) << order;
  }
  // Without an index to use, every record is read.
  t.UseIndex("");
  FieldBetween id(t, kID, 500, 500);
  ASSERT_TRUE(t.table->Locate(t.cursor, id));
  EXPECT_EQ(id.evaluations, 500);
}

// The start at 8 lies above the end at 2, so no key lies between them: nothing is evaluated and
// the cursor stays put.
TEST_F(RecordSearchReadsTest, AStartAboveTheEndReadsNothing) {
  t.UseIndex("N");
  t.cursor.Range.Start = {t.KeyImage(kN, 8), false, 1};
  t.cursor.Range.End = {t.KeyImage(kN, 2), false, 1};
  FieldBetween anything(t, kID, 0, 1000);
  t.cursor.CurrentRecordID = RecordID{5, 0};
  EXPECT_FALSE(t.table->Locate(t.cursor, anything));
  EXPECT_EQ(anything.evaluations, 0);
  EXPECT_EQ(t.cursor.CurrentRecordID, (RecordID{5, 0}));  // a failed search leaves the cursor
}

// With no current index, the search still uses the N_S range for N in 3..4, yet gives its records
// in RecordID order.
TEST_F(RecordSearchReadsTest, ARangeWithoutACurrentIndexGivesPhysicalOrder) {
  t.UseIndex("");
  FieldBetween some(t, kN, 3, 4, t.IndexID("N_S"));
  std::vector<RecordID> found;
  RecordID id;
  bool fromEnd = true;
  while (t.table->SearchRecords(t.cursor, &some, id, true, fromEnd)) {
    if (fromEnd) {
      // One pass over the range: only its records were read.
      EXPECT_LT(some.evaluations, 200);
      EXPECT_GT(some.evaluations, 50);
    }
    found.push_back(id);
    // Each later search continues from the record just found.
    t.cursor.CurrentRecordID = id;
    t.cursor.AtBOF = false;
    fromEnd = false;
  }
  std::vector<RecordID> want;
  for (const Row& row : t.Ordered())
    if (some.Holds(row.record.data())) want.push_back(row.id);
  EXPECT_EQ(found, want);
  EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
}

// With the hint, only the N = 3 range is read, so the callback is asked once per matching record;
// without it, all 500 are asked.
TEST_F(RecordSearchReadsTest, AFilterReadsTheIndexRangeItsConditionImplies) {
  FieldBetween threes(t, kN, 3, 3, t.IndexID("N"));
  t.cursor.FilterCallback = [&](const uint8_t* record, RecordID id) { return threes.Evaluate(record, id); };
  int64_t want = 0;
  for (const Row& row : t.Ordered()) want += threes.Holds(row.record.data());
  threes.evaluations = 0;
  for (const bool hinted : {false, true}) {
    t.cursor.FilterIndexHint = hinted ? &threes : nullptr;
    t.cursor.RecordBitmap.Reset();
    const int before = threes.evaluations;
    EXPECT_EQ(t.table->GetFilteredRecordCount(t.cursor), want);
    if (hinted)
      EXPECT_EQ(threes.evaluations - before, want);  // only the records of the range are asked
    else
      EXPECT_EQ(threes.evaluations - before, 500);
  }
}

// An explicit condition with IndexID -1 must make the search raise the error code that CodeOf
// reports.
TEST_F(RecordSearchReadsTest, AnExplicitConditionNeedsAnIndex) {
  const std::vector<uint8_t> key = t.KeyImage(kN, 3);
  const TDUDScanSearchCondition condition = TDUDScanSearchCondition::Borrowing(scEqual, key.data(), 0, 1, -1);
  RecordID id;
  EXPECT_EQ(CodeOf([&] { t.table->SearchRecords(t.cursor, nullptr, id, true, true, &condition); }), 20258);
}

}  // namespace
}  // namespace dud
