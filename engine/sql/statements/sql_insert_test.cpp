/*
 * Tests of INSERT, each run once against a disk database and once against an in-memory one. Cases
 * run statements through Run, CodeOfRun and ErrorOfRun, or set the processor's parameters
 * directly. They then check the affected-row count and the rows that Rows shows: fields joined by
 * '|', with NULL for no value. SQL text writes each table as name#, while Rows and Table take the
 * bare name. SqlInsert starts every case from table t, and SqlInsertSelect adds a filled source
 * table s.
 */
#include <gtest/gtest.h>

#include "engine/sql/sql_processor_test_fixture.h"

namespace dud {
namespace {

using testing::MessageOf;
using testing::SqlProcessorTest;
using testing::Storage;

// Each case starts from t with three columns, where c defaults to 2.5, so a row that leaves c out
// shows 2.5.
class SqlInsert : public SqlProcessorTest {
 protected:
  void SetUp() override { Run("create table t# (a integer, b varchar(10), c currency default 2.5)"); }
};

// Run returns the rows affected, so two value rows give 2. A column list may name the columns in
// any order, and values may be expressions: (b, a) with 1 + 2 stores 3 in a.
TEST_P(SqlInsert, EveryValueRowIsOneRecord) {
  EXPECT_EQ(Run("insert into t# (a, b) values (1, 'een'), (2, 'twee')"), 2);
  EXPECT_EQ(Run("insert into t# (b, a) values ('drie', 1 + 2)"), 1);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|een|2.5", "2|twee|2.5", "3|drie|2.5"}));
}

// Without a column list the values fill the table's columns from the first one on; the columns
// after them keep their defaults.
TEST_P(SqlInsert, FewerValuesThanColumnsFillTheFirstColumns) {
  Run("insert into t# values (7)");
  // An explicit null overrides c's default, so this row shows NULL where the first shows 2.5.
  Run("insert into t# values (8, null, null)");
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"7|NULL|2.5", "8|NULL|NULL"}));
  // Four values for three columns fail with 30495 and store nothing, so the count below stays at
  // 2.
  EXPECT_EQ(CodeOfRun("insert into t# values (1, 'x', 3, 4)"), 30495);
  EXPECT_EQ(Rows("t").size(), 2u);
}

TEST_P(SqlInsert, ColumnListAndValueRowsMustMatch) {
  // The position points into the VALUES row on the statement's second line: column 8 is that row's
  // opening parenthesis, after "values ".
  EXPECT_EQ(MessageOf([&] { Run("insert into t# (a, b)\nvalues (1)"); }),
            "Number of field names doesn't equal to the number of field values: 2 <> 1. Found at line 2, column 8"
            " - Native error: 20259");
  // A later row is held to the list as well: its values would otherwise land in other columns.
  EXPECT_EQ(CodeOfRun("insert into t# (b, c) values ('x', 1), ('y')"), 20259);
  // Neither statement leaves a row, not even the first row of the second statement, which did
  // match its list.
  EXPECT_TRUE(Rows("t").empty());
}

// The rows of a statement go in all or none: a failing row takes back the rows before it, also
// inside a transaction, whose other changes stay.
TEST_P(SqlInsert, AFailingRowTakesBackTheWholeStatement) {
  // The unique index on a makes the repeated 1, the third row, fail; rows 1 and 2 before it are
  // gone as well.
  Run("create unique index uniek on t# (a)");
  EXPECT_NE(ErrorOfRun("insert into t# (a) values (1), (2), (1), (3)"), "");
  EXPECT_TRUE(Rows("t").empty());
  // The table is usable afterwards: nothing of the failed rows hangs on.
  EXPECT_EQ(Run("insert into t# (a) values (3)"), 1);
  if (!OnDisk()) return;  // the in-memory database has no transactions
  testDb.database.StartTransaction();
  EXPECT_EQ(Run("insert into t# (a) values (4), (5)"), 2);
  // Rows 4 and 5 of the earlier statement in the transaction stay when this one fails on its
  // duplicate 4, while its own 6 is taken back, so inserting 6 again succeeds.
  EXPECT_NE(ErrorOfRun("insert into t# (a) values (6), (7), (4)"), "");
  EXPECT_EQ(Run("insert into t# (a) values (6)"), 1);
  testDb.database.Commit();
  // After the commit: 3 from before the transaction, then 4, 5 and the 6 from the statement after
  // the failed one.
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"3|NULL|2.5", "4|NULL|2.5", "5|NULL|2.5", "6|NULL|2.5"}));
}

TEST_P(SqlInsert, ParametersGiveValuesAndTheTable) {
  // Parameters are added in order and reached by index, so Items(0) is :tabel, whose value is the
  // table name itself. One parameter may serve several rows: :a and :a + 1 give 42 and 43.
  processor.Params().AddParam().SetName("tabel");
  processor.Params().Items(0).SetString(Sql("t#"));
  processor.Params().AddParam().SetName("a");
  processor.Params().Items(1).SetInteger(42);
  processor.Params().AddParam().SetName("b");
  // A typed null parameter stores NULL in b.
  processor.Params().Items(2).SetNull(bftString);
  processor.SetSQL("insert into :tabel (a, b) values (:a, :b), (:a + 1, 'vast')");
  processor.ExecuteNoResult();
  EXPECT_EQ(processor.RowsAffected(), 2);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"42|NULL|2.5", "43|vast|2.5"}));
}

