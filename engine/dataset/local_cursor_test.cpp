/*
 * Tests the local cursor the way a dataset drives it, each test working on its own table in the
 * process's in-memory database. A Client holds one cursor, the record buffer it allocates and the
 * copy taken when an edit began. Open must come first, because it opens the table, allocates the
 * buffer and makes it current. Post and Delete pass the Edit copy as OldBuffer, which is how the
 * cursor detects records changed or deleted by another cursor. LockingCursor overrides the lock
 * hooks to refuse locks on demand, and a separate test uses the "TEMP" database.
 */
#include "engine/dataset/local_cursor.h"

#include <gtest/gtest.h>

#include <cstring>
#include <optional>

#include "engine/core/value_encoding.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/table_data.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::Defs;
using testing::Index;

// A dataset's view of one cursor: the cursor, its record buffer and the copy taken when an edit
// began, driven in the calling orders a dataset uses.
class Client {
 public:
  // The cursor is only bound to the session and table name here; nothing is opened until Open.
  Client(TDUDLocalSession& session, const std::string& table) : cursor(session, table) {}
  // The buffer exists only after Open, and it goes back to the cursor that allocated it.
  ~Client() {
    if (buffer) cursor.FreeRecordBuffer(buffer);
  }

  // The table is opened before the index is chosen and the buffer allocated, since the buffer
  // sizes come from the opened table. The default empty index name gives physical order, as the
  // navigation test shows.
  void Open(const std::string& indexName = "") {
    cursor.OpenTable();
    cursor.SetIndexName(indexName);
    buffer = cursor.AllocateRecordBuffer();
    cursor.CurrentBuffer = buffer;
  }
  const TDUDFieldDefs& Fields() const { return cursor.VisibleFieldDefs; }

  // New record with the defaults, the given fields set, posted; returns the result code.
  int32_t Insert(std::initializer_list<std::pair<int, int64_t>> numbers, const char* name = nullptr) {
    // CurrentBuffer is set again on each insert so the post always works on this buffer.
    // InitRecordBuffer with true leaves every field NULL except those with a default, so ARTIKEL
    // starts as "Koffie".
    cursor.CurrentBuffer = buffer;
    cursor.InitRecordBuffer(buffer, true);
    for (auto [fieldNo, value] : numbers) SetNumber(fieldNo, value);
    if (name) SetFieldData(kName, Fields(), name, buffer);
    // PostRecord(true) inserts. Failures come back as ResultCode rather than as exceptions.
    cursor.PostRecord(true);
    return cursor.ResultCode;
  }
  // The record at the cursor's position, re-read into the buffer.
  bool Reread() { return cursor.GetRecord(grmCurrent) == grFound; }
  int32_t Edit() {
    cursor.EditRecord();
    // The copy is taken only when the edit succeeded, and it covers only the DataSize data bytes.
    if (cursor.ResultCode == 0) old.assign(buffer, buffer + cursor.DataSize);
    return cursor.ResultCode;
  }
  int32_t Post() {
    // OldBuffer points into old only for the length of the call. A later Edit's assign may
    // reallocate old, so the pointer must not be kept.
    cursor.OldBuffer = old.data();
    cursor.PostRecord(false);
    cursor.OldBuffer = nullptr;
    return cursor.ResultCode;
  }
  int32_t Delete(bool editing = false) {
    // With editing, the comparison uses the record as it was read at Edit, not the values typed
    // since.
    cursor.OldBuffer = editing ? old.data() : nullptr;
    cursor.DeleteRecord();
    cursor.OldBuffer = nullptr;
    return cursor.ResultCode;
  }
  void SetNumber(int fieldNo, int64_t value) {
    // The value is stored as 8 little-endian bytes, whatever the field's width.
    uint8_t bytes[8];
    StoreLE(bytes, value);
    SetFieldData(fieldNo, Fields(), bytes, buffer);
  }
  std::optional<int64_t> Number(int fieldNo) const {
    int64_t value = 0;
    // GetFieldData returns false for a NULL field, which becomes nullopt.
    if (!GetFieldData(fieldNo, Fields(), &value, buffer)) return std::nullopt;
    // A 4-byte field fills only part of the zeroed value, so the cast restores the sign. On a
    // little-endian host, a stored -1 reads as 4294967295 and comes back as -1.
    return Fields().Item(fieldNo).MemoryDataSize() == 4 ? static_cast<int32_t>(value) : value;
  }
  std::string Name() const {
    // The buffer is zeroed, so the 20-character ARTIKEL text always ends in a terminator.
    char text[32] = {};
    return GetFieldData(kName, Fields(), text, buffer) ? text : "<null>";
  }
  // Quantities in the cursor's order, walking forwards or backwards.
  std::vector<int64_t> Walk(bool forwards) {
    std::vector<int64_t> values;
    // First and Last put the cursor outside the records, so the first GetRecord step returns the
    // first (or last) record. value_or(-1) marks a NULL quantity.
    forwards ? cursor.First() : cursor.Last();
    while (cursor.GetRecord(forwards ? grmNext : grmPrior) == grFound) values.push_back(Number(kQuantity).value_or(-1));
    return values;
  }

