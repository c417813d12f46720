// Queries over more than one table: joins of every kind with NULL keys and unmatched rows, where
// conditions may and may not go, nested and derived sources, set operations with duplicates,
// INTO, a query dataset over a join, and the errors of ambiguous or unknown names.
#include "engine/dataset/query_dataset.h"
#include "engine/sql/statements/sql_select_test_fixture.h"

namespace dud::testing {
namespace {

using Names = std::vector<std::string>;

// Fixture with two tables that share the column name Dept, so NATURAL and USING joins match on it
// and an unqualified Dept is ambiguous; EMP's Boss refers back to EMP's Id for self-joins.
class SqlJoinTest : public SelectTest {
 protected:
  SqlJoinTest() {
    // Dirk has no department, nobody works on the terrace; Ann has no boss.
    MakeTable("EMP",
              {TDUDFieldDef("Id", aftInteger), TDUDFieldDef("Name", aftString, 10), TDUDFieldDef("Dept", aftInteger),
               TDUDFieldDef("Boss", aftInteger)},
              {{1, std::string("Ann"), 10, db::Null{}},
               {2, std::string("Bob"), 10, 1},
               {3, std::string("Cas"), 20, 1},
               {4, std::string("Dirk"), db::Null{}, 2}});
    MakeTable("DEPT", {TDUDFieldDef("Dept", aftInteger), TDUDFieldDef("Title", aftString, 10)},
              {{10, std::string("Bar")}, {20, std::string("Keuken")}, {30, std::string("Terras")}});
  }
};

// Dirk's NULL Dept equals nothing, so every join matches the same three pairs; the kinds differ in
// which unmatched rows they add: Dirk for LEFT, Terras for RIGHT, both for FULL.
TEST_P(SqlJoinTest, EveryKindOfJoinKeepsOrDropsUnmatchedRows) {
  const Rows matched = {{"Ann", "Bar"}, {"Bob", "Bar"}, {"Cas", "Keuken"}};
  // Takes the first list by value, so matched itself is never changed by the appends.
  const auto plus = [](Rows rows, const Rows& more) {
    rows.insert(rows.end(), more.begin(), more.end());
    return rows;
  };
  // Rows are compared as text, a NULL value as the string NULL.
  const Rows noDept = {{"Dirk", "NULL"}}, nobody = {{"NULL", "Terras"}};
  // Worked case: in the left join with d.Title = 'Bar' in ON, Cas's pair with Keuken fails the ON
  // test, so Cas stays with a NULL Title instead of vanishing as it would under WHERE.
  const struct {
    const char* sql;
    Rows rows;
  } cases[] = {
      {"select e.Name, d.Title from $EMP e, $DEPT d where e.Dept = d.Dept", matched},
      {"select Name, Title from $EMP e join $DEPT d on e.Dept = d.Dept", matched},
      {"select Name, Title from $EMP e inner join $DEPT d on d.Dept = e.Dept", matched},
      {"select Name, Title from $EMP e left outer join $DEPT d on e.Dept = d.Dept", plus(matched, noDept)},
      {"select Name, Title from $EMP e right join $DEPT d on e.Dept = d.Dept", plus(matched, nobody)},
      {"select Name, Title from $EMP e full join $DEPT d on e.Dept = d.Dept", plus(plus(matched, noDept), nobody)},
      {"select Name, Title from $EMP join $DEPT using (Dept)", matched},
      {"select Name, Title from $EMP natural left join $DEPT", plus(matched, noDept)},
      {"select Name, Title from $EMP cross join $DEPT where Title = 'Terras'",
       {{"Ann", "Terras"}, {"Bob", "Terras"}, {"Cas", "Terras"}, {"Dirk", "Terras"}}},
      // The rest of an outer join's ON condition decides which pairs match, not which rows stay.
      {"select Name, Title from $EMP e left join $DEPT d on e.Dept = d.Dept and d.Title = 'Bar'",
       {{"Ann", "Bar"}, {"Bob", "Bar"}, {"Cas", "NULL"}, {"Dirk", "NULL"}}},
      {"select Name, Title from $EMP e left join $DEPT d on e.Dept = d.Dept and e.Name <> 'Ann'",
       {{"Ann", "NULL"}, {"Bob", "Bar"}, {"Cas", "Keuken"}, {"Dirk", "NULL"}}},
      // WHERE tests the joined rows: a condition on the NULL-supplying side must not go below it.
      {"select Name, Title from $EMP e left join $DEPT d on e.Dept = d.Dept where d.Title is null", noDept},
      {"select Name, Title from $EMP e full join $DEPT d on e.Dept = d.Dept where e.Name is null or d.Title is null",
       plus(noDept, nobody)},
      {"select Name, Title from $EMP e right join $DEPT d on e.Dept = d.Dept where e.Id is null", nobody},
      // An inner join's other conditions go down into its inputs.
      {"select Name from $EMP e join $DEPT d on e.Dept = d.Dept and d.Title = 'Keuken'", {{"Cas"}}},
      {"select Name, Title from $EMP e, $DEPT d where e.Dept = d.Dept and e.Id > 1 and Title <> 'Keuken'",
       {{"Bob", "Bar"}}},
  };
  // The order of unordered results is not part of the check, so both sides are sorted.
  for (const auto& c : cases) EXPECT_EQ(Sorted(RowsOf(c.sql)), Sorted(c.rows)) << c.sql;
  // Four employees times three departments gives 12 pairs.
  EXPECT_EQ(RowsOf("select count(*) from $EMP, $DEPT"), (Rows{{"12"}}));
}

// Column names are compared in order, so these cases also pin down renaming: a second Dept is
// shown as Dept_1, while NATURAL shows a single Dept.
TEST_P(SqlJoinTest, ColumnsOfAJoinAndMergedColumnsOfUsingAndNatural) {
  const struct {
    const char* sql;
    Names names;
    Rows rows;
  } cases[] = {
      {"select * from $EMP e join $DEPT d on e.Dept = d.Dept where e.Id = 3",
       {"Id", "Name", "Dept", "Boss", "Dept_1", "Title"},
       {{"3", "Cas", "20", "1", "20", "Keuken"}}},
      {"select d.*, e.Name from $EMP e join $DEPT d on e.Dept = d.Dept where e.Id = 3",
       {"Dept_1", "Title", "Name"},
       {{"20", "Keuken", "Cas"}}},
      // One Dept column, holding the value of whichever side has a row.
      {"select * from $EMP natural full join $DEPT where Dept = 30 or Dept is null",
       {"Id", "Name", "Dept", "Boss", "Title"},
       {{"4", "Dirk", "NULL", "2", "NULL"}, {"NULL", "NULL", "30", "NULL", "Terras"}}},
      {"select Dept, $DEPT.Dept, Title from $EMP right join $DEPT using (Dept) where Name is null",
       {"Dept", "Dept_1", "Title"},
       {{"30", "30", "Terras"}}},
      // b and d are linked only through e, which is joined before d; the columns keep the list's
      // order and names.
      {"select * from $EMP b, $DEPT d, $EMP e where e.Dept = d.Dept and e.Boss = b.Id and e.Id = 3",
       {"Id", "Name", "Dept", "Boss", "Dept_1", "Title", "Id_1", "Name_1", "Dept_12", "Boss_1"},
       {{"1", "Ann", "10", "NULL", "20", "Keuken", "3", "Cas", "20", "1"}}},
      {"select d.Title, b.Name, Name_1 from $EMP b, $DEPT d, $EMP e where e.Dept = d.Dept and e.Boss = b.Id",
       {"Title", "Name", "Name_1"},
       {{"Bar", "Ann", "Bob"}, {"Keuken", "Ann", "Cas"}}},
  };
  // In the three-table case Dept and Dept_1 are already taken when e's Dept comes, so it is
  // expected as Dept_12, and e's Id and Name as Id_1 and Name_1.
  for (const auto& c : cases) {
    const Result result = Run(c.sql);
    EXPECT_EQ(result.names, c.names) << c.sql;
    EXPECT_EQ(Sorted(result.rows), Sorted(c.rows)) << c.sql;
  }
}

// Self-joins need aliases to tell the two EMP copies apart; the nested cases put a join inside
// parentheses on either side of another join, and derived tables come from grouped and TOP
// subqueries.
TEST_P(SqlJoinTest, SelfMultiNestedAndDerivedSources) {
  const struct {
    const char* sql;
    Rows rows;
  } cases[] = {
      {"select w.Name, b.Name from $EMP w join $EMP b on w.Boss = b.Id",
       {{"Bob", "Ann"}, {"Cas", "Ann"}, {"Dirk", "Bob"}}},
      {"select w.Name, b.Name as Baas from $EMP as w left join $EMP as b on w.Boss = b.Id where w.Id < 3",
       {{"Ann", "NULL"}, {"Bob", "Ann"}}},
      {"select e.Name, d.Title, b.Name from $EMP e, $DEPT d, $EMP b where e.Dept = d.Dept and e.Boss = b.Id",
       {{"Bob", "Bar", "Ann"}, {"Cas", "Keuken", "Ann"}}},
      // b's Name was renamed by the first join; the second still finds it by its field name.
      {"select b.Name, d.Title from $EMP a, $EMP b, $DEPT d where a.Boss = b.Id and b.Dept = d.Dept",
       {{"Ann", "Bar"}, {"Ann", "Bar"}, {"Bob", "Bar"}}},
      {"select e.Name, d.Title from $DEPT d right join ($EMP e join $EMP b on e.Boss = b.Id) on e.Dept = d.Dept",
       {{"Bob", "Bar"}, {"Cas", "Keuken"}, {"Dirk", "NULL"}}},
      {"select e.Name, b.Name, d.Title from ($EMP e left join $DEPT d on e.Dept = d.Dept) "
       "left join $EMP b on e.Boss = b.Id where b.Name = 'Bob'",
       {{"Dirk", "Bob", "NULL"}}},
      {"select x.Dept, x.n, d.Title from (select Dept, count(*) as n from $EMP group by Dept) x "
       "join $DEPT d on x.Dept = d.Dept",
       {{"10", "2", "Bar"}, {"20", "1", "Keuken"}}},
      {"select k.Title from (select * from $DEPT) k where k.Dept > 10", {{"Keuken"}, {"Terras"}}},
      // The outer WHERE tests the derived table's TOP rows, not the rows before TOP.
      {"select k.Title from (select top 2 * from $DEPT order by Dept desc) k where k.Dept < 30", {{"Keuken"}}},
      {"select d.Title, count(*) as n from $EMP e join $DEPT d on e.Dept = d.Dept group by d.Title",
       {{"Bar", "2"}, {"Keuken", "1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(RowsOf(c.sql)), Sorted(c.rows)) << c.sql;
  // With ORDER BY the order itself is checked: Title descending gives Keuken, then Bar with Ann
  // before Bob by name, and Dirk's NULL Title comes last.
  EXPECT_EQ(RowsOf("select e.Name, d.Title from $EMP e left join $DEPT d on e.Dept = d.Dept "
                   "order by d.Title desc, e.Name"),
            (Rows{{"Cas", "Keuken"}, {"Ann", "Bar"}, {"Bob", "Bar"}, {"Dirk", "NULL"}}));
  // A join is never the live base table.
  EXPECT_TRUE(Run("select * from $EMP e join $DEPT d on e.Dept = d.Dept", true).readOnly);
}

// Worked counts: EXCEPT ALL removes one 10 and the 20 from 10, 10, 20, NULL, leaving 10 and NULL;
// INTERSECT ALL keeps each value as often as the side holding it fewer times, here once each.
TEST_P(SqlJoinTest, SetOperationsWithDuplicatesAndNulls) {
  // EMP's departments: 10, 10, 20, NULL; DEPT's: 10, 20, 30.
  const struct {
    const char* sql;
    Rows rows;
  } cases[] = {
      {"select Dept from $EMP union select Dept from $DEPT", {{"NULL"}, {"10"}, {"20"}, {"30"}}},
      {"select Dept from $EMP union all select Dept from $DEPT",
       {{"10"}, {"10"}, {"20"}, {"NULL"}, {"10"}, {"20"}, {"30"}}},
      {"select Dept from $EMP intersect select Dept from $DEPT", {{"10"}, {"20"}}},
      {"select Dept from $EMP intersect all select Dept from $DEPT", {{"10"}, {"20"}}},
      {"select Dept from $EMP except select Dept from $DEPT", {{"NULL"}}},
      {"select Dept from $EMP except all select Dept from $DEPT", {{"10"}, {"NULL"}}},
      {"select Dept from $EMP minus all select Dept from $DEPT where Dept = 20", {{"10"}, {"10"}, {"NULL"}}},
      {"select Dept from $DEPT except select Dept from $EMP", {{"30"}}},
      // INTERSECT binds tighter than UNION; parentheses group to the right.
      {"select Dept from $DEPT where Dept = 30 union select Dept from $EMP intersect select Dept from $DEPT",
       {{"10"}, {"20"}, {"30"}}},
      {"select Dept from $EMP except (select Dept from $DEPT where Dept = 10 union select Dept from $DEPT "
       "where Dept = 20)",
       {{"NULL"}}},
      {"select count(*) from (select Dept from $EMP union all select Dept from $DEPT) u", {{"7"}}},
      {"select Dept from $EMP union corresponding select Title, Dept from $DEPT", {{"NULL"}, {"10"}, {"20"}, {"30"}}},
  };
  // In the mixed case INTERSECT is done first, giving 10 and 20, and UNION then adds 30; the UNION
  // ALL count is 4 plus 3.
  for (const auto& c : cases) EXPECT_EQ(Sorted(RowsOf(c.sql)), Sorted(c.rows)) << c.sql;

  // The result takes the left query's names; ORDER BY sorts the whole query.
  const Result result = Run(
      "select Name as Naam, Dept from $EMP where Dept = 10 union select Title, Dept from $DEPT order by 2 desc, Naam");
  EXPECT_EQ(result.names, (Names{"Naam", "Dept"}));
  EXPECT_EQ(result.rows, (Rows{{"Terras", "30"}, {"Keuken", "20"}, {"Ann", "10"}, {"Bar", "10"}, {"Bob", "10"}}));
  // A whole parenthesised query may carry its own ORDER BY; NULL comes after 10 in descending
  // order.
  EXPECT_EQ(RowsOf("(select Dept from $EMP union select Dept from $DEPT order by Dept desc)"),
            (Rows{{"30"}, {"20"}, {"10"}, {"NULL"}}));
  EXPECT_TRUE(Run("select Dept from $EMP union select Dept from $DEPT", true).readOnly);
}

// Each INTO run returns its rows and leaves them in $OUT; the second run writes to the same $OUT,
// and its read-back must hold the four union rows only, none of the three joined rows.
TEST_P(SqlJoinTest, IntoWritesTheJoinedOrCombinedRowsToATable) {
  Result result = Run("select e.Name, d.Title into $OUT from $EMP e join $DEPT d on e.Dept = d.Dept order by 1");
  EXPECT_EQ(result.names, (Names{"Name", "Title"}));
  EXPECT_EQ(result.rows, (Rows{{"Ann", "Bar"}, {"Bob", "Bar"}, {"Cas", "Keuken"}}));
  // The INTO statement is released before $OUT is read back by a new one.
  statement.reset();
  EXPECT_EQ(Sorted(RowsOf("select * from $OUT")), (Rows{{"Ann", "Bar"}, {"Bob", "Bar"}, {"Cas", "Keuken"}}));

  RowsOf("select * into $OUT from (select Dept from $EMP union select Dept from $DEPT) u");
  statement.reset();
  EXPECT_EQ(Sorted(RowsOf("select * from $OUT")), Sorted({{"NULL"}, {"10"}, {"20"}, {"30"}}));
  statement.reset();
  // Checked once every statement has been released.
  EXPECT_TRUE(TemporaryTables().empty());

  // A live INTO result is the new table itself.
  result = Run("select w.Name, b.Name into $OUT from $EMP w join $EMP b on w.Boss = b.Id", true);
  EXPECT_FALSE(result.readOnly);
  EXPECT_EQ(result.names, (Names{"Name", "Name_1"}));
}

// Builds the text in two AddSQL parts, the second adding WHERE with the parameter :boss; with
// :boss set to 1 only Bob and Cas remain, read in name order through FieldByName.
TEST_P(SqlJoinTest, AQueryDatasetOpensOverAJoin) {
  TDUDQuery dataset;
  dataset.SetName("QJoin");
  dataset.SetDatabaseName(testDb.Name());
  dataset.AddSQL(Sql("select e.Name, d.Title from $EMP e left join $DEPT d on e.Dept = d.Dept"));
  dataset.AddSQL("where e.Boss = :boss order by e.Name");
  // Items(0) is :boss, the only parameter in the text.
  dataset.Params().Items(0).SetAsInteger(1);
  dataset.Open();
  std::vector<std::string> rows;
  for (dataset.First(); !dataset.Eof(); dataset.Next())
    rows.push_back(dataset.FieldByName("Name").AsString() + "/" + dataset.FieldByName("Title").AsString());
  EXPECT_EQ(rows, (std::vector<std::string>{"Bob/Bar", "Cas/Keuken"}));
  dataset.Close();
}

// Name checks across two sources: 10406 comes when a column is found in more than one source, as
// CheckColumns finds Dept in both tables, while a qualifier naming no source gives a different
// code with one table than with two.
TEST_P(SqlJoinTest, AmbiguousUnknownAndMismatchedNamesAreRefused) {
  const struct {
    const char* sql;
    int32_t code;
  } cases[] = {
      {"select Dept from $EMP, $DEPT", 10406},
      {"select Name from $EMP e, $DEPT d where Dept = 10", 10406},
      {"select Name from $EMP e join $DEPT d on Dept = 10", 10406},
      {"select w.Name from $EMP w, $EMP b where w.Boss = Id", 10405},
      {"select z.Name from $EMP e", 10305},
      {"select z.Name from $EMP e, $DEPT d", 30197},
      {"select z.* from $EMP e, $DEPT d", 30980},
      {"select e.Name from $EMP e join $DEPT d on e.Dept = z.Dept", 20270},
      {"select Name from $EMP join $DEPT using (Nope)", 10331},
      {"select Id, Name from $EMP union select Dept from $DEPT", 10338},
      {"select Dept from $EMP union select Dept from $DEPT order by Nope", 30195},
      {"select Dept from $EMP union select Dept from $DEPT order by 2", 20243},
  };
  // The ON case naming z gets 20270 from BuildJoin: PushDown leaves part of the condition with no
  // target to take it.
  for (const auto& c : cases) EXPECT_EQ(ErrorCode(c.sql), c.code) << c.sql;
  statement.reset();
  // None of the failed queries may leave a temporary table behind.
  EXPECT_TRUE(TemporaryTables().empty());
}

// Runs every join test on both disk and memory storage.
INSTANTIATE_TEST_SUITE_P(Storages, SqlJoinTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
