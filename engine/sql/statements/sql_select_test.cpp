// Queries read from SQL text and run against tables in a database file and in memory: the till's
// own queries, the select list, ordering, TOP, DISTINCT, grouping, derived tables, INTO, and
// results that are the live base table or a read-only copy.
#include "engine/sql/statements/sql_select_test_fixture.h"

namespace dud::testing {
namespace {

using Names = std::vector<std::string>;

class SqlSelectTest : public SelectTest {
 protected:
  SqlSelectTest() {
    MakeTable("PARTS", {TDUDFieldDef("Nummer", aftInteger), TDUDFieldDef("Groep", aftInteger),
                        TDUDFieldDef("Subgroep", aftInteger), TDUDFieldDef("Naam", aftString, 20)},
              {{1, 1, 1, std::string("Cola")},
               {2, 1, 2, std::string("Bier")},
               {3, 1, 1, std::string("Water")},
               {4, 2, 1, std::string("Soep")},
               {5, 1, 1, std::string("Cola")}});
    MakeTable("ORDERS", {TDUDFieldDef("Nummer", aftInteger), TDUDFieldDef("Betaald", aftLogical),
                         TDUDFieldDef("Zones", aftInteger)},
              {{7, false, 1}, {8, true, 1}, {9, false, 2}, {10, db::Null{}, 1}});
    MakeTable("ORDERLYN", {TDUDFieldDef("Ordernr", aftInteger), TDUDFieldDef("Lijnnummer", aftInteger)},
              {{7, 1}, {7, 2}, {9, 1}});
    MakeTable("LEEG", {TDUDFieldDef("X", aftInteger)}, {});
  }
};

TEST_P(SqlSelectTest, TheTillsQueries) {
  Param("par1").SetInteger(1);
  Param("par2").SetInteger(1);
  Param("leeg").SetInteger(8);
  const struct {
    const char* sql;
    Names names;  // empty: not checked
    Rows rows;
  } cases[] = {
      {"select * from $ORDERLYN", {"Ordernr", "Lijnnummer"}, {{"7", "1"}, {"7", "2"}, {"9", "1"}}},
      {"Select * from $parts where groep = :par1 and subgroep = :par2",
       {"Nummer", "Groep", "Subgroep", "Naam"},
       {{"1", "1", "1", "Cola"}, {"3", "1", "1", "Water"}, {"5", "1", "1", "Cola"}}},
      {"Select MAX(Nummer) from $Orders", {}, {{"10"}}},
      {"Select max(lijnnummer) from $Orderlyn Where Ordernr =:par1", {}, {{"NULL"}}},
      {"Select max(lijnnummer) from $Orderlyn Where Ordernr = 7", {}, {{"2"}}},
      {"Select * from $orders where betaald = false and zones =:Par1", {}, {{"7", "False", "1"}}},
      {"Select count(*) as aantal from $parts where groep =:par1 and subgroep =:par2", {"aantal"}, {{"3"}}},
      {"Select count(*) as aantal from $parts where groep =:leeg", {"aantal"}, {{"0"}}},
      {"select count(*) from $LEEG", {}, {{"0"}}},
      {"select max(x) from $LEEG", {}, {{"NULL"}}},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.sql);
    EXPECT_EQ(result.rows, c.rows) << c.sql;
    if (!c.names.empty()) {
      EXPECT_EQ(result.names, c.names) << c.sql;
    }
    EXPECT_TRUE(result.readOnly) << c.sql;
  }
  // An unnamed aggregate gets a generated name.
  EXPECT_TRUE(Run("Select MAX(Nummer) from $Orders").names.at(0).starts_with("Expr"));
}

TEST_P(SqlSelectTest, SelectListsNameAndComputeTheirColumns) {
  const struct {
    const char* sql;
    Names names;
    Rows rows;
  } cases[] = {
      {"select naam as x, nummer x from $PARTS where nummer < 3", {"x", "x_1"}, {{"Cola", "1"}, {"Bier", "2"}}},
      {"select nummer * 10 as tien, naam from $PARTS where nummer = 2", {"tien", "Naam"}, {{"20", "Bier"}}},
      {"select p.naam from $PARTS p where p.nummer = 4", {"Naam"}, {{"Soep"}}},
      {"select p.* from $PARTS as p where nummer = 4", {"Nummer", "Groep", "Subgroep", "Naam"},
       {{"4", "2", "1", "Soep"}}},
      // An alias of the select list stands for its column in WHERE.
      {"select naam n from $PARTS where n = 'Soep'", {"n"}, {{"Soep"}}},
      // A computed item's alias is tested on the computed rows.
      {"select nummer + 1 as m from $PARTS where m > 5", {"m"}, {{"6"}}},
      // An integer literal beyond 64 bits is a float, in the select list and in conditions alike.
      {"select 99999999999999999999 as groot from $PARTS where nummer = 1", {"groot"}, {{"1E+20"}}},
      {"select nummer from $PARTS where nummer < 99999999999999999999 and nummer > 4", {"Nummer"}, {{"5"}}},
      // Without FROM the select list is evaluated once.
      {"select 1 + 1 as twee, 'a' || 'b' as ab, abs(-3) as drie", {"twee", "ab", "drie"}, {{"2", "ab", "3"}}},
      {"select count(*) as n", {"n"}, {{"1"}}},
      {"select count(*) as n where 1 = 2", {"n"}, {{"0"}}},
      {"select 1 as een where 1 = 0", {"een"}, {}},
      {"select nummer from $PARTS where nummer in (select 2) or nummer = (select 4)",
       {"Nummer"},
       {{"2"}, {"4"}}},
      {"select 2 as n union select 1 order by 1", {"n"}, {{"1"}, {"2"}}},
  };
  for (const auto& c : cases) {
    const Result result = Run(c.sql);
    EXPECT_EQ(result.names, c.names) << c.sql;
    EXPECT_EQ(result.rows, c.rows) << c.sql;
  }
}

TEST_P(SqlSelectTest, OrderTopAndDistinct) {
  const struct {
    const char* sql;
    Rows rows;
  } cases[] = {
      {"select nummer, naam from $PARTS order by 2 desc, 1",
       {{"3", "Water"}, {"4", "Soep"}, {"1", "Cola"}, {"5", "Cola"}, {"2", "Bier"}}},
      {"select naam as n from $PARTS where groep = 1 order by n", {{"Bier"}, {"Cola"}, {"Cola"}, {"Water"}}},
      {"select nummer * 2 as d from $PARTS order by d desc", {{"10"}, {"8"}, {"6"}, {"4"}, {"2"}}},
      {"select top 2, 3 nummer from $PARTS", {{"3"}, {"4"}}},
      {"select top 2 naam from $PARTS order by naam desc", {{"Water"}, {"Soep"}}},
      {"select distinct naam from $PARTS where groep = 1 order by naam", {{"Bier"}, {"Cola"}, {"Water"}}},
      {"select distinct groep, subgroep from $PARTS", {{"1", "1"}, {"1", "2"}, {"2", "1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(RowsOf(c.sql), c.rows) << c.sql;
  // A live DISTINCT result cannot be the base table: it is a copy without duplicates.
  const Result live = Run("select distinct naam from $PARTS where naam = 'Cola'", true);
  EXPECT_EQ(live.rows, (Rows{{"Cola"}}));
  EXPECT_TRUE(live.readOnly);
}

TEST_P(SqlSelectTest, GroupingWithHaving) {
  const struct {
    const char* sql;
    Rows rows;
  } cases[] = {
      {"select groep, count(*) as n from $PARTS group by groep", {{"1", "4"}, {"2", "1"}}},
      {"select groep, count(*) as n from $PARTS group by groep having count(*) > 1", {{"1", "4"}}},
      {"select groep, count(*) as n from $PARTS group by groep having n = 1", {{"2", "1"}}},
      // A HAVING part without aggregate narrows the rows before they are grouped.
      {"select groep, max(nummer) from $PARTS group by groep having groep = 2", {{"2", "4"}}},
      {"select naam, sum(nummer) from $PARTS where groep = 1 group by naam order by 2 desc",
       {{"Cola", "6"}, {"Water", "3"}, {"Bier", "2"}}},
      // GROUP BY a computed item's alias groups on the computed value.
      {"select groep * 10 as g, count(*) from $PARTS group by g", {{"10", "4"}, {"20", "1"}}},
      // DISTINCT takes each value of a group once; ALL, the default, every value.
      {"select count(distinct naam), count(naam), count(all naam) from $PARTS", {{"4", "5", "5"}}},
      {"select groep, count(distinct subgroep), sum(distinct subgroep), avg(distinct subgroep) * 2,"
       " min(all nummer), max(distinct nummer) from $PARTS group by groep",
       {{"1", "2", "3", "3", "1", "5"}, {"2", "1", "1", "2", "4", "4"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(RowsOf(c.sql), c.rows) << c.sql;
}

TEST_P(SqlSelectTest, DerivedTables) {
  EXPECT_EQ(RowsOf("select naam from (select * from $PARTS where groep = 1) d where nummer > 2"),
            (Rows{{"Water"}, {"Cola"}}));
  EXPECT_EQ(RowsOf("select count(*) from (select distinct naam from $PARTS)"), (Rows{{"4"}}));
}

TEST_P(SqlSelectTest, IntoWritesTheResultToATable) {
  const Result result = Run("select naam, nummer into $KOPIE from $PARTS where groep = 1 and nummer > 2", true);
  EXPECT_FALSE(result.readOnly);  // the result is the INTO table
  EXPECT_EQ(result.rows, (Rows{{"Water", "3"}, {"Cola", "5"}}));
  statement.reset();
  EXPECT_EQ(RowsOf("select * from $KOPIE"), (Rows{{"Water", "3"}, {"Cola", "5"}}));
  // Replaced by the next INTO of the name.
  Run("select nummer into $KOPIE from $PARTS where nummer = 1");
  statement.reset();
  EXPECT_EQ(Run("select * from $KOPIE").names, (Names{"Nummer"}));
}

TEST_P(SqlSelectTest, ALiveResultIsTheBaseTableRestrictedByWhere) {
  Parse("select * from $ORDERS where zones = 1 order by nummer desc");
  bool readOnly = true;
  statement->Execute(true, readOnly);
  EXPECT_FALSE(readOnly);
  TDUDTable& live = *statement->GetResultSet();
  EXPECT_EQ(live.TableName(), testDb.Named("ORDERS"));
  EXPECT_EQ(statement->GetResultCursor(), live.Cursor());
  EXPECT_EQ(live.RecordCount(), 3);
  live.First();
  EXPECT_EQ(live.FieldByName("Nummer").AsInteger(), 10);
  live.Edit();
  live.FieldByName("Zones").SetAsInteger(5);
  live.Post();
  statement.reset();
  EXPECT_EQ(RowsOf("select nummer from $ORDERS where zones = 5"), (Rows{{"10"}}));

  // The same query not live: a copy in a temporary table, dropped with the statement.
  const Result copy = Run("select * from $ORDERS where zones = 1");
  EXPECT_TRUE(copy.readOnly);
  EXPECT_TRUE(statement->GetResultCursor()->ReadOnly);
  EXPECT_EQ(statement->GetResultSet()->DatabaseName(), "TEMP");
  EXPECT_FALSE(TemporaryTables().empty());
  statement.reset();
  EXPECT_TRUE(TemporaryTables().empty());
}

INSTANTIATE_TEST_SUITE_P(Storages, SqlSelectTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
