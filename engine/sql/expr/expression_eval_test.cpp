/*
 * Evaluates parsed expressions and filters. ValueOf parses text without any query or cursor and
 * reads its result, which covers arithmetic, string functions, literals, CASE and COALESCE. The
 * ExpressionFilter fixture creates an in-memory table ART of five records, some with NULL fields,
 * and binds filters to its cursor. Matches walks the records in table order and lists the names of
 * those a filter accepts. Further tests cover the case-insensitive and partial options, rejected
 * filter texts, comparisons built without text, locating records, and merging two filters with
 * AddConjunct.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/sql/expr/expression.h"
#include "engine/sql/lexer/lexer.h"
#include "engine/sql/testing/expr_builders.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/testing/dataset_test_support.h"
#include "engine/testing/error_capture.h"
#include "engine/testing/table_driver.h"

namespace dud::testing {
namespace {

// The null first argument means there is no surrounding query. GetValue evaluates the tree once,
// after parsing.
TDUDVariant ValueOf(const std::string& sql, bool condition = false) {
  TDUDLexer lexer(sql, nullptr);
  lexer.NextCommand();
  TDUDExpression expression;
  if (condition) {
    expression.ParseCondition(nullptr, lexer);
  } else {
    expression.ParseValue(nullptr, lexer);
  }
  return expression.GetValue();
}

// Each case fixes both the value and its type. "1 + 2 * 3 - 4" is 1 + 6 - 4 = 3 as an Int. "7 / 2"
// stays integer, giving 3. "3000000000 - 1" exceeds 32 bits, so the result is Large. "ROUND(2.5) +
// ROUND(3.5) + CEIL(1.1)" is 8: CEIL(1.1) is 2, so the two ROUNDs must add up to 6. COALESCE
// passes over the empty string as well as NULL. CAST to CHAR(3) keeps the first three characters.
TEST(ExpressionEvaluation, ParsedValues) {
  const struct {
    const char* sql;
    TDUDVariant value;
  } cases[] = {
      {"1 + 2 * 3 - 4", Int(3)},
      {"-(2 - 5) * 2", Int(6)},
      {"7 / 2", Int(3)},
      {"1.5 * 2", Float(3)},
      {".5 + 1E+1", Float(10.5)},
      {"3000000000 - 1", Large(2999999999)},
      {"'x' || 1", Str("x1")},
      {"1 + 2 || 'x'", Str("12x")},
      {"SUBSTRING('abcdef' FROM 3)", Str("cdef")},
      {"substring('abcdef', 2, 3)", Str("bcd")},
      {"POS('c', 'abc') + length('')", Int(3)},
      {"upper('abc') || lower('DE') || trim('  f ')", Str("ABCdef")},
      {"POWER(2, 10)", Float(1024)},
      {"ROUND(2.5) + ROUND(3.5) + CEIL(1.1)", Int(8)},
      {"CAST(12345 AS CHAR(3))", Make(bftChar, &TDUDVariant::SetString, std::string_view("123"))},
      {"EXTRACT(MONTH FROM DATE '2024-02-29')", Word(2)},
      {"EXTRACT(MINUTE FROM TIMESTAMP '2024-02-29 13:45:10')", Word(45)},
      {"TIME '13:45:10'", Time(13, 45, 10)},
      {"COALESCE(NULL, '', 2)", Int(2)},
      {"CASE 2 WHEN 1 THEN 'a' WHEN 2 THEN 'b' END", Str("b")},
      {"CASE WHEN 1 > 2 THEN 'a' ELSE 'c' END", Str("c")},
      {"MIMETOBIN('QUJD')", Str("ABC")},
  };
  for (const auto& c : cases) EXPECT_TRUE(SameValue(ValueOf(c.sql), c.value)) << c.sql;
}

// Comparisons with NULL give false rather than NULL, so "NULL = 1 OR 1 = 2" is false.
TEST(ExpressionEvaluation, ConditionsNeverYieldNullUnlessAllowed) {
  EXPECT_TRUE(SameValue(ValueOf("NULL = 1 OR 1 = 2", true), Logical(false)));
  EXPECT_TRUE(SameValue(ValueOf("NOT (1 = 1 AND 2 < 1)", true), Logical(true)));
  TDUDLexer lexer("NULL IN (1, 2)", nullptr);
  lexer.NextCommand();
  TDUDExpression expression;
  expression.ParseCondition(nullptr, lexer);
  // IN with a NULL operand is not true. GetValue(true) may return NULL, while GetValue() turns the
  // same result into false.
  EXPECT_FALSE(expression.IsTrue());
  EXPECT_TRUE(expression.GetValue(true).IsNull());
  EXPECT_TRUE(SameValue(expression.GetValue(), Logical(false)));
}

// Filters bound to an in-memory table, evaluated on its records.
class ExpressionFilter : public ::testing::Test {
 protected:
  // testDb is declared before table and cursor, so it already exists when their initializers use
  // it. The table is created through a temporary cursor, then opened on the member cursor. The
  // five inserted names are Abc, ab, A, NULL and Bier, and the cases below rely on this order.
  ExpressionFilter() : table(testDb.Named("ART")), cursor(*testDb.database.EngineSession(), table) {
    TDUDLocalCursor(*testDb.database.EngineSession(), table)
        .CreateTable(Defs({TDUDFieldDef("NAAM", aftString, 20), TDUDFieldDef("GROEP", aftInteger),
                           TDUDFieldDef("DAG", aftDate)}),
                     {}, {});
    cursor.OpenTable();
    // One record buffer serves every insert and every read; the destructor frees it.
    buffer = cursor.AllocateRecordBuffer();
    Insert("Abc", 1, Day(2024, 1, 5));
    Insert("ab", 2, std::nullopt);
    Insert("A", std::nullopt, Day(2024, 3, 1));
    Insert(nullptr, 2, Day(2023, 12, 31));
    Insert("Bier", 3, Day(2024, 1, 5));
  }
  ~ExpressionFilter() override { cursor.FreeRecordBuffer(buffer); }

  // An empty optional, or a null name, passes a null pointer, which stores NULL in that field.
  void Insert(const char* name, std::optional<int32_t> group, std::optional<int32_t> day) {
    cursor.CurrentBuffer = buffer;
    cursor.InitRecordBuffer(buffer, true);
    SetFieldData(0, cursor.VisibleFieldDefs, name, buffer);
    SetFieldData(1, cursor.VisibleFieldDefs, group ? &*group : nullptr, buffer);
    SetFieldData(2, cursor.VisibleFieldDefs, day ? &*day : nullptr, buffer);
    cursor.PostRecord(true);
    // ASSERT_EQ in a void helper only ends this call. The test still continues, but with a table
    // that is missing this record.
    ASSERT_EQ(cursor.ResultCode, 0);
  }

  // The names (or "-" for NULL) of the records the filter accepts, in the table's order.
  std::string Matches(const std::string& text, bool caseInsensitive = false, bool partial = false) {
    // ParseFilter binds the text to the cursor's fields and applies the partial and case options
    // to the whole tree.
    TDUDExpression filter;
    filter.ParseFilter(cursor, text, partial, caseInsensitive);
    std::string names;
    cursor.CurrentBuffer = buffer;
    // The cursor is positioned first, so every call scans the table from its first record.
    cursor.First();
    while (cursor.GetRecord(grmNext) == grFound) {
      // Evaluate reads the fields from `buffer`, which GetRecord has just filled.
      if (!filter.Evaluate(buffer, cursor.CurrentRecordID)) continue;
      const TDUDVariant name = cursor.FieldValue(buffer, 0, true);
      names += (names.empty() ? "" : " ") + (name.IsNull() ? std::string("-") : name.AsString());
    }
    return names;
  }

  TestDatabase testDb{Storage::Memory, "DbFilter"};
  std::string table;
  TDUDLocalCursor cursor;
  uint8_t* buffer = nullptr;
};

// The GROEP 2 records are "ab" and the NULL-named one. "Groep = 2 and Naam > 'A'" keeps only "ab",
// because the NULL name sorts below 'A'. "Groep > NULL" drops only "A": its NULL GROEP equals
// NULL, and every other value is above NULL. "Naam = NULL" matches the NULL name, because two
// NULLs compare equal.
TEST_F(ExpressionFilter, SelectsTheRecordsTheConditionHoldsFor) {
  const struct {
    const char* filter;
    const char* names;
  } cases[] = {
      {"Groep = 2 and Naam > 'A'", "ab"},
      {"groep = 2 or dag < DATE '2024-01-01'", "ab -"},
      {"Groep <> 2", "Abc Bier"},  // NULL GROEP: no match against a number, either way
      {"Naam < 'B'", "Abc ab A -"},  // against a string NULL sorts first
      {"Naam <> 'Bier'", "Abc ab A -"},
      {"Naam = NULL", "-"},
      {"naam <> null", "Abc ab A Bier"},
      {"Groep < NULL", ""},
      {"Groep > NULL", "Abc ab - Bier"},
      {"Groep + 1 = 3", "ab -"},
      {"Groep in (1, 3) and not Naam is null", "Abc Bier"},
      {"Groep between 2 and 3", "ab - Bier"},
      {"upper(Naam) like 'A_%'", "Abc ab"},
      {"extract(month from Dag) = 1", "Abc Bier"},
      {"(Naam like 'A%') is unknown", "-"},
  };
  for (const auto& c : cases) EXPECT_EQ(Matches(c.filter), c.names) << c.filter;
}

// The case option turns "AB" into a match for "ab". The partial option makes the constant a
// prefix. "Naam <> 'Ab*'" is the complement of the prefix match, so it also includes the NULL
// name.
TEST_F(ExpressionFilter, CaseInsensitiveAndPartialOptions) {
  EXPECT_EQ(Matches("Naam = 'AB'"), "");
  EXPECT_EQ(Matches("Naam = 'AB'", true), "ab");
  EXPECT_EQ(Matches("Naam like 'a%'", true), "Abc ab A");
  // A prefix: 'A' is shorter than "Ab" and does not begin with it.
  EXPECT_EQ(Matches("Naam = 'Ab*'", true, true), "Abc ab");
  EXPECT_EQ(Matches("Naam = 'Ab*'", false, true), "Abc");
  EXPECT_EQ(Matches("Naam <> 'Ab*'", true, true), "A - Bier");
  // Without partial compare the star is a character like any other.
  EXPECT_EQ(Matches("Naam = 'Ab*'", true, false), "");
}

// Empty text, or text with only a comment, raises 30119. The parameter ":p" raises 30357, because
// there are no parameter values. Tokens after a complete condition raise 30971, even in a second
// command. The unknown field PRIJS raises 30115.
TEST_F(ExpressionFilter, BadFilterTexts) {
  const struct {
    const char* filter;
    int32_t code;
  } cases[] = {
      {"", 30119},
      {" -- nothing\n", 30119},
      {"Groep = :p", 30357},
      {"Groep = 1 Naam", 30971},
      {"Groep = 1; Naam = 'x'", 30971},
      {"Prijs = 1", 30115},
      {"Groep =", 30066},
  };
  for (const auto& c : cases) EXPECT_EQ(CodeOf([&] { Matches(c.filter); }), c.code) << c.filter;
}

// BuildFieldComparison builds "GROEP >= 2" directly. It matches "ab", the NULL-named record and
// "Bier", which makes three.
TEST_F(ExpressionFilter, FieldComparisonsWithoutText) {
  TDUDExpression search;
  search.BuildFieldComparison(cursor, "groep", Int(2), ekGreaterOrEqual);
  EXPECT_FALSE(search.IsEmpty());
  int matches = 0;
  cursor.CurrentBuffer = buffer;
  cursor.First();
  while (cursor.GetRecord(grmNext) == grFound) matches += search.Evaluate(buffer, cursor.CurrentRecordID);
  EXPECT_EQ(matches, 3);

  cursor.CurrentBuffer = buffer;
  // LocateValue leaves the found record in the cursor's current buffer, so FieldValue reads that
  // record's fields. Its third argument selects how the value is compared, and 6 is rejected with
  // 30973.
  EXPECT_TRUE(cursor.LocateValue("Naam", Str("Bier"), 1));
  EXPECT_TRUE(SameValue(cursor.FieldValue(buffer, 1, true), Int(3)));
  EXPECT_TRUE(cursor.LocateValue("Groep", Int(1), 3));  // the first with GROEP > 1
  EXPECT_TRUE(SameValue(cursor.FieldValue(buffer, 0, true), Str("ab")));
  EXPECT_FALSE(cursor.LocateValue("Groep", Int(9), 5));
  EXPECT_EQ(CodeOf([&] { cursor.LocateValue("Groep", Int(1), 6); }), 30973);
  EXPECT_EQ(CodeOf([&] { cursor.LocateValue("Prijs", Int(1), 1); }), 30115);
}

// A field keeps its qualifier and name as written, "art" and "Naam". Its type and size, a
// 20-character string, are known only after BindToCursor.
TEST_F(ExpressionFilter, ExpressionsAndTheirParts) {
  TDUDExpression value;
  TDUDLexer lexer("art.Naam", nullptr);
  lexer.NextCommand();
  value.ParseValue(nullptr, lexer);
  ASSERT_TRUE(value.IsField());
  std::string tableName, fieldName;
  value.GetFieldName(tableName, fieldName);
  EXPECT_EQ(tableName, "art");
  EXPECT_EQ(fieldName, "Naam");
  value.BindToCursor(cursor, nullptr);
  EXPECT_EQ(value.GetDataType(), aftString);
  EXPECT_EQ(value.GetDataSize(), 20);
  EXPECT_TRUE(value.UsesOnlyTable("ART"));

  TDUDExpression a, b;
  a.ParseFilter(cursor, "Groep = 2", false, false);
  b.ParseFilter(cursor, "Naam > 'A' and Dag is not null", false, false);
  EXPECT_FALSE(a.IsField());
  EXPECT_EQ(CodeOf([&] { std::string t, f; a.GetFieldName(t, f); }), 30198);
  // AddConjunct takes b's tree, which leaves b empty. The result is one flat AND over the three
  // comparisons, not an AND nested inside another.
  a.AddConjunct(b);
  EXPECT_TRUE(b.IsEmpty());
  ASSERT_EQ(a.Root()->Kind(), ekAnd);
  EXPECT_EQ(a.Root()->OperandCount(), 3);  // one AND over all three comparisons
  EXPECT_FALSE(a.IsAggregate());
  cursor.CurrentBuffer = buffer;
  cursor.First();
  int matches = 0;
  while (cursor.GetRecord(grmNext) == grFound) matches += a.Evaluate(buffer, cursor.CurrentRecordID);
  EXPECT_EQ(matches, 0);  // "ab" has no DAG, and the other GROEP 2 has no NAAM
}

}  // namespace
}  // namespace dud::testing
