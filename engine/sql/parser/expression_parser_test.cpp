/*
 * Checks the tree that the expression parser builds from SQL text by comparing its Shape string
 * with the expected text. Parse reads each statement afresh against the same parameter set, either
 * as a condition or as a value, and optionally in partial mode. It reports both the shape and the
 * text of the token the reader stopped at, so the value cases can also pin down where an
 * expression ends. The cases sit in tables that run in one loop, and each failure is tagged with
 * its SQL.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/testing/values.h"
#include "engine/sql/expr/expression.h"
#include "engine/sql/lexer/lexer.h"
#include "engine/sql/testing/expr_shape.h"

namespace dud::testing {
namespace {

// Parameters of the statements below: par1 = 5, Par1 = 3 (the same name as far as SQL goes, so
// the first wins), s = 'x', nulls = NULL STRING, d = a DATE, flag = TRUE.
TDUDSQLParams Params() {
  TDUDSQLParams params;
  // Assigning through the TDUDVariant base sets only the value and leaves the name just set in
  // place.
  const auto add = [&](const char* name, TDUDVariant value) {
    TDUDSQLParam& param = params.AddParam();
    param.SetName(name);
    static_cast<TDUDVariant&>(param) = std::move(value);
  };
  add("par1", Int(5));
  add("s", Str("x"));
  add("nulls", Null(bftString));
  // This NULL keeps its type, which is what lets the IS NULL rewrites and the NULL STRING readings
  // below be seen.
  add("d", Date(2024, 2, 29));
  add("flag", Logical(true));
  return params;
}

struct Parsed {
  std::string shape;
  std::string next;  // the token the expression stopped at
};

// The lexer gets the parameters' address, and both stay alive until the result is built.
Parsed Parse(const std::string& sql, bool condition, bool partial = false) {
  const TDUDSQLParams params = Params();
  TDUDLexer lexer(sql, &params);
  lexer.NextCommand();
  TDUDExpression expression;
  expression.SetPartial(partial);
  if (condition) {
    expression.ParseCondition(nullptr, lexer);
  } else {
    expression.ParseValue(nullptr, lexer);
  }
  // After parsing, the current token is the first one the expression did not take; its text is
  // empty once the input is used up, as the value cases expect.
  TToken next;
  lexer.GetCurrentToken(next);
  // A parse that built no tree reports (none) instead of dereferencing a null root.
  return {expression.Root() ? Shape(*expression.Root()) : "(none)", next.Text};
}

struct ShapeCase {
  const char* sql;
  std::string shape;
};

// Nested ANDs, even across parentheses, flatten into one node, while ORs stay binary and
// left-nested. x = :nulls becomes IS NULL(x) and :nulls <> x becomes IS NOT NULL(x), while x <
// :nulls keeps the NULL. IS TRUE and IS NOT FALSE vanish, IS FALSE and IS NOT TRUE become NOT, and
// IS UNKNOWN and IS NOT UNKNOWN become IS NULL and IS NOT NULL.
TEST(ExpressionParser, ConditionShapes) {
  // In these cases an o follows the operator when a column is compared with a string, date or NULL
  // constant, but not with an integer or a logical, nor when the left side is computed.
  const ShapeCase cases[] = {
      {"IdHoofdgroep = :par1", "=(IdHoofdgroep, INTEGER 5)"},
      {"betaald = false and zones =:Par1", "AND(=(betaald, LOGICAL false), =(zones, INTEGER 5))"},
      {"(a = 1 or b = 2) and c = 3", "AND(OR(=(a, INTEGER 1), =(b, INTEGER 2)), =(c, INTEGER 3))"},
      {"a = 1 or b = 2 or c = 3", "OR(OR(=(a, INTEGER 1), =(b, INTEGER 2)), =(c, INTEGER 3))"},
      {"NOT a = 1", "NOT(=(a, INTEGER 1))"},
      {"((a = 1 and b = 2) and (c = 3 and d = 4))",
       "AND(=(a, INTEGER 1), =(b, INTEGER 2), =(c, INTEGER 3), =(d, INTEGER 4))"},
      {"(a + b) > 3", ">(+(a, b), INTEGER 3)"},
      // NULL: the keyword is an INTEGER NULL compared in ordering mode; a typed NULL rewrites.
      {"x = NULL", "=o(x, NULL INTEGER)"},
      {"x = :nulls", "IS NULL(x)"},
      {":nulls <> x", "IS NOT NULL(x)"},
      {"x < :nulls", "<o(x, NULL STRING)"},
      {"naam >= 'B'", ">=o(naam, STRING 'B')"},
      {"d = :d", "=o(d, DATE " + Date(2024, 2, 29).AsString() + ")"},
      {"a + 1 = 'B'", "=(+(a, INTEGER 1), STRING 'B')"},
      {"a = 1 IS TRUE", "=(a, INTEGER 1)"},
      {"a = 1 IS NOT FALSE", "=(a, INTEGER 1)"},
      {"a = 1 IS FALSE", "NOT(=(a, INTEGER 1))"},
      {"a = 1 is not true", "NOT(=(a, INTEGER 1))"},
      {"a = 1 IS UNKNOWN", "IS NULL(=(a, INTEGER 1))"},
      {"a = 1 IS NOT UNKNOWN", "IS NOT NULL(=(a, INTEGER 1))"},
      {"a between 1 and 5 and b not like 'x%'", "AND(BETWEEN(a, INTEGER 1, INTEGER 5), NOT LIKE(b, STRING 'x%'))"},
      {"a not between -1 and b", "NOT BETWEEN(a, -(INTEGER 1), b)"},
      {"a not in (1, :s) or b in ('x')", "OR(NOT IN(a, INTEGER 1, STRING 'x'), IN(b, STRING 'x'))"},
      {"a is not null and b is null", "AND(IS NOT NULL(a), IS NULL(b))"},
      {"TRUE", "LOGICAL true"},
      {":flag", "LOGICAL true"},
      {"TRUE = flag", "=(LOGICAL true, flag)"},
      {"t.date = [order].nummer", "=(t.date, order.nummer)"},
      {"upper(naam) like 'A%'", "LIKE(UPPER(naam), STRING 'A%')"},
      {"a <> 'x*'", "<>o(a, STRING 'x*')"},  // a '*' means nothing outside partial mode
  };
  for (const ShapeCase& c : cases) EXPECT_EQ(Parse(c.sql, true).shape, c.shape) << c.sql;
}

// Partial mode strips a trailing '*' from a string constant and marks = and > with p; a <> against
// a star-free constant stays <>o, and a lone '*' is kept as text.
TEST(ExpressionParser, PartialModeTakesTheStarOffStringConstants) {
  EXPECT_EQ(Parse("naam = 'Ab*' and code > 'X*' and naam <> 'Ab' and a = '*'", true, true).shape,
            "AND(=op(naam, STRING 'Ab'), >op(code, STRING 'X'), <>o(naam, STRING 'Ab'), =o(a, STRING '*'))");
}

// Subtraction becomes one flat sum of negated terms, a sign binds to its factor before '*' does, a
// '+' with a string operand turns the whole chain into a concatenation, and an integer of
// 2147483647 or more is a LARGEINT. next records where the reader stopped, such as at AS or FROM,
// which it leaves for the caller.
TEST(ExpressionParser, ValueShapesAndWhereTheyStop) {
  const struct {
    const char* sql;
    std::string shape;
    const char* next;
  } cases[] = {
      {"count(*) as aantal", "COUNT(*)()", "as"},
      {"max(lijnnummer)", "MAX(lijnnummer)", ""},
      {"count(distinct x), y", "COUNT DISTINCT(x)", ","},
      {"sum(prijs * aantal) from t", "SUM(*(prijs, aantal))", "from"},
      {"a - b - c", "+(a, -(b), -(c))", ""},
      {"a - b * c", "+(a, *(-(b), c))", ""},
      {"a / b * c", "*(/(a, b), c)", ""},
      {"-a * +2", "*(-(a), INTEGER 2)", ""},
      // Signs repeat; each minus negates once more.
      {"- - 5", "-(-(INTEGER 5))", ""},
      {"a - + b", "+(a, -(b))", ""},
      {"a - - b", "+(a, -(-(b)))", ""},
      {"+ - + a * 2", "*(-(a), INTEGER 2)", ""},
      {"'x' || 1", "||(STRING 'x', INTEGER 1)", ""},
      {"1 + 'x'", "||(INTEGER 1, STRING 'x')", ""},
      {"1 + 2 || 'x'", "||(INTEGER 1, INTEGER 2, STRING 'x')", ""},
      {"1 + :s", "||(INTEGER 1, STRING 'x')", ""},
      {"a || b", "||(a, b)", ""},
      {"(a + 1) * 2", "*(+(a, INTEGER 1), INTEGER 2)", ""},
      {"2147483646 + 2147483647", "+(INTEGER 2147483646, LARGEINT 2147483647)", ""},
      {"NULL", "NULL INTEGER", ""},
      {":nulls", "NULL STRING", ""},
      {"''", "NULL STRING", ""},
      {"EXTRACT(YEAR FROM d)", "EXTRACT YEAR(d)", ""},
      {"extract(second from now)", "EXTRACT SECOND(NOW())", ""},
      {"COALESCE(a, NULL, 'x')", "CASE(a, NULL INTEGER, STRING 'x')", ""},
      {"CASE a WHEN 1 THEN 'x' WHEN 2 THEN 'y' ELSE 'z' END",
       "CASE(a, INTEGER 1, STRING 'x', INTEGER 2, STRING 'y', STRING 'z')", ""},
      {"CASE WHEN a = 1 THEN 2 END", "CASE(=(a, INTEGER 1), INTEGER 2)", ""},
      {"substring(s FROM 2 FOR 3)", "SUBSTRING(s, INTEGER 2, INTEGER 3)", ""},
      {"substring(s, 2)", "SUBSTRING(s, INTEGER 2)", ""},
      {"POSITION('c' IN s) + pos(a, b)", "+(POS(STRING 'c', s), POS(a, b))", ""},
      {"UPPER(naam) || trim(' x ') || length(a)", "||(UPPER(naam), TRIM(STRING ' x '), LENGTH(a))", ""},
      {"tostring(d, 'yyyy') || todate(s, 'dd-mm-yyyy')", "||(TOSTRING(d), TODATE(s))", ""},
      {"CAST(a AS CHAR(3))", "CAST CHAR(a, INTEGER 3)", ""},
      {"cast(a, integer)", "CAST INTEGER(a)", ""},
      {"power(2, 10) + round(a) + dud(-1)", "+(POWER(INTEGER 2, INTEGER 10), ROUND(a), DUD(-(INTEGER 1)))", ""},
      // ABS is the magnitude under its common name; a word ABS without '(' stays a column.
      {"abs(a - 3) + ABS(-1.5) + abs", "+(DUD(+(a, -(INTEGER 3))), DUD(-(FLOAT 1.5)), abs)", ""},
      {"current_date || sysdate || current_time || rownum",
       "||(CURRENT_DATE(), NOW(), CURRENT_TIME(), ROWNUM())", ""},
      {"MIMETOBIN('QUJD')", "MIMETOBIN(STRING 'QUJD')", ""},
      {"TRUE", "LOGICAL true", ""},
      // date alone is the keyword of a literal, never a column
      {"DATE '2024-02-29'", "DATE " + Date(2024, 2, 29).AsString(), ""},
  };
  for (const auto& c : cases) {
    const Parsed parsed = Parse(c.sql, false);
    EXPECT_EQ(parsed.shape, c.shape) << c.sql;
    EXPECT_EQ(parsed.next, c.next) << c.sql;
  }
}

TEST(ExpressionParser, ANumericContextLeavesNonNumbersToTheStringReading) {
  // A parameter of a string type is no term of a sum, so the whole sum is read as a concatenation;
  // a numeric parameter stays a number.
  EXPECT_EQ(Parse("a + :s = 'b'", true).shape, "=(||(a, STRING 'x'), STRING 'b')");
  // par1 holds INTEGER 5, a numeric type, so the sum survives the numeric reading.
  EXPECT_EQ(Parse("a + :par1 = 6", true).shape, "=(+(a, INTEGER 5), INTEGER 6)");
  EXPECT_EQ(Parse("a * 2 || 'x'", false).shape, "a");  // the string reading ends at '*'
}

}  // namespace
}  // namespace dud::testing
