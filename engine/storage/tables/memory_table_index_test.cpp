/*
 * Exercises the indexes of an in-memory order-line table through the TableDriver fixture. It
 * covers four things: random posts, updates and deletes checked against a sorted model per index;
 * primary-key and unique constraints; reuse or creation of indexes by FindOrCreateIndex; and
 * rollback when one index fails. Each test first calls CreateOrderLines and then shares the
 * driver's table, cursor and session, so every step relies on where the previous call left the
 * cursor.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "engine/storage/tables/memory_database_data.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::Defs;
using testing::Index;
using testing::MessageOf;

// Copies each definition into its own unique_ptr, because TDUDIndexDefs takes ownership through
// Add.
TDUDIndexDefs IndexList(std::initializer_list<TDUDIndexDef> items) {
  TDUDIndexDefs list;
  for (const TDUDIndexDef& item : items) list.Add(std::make_unique<TDUDIndexDef>(item));
  return list;
}

// Builds one primary-key constraint whose name comes from the field, for example "C_PK$ID" for ID,
// bound to the index by name.
TDUDConstraintDefs PrimaryKey(const std::string& index, const std::string& field) {
  TDUDConstraintDefs constraints;
  auto pk = std::make_unique<TDUDConstraintDefPrimary>();
  pk->Name = "C_PK$" + field;
  pk->SetTarget(index, -1);
  pk->Columns = {{field, -1}};
  constraints.Add(std::move(pk));
  return constraints;
}

// Order lines: an auto-increment key, an order number, an article name indexed ignoring case and
// cut to 20 characters, a quantity indexed descending.
class MemoryTableIndexTest : public ::testing::Test, public testing::TableDriver {
 protected:
  MemoryTableIndexTest() : TableDriver(memoryDatabase) {}

  // Field numbers used by every test follow this order: 0 ID, 1 ORDERNR, 2 ARTIKEL, 3 AANTAL.
  void CreateOrderLines() {
    Create("ORDERLYN",
           Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("ORDERNR", aftInteger),
                 TDUDFieldDef("ARTIKEL", aftString, 50), TDUDFieldDef("AANTAL", aftSmallInt)}),
           PrimaryKey("PK", "ID"),
           IndexList({Index("PK", {{"ID"}}, true, true), Index("ART", {{"ARTIKEL", false, true, 20}}),
                      Index("ORDER_ART", {{"ORDERNR"}, {"ARTIKEL"}}), Index("AANTAL_DESC", {{"AANTAL", true}})}));
  }
  // ID is never set, so the auto-increment assigns it. AANTAL is written only when a quantity is
  // given, so an empty optional leaves the field NULL.
  void PostLine(int32_t order, const std::string& article, std::optional<int16_t> quantity) {
    Post([&](uint8_t* record) {
      SetInteger(record, 1, order);
      SetFieldData(2, Fields(), article.c_str(), record);
      if (quantity) SetFieldData(3, Fields(), &*quantity, record);
    });
  }
  struct Line {
    int64_t id, order;
    std::string article;
    int64_t quantity;
  };
  Line Current() { return {IntegerAt(0), IntegerAt(1), StringAt(2), IntegerAt(3)}; }
  // Switches the cursor to the named index and returns field 0 (ID) of every record in that order,
  // forward or backward.
  std::vector<int64_t> IdsBy(const std::string& index, bool forwards = true) {
    UseIndex(index);
    return Walk(0, forwards);
  }

  TDUDMemoryDatabaseData memoryDatabase;
};

// Casts to unsigned char first, since std::tolower on a negative char value is undefined.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// The collation order of the locale for these texts: letters ignoring case first, then lower case
// before upper case.
std::pair<std::string, std::string> Collated(const std::string& s) {
  // Compared as a pair, texts tie on the lowered form and then on the case-swapped form. For
  // example, "koffie 1" swaps to "KOFFIE 1" and "Koffie 1" swaps to "kOFFIE 1"; 'K' sorts below
  // 'k', so the lower-case text comes first.
  std::string swapped = s;
  for (char& c : swapped)
    c = static_cast<char>(std::islower(static_cast<unsigned char>(c)) ? std::toupper(c) : std::tolower(c));
  return {Lower(s), swapped};
}

TEST_F(MemoryTableIndexTest, EveryIndexKeepsItsOrderThroughChanges) {
  CreateOrderLines();
  // A fixed seed makes a failing run repeat exactly.
  std::mt19937 random(5);
  const std::string prefix = "Spaghetti bolognese ";  // 20 characters: the indexed part
  std::vector<Line> model;
  // Every third article shares the 20-character prefix, so ART keys tie and the whole text
  // decides. The rest alternate "koffie" and "Koffie". Every seventh line (i % 7 == 0) has a NULL
  // quantity, which the model stores as INT64_MIN.
  for (int i = 0; i < 3000; ++i) {
    std::string article = (i % 3 == 0 ? prefix : std::string(i % 2 ? "koffie " : "Koffie ")) +
                          std::to_string(random() % 500);
    std::optional<int16_t> quantity;
    if (i % 7) quantity = static_cast<int16_t>(random() % 20);
    PostLine(static_cast<int32_t>(random() % 40), article, quantity);
    // After Post the cursor rests on the new record, so field 0 holds the ID just generated.
    model.push_back({IntegerAt(0), IntegerAt(1), article, quantity ? *quantity : INT64_MIN});
  }
  // Update a third (some keys change), delete another third.
  UseIndex("");
  for (int i = 0; i < 1000; ++i) {
    Line& line = model[random() % model.size()];
    table->SetRecNo(cursor, 1);
    // Relies on the record with ID n sitting in slot n-1: IDs 1..3000 were given in insert order
    // and nothing has been deleted yet.
    cursor.CurrentRecordID = RecordID{static_cast<int32_t>(line.id - 1), 0};
    ASSERT_EQ(Move(grmCurrent), grFound);
    // Only ORDERNR changes, which moves the record within ORDER_ART alone. The same line may be
    // picked more than once.
    line.order = static_cast<int32_t>(random() % 40);
    Update([&](uint8_t* record) { SetInteger(record, 1, line.order); });
  }
  // Shuffling and then popping from the back deletes 1000 distinct lines. Deleted records keep no
  // slot, but the survivors still sit at ID-1.
  std::shuffle(model.begin(), model.end(), random);
  for (int i = 0; i < 1000; ++i) {
    cursor.CurrentRecordID = RecordID{static_cast<int32_t>(model.back().id - 1), 0};
    ASSERT_EQ(Move(grmCurrent), grFound);
    ASSERT_TRUE(table->DeleteRecord(cursor));
    model.pop_back();
  }

  // Sorts a copy of the model by the key with ID as tie-breaker; the assertions expect every index
  // to order equal keys by ID.
  auto idsSortedBy = [&](auto key) {
    std::vector<Line> sorted = model;
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Line& a, const Line& b) {
      return std::make_tuple(key(a), a.id) < std::make_tuple(key(b), b.id);
    });
    std::vector<int64_t> ids;
    for (const Line& l : sorted) ids.push_back(l.id);
    return ids;
  };
  EXPECT_EQ(IdsBy("PK"), idsSortedBy([](const Line& l) { return l.id; }));
  // Equal in the first 20 characters, the records still sort by their whole text.
  EXPECT_EQ(IdsBy("ART"), idsSortedBy([](const Line& l) { return Lower(l.article); }));
  // ORDER_ART compares ARTIKEL with case, unlike ART, so its model key uses Collated rather than
  // Lower.
  std::vector<int64_t> byOrder = idsSortedBy([](const Line& l) { return std::make_pair(l.order, Collated(l.article)); });
  EXPECT_EQ(IdsBy("ORDER_ART"), byOrder);
  // Walking the same index backwards must give exactly the reversed sequence.
  std::reverse(byOrder.begin(), byOrder.end());
  EXPECT_EQ(IdsBy("ORDER_ART", false), byOrder);
  // Descending: high quantities first, NULL last.
  EXPECT_EQ(IdsBy("AANTAL_DESC"), idsSortedBy([](const Line& l) {
              // Pairs (isNull, -quantity) put non-NULL values first and high quantities ahead of
              // low ones: 19 maps to -19, which sorts before 3 mapped to -3.
              const bool isNull = l.quantity == INT64_MIN;
              return std::make_pair(isNull, isNull ? 0 : -l.quantity);
            }));

  // Record numbers follow the index.
  UseIndex("ORDER_ART");
  const std::vector<int64_t> ordered = IdsBy("ORDER_ART");
  // Checks the first, an inner and the last record number. SetRecNo(n) must land on the nth ID of
  // the ORDER_ART walk, and GetRecNo must give n back.
  for (int64_t n : {int64_t{1}, int64_t{17}, static_cast<int64_t>(ordered.size())}) {
    table->SetRecNo(cursor, n);
    ASSERT_EQ(Move(grmCurrent), grFound);
    EXPECT_EQ(IntegerAt(0), ordered[static_cast<size_t>(n - 1)]);
    EXPECT_EQ(table->GetRecNo(cursor), n);
  }
  // Checks the tree of every index after all the changes.
  for (int i = 0; i < table->IndexManager().IndexDefs().Count(); ++i)
    table->IndexManager().OpenIndex(table->IndexManager().IndexDefs().Item(i).ObjectID).CheckIntegrity(0);

  // Emptying the table empties every index.
  table->EmptyTable(session.SessionID);
  // An empty walk over ART shows EmptyTable cleared that index as well as the records.
  EXPECT_TRUE(IdsBy("ART").empty());
}

TEST_F(MemoryTableIndexTest, KeysAndConstraints) {
  CreateOrderLines();
  PostLine(1, "Koffie", 1);
  // Writing ID 1 explicitly collides with the first line's generated ID 1.
  EXPECT_EQ(MessageOf([&] {
              Post([&](uint8_t* record) {
                SetInteger(record, 0, 1);  // the key of the first line
                SetInteger(record, 1, 2);
              });
            }),
            "Primary Key constraint 'C_PK$ID' violated. Duplicate found. - Native error: 30319");

  // A unique index added later brings its constraint; updating a record without changing its key
  // passes even though the key is taken - by the record itself.
  table->AddIndex(Index("UNIQ_ORDER", {{"ORDERNR"}}, true), cursor);
  // Item 1, because the primary-key constraint is item 0.
  EXPECT_EQ(table->ConstraintManager()->Constraints().Item(1).Name, "C_Unique$ORDERNR");
  PostLine(2, "Thee", 1);
  EXPECT_EQ(MessageOf([&] { PostLine(2, "Cola", 3); }),
            "Constraint unique 'C_Unique$ORDERNR' violated. Duplicate found. - Native error: 30320");
  // Changes only AANTAL of the current record; its ORDERNR is held by itself.
  Update([&](uint8_t* record) { SetInteger(record, 3, 9); });
  // ORDERNR 1 belongs to the first line, so the unique constraint refuses the update.
  EXPECT_EQ(CodeOf([&] { Update([&](uint8_t* record) { SetInteger(record, 1, 1); }); }), 30320);

  // A unique index over equal keys is refused and leaves nothing behind.
  PostLine(3, "Koffie", 1);
  // Two lines now hold "Koffie", so building a unique index over ARTIKEL fails and no definition
  // is left behind.
  EXPECT_EQ(CodeOf([&] { table->AddIndex(Index("UNIQ_ART", {{"ARTIKEL"}}, true), cursor); }), 30321);
  EXPECT_EQ(table->IndexManager().IndexDefs().FindByName("UNIQ_ART"), nullptr);
  EXPECT_EQ(CodeOf([&] { table->AddIndex(Index("uniq_order", {{"ID"}}), cursor); }), 20022);

  // Dropping the unique index drops its constraint too.
  const int32_t uniqueID = table->IndexManager().IndexDefs().FindByName("UNIQ_ORDER")->ObjectID;
  table->DeleteIndex(uniqueID, cursor);
  // The post refused earlier now succeeds. Only the primary-key constraint remains, and the four
  // records are the two Koffie lines, Thee and Cola.
  PostLine(2, "Cola", 3);
  EXPECT_EQ(table->ConstraintManager()->Constraints().Count(), 1);
  EXPECT_EQ(table->GetRecordCount(cursor), 4);
}

TEST_F(MemoryTableIndexTest, FindOrCreateIndexReusesOrBuilds) {
  CreateOrderLines();
  for (int i = 0; i < 50; ++i) PostLine(i % 5, "Artikel " + std::to_string(i), static_cast<int16_t>(i % 4));
  // Field name and direction match AANTAL_DESC regardless of the case of "aantal", so the existing
  // index is returned and created is false.
  auto [name, created] = table->FindOrCreateIndex(cursor, {"aantal"}, {"DESC"}, {""});
  EXPECT_EQ(name, "AANTAL_DESC");
  EXPECT_FALSE(created);
  // No ascending AANTAL index exists, so a temporary one is built. The next identical call returns
  // the same name with created false.
  std::tie(name, created) = table->FindOrCreateIndex(cursor, {"AANTAL"}, {"ASC"}, {""});
  EXPECT_TRUE(name.starts_with("TEMPORARY_INDEX_"));
  EXPECT_TRUE(created);
  EXPECT_EQ(table->FindOrCreateIndex(cursor, {"AANTAL"}, {"ASC"}, {""}), std::make_pair(name, false));
  // Another session does not see this session's temporary index.
  TDUDSessionData other;
  other.SessionID = 7;
  TDUDCursorState otherCursor = cursor;
  otherCursor.Session = &other;
  // The other session gets an index with another name, not this session's temporary one.
  EXPECT_NE(table->FindOrCreateIndex(otherCursor, {"AANTAL"}, {"ASC"}, {""}).first, name);
  std::tie(name, created) = table->FindOrCreateIndex(cursor, {"ARTIKEL"}, {""}, {"CASE"});
  EXPECT_TRUE(created);  // ART ignores case
  // Two columns with empty options match ORDER_ART as it stands.
  EXPECT_EQ(table->FindOrCreateIndex(cursor, {"ORDERNR", "ARTIKEL"}, {"", ""}, {"", ""}).first, "ORDER_ART");
  // Two fields but one direction is refused with 10276. One option list shorter than the fields is
  // refused with 10277.
  EXPECT_EQ(CodeOf([&] { table->FindOrCreateIndex(cursor, {"A", "B"}, {""}, {"", ""}); }), 10276);
  EXPECT_EQ(CodeOf([&] { table->FindOrCreateIndex(cursor, {"A"}, {""}, {}); }), 10277);

  UseIndex(table->FindOrCreateIndex(cursor, {"AANTAL"}, {"ASC"}, {""}).first);
  // All 50 lines have a quantity (i % 4), so the ascending walk over field 3 must cover 50 sorted
  // values.
  std::vector<int64_t> quantities = Walk(3, true);
  EXPECT_TRUE(std::is_sorted(quantities.begin(), quantities.end()));
  EXPECT_EQ(quantities.size(), 50u);
}

// An index that fails in the middle of an operation (here: its definition lost the tree) leaves
// the record and every other index as they were before the operation.
TEST_F(MemoryTableIndexTest, AFailingIndexLeavesNothingHalfDone) {
  CreateOrderLines();
  PostLine(1, "Koffie", 1);
  PostLine(2, "Thee", 2);
  TDUDIndexDef& orderArt = *table->IndexManager().IndexDefs().FindByName("ORDER_ART");
  const int32_t root = orderArt.RootPageNo;
  // Breaks ORDER_ART's root only for the one action and restores it afterwards, so later
  // operations see a working index.
  auto broken = [&](const std::function<void()>& action) {
    orderArt.RootPageNo = -1;
    const int32_t code = CodeOf(action);
    orderArt.RootPageNo = root;
    return code;
  };
  // The post fails inside ORDER_ART, and the record and other indexes must not keep it.
  EXPECT_EQ(broken([&] { PostLine(3, "Cola", 3); }), 20119);
  UseIndex("");
  // First then grmNext loads the first record in physical order, which is the Koffie line.
  First();
  ASSERT_EQ(Move(grmNext), grFound);
  EXPECT_EQ(broken([&] { Update([&](uint8_t* record) { SetFieldData(2, Fields(), "Water", record); }); }), 20119);
  First();
  ASSERT_EQ(Move(grmNext), grFound);
  EXPECT_EQ(broken([&] { table->DeleteRecord(cursor); }), 20119);

  // After three failed operations there are still two records, and each index holds exactly two
  // entries.
  EXPECT_EQ(table->GetRecordCount(cursor), 2);
  for (const char* index : {"PK", "ART", "ORDER_ART", "AANTAL_DESC"}) {
    EXPECT_EQ(IdsBy(index).size(), 2u) << index;
    table->IndexManager().OpenIndex(table->IndexManager().IndexDefs().FindByName(index)->ObjectID).CheckIntegrity(0);
  }
  // Had the failed update to "Water" stayed, ART would start with Thee; Koffie first shows it was
  // rolled back.
  UseIndex("ART");
  First();
  ASSERT_EQ(Move(grmNext), grFound);
  EXPECT_EQ(StringAt(2), "Koffie");
}

TEST_F(MemoryTableIndexTest, NavigationFromADeletedRecord) {
  CreateOrderLines();
  // Orders 0..4 with the same article, so ORDER_ART order equals insert order.
  for (int i = 0; i < 5; ++i) PostLine(i, "A", 1);
  UseIndex("ORDER_ART");
  First();
  ASSERT_EQ(Move(grmNext), grFound);
  ASSERT_EQ(Move(grmNext), grFound);
  // The record with ORDERNR 1, kept to test moves from its position after deletion.
  const RecordID second = cursor.CurrentRecordID;
  ASSERT_TRUE(table->DeleteRecord(cursor));
  EXPECT_EQ(IntegerAt(1), 2);  // resting on the next line in index order
  // From a deleted record's ID both grmCurrent and grmNext report grNotFound instead of moving on.
  cursor.CurrentRecordID = second;
  EXPECT_EQ(Move(grmCurrent), grNotFound);
  EXPECT_EQ(Move(grmNext), grNotFound);
  // grmPrior from after the last record lands on order 4. grmNext then gives grEOF and sets AtEOF,
  // and grmPrior from EOF returns to order 4.
  Last();
  EXPECT_EQ(Move(grmPrior), grFound);
  EXPECT_EQ(IntegerAt(1), 4);
  EXPECT_EQ(Move(grmNext), grEOF);
  EXPECT_TRUE(cursor.AtEOF);
  EXPECT_EQ(Move(grmPrior), grFound);
  EXPECT_EQ(IntegerAt(1), 4);
}

}  // namespace
}  // namespace dud