  // Field numbers follow the creation order ID, ARTIKEL, AANTAL. Several tests write the literal 2
  // for kQuantity.
  static constexpr int kID = 0, kName = 1, kQuantity = 2;
  TDUDLocalCursor cursor;
  uint8_t* buffer = nullptr;
  std::vector<uint8_t> old;
};

// Order lines in the in-memory database: an auto-increment key, an article name (default
// "Koffie", unique) and a quantity indexed descending.
class LocalCursorTest : public ::testing::Test {
 protected:
  // Each test gets a table named after itself. The in-memory database lives for the whole process,
  // so each test needs its own table, and the destructor drops it again.
  LocalCursorTest() {
    session.DatabaseName = "MEMORY";
    session.Connect(true);
    table = std::string("LYN_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
    TDUDFieldDef name("ARTIKEL", aftString, 20);
    name.DefaultValue.SetString("Koffie");
    TDUDIndexDefs indexes;
    indexes.Add(std::make_unique<TDUDIndexDef>(Index("PK", {{"ID"}}, true, true)));
    indexes.Add(std::make_unique<TDUDIndexDef>(Index("ART", {{"ARTIKEL"}}, true, false)));
    indexes.Add(std::make_unique<TDUDIndexDef>(Index("AANTAL_DESC", {{"AANTAL", true}}, false, false)));
    TDUDConstraintDefs constraints;
    auto unique = std::make_unique<TDUDConstraintDefUnique>();
    // The unique constraint on ARTIKEL is tied to the ART index. Its name appears verbatim in the
    // failed-post message checked later.
    unique->Name = "C_Unique$ARTIKEL";
    unique->SetTarget("ART", -1);
    unique->Columns = {{"ARTIKEL", -1}};
    constraints.Add(std::move(unique));
    TDUDLocalCursor maker(session, table);
    maker.CreateTable(Defs({TDUDFieldDef("ID", aftAutoinc), name, TDUDFieldDef("AANTAL", aftInteger)}), indexes,
                      constraints);
  }
  ~LocalCursorTest() override {
    // A fresh cursor deletes the table. Tables that a test creates under other names are deleted
    // by that test itself.
    TDUDLocalCursor remover(session, table);
    remover.DeleteTable();
  }

  TDUDLocalSession session;
  std::string table;
};

TEST_F(LocalCursorTest, OpensByNameAndLaysOutItsBuffers) {
  Client client(session, table);
  TDUDLocalCursor unknown(session, "NO_SUCH_TABLE");
  // OpenTable on an unknown table raises 10028.
  EXPECT_EQ(CodeOf([&] { unknown.OpenTable(); }), 10028);

  std::string lowerCase = table;
  for (char& c : lowerCase) c = static_cast<char>(std::tolower(c));
  // The lower-case name reaches the same table data, so table names are matched ignoring case.
  Client sameTable(session, lowerCase);
  sameTable.Open();

  client.Open();
  client.cursor.OpenTable();  // already open: nothing happens
  TDUDLocalCursor& c = client.cursor;
  EXPECT_EQ(c.TableData(), sameTable.cursor.TableData());
  // Both open cursors are registered on the one shared table object.
  EXPECT_EQ(c.TableData()->Cursors().size(), 2u);
  // Null bitmap (1 byte), ID (4), ARTIKEL (21), AANTAL (4).
  EXPECT_EQ(c.DataSize, 30);
  // The record buffer holds 7 bytes beyond the 30 data bytes. The framework record size and the
  // calculated-fields offset equal it here.
  EXPECT_EQ(c.RecordBufferSize, 37);
  EXPECT_EQ(c.FrameworkRecordSize, 37);
  EXPECT_EQ(c.CalcFieldsOffset, 37);
  EXPECT_EQ(c.KeyBufferSize, 36);
  EXPECT_TRUE(c.AtBOF);
  c.CloseTable();
  // Closing one cursor removes it from the table's list; the other stays registered.
  EXPECT_EQ(sameTable.cursor.TableData()->Cursors().size(), 1u);
}

TEST_F(LocalCursorTest, NewRecordsTakeDefaultsAndAutoIncrementAndStayCurrent) {
  Client client(session, table);
  client.Open();
  // A new record: every field NULL but the default.
  client.cursor.InitRecordBuffer(client.buffer, true);
  EXPECT_EQ(client.Number(Client::kID), std::nullopt);
  EXPECT_EQ(client.Name(), "Koffie");

  ASSERT_EQ(client.Insert({{Client::kQuantity, 3}}), 0);
  EXPECT_EQ(client.Number(Client::kID), 1);
  EXPECT_EQ(client.cursor.LastAutoincValue(Client::kID), 1);
  // The posted record is the current one, and the buffer carries its RecordID and flag 3.
  EXPECT_EQ(client.cursor.BufferRecordID(client.buffer), client.cursor.CurrentRecordID);
  EXPECT_EQ(client.cursor.BufferFlag(client.buffer), bfInserted);
  ASSERT_TRUE(client.Reread());
  EXPECT_EQ(client.Number(Client::kQuantity), 3);

  ASSERT_EQ(client.Insert({{Client::kQuantity, 7}}, "Thee"), 0);
  EXPECT_EQ(client.Number(Client::kID), 2);
  // An explicit ID of 10 is accepted, and the next automatic value continues from it.
  ASSERT_EQ(client.Insert({{Client::kID, 10}, {Client::kQuantity, 5}}, "Cola"), 0);
  ASSERT_EQ(client.Insert({{Client::kQuantity, 1}}, "Bier"), 0);
  EXPECT_EQ(client.Number(Client::kID), 11);  // continues after the explicit value
}

TEST_F(LocalCursorTest, NavigatesByPhysicalOrderAndByIndex) {
  Client client(session, table);
  client.Open();
  // The records hold quantities 3, 7, 5 under the names A, B, C.
  for (auto [quantity, name] : {std::pair{3, "A"}, {7, "B"}, {5, "C"}}) ASSERT_EQ(client.Insert({{2, quantity}}, name), 0);
  EXPECT_EQ(client.cursor.GetRecordCount(), 3);
  EXPECT_EQ(client.Walk(true), (std::vector<int64_t>{3, 7, 5}));
  EXPECT_EQ(client.Walk(false), (std::vector<int64_t>{5, 7, 3}));
  // SetRecNo is 1-based: position 2 in physical order is the record with quantity 7.
  client.cursor.SetRecNo(2);
  ASSERT_TRUE(client.Reread());
  EXPECT_EQ(client.Number(Client::kQuantity), 7);
  EXPECT_EQ(client.cursor.GetRecNo(), 2);

  // The index name is matched ignoring case.
  client.cursor.SetIndexName("aantal_desc");
  EXPECT_NE(client.cursor.CurrentIndexID, -1);
  EXPECT_EQ(client.Walk(true), (std::vector<int64_t>{7, 5, 3}));
  EXPECT_EQ(client.Walk(false), (std::vector<int64_t>{3, 5, 7}));
  // Record numbers follow the current index: position 3 in descending quantity order holds 3.
  client.cursor.SetRecNo(3);
  ASSERT_TRUE(client.Reread());
  EXPECT_EQ(client.Number(Client::kQuantity), 3);
  EXPECT_EQ(client.cursor.GetRecNo(), 3);
  client.cursor.First();
  EXPECT_EQ(client.cursor.GetRecNo(), -1);  // before the first record

  // The true flag sorts ARTIKEL descending: C, B, A gives quantities 5, 7, 3.
  client.cursor.SortByFields({"ARTIKEL"}, {true}, {false});
  EXPECT_EQ(client.cursor.IndexName().rfind("TEMPORARY_INDEX_", 0), 0u);
  EXPECT_EQ(client.Walk(true), (std::vector<int64_t>{5, 7, 3}));
}

TEST_F(LocalCursorTest, TwoCursorsSeeEachOthersPostsAndRefuseStaleChanges) {
  Client first(session, table), second(session, table);
  first.Open();
  second.Open();
  ASSERT_EQ(first.Insert({{2, 1}}, "Koffie"), 0);
  ASSERT_EQ(first.Insert({{2, 2}}, "Thee"), 0);
  // Posts by the first cursor are visible to the second at once.
  EXPECT_EQ(second.Walk(true), (std::vector<int64_t>{1, 2}));

  // Both edit the first record; the first posts, the second's post and delete are refused and its
  // buffer keeps the user's values.
  first.cursor.First();
  second.cursor.First();
  ASSERT_EQ(first.cursor.GetRecord(grmNext), grFound);
  ASSERT_EQ(second.cursor.GetRecord(grmNext), grFound);
  ASSERT_EQ(first.Edit(), 0);
  ASSERT_EQ(second.Edit(), 0);
  first.SetNumber(Client::kQuantity, 10);
  ASSERT_EQ(first.Post(), 0);
  second.SetNumber(Client::kQuantity, 20);
  // The stored quantity is now 10, not the 1 that the second cursor's Edit copy holds, so the
  // update is refused.
  EXPECT_EQ(second.Post(), crUpdateModified);
  EXPECT_EQ(second.Number(Client::kQuantity), 20);
  // The delete compares against the same stale copy, so it is refused too.
  EXPECT_EQ(second.Delete(true), crDeleteModified);
  EXPECT_EQ(second.Number(Client::kQuantity), 20);
  EXPECT_EQ(second.Walk(true), (std::vector<int64_t>{10, 2}));

  // A record the first deletes: the second's update gives -6 and its delete -7.
  second.cursor.Last();
  ASSERT_EQ(second.cursor.GetRecord(grmPrior), grFound);
  ASSERT_EQ(second.Edit(), 0);
  first.cursor.Last();
  ASSERT_EQ(first.cursor.GetRecord(grmPrior), grFound);
  // The first cursor deletes the second record, the one with quantity 2.
  ASSERT_EQ(first.Delete(), 0);
  second.SetNumber(Client::kQuantity, 30);
  EXPECT_EQ(second.Post(), crUpdateDeleted);
  EXPECT_EQ(second.Number(Client::kQuantity), 30);
  EXPECT_EQ(second.Delete(), crDeleteDeleted);
  // Only the record edited to 10 remains.
  EXPECT_EQ(second.cursor.GetRecordCount(), 1);
}

TEST_F(LocalCursorTest, DeleteWhileEditingComparesTheRecordAsItWasRead) {
  Client client(session, table);
  client.Open();
  ASSERT_EQ(client.Insert({{2, 4}}), 0);
  ASSERT_EQ(client.Insert({{2, 5}}, "Thee"), 0);
  client.cursor.First();
  ASSERT_EQ(client.cursor.GetRecord(grmNext), grFound);
  ASSERT_EQ(client.Edit(), 0);
  client.SetNumber(Client::kQuantity, 99);  // typed, not posted
  // The delete compares against the copy from Edit (quantity 4), so the unposted 99 is not taken
  // as another cursor's change.
  EXPECT_EQ(client.Delete(true), 0);
  EXPECT_EQ(client.Walk(true), (std::vector<int64_t>{5}));
}

TEST_F(LocalCursorTest, FailedPostsReportTheirMessageAndWriteNothing) {
  Client client(session, table);
  client.Open();
  ASSERT_EQ(client.Insert({{2, 1}}, "Koffie"), 0);
  // The default "Koffie" is already taken, so the unique constraint fails the insert.
  EXPECT_EQ(client.Insert({{2, 2}}, "Koffie"), crPostException);
  EXPECT_EQ(client.cursor.ResultMessage, "Constraint unique 'C_Unique$ARTIKEL' violated. Duplicate found. - Native error: 30320");
  EXPECT_EQ(client.Number(Client::kQuantity), 2);  // the user's values stay
  // The failed insert wrote nothing.
  EXPECT_EQ(client.cursor.GetRecordCount(), 1);
  // Correcting the value lets the same buffer post.
  SetFieldData(Client::kName, client.Fields(), "Thee", client.buffer);
  // A successful post clears the previous error message.
  client.cursor.PostRecord(true);
  EXPECT_EQ(client.cursor.ResultCode, 0);
  EXPECT_TRUE(client.cursor.ResultMessage.empty());

  // An update into a taken key: the record keeps its stored value.
  ASSERT_EQ(client.Edit(), 0);
  SetFieldData(Client::kName, client.Fields(), "Koffie", client.buffer);
  // The update is refused and the stored record stays unchanged.
  EXPECT_EQ(client.Post(), crPostException);
  ASSERT_TRUE(client.Reread());
  EXPECT_EQ(client.Name(), "Thee");
}

TEST_F(LocalCursorTest, UpdatingTheBufferRecordWhereverTheCursorStands) {
  // A dataset buffers several records: the cursor may stand on another one than the buffer being
  // posted. The update goes to the buffer's record, and its unique key is not its own duplicate.
  Client client(session, table);
  client.Open();
  ASSERT_EQ(client.Insert({{2, 1}}, "Koffie"), 0);
  // The whole buffer is saved, including the part past the data that carries the record's
  // RecordID.
  std::vector<uint8_t> firstRecord(client.buffer, client.buffer + client.cursor.RecordBufferSize);
  ASSERT_EQ(client.Insert({{2, 2}}, "Thee"), 0);
  // Restoring the first record's buffer while the cursor stands on the second: the post goes to
  // the first record by the RecordID in the buffer.
  std::memcpy(client.buffer, firstRecord.data(), firstRecord.size());
  ASSERT_EQ(client.Edit(), 0);
  client.SetNumber(Client::kQuantity, 8);
  ASSERT_EQ(client.Post(), 0);
  EXPECT_EQ(client.Walk(true), (std::vector<int64_t>{8, 2}));
}

TEST_F(LocalCursorTest, InitRecordBufferMarksEveryFieldNull) {
  TDUDLocalCursor maker(session, table + "_9");
  TDUDFieldDefs fields;
  // Nine nullable fields need a two-byte null bitmap.
  for (int i = 0; i < 9; ++i) fields.Add(std::make_unique<TDUDFieldDef>("F" + std::to_string(i), aftInteger));
  maker.CreateTable(fields, {}, {});
  Client client(session, table + "_9");
  client.Open();
  // The 0x5A fill shows any byte that InitRecordBuffer leaves untouched.
  std::memset(client.buffer, 0x5A, static_cast<size_t>(client.cursor.RecordBufferSize));
  client.cursor.InitRecordBuffer(client.buffer, true);
  // Both bitmap bytes become 0xFF, and the nine integer fields are zeroed.
  EXPECT_EQ(client.buffer[0], 0xFF);
  EXPECT_EQ(client.buffer[1], 0xFF);
  EXPECT_TRUE(std::all_of(client.buffer + 2, client.buffer + client.cursor.DataSize, [](uint8_t b) { return b == 0; }));
  client.cursor.CloseTable();
  maker.DeleteTable();
}

TEST_F(LocalCursorTest, TableMaintenanceThroughCursors) {
  TDUDLocalCursor missing(session, "NO_SUCH_TABLE");
  // Each maintenance call on a missing table raises its own code.
  EXPECT_EQ(CodeOf([&] { missing.DeleteTable(); }), 20132);
  EXPECT_EQ(CodeOf([&] { missing.EmptyTable(); }), 20133);
  EXPECT_EQ(CodeOf([&] { missing.RenameTable("X"); }), 20134);
  TDUDLocalCursor renamer(session, table);
  // Renaming a table to its own name raises 30452.
  EXPECT_EQ(CodeOf([&] { renamer.RenameTable(table); }), 30452);

  Client client(session, table);
  client.Open();
  ASSERT_EQ(client.Insert({{2, 1}}), 0);
  EXPECT_EQ(CodeOf([&] { client.cursor.DeleteIndex("NOPE"); }), 20021);
  client.cursor.SetIndexName("AANTAL_DESC");
  // Deleting the current index returns the cursor to physical order, with CurrentIndexID -1.
  client.cursor.DeleteIndex("AANTAL_DESC");
  EXPECT_EQ(client.cursor.CurrentIndexID, -1);
  EXPECT_EQ(client.cursor.IndexDefs.FindByName("AANTAL_DESC"), nullptr);
  EXPECT_EQ(CodeOf([&] { client.cursor.RenameField("NOPE", "X"); }), 30343);
  client.cursor.RenameField("AANTAL", "QTY");
  EXPECT_NE(client.cursor.VisibleFieldDefs.FindByName("QTY"), nullptr);
  // The client closes its cursor before the other cursor empties the table, and reopens it
  // afterwards to see the empty table.
  client.cursor.CloseTable();
  renamer.EmptyTable();
  client.cursor.OpenTable();
  EXPECT_EQ(client.cursor.GetRecordCount(), 0);
}

TEST_F(LocalCursorTest, BlobStreams) {
  TDUDLocalCursor maker(session, table + "_B");
  maker.CreateTable(Defs({TDUDFieldDef("ID", aftInteger), TDUDFieldDef("NOTE", aftMemo)}), {}, {});
  Client client(session, table + "_B");
  client.Open();
  TDUDLocalCursor& c = client.cursor;
  c.InitRecordBuffer(client.buffer, true);
  client.SetNumber(0, 1);
  // The table has fields 0 and 1 only, so field 2 raises 10110.
  EXPECT_EQ(CodeOf([&] { c.OpenBlob(true, false, false, bomWrite, 2); }), 10110);
  TDUDLocalBLOBStream* writer = c.OpenBlob(true, false, false, bomWrite, 1);
  ASSERT_NE(writer, nullptr);
  // A second writable stream on a field that already has a writer raises 10423, while a read-only
  // stream is allowed.
  EXPECT_EQ(CodeOf([&] { c.OpenBlob(true, false, false, bomReadWrite, 1); }), 10423);
  EXPECT_NE(c.OpenBlob(true, false, false, bomRead, 1), nullptr);  // a reader beside the writer
  writer->Write("Geen ijs", 8);
  // CloseBlob closes every stream on field 1: after it the writer and the reader are both gone.
  c.CloseBlob(1);
  EXPECT_EQ(c.OpenBlobCount(), 0u);
  // The memo written through the stream is posted with the new record.
  c.PostRecord(true);
  ASSERT_EQ(c.ResultCode, 0);

  ASSERT_TRUE(client.Reread());
  TDUDLocalBLOBStream* reader = c.OpenBlob(false, false, true, bomRead, 1);
  ASSERT_NE(reader, nullptr);
  char text[9] = {};
  EXPECT_EQ(reader->Read(text, 8), 8);
  EXPECT_STREQ(text, "Geen ijs");
  // FreeBlobs releases the reader opened after the reread.
  c.FreeBlobs(false);

  // A browse buffer showing a record another cursor deleted gives no stream.
  Client other(session, table + "_B");
  other.Open();
  other.cursor.First();
  ASSERT_EQ(other.cursor.GetRecord(grmNext), grFound);
  ASSERT_EQ(other.Delete(), 0);
  // After the other cursor's delete, the stale buffer gives nullptr instead of a stream.
  EXPECT_EQ(c.OpenBlob(false, false, true, bomRead, 1), nullptr);
  client.cursor.CloseTable();
  other.cursor.CloseTable();
  maker.DeleteTable();
}

// A multi-user cursor whose lock manager refuses what the test says, counting the pauses.
class LockingCursor : public TDUDLocalCursor {
 public:
  using TDUDLocalCursor::TDUDLocalCursor;
  // The flags decide whether the table and record locks are granted. The calls list records each
  // lock and unlock in order.
  bool grantTable = true, grantRecord = true;
  int pauses = 0;
  std::vector<std::string> calls;

