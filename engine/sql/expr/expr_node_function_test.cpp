/*
 * Table-driven tests of the expression nodes for arithmetic, string functions, CAST, CASE, the
 * date functions and MIME decoding. Each Case holds a node tree built from constants, the value it
 * must give and the type it must declare, and Check evaluates the node once and compares both.
 * Because every operand is a constant, no test needs a row source. Error paths go through
 * RaisedCode, whose result is compared with the error code the callback must raise.
 */
#include <gtest/gtest.h>

#include "engine/sql/expr/expr_node_arithmetic.h"
#include "engine/sql/expr/expr_node_blob.h"
#include "engine/sql/expr/expr_node_cast_case.h"
#include "engine/sql/expr/expr_node_date.h"
#include "engine/sql/expr/expr_node_string.h"
#include "engine/sql/testing/expr_builders.h"

namespace dud::testing {
namespace {

using Arith = TDUDExprNodeArithmetic;
using StrFn = TDUDExprNodeStringFunction;

// One labelled expectation: the node to run, the value it must return and the type GetDataType
// must declare. The label is streamed with each failure, so a failing table row can be found by
// name.
struct Case {
  const char* label;
  TDUDExprNodePtr node;
  TDUDVariant expected;
  TDUDAdvancedFieldType declared;
};

// Value and declared type are checked apart because they can differ. In the COALESCE case below
// the value is INTEGER 2 while the node declares FLOAT.
void Check(Case& c) {
  EXPECT_TRUE(SameValue(c.node->GetValue(), c.expected)) << c.label;
  EXPECT_EQ(c.node->GetDataType(), c.declared) << c.label;
}

TEST(ExprNodeArithmetic, OperatorsAndFunctions) {
  // Cases worth tracing: a STRING first term turns ADD into concatenation, so "5" + 3 gives "53".
  // A NULL term gives an INTEGER NULL. 7 / 2 gives the integer 3. ROUND goes half to even (2.5
  // gives 2, 3.5 gives 4), and -2.6 gives -3. SQRT of a negative and LOG of zero give a FLOAT NULL
  // rather than an error. CEIL of a FLOAT NULL gives an INTEGER NULL. FLOOR of the text "2.7"
  // gives 2.
  Case cases[] = {
      {"sum of terms", Op<Arith>(ekAdd, Const(Int(1)), Const(Int(2)), Const(Float(0.5))), Float(3.5),
       aftFloat},
      {"string first concatenates", Op<Arith>(ekAdd, Const(Str("5")), Const(Int(3))), Str("53"), aftString},
      {"NULL is unknown", Op<Arith>(ekAdd, Const(Int(1)), Const(Null(bftInteger))), Null(bftInteger),
       aftInteger},
      {"negation", Op<Arith>(ekNegate, Const(Int(4))), Int(-4), aftInteger},
      {"product", Op<Arith>(ekMultiply, Const(Int(6)), Const(Int(7))), Int(42), aftInteger},
      {"integer quotient", Op<Arith>(ekDivide, Const(Int(7)), Const(Int(2))), Int(3), aftInteger},
      {"ROUND half down to even", Op<Arith>(ekRound, Const(Float(2.5))), Int(2), aftInteger},
      {"ROUND half up to even", Op<Arith>(ekRound, Const(Float(3.5))), Int(4), aftInteger},
      {"ROUND negative", Op<Arith>(ekRound, Const(Float(-2.6))), Int(-3), aftInteger},
      {"CEIL", Op<Arith>(ekCeil, Const(Float(1.1))), Int(2), aftInteger},
      {"FLOOR", Op<Arith>(ekFloor, Const(Float(-1.1))), Int(-2), aftInteger},
      {"POWER", Op<Arith>(ekPower, Const(Int(2)), Const(Int(10))), Float(1024), aftFloat},
      {"SIGN", Op<Arith>(ekSign, Const(Cur(-0.01))), Int(-1), aftInteger},
      {"SIGN of zero", Op<Arith>(ekSign, Const(Int(0))), Int(0), aftInteger},
      {"DUD keeps the type", Op<Arith>(ekDud, Const(Cur(-2.5))), Cur(2.5), aftCurrency},
      {"DUD of a positive", Op<Arith>(ekDud, Const(Small(7))), Small(7), aftSmallInt},
      {"SQR keeps the type", Op<Arith>(ekSqr, Const(Int(-3))), Int(9), aftInteger},
      {"SQRT", Op<Arith>(ekSqrt, Const(Int(16))), Float(4), aftFloat},
      {"SQRT of a negative", Op<Arith>(ekSqrt, Const(Int(-1))), Null(bftFloat), aftFloat},
      {"LOG of zero", Op<Arith>(ekLog, Const(Int(0))), Null(bftFloat), aftFloat},
      {"EXP", Op<Arith>(ekExp, Const(Int(0))), Float(1), aftFloat},
      {"NULL argument", Op<Arith>(ekCeil, Const(Null(bftFloat))), Null(bftInteger), aftInteger},
      {"text read as a number", Op<Arith>(ekFloor, Const(Str("2.7"))), Int(2), aftInteger},
  };
  // EXPECT rather than ASSERT inside Check lets every row report, not just the first failing one.
  for (Case& c : cases) Check(c);
}

TEST(ExprNodeArithmetic, RandStaysBelowItsLimit) {
  // RAND(3) is drawn 200 times. Each value must lie in 0..2, and all three values must turn up at
  // least once.
  auto rand = Op<Arith>(ekRand, Const(Int(3)));
  bool seen[3] = {};
  for (int i = 0; i < 200; ++i) {
    const int32_t value = rand->GetValue().AsInteger();
    // The range is asserted before the value indexes seen, so an out-of-range draw stops the test
    // instead of writing past the array.
    ASSERT_TRUE(value >= 0 && value < 3) << value;
    seen[value] = true;
  }
  EXPECT_TRUE(seen[0] && seen[1] && seen[2]);
  // A limit of 0 gives 0 rather than an error.
  EXPECT_EQ(Op<Arith>(ekRand, Const(Int(0)))->GetValue().AsInteger(), 0);
}

TEST(ExprNodeArithmetic, ErrorsOfTheValueTypeAndUnknownKinds) {
  // Division by zero raises 30128.
  EXPECT_EQ(RaisedCode([] { Op<Arith>(ekDivide, Const(Int(1)), Const(Int(0)))->GetValue(); }), 30128);
  // Only that CEIL of 1e12 raises some error is checked, not which code.
  EXPECT_EQ(RaisedCode([] { Op<Arith>(ekCeil, Const(Float(1e12)))->GetValue(); }) != 0, true);
  // CONCAT handed to the arithmetic node is refused with 30121.
  EXPECT_EQ(RaisedCode([] { Op<Arith>(ekConcat, Const(Int(1)))->GetValue(); }), 30121);
  // A BLOB operand is refused already by GetDataType, with 30283, without evaluating anything.
  EXPECT_EQ(RaisedCode([] { Op<Arith>(ekAdd, Const(Int(1)), Const(TDUDVariant(bftBlob)))->GetDataType(); }),
            30283);
}

TEST(ExprNodeString, Functions) {
  // NULL operands are skipped, so NULL,1,NULL,2 gives "12". One wide operand makes the result
  // wide. UPPER and LOWER map non-ASCII letters in both widths. TRIM removes tabs and newlines as
  // well as spaces. SUBSTRING counts from 1: start 0 with length 2 covers positions 0 and 1, of
  // which only 1 exists, so it gives "a".
  Case cases[] = {
      {"concatenation", Op<StrFn>(ekConcat, Const(Str("x")), Const(Int(1)), Const(Str("y"))), Str("x1y"),
       aftString},
      {"NULL adds nothing",
       Op<StrFn>(ekConcat, Const(Null(bftString)), Const(Int(1)), Const(Null(bftInteger)), Const(Int(2))),
       Str("12"), aftString},
      {"wide concatenation", Op<StrFn>(ekConcat, Const(Str("a")), Const(WStr("Ω"))), WStr("aΩ"),
       aftWideString},
      {"UPPER", Op<StrFn>(ekUpper, Const(Str("café"))), Str("CAFÉ"), aftString},
      {"LOWER wide", Op<StrFn>(ekLower, Const(WStr("ΩMEGA"))), WStr("ωmega"), aftWideString},
      {"UPPER NULL", Op<StrFn>(ekUpper, Const(Null(bftString))), Null(bftString), aftString},
      {"TRIM", Op<StrFn>(ekTrim, Const(Str(" \t ab c \n"))), Str("ab c"), aftString},
      {"LTRIM", Op<StrFn>(ekLTrim, Const(Str("  ab "))), Str("ab "), aftString},
      {"RTRIM", Op<StrFn>(ekRTrim, Const(Str("  ab "))), Str("  ab"), aftString},
      {"TRIM to nothing", Op<StrFn>(ekTrim, Const(Str("   "))), Null(bftString), aftString},
      {"LENGTH", Op<StrFn>(ekLength, Const(Str("abc"))), Int(3), aftInteger},
      {"LENGTH of ''", Op<StrFn>(ekLength, Const(Str(""))), Int(0), aftInteger},
      {"LENGTH of a number", Op<StrFn>(ekLength, Const(Int(-12))), Int(3), aftInteger},
      {"POS", Op<StrFn>(ekPos, Const(Str("c")), Const(Str("abc"))), Int(3), aftInteger},
      {"POS absent", Op<StrFn>(ekPos, Const(Str("d")), Const(Str("abc"))), Int(0), aftInteger},
      {"POS mixed", Op<StrFn>(ekPos, Const(WStr("Ω")), Const(Str("abc"))), Int(0), aftInteger},
      {"POS mixed found", Op<StrFn>(ekPos, Const(Str("b")), Const(WStr("aΩb"))), Int(3), aftInteger},
      {"SUBSTRING", Op<StrFn>(ekSubstring, Const(Str("abcdef")), Const(Int(2)), Const(Int(3))), Str("bcd"),
       aftString},
      {"SUBSTRING FROM", Op<StrFn>(ekSubstring, Const(Str("abcdef")), Const(Int(3))), Str("cdef"), aftString},
      {"SUBSTRING past the end", Op<StrFn>(ekSubstring, Const(Str("abc")), Const(Int(2)), Const(Int(9))),
       Str("bc"), aftString},
      {"SUBSTRING from before the start",
       Op<StrFn>(ekSubstring, Const(Str("abc")), Const(Int(0)), Const(Int(2))), Str("a"), aftString},
      {"SUBSTRING beyond", Op<StrFn>(ekSubstring, Const(Str("abc")), Const(Int(5))), Null(bftString),
       aftString},
      {"SUBSTRING of NULL", Op<StrFn>(ekSubstring, Const(Null(bftString)), Const(Int(1))), Null(bftString),
       aftString},
  };
  for (Case& c : cases) Check(c);
  // An arithmetic kind (SUM) given to the string node raises 30131.
  EXPECT_EQ(RaisedCode([] { Op<StrFn>(ekSum, Const(Str("a")))->GetValue(); }), 30131);
}

TEST(ExprNodeString, DeclaredSizes) {
  // Builds a STRING constant of exactly `size` characters, so its declared size equals that
  // length.
  auto column = [](int32_t size) {
    TDUDVariant text(bftString);
    text.SetString(std::string(static_cast<size_t>(size), 'x'));
    return Const(text);
  };
  // CONCAT and string ADD both declare the sum of the sizes (3 + 4 = 7). UPPER keeps its operand's
  // 5. LENGTH and numeric results declare 0.
  EXPECT_EQ(Op<StrFn>(ekConcat, column(3), column(4))->GetDataSize(), 7);
  EXPECT_EQ(Op<Arith>(ekAdd, column(3), column(4))->GetDataSize(), 7);
  EXPECT_EQ(Op<StrFn>(ekUpper, column(5))->GetDataSize(), 5);
  EXPECT_EQ(Op<StrFn>(ekLength, column(5))->GetDataSize(), 0);
  EXPECT_EQ(Op<Arith>(ekMultiply, Const(Int(1)), Const(Int(2)))->GetDataSize(), 0);
}

TEST(ExprNodeCast, ConvertsAndCutsStrings) {
  // Type names are matched without regard to case ("char"). CHAR(3) cuts the text of 12345 to
  // "123". MONEY yields a CURRENCY NULL from an INTEGER NULL.
  Case cases[] = {
      {"CHAR(3)", std::make_unique<TDUDExprNodeCast>(Const(Int(12345)), "char", Const(Int(3))),
       Make(bftChar, &TDUDVariant::SetString, std::string_view("123")), aftChar},
      {"no size", std::make_unique<TDUDExprNodeCast>(Const(Int(12345)), "VARCHAR"), Str("12345"), aftString},
      {"to a number", std::make_unique<TDUDExprNodeCast>(Const(Str("42")), "INTEGER"), Int(42), aftInteger},
      {"to a date", std::make_unique<TDUDExprNodeCast>(Const(Str("2007-03-05")), "DATE"), Date(2007, 3, 5),
       aftDate},
      {"NULL", std::make_unique<TDUDExprNodeCast>(Const(Null(bftInteger)), "MONEY"), Null(bftCurrency),
       aftCurrency},
  };
  for (Case& c : cases) Check(c);
  EXPECT_EQ(TDUDExprNodeCast(Const(Int(1)), "STRING", Const(Int(3))).GetDataSize(), 3);
  // A STRING with no size declares 4096, and FLOAT declares 0.
  EXPECT_EQ(TDUDExprNodeCast(Const(Int(1)), "STRING").GetDataSize(), 4096);
  EXPECT_EQ(TDUDExprNodeCast(Const(Int(1)), "FLOAT").GetDataSize(), 0);
  // Each refused target type raises 30077 already in the constructor, and the message must name
  // the type.
  for (const char* refused : {"BLOB", "BYTES", "VARBYTES", "GRAPHIC", "GUID", "POINT"}) {
    std::string message;
    EXPECT_EQ(RaisedCode([&] { TDUDExprNodeCast(Const(Int(1)), refused); }, &message), 30077) << refused;
    EXPECT_NE(message.find(refused), std::string::npos) << message;
  }
}

// Turns WHEN/THEN value pairs into constant branches for the CASE builders.
std::vector<TDUDCaseBranch> Branches(std::vector<std::pair<TDUDVariant, TDUDVariant>> pairs) {
  std::vector<TDUDCaseBranch> branches;
  for (auto& [when, then] : pairs) branches.push_back({Const(when), Const(then)});
  return branches;
}

TEST(ExprNodeCase, SimpleSearchedAndCoalesce) {
  // Simple CASE matches "b" against "B", so the comparison ignores case. Without ELSE the result
  // is NULL typed after the INTEGER THEN values. A NULL selector matches a NULL WHEN. Searched
  // CASE skips NULL and false conditions and takes the first true one (3), not the later true one
  // (4).
  Case cases[] = {
      {"simple, second branch",
       TDUDExprNodeCase::Simple(Const(Str("b")), Branches({{Str("A"), Int(1)}, {Str("B"), Int(2)}}),
                                Const(Int(9))),
       Int(2), aftInteger},
      {"simple, ELSE",
       TDUDExprNodeCase::Simple(Const(Str("c")), Branches({{Str("a"), Int(1)}}), Const(Float(9.5))),
       Float(9.5), aftFloat},
      {"simple, no ELSE", TDUDExprNodeCase::Simple(Const(Str("c")), Branches({{Str("a"), Int(1)}})),
       Null(bftInteger), aftInteger},
      {"simple, NULL equals NULL",
       TDUDExprNodeCase::Simple(Const(Null(bftInteger)),
                                Branches({{Int(0), Str("zero")}, {Null(bftInteger), Str("none")}})),
       Str("none"), aftString},
      {"searched, first true",
       TDUDExprNodeCase::Searched(Branches({{Null(bftLogical), Int(1)},
                                            {Logical(false), Int(2)},
                                            {Logical(true), Int(3)},
                                            {Logical(true), Int(4)}})),
       Int(3), aftInteger},
      {"searched, ELSE", TDUDExprNodeCase::Searched(Branches({{Logical(false), Int(1)}}), Const(Int(7))),
       Int(7), aftInteger},
      {"COALESCE",
       TDUDExprNodeCase::Coalesce(MakeOperands(Const(Null(bftInteger)), Const(Int(2)), Const(Float(3)))),
       Int(2), aftFloat},
      {"COALESCE of NULLs",
       TDUDExprNodeCase::Coalesce(MakeOperands(Const(Null(bftInteger)), Const(Null(bftString)))),
       Null(bftString), aftString},
  };
  for (Case& c : cases) Check(c);
}

TEST(ExprNodeDate, ExtractToStringToDate) {
  // 2007-03-05 at 14:07:09 as a DATETIME, shared by the EXTRACT and TOSTRING cases.
  const TDUDVariant moment = Stamp(Day(2007, 3, 5), Ms(14, 7, 9));
  using Part = TDUDExtractPart;
  auto extract = [&](Part part, const TDUDVariant& value) {
    return std::make_unique<TDUDExprNodeDateFunction>(part, Const(value));
  };
  auto pattern = [](TDUDExprKind kind, const TDUDVariant& value, const char* text) {
    return std::make_unique<TDUDExprNodeDateFunction>(kind, Const(value), text);
  };
  // EXTRACT always gives a WORD, and text such as "2007-03-05" is read as a date first. TODATE
  // with "DD/MM/YY" reads "05/03/07" as DATE 2007-03-05. "01:30 PM" under "HH:NN AMPM" becomes
  // TIME 13:30 because the pattern has no date words. A date with a non-midnight time stays
  // DATETIME.
  Case cases[] = {
      {"YEAR", extract(Part::Year, moment), Word(2007), aftWord},
      {"MONTH", extract(Part::Month, moment), Word(3), aftWord},
      {"DAY", extract(Part::Day, Date(2007, 3, 5)), Word(5), aftWord},
      {"HOUR", extract(Part::Hour, moment), Word(14), aftWord},
      {"MINUTE", extract(Part::Minute, Time(14, 7, 9)), Word(7), aftWord},
      {"SECOND", extract(Part::Second, moment), Word(9), aftWord},
      {"YEAR of text", extract(Part::Year, Str("2007-03-05")), Word(2007), aftWord},
      {"NULL", extract(Part::Day, Null(bftDate)), Null(bftWord), aftWord},
      {"TOSTRING", pattern(ekToString, moment, "YYYY-MM-DD HH24:NN:SS"), Str("2007-03-05 14:07:09"),
       aftString},
      {"TOSTRING NULL", pattern(ekToString, Null(bftDate), "YYYY"), Null(bftString), aftString},
      {"TODATE date", pattern(ekToDate, Str("05/03/07"), "DD/MM/YY"), Date(2007, 3, 5), aftDate},
      {"TODATE time", pattern(ekToDate, Str("01:30 PM"), "HH:NN AMPM"), Time(13, 30, 0), aftTime},
      {"TODATE moment", pattern(ekToDate, Str("2007-03-05 14:07"), "YYYY-MM-DD HH24:NN"),
       Stamp(Day(2007, 3, 5), Ms(14, 7, 0)), aftDateTime},
      {"TODATE NULL", pattern(ekToDate, Null(bftString), "YYYY-MM-DD"), Null(bftDate), aftDate},
  };
  for (Case& c : cases) Check(c);
  // The declared size is the pattern's longest text: "YYYY-MM-DD" gives 10.
  EXPECT_EQ(pattern(ekToString, moment, "YYYY-MM-DD")->GetDataSize(), 10);
  // Hour 25 under HH24 fails while reading, with 30906.
  EXPECT_EQ(RaisedCode([&] { pattern(ekToDate, Str("25:00"), "HH24:NN")->GetValue(); }), 30906);
  // ROWNUM is not a date kind, so evaluating it raises 30130.
  EXPECT_EQ(RaisedCode([] { TDUDExprNodeDateFunction(ekRowNum).GetValue(); }), 30130);
}

TEST(ExprNodeDate, PresentMoment) {
  TDUDExprNodeDateFunction now(ekNow), today(ekCurrentDate), time(ekCurrentTime);
  // NOW is read before and after the other two, so CURRENT_DATE and CURRENT_TIME must fall between
  // the two readings.
  const DateTimeStamp before = now.GetValue().AsDateTime();
  const int32_t day = today.GetValue().AsDate();
  const int32_t ms = time.GetValue().AsTime();
  const DateTimeStamp after = now.GetValue().AsDateTime();
  EXPECT_TRUE(day == before.date || day == after.date);
  // When midnight passed between the readings, the dates differ and the time bound is skipped.
  EXPECT_TRUE(before.date != after.date || (ms >= before.time && ms <= after.time));
  // A lower bound on the clock catches a zero or unset date.
  EXPECT_GT(before.date, Day(2020, 1, 1));
  EXPECT_EQ(now.GetDataType(), aftDateTime);
  // CURRENT_DATE is checked by its value's base type, the others by their declared type.
  EXPECT_EQ(today.GetValue().DataType(), bftDate);
  EXPECT_EQ(time.GetDataType(), aftTime);
}

TEST(ExprNodeBlob, MimeToBin) {
  // A valid encoded text decodes to a STRING. A NULL input and text that fails to decode both give
  // NULL.
  TDUDExprNodeBlob node(Const(Str("WmF2cm8=")));
  EXPECT_TRUE(SameValue(node.GetValue(), Str("Zavro")));
  EXPECT_EQ(node.GetDataType(), aftString);
  EXPECT_TRUE(TDUDExprNodeBlob(Const(Null(bftString))).GetValue().IsNull());
  EXPECT_TRUE(TDUDExprNodeBlob(Const(Str("not base64!"))).GetValue().IsNull());
}

}  // namespace
}  // namespace dud::testing
