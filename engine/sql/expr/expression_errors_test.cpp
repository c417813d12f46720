/*
 * Checks that parsing malformed SQL expressions raises the expected error code, with a message
 * that begins with a given text ending in the line and column of the offending token. ParseText
 * runs each text through a fresh lexer and expression, as a condition or as a value. ExpectErrors
 * parses every case twice, once under MessageOf and once under CodeOf. Conditions, literals and
 * function calls are tested as separate groups. The last test checks that a failed parse leaves
 * the expression empty, so that later evaluation raises its own error.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/core/error_table.h"
#include "engine/sql/expr/expression.h"
#include "engine/sql/lexer/lexer.h"
#include "engine/testing/error_capture.h"

namespace dud::testing {
namespace {

// One expected failure: the input text, the code it must raise, and a prefix the message must
// start with.
struct ErrorCase {
  const char* sql;
  int32_t code;
  const char* message;  // the text the message begins with, ending in the position
};

// Parses a condition (or a value) from the text; `skip` tokens are stepped over first.
void ParseText(const std::string& sql, bool condition, int skip = 0) {
  // A null params pointer gives the tokenizer no parameter values.
  TDUDLexer lexer(sql, nullptr);
  // Tokens are read only from the current command, so the first command must be selected before
  // parsing.
  lexer.NextCommand();
  TToken token;
  // Moves the command's cursor past the first `skip` tokens. For example, skip 1 on "where" leaves
  // the cursor past the only token, so the parser meets the end of the command at once.
  for (int i = 0; i < skip; ++i) lexer.GetNextToken(token);
  // A fresh expression is used for each parse, so no tree from an earlier case can remain.
  TDUDExpression expression;
  if (condition) {
    expression.ParseCondition(nullptr, lexer);
  } else {
    expression.ParseValue(nullptr, lexer);
  }
}

// MessageOf and CodeOf each run their own callable, so each case is parsed twice. The captured
// message is printed whenever either check fails. starts_with makes the expected text a prefix, so
// short entries such as "Subqueries" check only the beginning.
void ExpectErrors(const std::vector<ErrorCase>& cases, bool condition) {
  for (const ErrorCase& c : cases) {
    const std::string message = MessageOf([&] { ParseText(c.sql, condition); });
    EXPECT_EQ(CodeOf([&] { ParseText(c.sql, condition); }), c.code) << c.sql << ": " << message;
    EXPECT_TRUE(message.starts_with(c.message)) << c.sql << ": " << message;
  }
}

TEST(ExpressionErrors, EndOfCommand) {
  // The 56 characters end with the space after the column, so a column of 10 or more cannot pass
  // as column 1.
  EXPECT_EQ(MessageOf([] { ParseText("where", true, 1); }).substr(0, 56),
            "Unexpected end of SQL command found at line 1, column 1 ");
  // The same end of command raises 30118 when a condition is parsed and 30136 when a value is
  // parsed, so the code depends on the entry point.
  EXPECT_EQ(CodeOf([] { ParseText("where", true, 1); }), 30118);
  // "select" with skip 1 also leaves the parser at the end of the command, but as a value.
  EXPECT_EQ(CodeOf([] { ParseText("select", false, 1); }), 30136);
}

TEST(ExpressionErrors, Conditions) {
  ExpectErrors(
      {
          {"a +", 30066, "Boolean expression expected, but 'a' found at line 1, column 1"},
          {"a = 1 and\n  ,", 30069, "Boolean expression expected, but ',' found at line 2, column 3"},
          {"a = 1 or or", 30070, "Boolean expression expected, but 'or' found at line 1, column 10"},
          {"a = 1 is maybe", 30067, "Token 'TRUE, FALSE or UNKNOWN' expected, but 'maybe' found at line 1, column 10"},
          {"t. = 1", 30064, "Unexpected token '=' found at line 1, column 4"},
          {"a = t.", 30063, "Unexpected end of SQL command found at line 1, column 6"},
          // Without a query around the expression (a dataset filter) there is nothing to run a subquery.
          {"exists (select 1)", 30970, "Subqueries are not supported in this expression at line 1, column 8"},
          {"a = any (select 1)", 30970, "Subqueries"},
          {"a in (select b from t)", 30970, "Subqueries"},
          {"a = (select max(b) from t)", 30970, "Subqueries"},
          {"a = 1.2.3", 30972, "Invalid numeric symbol '1.2.3' at line 1, column 5"},
      },
      true);
}

// Each DATE, TIME and TIMESTAMP literal has two codes: one for a non-string operand, and one for a
// string in the wrong form. For example, "date 5" raises 20283, while "date '2024-13-01'" raises
// 20284.
TEST(ExpressionErrors, LiteralsAndParentheses) {
  ExpectErrors(
      {
          {"(a + b c)", 30071, "Token ')' expected, but 'c' found at line 1, column 8"},
          {"date 5", 20283, "Date string expected \"YYYY-MM-DD\", but found \"5\" at line 1, column 6"},
          {"date '2024-13-01'", 20284, "Token 'YYYY-MM-DD' expected, but '2024-13-01' found at line 1, column 6"},
          {"time x", 20285, "Time string expected"},
          {"time '25:00:00'", 20286, "Token 'HH:MM:SS' expected"},
          {"timestamp 5", 20287, "Time string expected"},
          {"timestamp '2024-01-01'", 20288, "Token 'YYYY-MM-DD HH:MM:SS' expected"},
      },
      false);
}

// Every function's missing symbols and arguments, each with its own code.
TEST(ExpressionErrors, Functions) {
  // Most functions have a separate code for each failure: a missing '(', a missing argument, a
  // wrong separator, and a missing ')'. For example, "cast(a as char(3 x))" raises 30964 and
  // "cast(a as char(3) x)" raises 30465. COALESCE uses 20276 both for an empty list and for an
  // empty argument after a comma. "lastautoinc(t, c)" parses correctly but raises 30969, because
  // it is parsed without a database.
  ExpectErrors(
      {
          {"count(* x)", 30073, "Token ')' expected, but 'x' found at line 1, column 9"},
          {"count x", 30074, "Token '(' expected, but 'x' found at line 1, column 7"},
          {"count()", 30102, "Argument expected for function 'COUNT' at line 1, column 7"},
          {"sum(a b)", 30075, "Token ')' expected, but 'b' found"},
          {"upper a", 30090, "Token '(' expected"},
          {"upper(a b)", 30091, "Token ')' expected"},
          {"ltrim()", 30092, "String argument expected for function 'LTRIM', but ')' found at line 1, column 7"},
          {"substring s", 30098, "Token '(' expected"},
          {"substring()", 30099, "Argument expected for function 'SUBSTRING'"},
          {"substring(s 1)", 30100, "Token ',' or 'from' expected, but '1' found"},
          {"substring(s,)", 30101, "Argument expected for function 'SUBSTRING' at line 1, column 13"},
          {"substring(s, 1 2)", 30103, "Token ')' or ',' or 'FOR' expected, but '2' found"},
          {"substring(s from 1 for)", 30960, "Argument expected for function 'SUBSTRING' at line 1, column 23"},
          {"substring(s, 1, 2 3)", 30104, "Token ')' expected, but '3' found"},
          {"tostring d", 30093, "Token '(' expected"},
          {"tostring()", 30094, "Argument expected for function 'TOSTRING'"},
          {"tostring(d 'x')", 30095, "Token ',' expected"},
          {"tostring(d, x)", 30096, "Const DateFormat string expected, but 'x' found at line 1, column 13"},
          {"tostring(d, 'dd' x)", 30097, "Token ')' expected"},
          {"todate s", 30105, "Token '(' expected"},
          {"todate()", 30107, "Argument expected for function 'ToDate'"},
          {"todate(s 'x')", 30106, "Token ',' expected"},
          {"todate(s, 1)", 30109, "Const DateFormat string expected, but '1' found"},
          {"todate(s, 'dd' x)", 30108, "Token ')' expected"},
          {"length s", 30083, "Token '(' expected"},
          {"length()", 30085, "Argument expected for function 'LENGTH'"},
          {"length(s t)", 30084, "Token ')' expected"},
          {"pos s", 30078, "Token '(' expected"},
          {"pos()", 30079, "Argument expected for function 'POS'"},
          {"position(a b)", 30080, "Token ',' or 'IN' expected, but 'b' found"},
          {"pos(a,)", 30081, "Argument expected for function 'POS'"},
          {"pos(a, b c)", 30082, "Token ')' expected"},
          {"extract d", 20277, "Token '(' expected"},
          {"EXTRACT(WEEK FROM d)", 20279,
           "Token 'YEAR or MONTH or DAY or HOUR or MINUTE or SECOND' expected, but 'WEEK' found at line 1, column 9"},
          {"extract(year d)", 20280, "Token 'FROM' expected, but 'd' found"},
          {"extract(year from)", 20281, "Argument expected for function 'EXTRACT (... FROM ...)'"},
          {"extract(year from d x)", 20282, "Token ')' expected"},
          {"cast a", 30076, "Token '(' expected"},
          {"cast()", 30961, "Argument expected for function 'CAST'"},
          {"cast(a b)", 30962, "Token 'AS' expected, but 'b' found"},
          {"cast(a as char())", 30963, "Argument expected for function 'CAST'"},
          {"cast(a as char(3 x))", 30964, "Token ')' expected, but 'x' found"},
          {"cast(a as char(3) x)", 30465, "Token ')' expected, but 'x' found"},
          {"cast(a as blob)", 30077, "Cannot convert an expression to specified type: 'blob'"},
          {"coalesce a", 20275, "Token '(' expected"},
          {"COALESCE()", 20276, "COALESCE arguments are missed at line 1, column 10"},
          {"coalesce(a, )", 20276, "COALESCE arguments are missed at line 1, column 13"},
          {"coalesce(a, b c)", 30965, "Token ')' or ',' expected, but 'c' found at line 1, column 15"},
          {"case end", 30467, "Input expression for CASE function expected, but 'end' found"},
          {"case a 1", 30468, "Token 'WHEN' expected, but '1' found"},
          {"case a when then", 30469, "When Expression for CASE function expected, but 'then' found"},
          {"case when then", 30474, "Search Condition for CASE function expected, but 'then' found"},
          {"case when a = 1 2 end", 30470, "Token 'THEN' expected, but '2' found"},
          {"case a when 1 then end", 30966, "Argument expected for function 'CASE'"},
          {"case a when 1 then 2 else end", 30471, "'Else Result Expression' for CASE function expected"},
          {"case a when 1 then 2 x", 30472, "Token 'END' expected, but 'x' found"},
          {"lastautoinc t", 30086, "Token '(' expected"},
          {"lastautoinc(1, c)", 30967, "Table name expected, but '1' found"},
          {"lastautoinc(t c)", 30334, "Token ',' expected"},
          {"lastautoinc(t memory, 1)", 30968, "Field name expected, but '1' found"},
          {"lastautoinc(t, c x)", 30089, "Token ')' expected"},
          {"lastautoinc(t, c)", 30969, "LASTAUTOINC needs the database of a query at line 1, column 1"},
          {"sqrt x", 20261, "Token '(' expected"},
          {"sqrt()", 20262, "Argument expected for function 'SQRT'"},
          {"sqrt(x y)", 20263, "Token ')' expected"},
          {"power x", 20264, "Token '(' expected"},
          {"power()", 20265, "Argument expected for function 'POWER'"},
          {"power(x y)", 20267, "comma (\",\") expected but not found at line 1, column 9"},
          {"power(x,)", 20268, "Argument expected for function 'POWER'"},
          {"power(x, y z)", 20266, "Token ')' expected"},
          {"mimetobin x", 30478, "Token '(' expected"},
          {"mimetobin(x)", 30480, "String argument expected for function 'MimeToBin()', but 'x' found"},
          {"mimetobin('x' y)", 30479, "Token ')' expected"},
      },
      false);
}

// "a = 1 and" ends after AND, giving 30069, the same code as the stray comma case in Conditions.
// The partial tree is discarded, so the expression is empty and IsTrue raises 30110 instead of
// evaluating half a condition.
TEST(ExpressionErrors, AFailedParseLeavesNoTree) {
  TDUDLexer lexer("a = 1 and", nullptr);
  lexer.NextCommand();
  TDUDExpression expression;
  EXPECT_EQ(CodeOf([&] { expression.ParseCondition(nullptr, lexer); }), 30069);
  EXPECT_TRUE(expression.IsEmpty());
  EXPECT_EQ(CodeOf([&] { expression.IsTrue(); }), 30110);
}

}  // namespace
}  // namespace dud::testing
