/*
 * Tests record storage in an in-memory table through the TableDriver fixture. It covers values of
 * every field type surviving a round trip, insert, update and delete with record numbers and
 * cursor placement, and a randomized comparison against a slot-ordered model. It also covers
 * auto-increment sequences, not-null, default and check constraints, definition errors, renaming
 * and deleting tables, and the process-wide memory database. Most tests call Create first and then
 * share the driver's table, cursor, session and record buffer, so each assertion depends on where
 * the previous call left the cursor.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "engine/core/value_encoding.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/tables/memory_database_data.h"
#include "engine/storage/tables/memory_table_data.h"
#include "engine/testing/table_driver.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::Defs;
using testing::MessageOf;

class MemoryTableTest : public ::testing::Test, public testing::TableDriver {
 protected:
  MemoryTableTest() : TableDriver(memoryDatabase) {}
  TDUDMemoryDatabaseData memoryDatabase;
};

TEST_F(MemoryTableTest, EveryBaseTypeKeepsItsValue) {
  const TDUDAdvancedFieldType types[] = {aftChar,   aftWideChar, aftString,   aftWideString, aftShortInt,
                                         aftSmallInt, aftInteger, aftLargeInt, aftByte,       aftWord,
                                         aftCardinal, aftSingle,  aftFloat,    aftExtended,   aftDate,
                                         aftTime,   aftDateTime, aftBlob,     aftMemo,       aftWideMemo,
                                         aftLogical, aftCurrency, aftBytes,   aftVarBytes,   aftAutoinc};
  TDUDFieldDefs fields;
  for (TDUDAdvancedFieldType type : types)
    fields.Add(std::make_unique<TDUDFieldDef>(AdvancedTypeName(type), type, IsStringAdvancedType(type) || IsBytesAdvancedType(type) ? 12 : 0));
  Create("ALLTYPES", fields);
  ASSERT_EQ(Fields().Count(), 25);

  // Distinct bytes per field and record, in the dataset's field-buffer form (strings terminated).
  auto valueFor = [&](int fieldNo, int record) {
    // 32 zeroed bytes cover every non-BLOB value the table takes, and leave terminating zeros
    // after short strings.
    std::vector<uint8_t> bytes(32, 0);
    const TDUDFieldDef& f = Fields().Item(fieldNo);
    if (IsStringBaseType(f.BaseType())) {
      std::string text = "v" + std::to_string(fieldNo) + "r" + std::to_string(record);
      // Wide strings place each ASCII character at an even offset with a zero high byte.
      for (size_t i = 0; i < text.size(); ++i) bytes[IsWideStringBaseType(f.BaseType()) ? 2 * i : i] = text[i];
    } else if (f.BaseType() == bftSingle || f.BaseType() == bftExtended) {
      // Single and Extended are written as little-endian doubles; field 11 in record 2, for
      // example, gets 0.5 × (11 + 20) = 15.5.
      StoreLE<double>(bytes.data(), 0.5 * (fieldNo + 10 * record));
    } else if (f.BaseType() == bftShortInt) {
      // ShortInt is given as a signed 16-bit value, for example -5 for field 4 in record 1.
      StoreLE<int16_t>(bytes.data(), static_cast<int16_t>(-fieldNo - record));
    } else {
      // Other types get a byte ramp fieldNo × 7 + record + i, wrapping in uint8_t, so each field
      // and record differs.
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(fieldNo * 7 + record + i);
    }
    return bytes;
  };
  auto read = [&](int fieldNo) {
    std::vector<uint8_t> bytes(32, 0);
    GetFieldData(fieldNo, Fields(), bytes.data(), buffer.data());
    return bytes;
  };
  // Trims both sides to the bytes the field keeps: 2 for ShortInt, 8 for Single and Extended,
  // MemoryDataSize otherwise, capped at the 32-byte buffer. For Cardinal only the low four of the
  // eight bytes are compared.
  auto comparable = [&](int fieldNo, std::vector<uint8_t> bytes) {
    const TDUDFieldDef& f = Fields().Item(fieldNo);
    size_t size = f.BaseType() == bftShortInt ? 2 : f.BaseType() == bftCardinal ? 8
                : f.BaseType() == bftSingle || f.BaseType() == bftExtended ? 8
                                                                           : static_cast<size_t>(f.MemoryDataSize());
    if (f.BaseType() == bftCardinal) std::memset(bytes.data() + 4, 0, 4);
    bytes.resize(std::min<size_t>(size, 32));
    return bytes;
  };

  // BLOB and auto-increment fields are skipped: BLOBs need streams, and auto-increment values come
  // from the table.
  for (int record = 0; record < 3; ++record)
    Post([&](uint8_t* buf) {
      for (int i = 0; i < Fields().Count(); ++i)
        if (!IsBlobBaseType(Fields().Item(i).BaseType()) && !IsAutoincAdvancedType(Fields().Item(i).AdvancedType()))
          SetFieldData(i, Fields(), valueFor(i, record).data(), buf);
    });
  EXPECT_EQ(table->GetRecordCount(cursor), 3);

  First();
  for (int record = 0; record < 3; ++record) {
    ASSERT_EQ(Move(grmNext), grFound);
    EXPECT_EQ(table->GetRecNo(cursor), record + 1);
    for (int i = 0; i < Fields().Count(); ++i) {
      const TDUDFieldDef& f = Fields().Item(i);
      if (IsBlobBaseType(f.BaseType())) {
        // BLOBs were never written, so they read as NULL.
        EXPECT_FALSE(GetFieldData(i, Fields(), nullptr, buffer.data()));
      } else if (IsAutoincAdvancedType(f.AdvancedType())) {
        // Auto-increment gives 1, 2, 3 in insert order.
        EXPECT_EQ(IntegerAt(i), record + 1);
      } else {
        EXPECT_EQ(comparable(i, read(i)), comparable(i, valueFor(i, record))) << f.Name;
      }
    }
  }
  EXPECT_EQ(Move(grmNext), grEOF);
}

TEST_F(MemoryTableTest, InsertUpdateDeleteAndWalk) {
  Create("T", Defs({TDUDFieldDef("ID", aftAutoinc), TDUDFieldDef("N", aftInteger)}));
  for (int i = 1; i <= 5; ++i) PostInteger(1, i * 10);
  // Walk(1) collects field N; without an index it follows insert order both ways.
  EXPECT_EQ(Walk(1, true), (std::vector<int64_t>{10, 20, 30, 40, 50}));
  EXPECT_EQ(Walk(1, false), (std::vector<int64_t>{50, 40, 30, 20, 10}));

  // Update the third record.
  table->SetRecNo(cursor, 3);
  ASSERT_EQ(Move(grmCurrent), grFound);
  int32_t value = 33;
  SetFieldData(1, Fields(), &value, buffer.data());
  ASSERT_TRUE(table->UpdateRecord(cursor));

  // Delete the second: later record numbers drop by one, SetRecNo skips the gap.
  table->SetRecNo(cursor, 2);
  ASSERT_EQ(Move(grmCurrent), grFound);
  ASSERT_TRUE(table->DeleteRecord(cursor));
  EXPECT_EQ(IntegerAt(1), 33);  // the cursor rests on the next record
  EXPECT_EQ(table->GetRecNo(cursor), 2);
  EXPECT_EQ(table->GetRecordCount(cursor), 4);
  EXPECT_EQ(Walk(1, true), (std::vector<int64_t>{10, 33, 40, 50}));
  table->SetRecNo(cursor, 3);
  ASSERT_EQ(Move(grmCurrent), grFound);
  EXPECT_EQ(IntegerAt(1), 40);
  EXPECT_EQ(table->GetRecNo(cursor), 3);
  table->SetRecNo(cursor, 99);  // clamped to the last record
  ASSERT_EQ(Move(grmCurrent), grFound);
  EXPECT_EQ(IntegerAt(1), 50);

  // Deleting the last record leaves the cursor on the previous one.
  ASSERT_TRUE(table->DeleteRecord(cursor));
  EXPECT_EQ(IntegerAt(1), 40);
  EXPECT_EQ(table->GetRecNo(cursor), 3);

  // The deleted record's position is gone for reads and updates.
  RecordID stale = cursor.CurrentRecordID;
  ASSERT_TRUE(table->DeleteRecord(cursor));
  cursor.CurrentRecordID = stale;
  EXPECT_EQ(Move(grmCurrent), grNotFound);
  EXPECT_FALSE(table->UpdateRecord(cursor));
  EXPECT_FALSE(table->DeleteRecord(cursor));

  // Deleting the only record leaves the cursor before the first; the next insert takes slot 0.
  table->EmptyTable(session.SessionID);
  EXPECT_EQ(table->GetRecordCount(cursor), 0);
  EXPECT_EQ(Move(grmNext), grEOF);
  PostInteger(1, 7);
  // Deleting the only record leaves the cursor before the first, with record number -1.
  ASSERT_TRUE(table->DeleteRecord(cursor));
  EXPECT_TRUE(cursor.AtBOF);
  EXPECT_EQ(table->GetRecNo(cursor), -1);
  PostInteger(1, 8);
  PostInteger(1, 9);
  // The first delete removes 8 and rests on 9, the second removes 9. The test then expects the
  // next insert to reuse slot 0.
  table->SetRecNo(cursor, 1);
  ASSERT_TRUE(table->DeleteRecord(cursor));
  ASSERT_TRUE(table->DeleteRecord(cursor));
  PostInteger(1, 10);
  EXPECT_EQ(cursor.CurrentRecordID, (RecordID{0, 0}));
}

// Random inserts, updates and deletes against a simple model of the live records in slot order.
TEST_F(MemoryTableTest, MatchesAModelUnderRandomChanges) {
  Create("MODEL", Defs({TDUDFieldDef("N", aftLargeInt)}));
  std::map<int32_t, int64_t> model;  // slot -> value
  std::mt19937 random(42);
  int64_t nextValue = 0;
  for (int round = 0; round < 40; ++round) {
    for (int op = 0; op < 100; ++op) {
      int choice = static_cast<int>(random() % 10);
      // About 60% of operations insert (always when the model is empty); the rest split evenly
      // between update and delete.
      if (choice < 6 || model.empty()) {
        PostInteger(0, ++nextValue);
        // Keyed by slot because, without an index, record numbers follow slot order, so a record's
        // rank in the map is its record number.
        model[cursor.CurrentRecordID.PageNo] = nextValue;
        continue;
      }
      auto it = std::next(model.begin(), static_cast<long>(random() % model.size()));
      // Record numbers are one-based: the first slot in the map is record 1.
      int64_t recNo = std::distance(model.begin(), it) + 1;
      table->SetRecNo(cursor, recNo);
      ASSERT_EQ(Move(grmCurrent), grFound);
      ASSERT_EQ(IntegerAt(0), it->second);
      ASSERT_EQ(table->GetRecNo(cursor), recNo);
      if (choice < 8) {
        int64_t value = ++nextValue;
        SetFieldData(0, Fields(), &value, buffer.data());
        ASSERT_TRUE(table->UpdateRecord(cursor));
        it->second = value;
      } else {
        ASSERT_TRUE(table->DeleteRecord(cursor));
        // Mirrors the cursor after delete. It moves to the next record in slot order, or to the
        // previous one when the last record went, or before the first when none are left.
        auto after = model.erase(it);
        if (after != model.end()) {
          EXPECT_EQ(IntegerAt(0), after->second);
        } else if (!model.empty()) {
          EXPECT_EQ(IntegerAt(0), std::prev(model.end())->second);
        } else {
          EXPECT_TRUE(cursor.AtBOF);
        }
      }
    }
    std::vector<int64_t> expected;
    for (const auto& [slot, value] : model) expected.push_back(value);
    // After each round of 100 operations, the count and both walks must match the model.
    ASSERT_EQ(table->GetRecordCount(cursor), static_cast<int64_t>(model.size()));
    ASSERT_EQ(Walk(0, true), expected);
    std::reverse(expected.begin(), expected.end());
    ASSERT_EQ(Walk(0, false), expected);
  }
}

TEST_F(MemoryTableTest, AutoincrementSequences) {
  struct Case {
    const char* name;
    TDUDAdvancedFieldType type;
    int64_t increment, initial, minimum, maximum;
    bool cycled;
    std::vector<std::optional<int64_t>> explicitValues;  // nullopt: let the table generate one
    std::vector<int64_t> expected;                       // 0 after the values: the next insert raises 20160
  };
  // The step-5 case shows the initial value comes before the first generated one: 100 gives 105.
  // Maximum 2 stops after 1 and 2, and cycled with minimum 1 wraps back to 1. A byte field tops
  // out at 255: uncycled it then fails, and cycled it wraps to the minimum 3.
  const Case cases[] = {
      {"default", aftAutoinc, 1, 0, 0, INT64_MAX, false, {{}, {}, {}}, {1, 2, 3}},
      {"step 5 from 100", aftAutoinc, 5, 100, 0, INT64_MAX, false, {{}, {}}, {105, 110}},
      {"maximum", aftAutoinc, 1, 0, 0, 2, false, {{}, {}, {}}, {1, 2, 0}},
      {"cycled", aftAutoinc, 1, 0, 1, 2, true, {{}, {}, {}, {}}, {1, 2, 1, 2}},
      {"explicit above last", aftAutoinc, 1, 0, 0, INT64_MAX, false, {{}, 50, {}}, {1, 50, 51}},
      // A negative explicit value is a negative number, not a large one.
      {"negative explicit", aftAutoincSmallInt, 1, 0, 0, INT64_MAX, false, {-1, {}, {}}, {-1, 1, 2}},
      // The field type's range ends the sequence even under a larger maximum.
      {"byte range", aftAutoincByte, 1, 253, 0, INT64_MAX, false, {{}, {}, {}}, {254, 255, 0}},
      {"byte range cycled", aftAutoincByte, 1, 254, 3, INT64_MAX, true, {{}, {}, {}}, {255, 3, 4}},
  };
  int tableNo = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TDUDFieldDef id("ID", c.type);
    id.AutoincIncrement = c.increment;
    id.AutoincInitialValue = c.initial;
    id.AutoincMinValue = c.minimum;
    id.AutoincMaxValue = c.maximum;
    id.AutoincCycled = c.cycled;
    // Each case builds a fresh table under its own name.
    table = nullptr;
    Create("AUTO" + std::to_string(tableNo++), Defs({id, TDUDFieldDef("X", aftInteger)}));
    // Before any value has been generated, asking for the last one raises 30012.
    EXPECT_EQ(CodeOf([&] { table->GetLastAutoincValue(session, 0); }), 30012);
    for (size_t i = 0; i < c.explicitValues.size(); ++i) {
      // An expected 0 marks the point where the sequence is exhausted, so only the error is
      // checked.
      if (c.expected[i] == 0) {
        EXPECT_EQ(CodeOf([&] { PostInteger(1, 0); }), 20160);
        break;
      }
      if (c.explicitValues[i]) {
        Post([&](uint8_t* record) {
          int64_t v = *c.explicitValues[i];
          uint8_t bytes[8];
          StoreLE(bytes, v);
          // For SmallInt the low two bytes carry the field's 16-bit form, so -1 goes in as 0xFFFF.
          if (c.type == aftAutoincSmallInt) StoreLE(bytes, static_cast<int16_t>(v));
          SetFieldData(0, Fields(), bytes, record);
        });
      } else {
        PostInteger(1, 0);
      }
      int64_t stored = 0;
      ASSERT_TRUE(GetFieldData(0, Fields(), &stored, buffer.data()));
      // Narrows the stored bytes by field type: SmallInt as signed 16-bit, so -1 reads back as -1
      // and not 65535; Byte as unsigned 8-bit; all others as 32-bit.
      int64_t value = c.type == aftAutoincSmallInt ? static_cast<int16_t>(stored)
                    : c.type == aftAutoincByte     ? static_cast<uint8_t>(stored)
                                                   : static_cast<int32_t>(stored);
      EXPECT_EQ(value, c.expected[i]);
      // Only generated values update the last auto-increment value this checks.
      if (!c.explicitValues[i]) {
        EXPECT_EQ(table->GetLastAutoincValue(session, 0), c.expected[i]);
      }
    }
  }
  // Emptying the table starts the sequence again from the initial value.
  table->EmptyTable(session.SessionID);
  PostInteger(1, 0);
  // The last case started at 254, so after EmptyTable the first generated value is 255 again.
  EXPECT_EQ(table->GetLastAutoincValue(session, 0), 255);
}

TEST_F(MemoryTableTest, NotNullConstraints) {
  TDUDConstraintDefs constraints;
  // Has no name, so it gets the generated name "C_NotNull$ORDERS$NAAM".
  auto& unnamed = constraints.Add(std::make_unique<TDUDConstraintDefNotNull>());
  unnamed.SetTarget("NAAM", -1);
  auto& named = constraints.Add(std::make_unique<TDUDConstraintDefNotNull>());
  named.Name = "C_NotNull$ORDERS$PRIJS";  // taken: the generated name of the next one gets a number
  named.SetTarget("NAAM", -1);
  auto& clash = constraints.Add(std::make_unique<TDUDConstraintDefNotNull>());
  clash.SetTarget("PRIJS", -1);
  Create("ORDERS", Defs({TDUDFieldDef("NAAM", aftString, 20), TDUDFieldDef("PRIJS", aftCurrency)}), constraints);

  const TDUDConstraintDefs& installed = table->ConstraintManager()->Constraints();
  EXPECT_EQ(installed.Item(0).Name, "C_NotNull$ORDERS$NAAM");
  EXPECT_EQ(installed.Item(0).TargetID(), Fields().Item(0).ObjectID);
  // PRIJS's generated name is already taken, so it gets a suffix after that name.
  EXPECT_TRUE(installed.Item(2).Name.starts_with("C_NotNull$ORDERS$PRIJS"));
  EXPECT_NE(installed.Item(2).Name, "C_NotNull$ORDERS$PRIJS");

  // With no fields set, the first not-null constraint, on NAAM, is the one reported.
  EXPECT_EQ(MessageOf([&] { Post(); }),
            "Constraint 'C_NotNull$ORDERS$NAAM' violated. Value in field 'NAAM' cannot be null - Native error: 30026");
  InitNewRecord(Fields(), buffer.data());
  SetFieldData(0, Fields(), "Koffie", buffer.data());
  // PRIJS is still NULL. With these arguments the check reports the violation by returning false
  // instead of raising.
  EXPECT_FALSE(table->CheckConstraints(cursor, buffer.data(), false, true));
  double price = 2.5;
  SetFieldData(1, Fields(), &price, buffer.data());
  EXPECT_TRUE(table->CheckConstraints(cursor, buffer.data(), true, true));
  // Checking constraints posts nothing.
  EXPECT_EQ(table->GetRecordCount(cursor), 0);
}

TEST_F(MemoryTableTest, DefaultsAndCheckConstraints) {
  TDUDFieldDef name("NAAM", aftString, 6);
  name.DefaultValue.SetString("Koffie met melk");  // cut to the field's 6 characters
  TDUDFieldDef count("AANTAL", aftSmallInt);
  count.DefaultValue.SetInteger(1);  // converted to the field's type
  TDUDFieldDef empty("LEEG", aftString, 10);
  empty.DefaultValue.SetString("");  // an empty default leaves the field NULL
  TDUDConstraintDefs constraints;
  auto check = std::make_unique<TDUDConstraintDefCheck>();
  check->SetTarget("AANTAL", -1);
  check->MinValue.SetInteger(1);
  check->MaxValue.SetInteger(99);
  constraints.Add(std::move(check));
  auto open = std::make_unique<TDUDConstraintDefCheck>();  // no bounds: anything goes
  open->Name = "OPEN";
  open->SetTarget("NAAM", -1);
  constraints.Add(std::move(open));
  Create("REGEL", Defs({name, count, empty}), constraints);
  EXPECT_EQ(table->ConstraintManager()->Constraints().Item(0).Name, "C_Check$REGEL$AANTAL");

  InitNewRecord(Fields(), buffer.data());
  // Applies the defaults to a freshly initialised buffer: NAAM is cut to 6 characters, AANTAL gets
  // 1, LEEG stays NULL.
  table->FieldManager().ApplyDefaults(buffer.data());
  char text[7] = {};
  ASSERT_TRUE(GetFieldData(0, Fields(), text, buffer.data()));
  EXPECT_STREQ(text, "Koffie");
  // Masked to the field's 16 bits, since IntegerAt reads a wider value.
  EXPECT_EQ(IntegerAt(1) & 0xFFFF, 1);
  EXPECT_FALSE(GetFieldData(2, Fields(), nullptr, buffer.data()));

  auto postCount = [&](int16_t value) {
    return MessageOf([&] {
      Post([&](uint8_t* record) { SetFieldData(1, Fields(), &value, record); });
    });
  };
  // Both bounds are inclusive: 1 and 99 pass, while 0 and 100 are refused with separate codes.
  EXPECT_EQ(postCount(1), "");
  EXPECT_EQ(postCount(99), "");
  EXPECT_EQ(postCount(0),
            "Constraint 'C_Check$REGEL$AANTAL' violated. Value in field 'AANTAL' cannot be lower than '1' - Native "
            "error: 30029");
  EXPECT_EQ(postCount(100),
            "Constraint 'C_Check$REGEL$AANTAL' violated. Value in field 'AANTAL' cannot be greater than '99' - "
            "Native error: 30030");
  // The lowest SmallInt value is still reported as below the minimum.
  EXPECT_NE(postCount(-32768).find("cannot be lower than '1'"), std::string::npos);
  // Only the posts of 1 and 99 were stored.
  EXPECT_EQ(table->GetRecordCount(cursor), 2);
  // A NULL value is not checked.
  EXPECT_EQ(MessageOf([&] { Post(); }), "");
}

TEST_F(MemoryTableTest, DefinitionErrors) {
  struct Case {
    const char* what;
    int32_t code;
    std::function<void()> action;
  };
  auto notNullOn = [](const char* field) {
    TDUDConstraintDefs defs;
    defs.Add(std::make_unique<TDUDConstraintDefNotNull>()).SetTarget(field, -1);
    return defs;
  };
  // Uses its own cursor, so failing definitions leave the fixture's table untouched.
  auto create = [&](const std::string& name, const TDUDFieldDefs& fields, const TDUDConstraintDefs& constraints,
                    const TDUDIndexDefs& indexes) {
    TDUDCursorState c;
    c.TableName = name;
    c.Session = &session;
    database.GetTableData(c).CreateTable(c, fields, constraints, indexes);
  };
  const TDUDFieldDefs one = Defs({TDUDFieldDef("A", aftInteger)});
  auto indexOn = [](std::vector<TDUDIndexColumn> columns) {
    TDUDIndexDefs indexes;
    auto& index = indexes.Add(std::make_unique<TDUDIndexDef>());
    index.Name = "IDX";
    index.Columns = std::move(columns);
    return indexes;
  };
  TDUDConstraintDefs unknownKind;
  // Kind is overwritten to 1 after construction.
  unknownKind.Add(std::make_unique<TDUDConstraintDefNotNull>()).Kind = 1;
  const Case cases[] = {
      {"no fields", 10025, [&] { create("E1", {}, {}, {}); }},
      {"duplicate field", 10424, [&] { create("E2", Defs({TDUDFieldDef("A", aftInteger), TDUDFieldDef("a", aftDate)}), {}, {}); }},
      {"not-null on a missing field", 30027, [&] { create("E3", one, notNullOn("B"), {}); }},
      {"constraint kind 1", 30058, [&] { create("E4", one, unknownKind, {}); }},
      {"index without columns", 20078, [&] { create("E5", one, {}, indexOn({})); }},
      {"index on a missing field", 20043, [&] { create("E6", one, {}, indexOn({{"B"}})); }},
      {"index key beyond a page", 20023,
       [&] { create("E7", Defs({TDUDFieldDef("S", aftString, 2000)}), {}, indexOn({{"S", false, false, 2000}})); }},
      {"record size 0", 10011, [] { TDUDMemoryRecordManager(0); }},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeOf(c.action), c.code) << c.what;

  // A table object that was never created has no fields and no records.
  TDUDCursorState bare;
  // GetTableData returns a table object even for a name that was never created; its use fails with
  // separate codes.
  bare.TableName = "NEVER";
  TDUDTableData& never = database.GetTableData(bare);
  EXPECT_EQ(CodeOf([&] { never.InitCursor(bare); }), 10131);
  EXPECT_EQ(CodeOf([&] { never.GetRecordCount(bare); }), 10009);
  EXPECT_EQ(CodeOf([&] { never.InsertRecord(bare); }), 10010);
}

TEST_F(MemoryTableTest, TableLifecycle) {
  Create("ARTIKEL", Defs({TDUDFieldDef("CODE", aftInteger), TDUDFieldDef("NAAM", aftString, 30)}));
  PostInteger(0, 1);
  // Table names are looked up regardless of case.
  EXPECT_TRUE(database.TableExists("artikel"));
  EXPECT_EQ(&database.GetTableData(cursor), table);

  // An unknown field fails with 30343. A target name that already exists, even in other case,
  // fails with 30344.
  EXPECT_EQ(CodeOf([&] { table->RenameField("ONBEKEND", "X"); }), 30343);
  EXPECT_EQ(MessageOf([&] { table->RenameField("code", "naam"); }),
            "Cannot rename field 'code'. Field 'naam' already exists - Native error: 30344");
  table->RenameField("code", "NUMMER");
  EXPECT_EQ(Fields().Item(0).Name, "NUMMER");

  // Renaming and unforced deleting both fail while the fixture's cursor is still connected.
  EXPECT_EQ(CodeOf([&] { table->RenameTable("ART", session.SessionID); }), 10150);
  EXPECT_EQ(CodeOf([&] { table->DeleteTable(session.SessionID, false); }), 20017);
  table->DeleteTable(session.SessionID, true);  // forced, but a cursor is still connected: kept
  EXPECT_TRUE(database.TableExists("ARTIKEL"));
  EXPECT_EQ(table->GetRecordCount(cursor), 1);

  // Once the cursor is disconnected, rename and delete both succeed.
  table->DisconnectCursor(cursor);
  table->RenameTable("ART", session.SessionID);
  EXPECT_TRUE(database.TableExists("ART"));
  table->DeleteTable(session.SessionID, false);
  EXPECT_FALSE(database.TableExists("ART"));
}

TEST(MemoryDatabase, ProcessWideObject) {
  TDUDMemoryDatabaseData& database = MemoryDatabase();
  EXPECT_EQ(database.DatabaseName(), "MEMORY");
  // Every call returns the same object.
  EXPECT_EQ(&MemoryDatabase(), &database);
  auto all = RegisteredDatabases();
  EXPECT_NE(std::find(all.begin(), all.end(), &database), all.end());
  // Object IDs are handed out one after another.
  int32_t first = database.GetNextObjectID();
  EXPECT_EQ(database.GetNextObjectID(), first + 1);
  TDUDSessionData session;
  session.SessionID = 9;
  // Connecting replaces the given SessionID, so 9 becomes 0.
  database.ConnectSession(session);
  EXPECT_EQ(session.SessionID, 0);
  database.DisconnectSession(session);
}

}  // namespace
}  // namespace dud