 protected:
  // This forces the multi-user lock path on the in-memory table.
  bool UsesLocks() const override { return true; }
  bool LockTable(int type, int, int) override {
    calls.push_back("lock table " + std::to_string(type));
    return grantTable;
  }
  void UnlockTable(int type, bool) override { calls.push_back("unlock table " + std::to_string(type)); }
  bool LockRecord(int, int) override {
    calls.push_back("lock record");
    return grantRecord;
  }
  void UnlockRecord() override { calls.push_back("unlock record"); }
  // Only counted, so the retries of a refused lock run without waiting.
  void PauseBeforeRetry(int) override { ++pauses; }
};

TEST_F(LocalCursorTest, LockRefusalsAreReportedAndReleaseWhatWasTaken) {
  Client writer(session, table);
  writer.Open();
  ASSERT_EQ(writer.Insert({{2, 1}}), 0);
  LockingCursor locking(session, table);
  locking.OpenTable();
  // The buffer is a plain vector the size of a record buffer, not one from AllocateRecordBuffer.
  std::vector<uint8_t> buffer(static_cast<size_t>(locking.RecordBufferSize));
  locking.CurrentBuffer = buffer.data();

  locking.grantTable = false;
  locking.InitRecordBuffer(buffer.data(), true);
  locking.PostRecord(true);
  EXPECT_EQ(locking.ResultCode, crTableLocked);
  // The test fixes the retry count: 2250 pauses before the insert gives up with crTableLocked.
  EXPECT_EQ(locking.pauses, 2250);
  EXPECT_EQ(locking.GetRecordCount(), 1);  // nothing written

  locking.grantTable = true;
  locking.grantRecord = false;
  locking.calls.clear();
  locking.First();
  ASSERT_EQ(locking.GetRecord(grmNext), grFound);
  locking.EditRecord();
  EXPECT_EQ(locking.ResultCode, crRecordLocked);
  // The record lock was refused, so only the table lock taken before it is released.
  EXPECT_EQ(locking.calls, (std::vector<std::string>{"lock table 2", "lock record", "unlock table 2"}));

  // An edit that finds the stored record changed puts the buffer back and releases both locks.
  locking.grantRecord = true;
  locking.calls.clear();
  ASSERT_EQ(writer.Edit(), 0);
  writer.SetNumber(Client::kQuantity, 9);
  ASSERT_EQ(writer.Post(), 0);
  // The locking cursor's buffer still holds quantity 1 while the writer stored 9, so EditRecord
  // finds the record changed.
  locking.EditRecord();
  EXPECT_EQ(locking.ResultCode, crUpdateModified);
  // The locks are released in reverse order of taking.
  EXPECT_EQ(locking.calls,
            (std::vector<std::string>{"lock table 2", "lock record", "unlock record", "unlock table 2"}));
  locking.CloseTable();
}

TEST(LocalCursorTemporary, TemporaryTablesRefuseEditAndDelete) {
  TDUDLocalSession session;
  // "TEMP" is the second built-in database. This test uses its own session rather than the
  // fixture's.
  session.DatabaseName = "TEMP";
  session.Connect(true);
  TDUDLocalCursor maker(session, "TMP_RESULT");
  maker.CreateTable(Defs({TDUDFieldDef("N", aftInteger)}), {}, {});
  TDUDLocalCursor cursor(session, "TMP_RESULT");
  cursor.OpenTable();
  std::vector<uint8_t> buffer(static_cast<size_t>(cursor.RecordBufferSize));
  cursor.CurrentBuffer = buffer.data();
  cursor.InitRecordBuffer(buffer.data(), true);
  cursor.PostRecord(true);
  // Inserting into a temporary table is allowed; edits and deletes are refused with their own
  // codes.
  EXPECT_EQ(cursor.ResultCode, 0);
  cursor.EditRecord();
  EXPECT_EQ(cursor.ResultCode, crEditTemporary);
  cursor.DeleteRecord();
  EXPECT_EQ(cursor.ResultCode, crDeleteTemporary);
  cursor.CloseTable();
  maker.DeleteTable();
}

}  // namespace
}  // namespace dud
