// The plan of a query (how each table is read, joins, groups, sorts), and the access paths it
// names: a condition that an index bounds reads that index's range when the result is walked, not
// every record; COUNT(*) takes the input's row count.
#include "engine/dataset/query_dataset.h"
#include "engine/sql/statements/sql_select_test_fixture.h"

namespace dud::testing {
namespace {

// Every post to a database file is made durable, so the many records of these tests live in
// memory; the record search reads index ranges alike in both engines.
class SqlPlanTest : public SelectTest {
 protected:
  SqlPlanTest() {
    MakeTable("VEEL", {TDUDFieldDef("N", aftInteger), TDUDFieldDef("S", aftString, 10)}, {});
    TDUDTable table;
    table.SetDatabaseName(testDb.Name());
    table.SetTableName(testDb.Named("VEEL"));
    table.AddIndex("ByN", "N", 0);
    table.Open();
    for (int i = 0; i < 120; ++i) {
      table.Append();
      table.FieldByName("N").SetAsInteger(i % 40);
      table.FieldByName("S").SetAsString(i < 60 ? "a" : "b");
      table.Post();
    }
    MakeTable("NAMEN", {TDUDFieldDef("N", aftInteger), TDUDFieldDef("Naam", aftString, 10)},
              {{1, std::string("een")}, {2, std::string("twee")}});
  }

