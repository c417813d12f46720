// The errors of queries: a table of texts that do not parse, with the code of each, and the errors
// raised while the operator tree is built.
#include "engine/sql/statements/sql_select_test_fixture.h"

namespace dud::testing {
namespace {

// Fixture whose table T has integer columns A, B and C and one row, so the texts below can name
// real columns.
class SqlSelectErrorsTest : public SelectTest {
 protected:
  SqlSelectErrorsTest() {
    MakeTable("T", {TDUDFieldDef("A", aftInteger), TDUDFieldDef("B", aftInteger), TDUDFieldDef("C", aftInteger)},
              {{1, 2, 3}});
  }
};

TEST_P(SqlSelectErrorsTest, TextsThatDoNotParse) {
  // Gives the parameter :tekst a value; only the TOP case below names it.
  Param("tekst").SetString("abc");
  // The NATURAL CROSS case meets ParseJoin's check for CROSS straight after NATURAL (30168), and
  // "using a" meets ParseJoinCondition's demand for an opening parenthesis (30167).
  const struct {
    const char* sql;
    int32_t code;
  } cases[] = {
      {"select * from $T where", 30118},
      {"select", 30164},
      {"select from $T", 30164},
      {"select a, from $T", 30163},
      {"select top x * from $T", 30158},
      {"select top 1, :tekst * from $T", 30159},
      {"select a as = from $T", 30162},
      {"select * into from $T", 30165},
      {"select * into db. from $T", 30166},
      {"select * $T", 30184},
      // Only a select list of values goes without FROM.
      {"select *", 30184},
      {"select t.*", 30184},
      {"select * from", 30180},
      {"select * from db.", 30181},
      {"select * from $T as", 30177},
      {"select * from $T password x", 30178},
      {"select * from $T natural cross join $T", 30168},
      {"select * from $T natural join $T on a = a", 30169},
      {"select * from $T natural join $T using (a)", 30170},
      {"select * from $T cross join $T on a = a", 30171},
      {"select * from $T join $T where a = 1", 30172},
      {"select * from $T inner outer join $T on a = a", 30173},
      {"select * from $T outer join $T on a = a", 30174},
      {"select * from $T left outer $T", 30175},
      {"select * from $T join", 30176},
      {"select * from $T join $T using a", 30167},
      {"select * from (select * from $T x y)", 30976},
      {"select * from $T group a", 30185},
      {"select * from $T group by a + 1", 10409},
      {"select * from $T order a", 30188},
      {"select * from $T order by", 30189},
      {"select * from $T order by t.+", 30190},
      {"select * from $T order by a,", 30191},
      {"select * from $T order by + a", 30187},
      {"select * from $T x y", 20260},
      {"(select * from $T x y)", 30977},
      {"select * from $T union (a)", 30194},
      {"select * from $T union corresponding by a", 30193},
      {"select * into $U from $T union select * from $T", 20272},
      {"select * from $T order by a union select * from $T", 20260},
  };
  // Each failure message carries the text, so a wrong code names its case.
  for (const auto& c : cases) EXPECT_EQ(ErrorCode(c.sql, false), c.code) << c.sql;
  // The lexer is stepped twice, to the command after the first semicolon, which holds no query;
  // the union parser must refuse it with 30155.
  EXPECT_EQ(CodeOf([&] {
              TDUDLexer empty("select 1; ;", &params);
              empty.NextCommand();
              empty.NextCommand();
              TDUDSQLUnion(empty, query).Parse();
            }),
            30155);
  // A SELECT read on its own (the selection of UPDATE and DELETE) must start with SELECT.
  EXPECT_EQ(CodeOf([&] {
              TDUDLexer update(Sql("update $T"), &params);
              update.NextCommand();
              // Parsed by TDUDSQLSelect directly rather than through a union, on a lexer whose
              // command begins with UPDATE.
              TDUDSQLSelect(update, query).Parse();
            }),
            30156);
}

// These texts parse; their errors come when names and numbers are checked against T, which has no
// column D and only three columns, so ORDER BY 5 is out of range.
TEST_P(SqlSelectErrorsTest, ErrorsWhileTheTreeIsBuilt) {
  const struct {
    const char* sql;
    int32_t code;
  } cases[] = {
      {"select * from $T order by 5", 20243},
      {"select a from $T order by d", 30195},
      {"select a, count(*) from $T", 10342},
      {"select a from $T where d = 1", 30144},
      {"select a from $T group by a having d > 1", 20244},
  };
  for (const auto& c : cases) EXPECT_EQ(ErrorCode(c.sql), c.code) << c.sql;
  // The same ORDER BY 5 query is parsed and executed, and the raised message must quote the
  // offending number.
  EXPECT_NE(MessageOf([&] {
              Parse("select * from $T order by 5");
              bool readOnly = false;
              statement->Execute(false, readOnly);
            }).find("Invalid field number in ORDER BY clause: 5"),
            std::string::npos);
  // Nothing of a failed query stays behind.
  statement.reset();
  // Checked after the reset, so anything the failed statement still owned has been let go first.
  EXPECT_TRUE(TemporaryTables().empty());
}

// Only the memory storage is used here, while the join tests run on disk and memory.
INSTANTIATE_TEST_SUITE_P(Storages, SqlSelectErrorsTest, ::testing::Values(Storage::Memory));

}  // namespace
}  // namespace dud::testing
