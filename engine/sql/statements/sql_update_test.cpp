#include <gtest/gtest.h>

#include "engine/sql/sql_processor_dispatch.h"
#include "engine/sql/sql_processor_test_fixture.h"
#include "engine/sql/statements/sql_update.h"

namespace dud {
namespace {

using testing::SqlProcessorTest;
using testing::Storage;

class SqlUpdate : public SqlProcessorTest {
 protected:
  void SetUp() override {
    Run("create table t# (a integer, b varchar(10)); create index ia on t# (a);"
        "insert into t# values (1, 'x'), (2, 'y'), (3, 'x'), (null, 'z')");
  }
};

// The rows are visited in an order the change moves them in; each is still changed once.
TEST_P(SqlUpdate, EveryRowOnceEvenWhenTheSetColumnIsIndexed) {
  EXPECT_EQ(Run("update t# set a = a + 1"), 4);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"2|x", "3|y", "4|x", "NULL|z"}));
  EXPECT_EQ(Run("update t# set a = a * 10 where a >= 3"), 2);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"2|x", "30|y", "40|x", "NULL|z"}));
}

TEST_P(SqlUpdate, ValuesAndConditionsFromSubqueries) {
  Run("create table u# (a integer, c varchar(10)); insert into u# values (1, 'een'), (3, 'drie')");
  EXPECT_EQ(Run("update t# set b = (select c from u# where u#.a = t#.a) where a in (select a from u#)"), 2);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|een", "2|y", "3|drie", "NULL|z"}));
  // A subquery that reads no column of the row is run once, on the table as it was before the
  // update: the rows it changes do not raise the maximum for the rows after them.
  EXPECT_EQ(Run("update t# set a = a + 10 where a < (select max(a) from t#)"), 2);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"11|een", "12|y", "3|drie", "NULL|z"}));
}

TEST_P(SqlUpdate, QualifiedColumnsAndParameters) {
  processor.Params().AddParam().SetName("p");
  processor.Params().Items(0).SetString("x");
  EXPECT_EQ(Run("update t# set t#.a = 0 where b = :p"), 2);
  EXPECT_EQ(Run("update t# as q set q.b = 'w', a = 5 where a is null"), 1);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"0|x", "2|y", "0|x", "5|w"}));
}

// Every value is computed from the row as it stood before the statement.
TEST_P(SqlUpdate, ValuesComeFromTheRowBeforeTheChange) {
  Run("create table p# (l integer, r integer); insert into p# values (1, 2)");
  EXPECT_EQ(Run("update p# set l = r, r = l"), 1);
  EXPECT_EQ(Rows("p"), (std::vector<std::string>{"2|1"}));
}

// Inside a transaction the statements write without lock and batch; the transaction decides.
TEST_P(SqlUpdate, InsideATransaction) {
  if (!OnDisk()) GTEST_SKIP() << "the in-memory database has no transactions";
  EXPECT_EQ(Run("start transaction; update t# set b = 'q' where a = 1; delete from t# where a = 2; commit"), 2);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|q", "3|x", "NULL|z"}));
  Run("start transaction; update t# set b = 'r'; delete from t# where a is null; rollback");
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|q", "3|x", "NULL|z"}));
}

TEST_P(SqlUpdate, ParseErrors) {
  struct Case {
    const char* sql;
    int32_t code;
  };
  const Case cases[] = {
      {"update", 30216},
      {"update , set a = 1", 30217},
      {"update memory , set a = 1", 30218},
      {"update t# password geheim set a = 1", 30219},
      {"update t# q a = 1", 30220},
      {"update t#", 30223},
      {"update t# set", 30223},
      {"update t# set a 1", 30221},
      {"update t# set a = 1 b = 2", 30222},
      {"update t# set a =", 30223},
      {"update t# set andere.a = 1", 30991},
      {"update t# set a = 1 where b = 'x' extra", 20260},
  };
  for (const Case& c : cases) EXPECT_EQ(CodeOfRun(c.sql), c.code) << c.sql;
  EXPECT_EQ(Rows("t").size(), 4u);
}

// A failing row rolls back the batch: the rows changed before it return to what they were. The
// attempt is repeated, 15 in all, with a pause before each repetition.
TEST_P(SqlUpdate, FailingUpdateLeavesNothingChanged) {
  if (!OnDisk()) GTEST_SKIP() << "the in-memory database has no transactions, so no batch to roll back";
  Run("drop index t#.ia; create unique index uniek on t# (a)");
  TDUDLexer lexer(Sql("update t# set a = 7 where b = 'x'"), nullptr);
  lexer.NextCommand();
  const TDUDQueryContext query{"", testDb.Name(), GetParam() == Storage::Memory};
  std::unique_ptr<TDUDSQLCommand> statement = CreateSQLStatement(lexer, query);
  std::vector<uint32_t> pauses;
  dynamic_cast<TDUDSQLUpdate&>(*statement).SetPause([&](uint32_t ms) { pauses.push_back(ms); });
  bool readOnly = false;
  EXPECT_ANY_THROW(statement->Execute(false, readOnly));
  EXPECT_EQ(pauses, std::vector<uint32_t>(14, 100));
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|x", "2|y", "3|x", "NULL|z"}));
}

INSTANTIATE_TEST_SUITE_P(Storages, SqlUpdate, ::testing::Values(Storage::Disk, Storage::Memory), testing::StorageName);

}  // namespace
}  // namespace dud