  // The plan of the query opened through a query dataset, with the test's table names as "$NAME".
  std::string PlanOf(const std::string& sql) {
    TDUDQuery dataset;
    dataset.SetDatabaseName(testDb.Name());
    dataset.SetSQL({Sql(sql)});
    dataset.Open();
    std::string plan = dataset.Plan();
    for (const char* name : {"VEEL", "NAMEN"}) {
      const std::string named = testDb.Named(name);
      for (size_t at; (at = plan.find(named)) != std::string::npos;)
        plan.replace(at, named.size(), std::string("$") + name);
    }
    return plan;
  }
};

TEST_P(SqlPlanTest, PlansNameHowEachTableIsRead) {
  const struct {
    const char* sql;
    const char* plan;
  } cases[] = {
      {"select * from $VEEL", "select list\n  table $VEEL: every record\n"},
      {"select * from $VEEL where n = 21", "select list\n  table $VEEL: index ByN, filtered\n"},
      {"select * from $VEEL v where n >= 38 and s = 'b'",
       "select list\n  table $VEEL v: index ByN, filtered\n"},
      {"select * from $VEEL where s = 'a'", "select list\n  table $VEEL: every record, filtered\n"},
      // OR is never served by an index.
      {"select * from $VEEL where n = 21 or n = 22", "select list\n  table $VEEL: every record, filtered\n"},
      {"select * from $VEEL where n = 21 and n = 22",
       "select list\n  table $VEEL: no record, the conditions contradict each other\n"},
      {"select * from $VEEL order by s",
       "select list\n  table $VEEL: every record, sorted by a temporary index\n"},
      {"select * from $VEEL where s = 'b' order by n",
       "select list\n  table $VEEL: every record, filtered, ordered by index ByN\n"},
      {"select count(*) from $VEEL where n < 3",
       "row count of the input\n  table $VEEL: index ByN, filtered\n"},
      {"select s, count(*) from $VEEL group by s",
       "group by 1 column(s), groups kept in memory\n  table $VEEL: every record\n"},
      // Grouping reads a join once, as it comes.
      {"select v.s, count(*) from $VEEL v inner join $NAMEN m on m.n = v.n group by v.s",
       "group by 1 column(s), groups kept in memory\n"
       "  inner join, merged on sorted join columns, the right input driving, rows handed on as made\n"
       "    table $VEEL v: every record, ordered by index ByN\n"
       "    table $NAMEN m: every record, sorted by a temporary index\n"},
      {"select v.s, m.naam from $VEEL v inner join $NAMEN m on m.n = v.n",
       "select list\n"
       "  inner join, merged on sorted join columns, the right input driving, rows handed on as made\n"
       "    table $VEEL v: every record, ordered by index ByN\n"
       "    table $NAMEN m: every record, sorted by a temporary index\n"},
      // m is linked to a only through b: b is joined first, no pair goes untested.
      {"select * from $VEEL a, $NAMEN m, $VEEL b where a.n = b.n and b.n = m.n",
       "select list\n"
       "  inner join, merged on sorted join columns, the right input driving, rows handed on as made\n"
       "    inner join, merged on sorted join columns, sorted by a temporary index\n"
       "      table $VEEL a: every record, ordered by index ByN\n"
       "      table $VEEL b: every record, ordered by index ByN\n"
       "    table $NAMEN m: every record, sorted by a temporary index\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(PlanOf(c.sql), c.plan) << c.sql;
}

// Counting and walking the result of a condition on an indexed column asks the filter about the
// records of the index's range only; a condition no index serves asks about every record, once.
TEST_P(SqlPlanTest, AnIndexedConditionReadsOnlyItsRange) {
  const struct {
    const char* where;
    Rows rows;
    int reads;
  } cases[] = {
      {"n = 21", {{"21", "a"}, {"21", "b"}, {"21", "b"}}, 3},
      {"n = 21 and s = 'b'", {{"21", "b"}, {"21", "b"}}, 3},
      {"n > 38", {{"39", "a"}, {"39", "b"}, {"39", "b"}}, 3},
      {"n < 0", {}, 0},
      {"n = 21 or n = 22", {{"21", "a"}, {"21", "b"}, {"21", "b"}, {"22", "a"}, {"22", "b"}, {"22", "b"}}, 120},
  };
  for (const auto& c : cases) {
    Parse(std::string("select * from $VEEL where ") + c.where);
    bool readOnly = true;
    statement->Execute(true, readOnly);
    TDUDLocalCursor& cursor = *statement->GetResultCursor();
    int reads = 0;
    const TDUDRecordFilter filter = cursor.FilterCallback.Function();
    ASSERT_TRUE(filter) << c.where;
    // A new filter each time: nothing found for the one before is used again.
    const auto countReads = [&] {
      reads = 0;
      cursor.FilterCallback = [&](const uint8_t* record, RecordID id) {
        ++reads;
        return filter(record, id);
      };
    };
    TDUDTable& result = *statement->GetResultSet();
    countReads();
    Rows rows;
    for (result.First(); !result.Eof(); result.Next())
      rows.push_back({result.FieldByName("N").AsString(), result.FieldByName("S").AsString()});
    EXPECT_EQ(Sorted(rows), c.rows) << c.where;
    EXPECT_EQ(reads, c.reads) << c.where;
    countReads();
    EXPECT_EQ(result.RecordCount(), static_cast<int64_t>(c.rows.size())) << c.where;
    EXPECT_EQ(reads, c.reads) << c.where;
  }
}

TEST_P(SqlPlanTest, RowCountsCountWhatTheConditionLeaves) {
  EXPECT_EQ(RowsOf("select count(*) from $VEEL"), (Rows{{"120"}}));
  EXPECT_EQ(RowsOf("select count(*), count(*) from $VEEL where n = 21"), (Rows{{"3", "3"}}));
  EXPECT_EQ(RowsOf("select count(*) from $VEEL where s = 'b' and n < 10"), (Rows{{"10"}}));
  EXPECT_EQ(RowsOf("select count(*) from $VEEL where n = 21 and n = 22"), (Rows{{"0"}}));
  // Not a bare row count: the rows are read.
  EXPECT_EQ(RowsOf("select count(*) + 1, count(s) from $VEEL where n = 1"), (Rows{{"4", "3"}}));
}

INSTANTIATE_TEST_SUITE_P(Memory, SqlPlanTest, ::testing::Values(Storage::Memory));

}  // namespace
}  // namespace dud::testing
