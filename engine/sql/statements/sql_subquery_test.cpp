// Subqueries in expressions: scalar subqueries, IN, EXISTS and quantified comparisons, correlated
// with the enclosing query's row or run once, and their errors.
#include "engine/sql/statements/sql_select_test_fixture.h"

namespace dud::testing {
namespace {

class SqlSubqueryTest : public SelectTest {
 protected:
  SqlSubqueryTest() {
    MakeTable("ORDERS", {TDUDFieldDef("Nummer", aftInteger), TDUDFieldDef("Tafel", aftInteger)},
              {{7, 1}, {8, 2}, {9, 1}, {10, db::Null{}}});
    MakeTable("ORDERLYN", {TDUDFieldDef("Ordernr", aftInteger), TDUDFieldDef("Prijs", aftInteger)},
              {{7, 3}, {7, 5}, {9, 4}, {db::Null{}, 1}});
    MakeTable("TAFELS", {TDUDFieldDef("Nummer", aftInteger), TDUDFieldDef("Naam", aftString, 10)},
              {{1, std::string("Terras")}, {2, std::string("Bar")}, {3, std::string("Zaal")}});
    MakeTable("LEEG", {TDUDFieldDef("X", aftInteger)}, {});
  }
};

TEST_P(SqlSubqueryTest, ConditionsOverSubqueries) {
  const struct {
    const char* sql;
    Rows rows;
  } cases[] = {
      {"select nummer from $ORDERS where nummer in (select ordernr from $ORDERLYN)", {{"7"}, {"9"}}},
      // The NULL order number among the lines matches nothing; the order without a table is unknown.
      {"select nummer from $ORDERS where nummer not in (select ordernr from $ORDERLYN)", {{"8"}, {"10"}}},
      {"select nummer from $ORDERS where tafel not in (select nummer from $TAFELS where nummer > 1)", {{"7"}, {"9"}}},
      // Nothing is among no rows, not even an unknown value.
      {"select nummer from $ORDERS where tafel not in (select x from $LEEG)", {{"7"}, {"8"}, {"9"}, {"10"}}},
      {"select nummer from $TAFELS where exists (select * from $ORDERS where tafel = $TAFELS.nummer)",
       {{"1"}, {"2"}}},
      {"select nummer from $TAFELS t where not exists (select 1 from $ORDERS o where o.tafel = t.nummer)", {{"3"}}},
      {"select nummer from $ORDERS where exists (select * from $LEEG)", {}},
      {"select nummer from $TAFELS where exists ((select * from $ORDERS where tafel = 2)) and nummer < 3",
       {{"1"}, {"2"}}},
      // Strings are found ignoring case, as in a list.
      {"select nummer from $TAFELS where 'BAR' in (select naam from $TAFELS) and nummer = 1", {{"1"}}},
      {"select naam from $TAFELS where lower(naam) in (select naam from $TAFELS where nummer <> 2)",
       {{"Terras"}, {"Zaal"}}},
      {"select nummer from $TAFELS where nummer = any (select tafel from $ORDERS)", {{"1"}, {"2"}}},
      {"select nummer from $TAFELS where nummer > some (select tafel from $ORDERS where tafel = 1)", {{"2"}, {"3"}}},
      {"select nummer from $TAFELS where nummer = any (select x from $LEEG)", {}},
      {"select nummer from $TAFELS where nummer > all (select x from $LEEG)", {{"1"}, {"2"}, {"3"}}},
      {"select nummer from $TAFELS where nummer >= all (select tafel from $ORDERS where tafel is not null)",
       {{"2"}, {"3"}}},
      // An unknown row value may be larger than any value: ALL does not hold.
      {"select nummer from $TAFELS where nummer >= all (select tafel from $ORDERS)", {}},
      // An unknown value is not below every row.
      {"select nummer from $ORDERS where tafel < all (select nummer from $TAFELS where nummer > 2)",
       {{"7"}, {"8"}, {"9"}}},
      {"select nummer from $ORDERS where nummer = (select max(ordernr) from $ORDERLYN)", {{"9"}}},
      {"select nummer from $ORDERS where nummer < (select min(ordernr) from $ORDERLYN) + 1", {{"7"}}},
      {"select nummer from $ORDERS where ((select count(*) from $LEEG) = 0) and nummer = 8", {{"8"}}},
      {"select tafel from $ORDERS group by tafel having count(*) > (select count(*) from $LEEG) + 1", {{"1"}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(RowsOf(c.sql)), Sorted(c.rows)) << c.sql;
}

TEST_P(SqlSubqueryTest, ScalarSubqueriesInTheSelectList) {
  // Correlated: counted again for every order; NULL where the subquery has no row.
  EXPECT_EQ(Sorted(RowsOf("select nummer, (select sum(prijs) from $ORDERLYN where ordernr = o.nummer) as totaal "
                          "from $ORDERS o")),
            Sorted(Rows{{"7", "8"}, {"8", "NULL"}, {"9", "4"}, {"10", "NULL"}}));
  const Result result = Run("select (select naam from $TAFELS where nummer = 2) as naam, nummer from $TAFELS "
                            "where nummer = 1");
  EXPECT_EQ(result.names, (std::vector<std::string>{"naam", "Nummer"}));
  EXPECT_EQ(result.rows, (Rows{{"Bar", "1"}}));
}

TEST_P(SqlSubqueryTest, CorrelatedSubqueriesReadTheRowOfTheirOwnTable) {
  // The enclosing query joins two tables: the subquery is tested where both are known.
  EXPECT_EQ(Sorted(RowsOf("select o.nummer, t.naam from $ORDERS o, $TAFELS t where o.tafel = t.nummer and "
                          "exists (select * from $ORDERLYN l where l.ordernr = o.nummer and l.prijs > t.nummer)")),
            Sorted(Rows{{"7", "Terras"}, {"9", "Terras"}}));
  // An IN whose rows depend on the enclosing row does not reuse the previous answer.
  EXPECT_EQ(RowsOf("select nummer from $ORDERS o where 5 in (select prijs from $ORDERLYN where ordernr = o.nummer)"),
            (Rows{{"7"}}));
}

TEST_P(SqlSubqueryTest, Errors) {
  EXPECT_EQ(ErrorCode("select nummer from $ORDERS where nummer in (select ordernr, prijs from $ORDERLYN)"), 20246);
  EXPECT_EQ(ErrorCode("select (select ordernr, prijs from $ORDERLYN) from $ORDERS"), 20246);
  EXPECT_EQ(ErrorCode("select nummer from $ORDERS where nummer = (select ordernr from $ORDERLYN)"), 20247);
  EXPECT_TRUE(MessageOf([&] {
                RowsOf("select nummer from $ORDERS where nummer = (select ordernr from $ORDERLYN)");
              }).starts_with("Subquery must have only one row"));
  EXPECT_EQ(ErrorCode("select nummer from $ORDERS where exists (select * from $ORDERLYN l extra)", false), 30492);
  EXPECT_EQ(ErrorCode("select nummer from $ORDERS where exists (select * $ORDERLYN)", false), 30184);
}

INSTANTIATE_TEST_SUITE_P(Storages, SqlSubqueryTest, ::testing::Values(Storage::Disk, Storage::Memory));

}  // namespace
}  // namespace dud::testing