TEST_P(SqlInsert, ValuesAreStoredByColumnType) {
  // One column of each further type, filled by position from literals and a date parameter, then
  // read back through an opened table.
  Run("create table v# (d date, m memo, g largeint, l logical, f float, bl blob, wm widememo)");
  processor.Params().AddParam().SetName("d");
  processor.Params().Items(0).SetPlatformDateTime(45352.0);  // 2024-03-01
  processor.SetSQL(Sql("insert into v# values (:d, 'lange tekst', 9000000000, true, 1.5, 'ruw', 'breed')"));
  processor.ExecuteNoResult();
  const auto table = Table("v");
  table->Open();
  EXPECT_EQ(std::get<db::DateTime>(table->FieldByName("d").Value()).value, 45352.0);
  EXPECT_EQ(table->FieldByName("m").AsString(), "lange tekst");
  EXPECT_EQ(db::VarToInt64(table->FieldByName("g").Value()), 9000000000);
  EXPECT_TRUE(db::VarToBool(table->FieldByName("l").Value()));
  EXPECT_EQ(db::VarToDouble(table->FieldByName("f").Value()), 1.5);
  EXPECT_EQ(db::VarToBytes(table->FieldByName("bl").Value()), (db::Bytes{'r', 'u', 'w'}));
  // The wide memo holds its text at two bytes per character, each character byte followed by a
  // zero byte.
  EXPECT_EQ(db::VarToBytes(table->FieldByName("wm").Value()), (db::Bytes{'b', 0, 'r', 0, 'e', 0, 'e', 0, 'd', 0}));
}

TEST_P(SqlInsert, ParseErrors) {
  struct Case {
    const char* sql;
    int32_t code;
  };
  // Each malformed statement is refused with its own code, and some codes are shared: a missing
  // separator in the column list and two value rows without a comma both give 30212.
  const Case cases[] = {
      {"insert", 30204},
      {"insert t# values (1)", 30206},
      {"insert into", 30205},
      {"insert into (a) values (1)", 30207},
      {"insert into memory , values (1)", 30208},
      {"insert into t#", 30209},
      {"insert into t# password geheim values (1)", 30210},
      {"insert into t# (+) values (1)", 2156},
      {"insert into t# (a b) values (1)", 30212},
      {"insert into t# values", 30213},
      {"insert into t# values 1", 30214},
      {"insert into t# values (1, )", 30496},
      {"insert into t# values (1) (2)", 30212},
      {"insert into t# values (1), 2", 30214},
      {"insert into t# update", 30206},
      {"insert into t# (select a from t# x y)", 20256},
      {"insert into t# (a) (select a from t#) x", 30246},
      {"insert into t# (a, b) select a from t#", 30994},
  };
  // The failing SQL is printed with a mismatch; since no case may store anything, t is still empty
  // afterwards.
  for (const Case& c : cases) EXPECT_EQ(CodeOfRun(c.sql), c.code) << c.sql;
  EXPECT_TRUE(Rows("t").empty());
}

class SqlInsertSelect : public SqlInsert {
 protected:
  // Runs the base set-up first so that t exists, then creates s with the three rows 1, 2 and 3.
  void SetUp() override {
    SqlInsert::SetUp();
    Run("create table s# (x integer, y varchar(10)); insert into s# values (1, 'een'), (2, 'twee'), (3, 'drie')");
  }
};

TEST_P(SqlInsertSelect, RowsGoByColumnListOrByPosition) {
  // Query columns map onto the listed columns by position: y goes to b and x * 10 to a, giving 10
  // and 20.
  EXPECT_EQ(Run("insert into t# (b, a) select y, x * 10 from s# where x < 3"), 2);
  // Without a column list, the query's three columns fill a, b and c, so its null replaces c's
  // default.
  EXPECT_EQ(Run("insert into t# (select x, y, null from s# where x = 3)"), 1);
  // A query that yields no row inserts 0.
  EXPECT_EQ(Run("insert into t# select x from s# where x > 5"), 0);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"10|een|2.5", "20|twee|2.5", "3|drie|NULL"}));
}

// The query's rows are copied aside first: a query over the target does not see the new rows.
TEST_P(SqlInsertSelect, QueryOverTheTargetItself) {
  Run("insert into t# (a) values (1), (2)");
  // Two rows are present and two are copied, for 4 in all, not a table that keeps growing.
  EXPECT_EQ(Run("insert into t# select * from t#"), 2);
  EXPECT_EQ(Rows("t").size(), 4u);
}

// A row that fails rolls back every row the statement appended before it.
TEST_P(SqlInsertSelect, FailingRowRollsBackTheWholeInsert) {
  // t already holds a = 2, so the second row read from s fails.
  Run("create unique index uniek on t# (a); insert into t# (a) values (2)");
  EXPECT_NE(ErrorOfRun("insert into t# (a, b) select x, y from s#"), "");
  // Row 1, appended before the failure, is taken back, and only the row from set-up remains.
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"2|NULL|2.5"}));
  // Leaving out x = 2 lets 1 and 3 in.
  EXPECT_EQ(Run("insert into t# (a, b) select x, y from s# where x <> 2"), 2);
}

// SqlInsertSelect is its own fixture class, so it gets its own instantiation over both storages.
INSTANTIATE_TEST_SUITE_P(Storages, SqlInsertSelect, ::testing::Values(Storage::Disk, Storage::Memory),
                         testing::StorageName);

TEST_P(SqlInsert, IntoAnInMemoryTableFromAnyQuery) {
  // The three statements run as one text, and the expected 2 matches the two rows the insert adds.
  EXPECT_EQ(Run("create table memory m# (a integer); insert into memory m# values (1), (2); drop table memory m#"), 2);
}

INSTANTIATE_TEST_SUITE_P(Storages, SqlInsert, ::testing::Values(Storage::Disk, Storage::Memory), testing::StorageName);

}  // namespace
}  // namespace dud
