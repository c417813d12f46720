/*
 * Tests the DDL statements end to end through the SQL processor fixture, with every TEST_P run
 * once on disk and once in memory. Each test runs SQL with Run, ErrorOfRun or CodeOfRun. It then
 * reads back field or index definitions, rows, table existence or the native error code. The SQL
 * names carry a '#' mark, while the fixture helpers such as Table, Rows and Exists take the names
 * without it. A final plain test parses COMMIT statements without running them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/sql/sql_processor_dispatch.h"
#include "engine/sql/sql_processor_test_fixture.h"
#include "engine/sql/statements/sql_transaction.h"

namespace dud {
namespace {

using testing::CodeOf;
using testing::MessageOf;
using testing::SqlProcessorTest;
using testing::Storage;

class SqlDdl : public SqlProcessorTest {
 protected:
  // The stored definitions of the test's table.
  TDUDAdvFieldDefs FieldsOf(const std::string& name) const {
    const auto table = Table(name);
    // InitFieldDefs and UpdateIndexDefs load the stored definitions before they are read.
    table->InitFieldDefs();
    return table->AdvFieldDefs();
  }
  TDUDAdvIndexDefs IndexesOf(const std::string& name) const {
    const auto table = Table(name);
    table->UpdateIndexDefs();
    return table->AdvIndexDefs();
  }
  bool Exists(const std::string& name) const { return Table(name)->Exists(); }
};

TEST_P(SqlDdl, CreateTableWithAutoincDefaultsAndPrimaryKey) {
  Run("CREATE TABLE t# (id AUTOINC, naam VARCHAR(30) NOT NULL, prijs CURRENCY DEFAULT 0, PRIMARY KEY (id))");
  const TDUDAdvFieldDefs fields = FieldsOf("t");
  ASSERT_EQ(fields.Count(), 3);
  EXPECT_EQ(fields.Item(0).AdvancedType, aftAutoinc);
  EXPECT_EQ(fields.Item(1).AdvancedType, aftString);
  EXPECT_EQ(fields.Item(1).Size, 30);
  EXPECT_TRUE(fields.Item(1).Required);
  EXPECT_FALSE(fields.Item(2).Required);
  EXPECT_EQ(fields.Item(2).AdvancedType, aftCurrency);
  const TDUDAdvIndexDefs indexes = IndexesOf("t");
  ASSERT_EQ(indexes.Count(), 1);
  // An unnamed PRIMARY KEY is stored as "C_PK$id", with both the primary and unique options.
  EXPECT_EQ(indexes.Item(0).Name, "C_PK$id");
  EXPECT_EQ(indexes.Item(0).Fields, "id");
  EXPECT_EQ(indexes.Item(0).Options, ixPrimary | ixUnique);

  Run("INSERT INTO t# (naam) VALUES ('koffie'), ('thee')");
  // AUTOINC numbers the rows 1 and 2, and prijs takes its default of 0.
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|koffie|0", "2|thee|0"}));
  // The insert gives no naam, which is NOT NULL.
  EXPECT_NE(ErrorOfRun("INSERT INTO t# (prijs) VALUES (2)"), "") << "naam is required";
}

// An integer default beyond 64 bits is read as the float it is, not as 0.
TEST_P(SqlDdl, IntegerDefaultsBeyondSixtyFourBitsAreFloats) {
  Run("CREATE TABLE t# (id INTEGER, groot FLOAT DEFAULT 99999999999999999999,"
      " klein LARGEINT DEFAULT -9223372036854775808)");
  Run("INSERT INTO t# (id) VALUES (1)");
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|1E+20|-9223372036854775808"}));
}

// A default the column's type cannot hold is refused, naming the column, rather than stored as
// another value; a number beyond the float range is such a default for every number column, and
// the text of it for a text column.
TEST_P(SqlDdl, DefaultsThatDoNotFitTheirColumnAreRefused) {
  // Each column is tried alone, and every refusal must carry 31050 and the column name. 1e999 is
  // beyond the float range, so ReadDefault keeps it as text, which no number column takes.
  for (const char* column : {"prijs FLOAT DEFAULT 1e999", "prijs FLOAT DEFAULT -1e999",
                             "prijs INTEGER DEFAULT 1e30", "prijs SMALLINT DEFAULT 100000",
                             "prijs LARGEINT DEFAULT 99999999999999999999", "prijs DATE DEFAULT 'nooit'"}) {
    const std::string message = ErrorOfRun(std::string("CREATE TABLE t# (id INTEGER, ") + column + ")");
    EXPECT_NE(message.find("31050"), std::string::npos) << column << ": " << message;
    EXPECT_NE(message.find("prijs"), std::string::npos) << column << ": " << message;
  }
  // A VARCHAR takes the text "1e999", and -32768 is the smallest SMALLINT, so it still fits.
  Run("CREATE TABLE t# (id INTEGER, tekst VARCHAR(10) DEFAULT 1e999, klein SMALLINT DEFAULT -32768)");
  Run("INSERT INTO t# (id) VALUES (1)");
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|1e999|-32768"}));
}

TEST_P(SqlDdl, ColumnOptionsAndConstraintNames) {
  // One statement covers lowercase keywords, autoinc items without commas, value bounds, blob
  // options, a column-level UNIQUE and PRIMARY KEY, and both constraint forms.
  Run("create table t# (groep integer unique, subgroep smallint null, code char(4) primary key,"
      " n autoinc(smallint, increment 5 startvalue 100 maxvalue 1000 cycled),"
      " aantal integer minvalue 1 maxvalue 10, foto blob blobcompressionalgorithm zlib blobcompressionmode 6,"
      " index (groep, subgroep desc), unique index uniek (code nocase))");
  const TDUDAdvFieldDefs fields = FieldsOf("t");
  ASSERT_EQ(fields.Count(), 6);
  EXPECT_EQ(fields.Item(2).AdvancedType, aftChar);
  EXPECT_EQ(fields.Item(2).Size, 4);
  const TDUDAdvFieldDef& n = fields.Item(3);
  EXPECT_EQ(n.AdvancedType, aftAutoincSmallInt);
  EXPECT_EQ(n.AutoincIncrement, 5);
  EXPECT_EQ(n.AutoincInitialValue, 100);
  EXPECT_EQ(n.AutoincMaxValue, 1000);
  EXPECT_TRUE(n.AutoincCycled);
  // zlib is at position 1 in BlobCompressionAlgorithmNamed's list.
  EXPECT_EQ(fields.Item(5).BlobCompressionAlgorithm, 1);
  EXPECT_EQ(fields.Item(5).BlobCompressionMode, 6);

  std::vector<std::string> indexes;
  const TDUDAdvIndexDefs defs = IndexesOf("t");
  for (int i = 0; i < defs.Count(); ++i) {
    const TDUDAdvIndexDef& index = defs.Item(i);
    // Each index is flattened to one string and the list is sorted, so the check does not depend
    // on the stored order. Options are compared as the stored numbers.
    indexes.push_back(index.Name + " " + index.Fields + " desc:" + index.DescFields + " nocase:" + index.CaseInsFields +
                      " " + std::to_string(index.Options));
  }
  std::sort(indexes.begin(), indexes.end());
  EXPECT_EQ(indexes, (std::vector<std::string>{"C_PK$code code desc: nocase: 3", "C_Unique$groep groep desc: nocase: 2",
                                                "i$groep$subgroep groep;subgroep desc:subgroep nocase: 0",
                                                "uniek code desc: nocase:code 10"}));

  EXPECT_EQ(Run("insert into t# (groep, code, aantal) values (1, 'a', 10)"), 1);
  // 11 is above the column's MAXVALUE of 10.
  EXPECT_NE(ErrorOfRun("insert into t# (groep, code, aantal) values (2, 'b', 11)"), "") << "above MAXVALUE";
  // groep 1 is already taken, and groep is UNIQUE.
  EXPECT_NE(ErrorOfRun("insert into t# (groep, code) values (1, 'c')"), "") << "groep is unique";
  // Only the first insert stored a row.
  EXPECT_EQ(Rows("t").size(), 1u);
}

TEST_P(SqlDdl, ParseErrors) {
  struct Case {
    const char* sql;
    int32_t code;
  };
  // Each statement is paired with the first native code it must raise, whether while parsing or
  // while running.
  const Case cases[] = {
      {"CREATE TABLE", 30249},
      {"CREATE TABLE IF EXISTS t (a integer)", 30486},
      {"CREATE TABLE IF NOT t (a integer)", 30487},
      {"CREATE TABLE (a integer)", 30230},
      {"CREATE TABLE f.(a integer)", 30231},
      {"CREATE TABLE t a integer", 30226},
      {"CREATE TABLE t (a)", 30228},
      {"CREATE TABLE t (a DECIMAL(2, 5))", 31000},
      {"CREATE TABLE t (a NUMERIC(0))", 31000},
      {"CREATE TABLE t (s CHAR)", 30233},
      {"CREATE TABLE t (s CHAR(x))", 30235},
      {"CREATE TABLE t (s VARCHAR(10 20))", 30236},
      {"CREATE TABLE t ((a integer))", 30227},
      {"CREATE TABLE t (if a integer)", 30488},
      {"CREATE TABLE t (if not a integer)", 30489},
      {"CREATE TABLE t (a integer blah)", 30229},
      {"CREATE TABLE t (a integer not blah)", 2011},
      {"CREATE TABLE t (a integer default 1 default 2)", 30299},
      {"CREATE TABLE t (a integer default)", 30494},
      {"CREATE TABLE t (a autoinc(increment x))", 30292},
      {"CREATE TABLE t (a autoinc(increment 99999999999999999999))", 30291},
      {"CREATE TABLE t (a autoinc(float))", 30295},
      {"CREATE TABLE t (a autoincsmallint(integer))", 30295},
      {"CREATE TABLE t (a autoinc(blah))", 30294},
      {"CREATE TABLE t (a integer, unique (a))", 30267},
      {"CREATE TABLE t (a integer, primary key (a desc, ))", 30274},
      {"CREATE TABLE t (a integer, index (a b))", 30229},
      {"CREATE TABLE t (a integer) x", 30246},
      {"DROP TABLE", 30251},
      {"DROP TABLE IF t", 30485},
      {"DROP TABLE t u", 30246},
      {"TRUNCATE", 30490},
      {"ALTER TABLE", 30261},
      {"ALTER TABLE t", 30252},
      {"ALTER TABLE t CHANGE a", 30253},
      {"ALTER TABLE t ADD a integer", 30226},
      {"ALTER TABLE t RENAME a b", 30352},
      {"ALTER TABLE t DROP (a b)", 30229},
      {"RENAME TABLE t u", 30355},
      {"CREATE UNIQUE", 30268},
      {"CREATE UNIQUE TABLE t", 30268},
      {"CREATE INDEX", 30269},
      {"CREATE INDEX ix", 30270},
      {"CREATE INDEX ix IN t (a)", 30271},
      {"CREATE INDEX ix ON", 30272},
      {"CREATE INDEX ix ON t a", 30273},
      {"CREATE INDEX ix ON t (a PASSWORD x)", 30275},
      {"CREATE INDEX ix ON t (a b)", 30276},
      {"DROP INDEX", 30278},
      {"DROP INDEX nosuch_ix", 31010},
      {"DROP INDEX t ix", 30280},
      {"DROP INDEX t.", 30281},
      {"DROP INDEX t.ix PASSWORD secret", 30282},
      {"CREATE INDEX IF ix ON t (a)", 30981},
      {"CREATE INDEX IF NOT ix ON t (a)", 30982},
      {"DROP INDEX IF t.ix", 30983},
      {"CREATE VIEW", 31014},
      {"CREATE VIEW IF v AS SELECT 1", 31015},
      {"CREATE VIEW IF NOT v AS SELECT 1", 31016},
      {"CREATE VIEW v (,) AS SELECT 1", 31017},
      {"CREATE VIEW v (a b) AS SELECT 1", 31018},
      {"CREATE VIEW v SELECT 1", 31019},
      {"CREATE VIEW v AS SELECT 1 x y", 30184},
      {"DROP VIEW IF v", 31021},
      {"DROP VIEW", 31022},
      {"DROP VIEW v w", 30246},
      {"START", 30459},
      {"START WORK", 30460},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeOfRun(c.sql), c.code) << c.sql;
}

// Type names of other engines are an option: off, only the type table's names are known.
TEST_P(SqlDdl, TypeNamesWithoutSynonyms) {
  // A second processor on the same database is built with type-name synonyms off.
  TDUDSQLProcessor plain({"", testDb.Name(), !OnDisk(), false}, false);
  auto codeOf = [&](const std::string& sql) {
    plain.SetSQL(Sql(sql));
    return CodeOf([&] { plain.ExecuteNoResult(); });
  };
  for (const char* sql : {"CREATE TABLE t# (a INT)", "CREATE TABLE t# (a DECIMAL)", "CREATE TABLE t# (a TEXT)"})
    EXPECT_EQ(codeOf(sql), 30232) << sql;
  // Without synonyms VARCHAR has no size for the omitted case, so it needs "(n)" and raises 30233.
  EXPECT_EQ(codeOf("CREATE TABLE t# (a VARCHAR)"), 30233);
  // The same rule holds for type names in CAST, where the unknown BIGINT raises 30077.
  EXPECT_EQ(codeOf("SELECT CAST(1 AS BIGINT)"), 30077);
  plain.SetSQL("CREATE TABLE t (a INT)");
  // The message gives the unknown name, its position and the native code.
  EXPECT_EQ(MessageOf([&] { plain.ExecuteNoResult(); }),
            "Unknown field type 'INT' at line 1, column 19 - Native error: 30232");
  // The same names with synonyms on (the default).
  Run("CREATE TABLE t# (a INT, b DECIMAL(6, 2), c TEXT, d VARCHAR, e DOUBLE PRECISION)");
  const auto table = Table("t");
  table->Open();
  EXPECT_EQ(table->Fields(0).DataType(), db::ftInteger);
  EXPECT_EQ(table->Fields(1).DataType(), db::ftFloat);
  EXPECT_EQ(table->Fields(2).DataType(), db::ftMemo);
  EXPECT_EQ(table->Fields(3).DataType(), db::ftString);
  // With synonyms on, a VARCHAR with no size gets 255.
  EXPECT_EQ(table->Fields(3).Size(), 255);
  EXPECT_EQ(table->Fields(4).DataType(), db::ftFloat);
}

TEST_P(SqlDdl, DropIndexByItsNameAlone) {
  // ix_both is created on two tables, so dropping it by name alone is ambiguous.
  Run("create table a# (x integer); create table b# (x integer); create index ix_a# on a# (x);"
      " create index ix_both# on a# (x); create index ix_both# on b# (x)");
  auto hasIndex = [&](const std::string& table, const std::string& index) {
    const auto dataset = Table(table);
    dataset->UpdateIndexDefs();
    return dataset->AdvIndexDefs().FindByName(testDb.Named(index)) != nullptr;
  };
  Run("drop index ix_a#");
  EXPECT_FALSE(hasIndex("a", "ix_a"));
  // Once dropped, the name is on no table, so 31010 is raised, and IF EXISTS makes the same drop
  // silent.
  EXPECT_EQ(CodeOfRun("drop index ix_a#"), 31010);
  Run("drop index if exists ix_a#");
  // The ambiguous name raises 31011 and leaves both indexes in place.
  EXPECT_EQ(CodeOfRun("drop index ix_both#"), 31011);
  EXPECT_TRUE(hasIndex("a", "ix_both") && hasIndex("b", "ix_both"));
  // After table b's copy is dropped by its qualified name, only a holds ix_both, so the name alone
  // suffices.
  Run("drop index b#.ix_both#; drop index ix_both#");
  EXPECT_FALSE(hasIndex("a", "ix_both") || hasIndex("b", "ix_both"));
}

TEST_P(SqlDdl, CreateAnExistingTable) {
  Run("create table t# (a integer); insert into t# values (7)");
  // Creating an existing table raises 30247. IF NOT EXISTS leaves the table with its row and its
  // column a unchanged.
  EXPECT_EQ(CodeOfRun("create table t# (b integer)"), 30247);
  Run("create table if not exists t# (b integer)");
  EXPECT_EQ(Rows("t"), std::vector<std::string>{"7"});
  EXPECT_EQ(FieldsOf("t").Item(0).Name, "a");
}

TEST_P(SqlDdl, CreateTableFailureNamesTheCause) {
  // The duplicate column fails inside CreateTable and is raised again as 30248, and no table is
  // left behind.
  const std::string message = MessageOf([&] { Run("create table t# (a integer, a integer)"); });
  EXPECT_NE(message.find("Error creating table"), std::string::npos) << message;
  EXPECT_FALSE(Exists("t"));
}

TEST_P(SqlDdl, DropAndTruncate) {
  // Dropping a missing table is no error, with or without IF EXISTS.
  Run("drop table nosuch#; drop table if exists nosuch#");
  Run("create table t# (a integer); insert into t# values (1), (2)");
  Run("truncate table t#");
  EXPECT_TRUE(Exists("t"));
  EXPECT_TRUE(Rows("t").empty());
  // Truncating a missing table fails at run time inside EmptyTable.
  EXPECT_EQ(CodeOfRun("truncate nosuch#"), 30491);
  Run("drop table t#");
  EXPECT_FALSE(Exists("t"));
}

TEST_P(SqlDdl, AlterTableKeepsTheRecords) {
  Run("create table t# (a integer, b varchar(10)); insert into t# values (1, 'een'), (2, 'twee')");
  // IF NOT EXISTS skips the existing column a; without it the same ADD raises 30351.
  Run("alter table t# add (if not exists a integer)");
  EXPECT_EQ(FieldsOf("t").Count(), 2);
  EXPECT_EQ(CodeOfRun("alter table t# add (a integer)"), 30351);

  // Records that exist take the new column's default.
  Run("alter table t# add (c currency default 5, index (b))");
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|een|5", "2|twee|5"}));
  // An unnamed index added by ALTER is stored as "i$b".
  EXPECT_EQ(IndexesOf("t").Item(0).Name, "i$b");

  Run("alter table t# modify (b varchar(3) not null)");
  const TDUDAdvFieldDefs fields = FieldsOf("t");
  EXPECT_EQ(fields.Item(1).Size, 3);
  EXPECT_TRUE(fields.Item(1).Required);
  // Shrinking b to 3 characters cuts 'twee' to 'twe'.
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|een|5", "2|twe|5"}));
  EXPECT_EQ(CodeOfRun("alter table t# modify (nosuch integer)"), 30259);

  Run("alter table t# drop column c");
  // Both spellings, RENAME COLUMN a TO and RENAME a TO, are tried.
  Run("alter table t# rename column a to nummer");
  EXPECT_EQ(FieldsOf("t").Item(0).Name, "nummer");
  Run("alter table t# rename nummer to nr");
  EXPECT_EQ(FieldsOf("t").Item(0).Name, "nr");
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|een", "2|twe"}));
  EXPECT_EQ(CodeOfRun("alter table t# drop (nosuch)"), 30349);
}

// The constraints that name a renamed column follow it, so the table still opens and still checks.
TEST_P(SqlDdl, RenamingAConstrainedColumnKeepsItsConstraints) {
  Run("create table t# (a integer primary key, b varchar(10) not null, n integer maxvalue 5)");
  Run("alter table t# rename b to c; alter table t# rename a to id; alter table t# rename n to m");
  Run("insert into t# (id, c, m) values (1, 'x', 5)");
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|x|5"}));
  EXPECT_NE(ErrorOfRun("insert into t# (id, m) values (2, 1)"), "") << "c is required";
  EXPECT_NE(ErrorOfRun("insert into t# (id, c, m) values (1, 'y', 1)"), "") << "id is unique";
  EXPECT_NE(ErrorOfRun("insert into t# (id, c, m) values (3, 'y', 6)"), "") << "m is at most 5";
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|x|5"}));
}

// A column is dropped however the DROP is written, and every column of a list goes.
TEST_P(SqlDdl, AlterTableDropForms) {
  Run("create table t# (a integer, b integer, c integer, d integer, e integer)");
  // The three spellings DROP a, DROP COLUMN b and DROP (c, d) remove four columns between them.
  Run("alter table t# drop a; alter table t# drop column b; alter table t# drop (c, d)");
  const TDUDAdvFieldDefs fields = FieldsOf("t");
  ASSERT_EQ(fields.Count(), 1);
  EXPECT_EQ(fields.Item(0).Name, "e");
}

TEST_P(SqlDdl, RenameTable) {
  Run("create table t# (a integer); insert into t# values (1)");
  Run("rename table t# to u#");
  EXPECT_FALSE(Exists("t"));
  EXPECT_EQ(Rows("u"), std::vector<std::string>{"1"});
  Run("alter table u# rename to v#");
  EXPECT_EQ(Rows("v"), std::vector<std::string>{"1"});
  // Renaming a missing table raises 30265.
  EXPECT_EQ(CodeOfRun("rename nosuch# to w#"), 30265);
}

TEST_P(SqlDdl, CreateAndDropIndex) {
  Run("create table t# (naam varchar(10)); insert into t# values ('b'), ('C'), ('a')");
  // The index is descending and ignores case, so reading through it gives C, b, a.
  Run("create index ix on t# (naam desc nocase)");
  const TDUDAdvIndexDefs indexes = IndexesOf("t");
  ASSERT_EQ(indexes.Count(), 1);
  EXPECT_EQ(indexes.Item(0).DescFields, "naam");
  EXPECT_EQ(indexes.Item(0).CaseInsFields, "naam");
  const auto table = Table("t");
  table->SetIndexName("ix");
  table->Open();
  std::string order;
  for (table->First(); !table->Eof(); table->Next()) order += table->FieldByName("naam").AsString();
  EXPECT_EQ(order, "Cba");
  table->Close();

  // The name is already taken. IF NOT EXISTS then returns before AddIndex, so the descending index
  // stays.
  EXPECT_NE(ErrorOfRun("create index ix on t# (naam)"), "") << "the name is taken";
  Run("create index if not exists ix on t# (naam)");
  EXPECT_EQ(IndexesOf("t").Item(0).DescFields, "naam") << "the index stays as it was";
  Run("drop index t#.ix");
  EXPECT_EQ(IndexesOf("t").Count(), 0);
  EXPECT_NE(ErrorOfRun("drop index t#.ix"), "");
  // IF EXISTS is silent both for a missing index and for a missing table.
  Run("drop index if exists t#.ix; drop index if exists geen#.ix");
  Run("create index if not exists ix on t# (naam)");
  EXPECT_EQ(IndexesOf("t").Count(), 1);
  Run("drop index t#.ix");

  // PASSWORD is accepted inside the parentheses, and the unique index then refuses a second 'a'.
  Run("create unique index uniek on t# (naam password 'geheim')");
  EXPECT_NE(ErrorOfRun("insert into t# values ('a')"), "");
}

TEST_P(SqlDdl, MemoryTableFromAnyQuery) {
  const std::string name = "mem_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name());
  // The part from '/' on is cut, so both storage runs use the same table name.
  const std::string plain = name.substr(0, name.find('/'));
  Run("create table memory " + plain + " (a integer); insert into memory " + plain + " values (1)");
  // A table object made outside the processor sees the in-memory table the statements created.
  TDUDTable table;
  table.SetInMemory(true);
  table.SetTableName(plain);
  EXPECT_TRUE(table.Exists());
  Run("drop table memory " + plain);
  EXPECT_FALSE(table.Exists());
}

TEST_P(SqlDdl, TableInANamedDatabaseFile) {
  const std::string file = testDb.directory.File("ander.dud");
  TDUDDatabase other(nullptr, "Ander");
  other.SetDatabaseName("Ander");
  other.SetDatabaseFileName(file);
  other.CreateDatabase();
  // The quoted path before the dot places the table in the other database file, not in the test
  // database.
  Run("create table '" + file + "'.extern (a integer)");
  other.SetConnected(true);
  EXPECT_TRUE(other.TableExists("extern"));
  // other is disconnected again before the next statement runs against its file.
  other.SetConnected(false);
  Run("drop table '" + file + "'.extern");
  other.SetConnected(true);
  EXPECT_FALSE(other.TableExists("extern"));
}

TEST_P(SqlDdl, Transactions) {
  Run("create table t# (a integer)");
  if (!OnDisk()) {
    // In-memory storage refuses START TRANSACTION with 20293.
    EXPECT_EQ(CodeOfRun("start transaction"), 20293) << "the in-memory database keeps no transactions";
    return;
  }
  Run("start transaction; insert into t# values (1); rollback");
  EXPECT_TRUE(Rows("t").empty());
  Run("start transaction; insert into t# values (2); commit");
  // COMMIT WORK FLUSH also commits, so rows 2 and 3 remain.
  Run("start transaction; insert into t# values (3); commit work flush");
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"2", "3"}));
  EXPECT_FALSE(testDb.database.InTransaction());
  // COMMIT with no open transaction raises an error.
  EXPECT_NE(ErrorOfRun("commit"), "") << "no transaction to commit";
}

TEST(SqlCommit, FlushOnlyWhenAWordAfterCommitSaysSo) {
  const TDUDQueryContext query{"", "zavro", false};
  for (const auto& [text, flush] : {std::pair{"COMMIT", false}, {"commit work flush", true}, {"COMMIT FLUSH", true}}) {
    TDUDLexer lexer(text, nullptr);
    ASSERT_TRUE(lexer.NextCommand());
    // The statement is created from the lexer without running it, so only the parsed Flush flag is
    // checked.
    const auto statement = CreateSQLStatement(lexer, query);
    EXPECT_EQ(dynamic_cast<TDUDSQLCommit&>(*statement).Flush(), flush) << text;
  }
}

// Every TEST_P of SqlDdl runs once per storage, named by StorageName.
INSTANTIATE_TEST_SUITE_P(Storages, SqlDdl, ::testing::Values(Storage::Disk, Storage::Memory), testing::StorageName);

}  // namespace
}  // namespace dud
