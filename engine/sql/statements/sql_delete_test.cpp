/*
 * Tests DELETE on both disk and memory storage: plain and conditional deletes, aliases, subqueries
 * (including a correlated one on the same table), the count seen by a following query, and error
 * codes. Each test starts from table t with four rows, two of them with a NULL a, and an index on
 * a.
 */
#include <gtest/gtest.h>

#include "engine/dataset/local_cursor.h"
#include "engine/sql/sql_processor_test_fixture.h"

namespace dud {
namespace {

using testing::SqlProcessorTest;
using testing::Storage;

class SqlDelete : public SqlProcessorTest {
 protected:
  void SetUp() override {
    Run("create table t# (a integer, b varchar(10)); create index ia on t# (a);"
        "insert into t# values (1, 'x'), (null, 'y'), (3, 'x'), (null, 'z')");
  }
};

TEST_P(SqlDelete, EveryRowOrTheRowsOfTheCondition) {
  EXPECT_EQ(Run("delete from t# where a is null"), 2);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|x", "3|x"}));
  // A condition that no row meets deletes nothing and reports 0.
  EXPECT_EQ(Run("delete from t# where a > 5"), 0);
  EXPECT_EQ(Run("delete from t#"), 2);
  EXPECT_TRUE(Rows("t").empty());
}

TEST_P(SqlDelete, ConditionOnAnIndexedColumnAndAnAlias) {
  EXPECT_EQ(Run("delete from t# as r where r.a >= 1 and b = 'x'"), 2);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"NULL|y", "NULL|z"}));
}

TEST_P(SqlDelete, ConditionWithSubqueries) {
  Run("create table u# (a integer); insert into u# values (3), (4)");
  // Only the row with a = 3 has its value in u, so one row goes.
  EXPECT_EQ(Run("delete from t# where a in (select a from u#)"), 1);
  // Correlated, reading the table the rows are deleted from: the rows whose b has a NULL a.
  EXPECT_EQ(Run("delete from t# r where exists (select * from t# s where s.b = r.b and s.a is null)"), 2);
  EXPECT_EQ(Rows("t"), (std::vector<std::string>{"1|x"}));
}

TEST_P(SqlDelete, AQueryAfterwardsSeesTheTableEmpty) {
  processor.SetSQL(Sql("delete from t#; select * from t#"));
  TDUDLocalCursor* result = processor.Execute();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->GetRecordCount(), 0);
  // RowsAffected still reports the DELETE's four rows even though the last statement run is the
  // SELECT.
  EXPECT_EQ(processor.RowsAffected(), 4);
}

TEST_P(SqlDelete, Errors) {
  EXPECT_EQ(CodeOfRun("delete"), 30224);
  // Only a single base table loses rows; a derived table is refused.
  EXPECT_EQ(CodeOfRun("delete from (select * from t#) d"), 30990);
  EXPECT_EQ(CodeOfRun("delete from t# where a = 1 extra"), 20260);
  // None of the failing statements removed a row.
  EXPECT_EQ(Rows("t").size(), 4u);
}

// Each test runs once per storage kind.
INSTANTIATE_TEST_SUITE_P(Storages, SqlDelete, ::testing::Values(Storage::Disk, Storage::Memory), testing::StorageName);

}  // namespace
}  // namespace dud
