/*
 * Exercises TRepEvaluator through Prepare and Value using tables of expressions and expected
 * results, which cover operators, grouping, errors and library functions. Each test runs under the
 * nl_BE engine locale, which it sets and then restores. A derived fixture builds the in-memory
 * dataset "Lyn" with one field of each kind, plus an environment of entries. It then checks field
 * reading, aggregate steps over every record, Reset, and the order in which names resolve.
 */
#include "report/evaluator.h"

#include <gtest/gtest.h>

#include "platform/db/memory_rows_dataset.h"
#include "platform/db/value_text.h"
#include "platform/os/locale.h"
#include "report/evaluator_environment.h"

namespace rep {
namespace {

// Shorthand that builds an error result, so a case's expected value can be written as
// Error("...").
TRepEvResult Error(const std::string& message) { return TRepEvResult::Error(message); }

// Results print with the Belgian decimal comma.
class RepEvaluator : public ::testing::Test {
 protected:
  // The engine locale is saved and switched to nl_BE so numbers print with a decimal comma;
  // TearDown restores it so later tests see the locale they started with.
  void SetUp() override {
    savedLocale_ = os::EngineLocale().Name();
    os::SetEngineLocale("nl_BE");
  }
  void TearDown() override { os::SetEngineLocale(savedLocale_); }

  // A fresh evaluator built without datasets, prepared and evaluated once.
  static TRepEvResult Evaluate(const std::string& expression) {
    TRepEvaluator evaluator;
    evaluator.Prepare(expression);
    return evaluator.Value();
  }

 private:
  std::string savedLocale_;
};

struct Case {
  const char* expression;
  TRepEvResult result;
};

// Each case gets its own evaluator. A failure prints the expression together with the result's
// kind and its text or error message; the message is used for errors because Text() raises on an
// error result.
void ExpectResults(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    TRepEvaluator evaluator;
    evaluator.Prepare(c.expression);
    const TRepEvResult result = evaluator.Value();
    EXPECT_EQ(result, c.result) << c.expression << " gave kind " << static_cast<int>(result.Kind()) << ": "
                                << (result.IsError() ? result.ErrorMessage() : result.Text());
  }
}

TEST_F(RepEvaluator, OperatorsPrecedenceAndTypeMixing) {
  // '-' and '/' read their right side mirrored: "10 - 2 + 3" is 10 - (2 - 3) = 11, and "8 / 2 * 2"
  // is 8 / (2 / 2) = 8. On integers, and and or work bit by bit: 6 and 3 is 2, and 6 or 3 is 7.
  // COPY('a - b + c', 3, 5) takes characters 3 to 7, "- b +", and the operators inside the quotes
  // split nothing.
  ExpectResults({
      {"7 / 2", 3.5},
      {"1 + 2.5", 3.5},
      {"'A' + 1", "A1"},
      {"10 - 2 + 3", 11},
      {"10 - 2 - 3", 5},
      {"8 / 2 * 2", 8.0},
      {"8 / 2 / 2", 2.0},
      {"2 + 3 * 4", 14},
      {"(2 + 3) * 4", 20},
      {"10 - 2 * 3 + 1", 5},
      {"10 - 2 + 3 - 4", 7},
      // A leading minus negates; it is no operator of the expression around it.
      {"-3 + 5", 2},
      {"5 - -3 + 1", 9},
      {"2 * -2.5", -5.0},
      {"+4", 4},
      {"2.5E+2", 250.0},
      {"3000000000", 3000000000.0},  // too large for 32 bits
      {"2147483647 + 1", 2147483648.0},
      {"1 < 2", true},
      {"2 <= 1", false},
      {"3 <> 3.0", false},
      {"'abc' < 'abd'", true},
      {"'B' > 'a'", false},  // byte by byte
      {"'1' = 1", true},     // a string and a number compare as texts
      {"'ab' = 'ab '", false},
      {"TRUE = TRUE", true},
      {"1 + 1 > 1", true},
      {"6 and 3", 2},
      {"6 or 3", 7},
      {"TRUE and FALSE", false},
      {"FALSE OR TRUE", true},
      {"not (1 = 1)", false},
      {"NOT FALSE", true},
      {"'a + b - c'", "a + b - c"},
      {"'a' + 'b - c' + 'd'", "ab - cd"},
      {"'x' + COPY('a - b + c', 3, 5)", "x- b +"},
      {"", " "},
  });
}

TEST_F(RepEvaluator, OperatorErrors) {
  // Messages name the operator and the kind it rejects; or on a float fails, while or on integers
  // works bit by bit in the test above.
  ExpectResults({
      {"1 / 0", Error("Cannot divide by 0")},
      {"1.5 / 0", Error("Cannot divide by 0")},
      {"TRUE < FALSE", Error("Operator < is not compatible with boolean expressions")},
      {"1.5 or 2", Error("Operator OR is not compatible with numeric expressions")},
      {"'a' and 'b'", Error("Operator AND is not compatible with string expressions")},
      {"'a' - 'b'", Error("Cannot subtract string expressions")},
      {"'a' * 2", Error("Cannot multiply string expressions")},
      {"TRUE + TRUE", Error("Cannot add boolean expressions")},
      {"TRUE / TRUE", Error("Cannot divide boolean expressions")},
      {"not 1", Error("Invalid use of NOT")},
      // The left error wins.
      {"(1 / 0) + FOO", Error("Cannot divide by 0")},
      {"FOO + (1 / 0)", Error("Unknown function : FOO")},
      // Only the first '=' splits; its right side "1 = 1" is then read as a number.
      {"1 = 1 = 1", Error("Illegal character in numeric contant \"1 = 1\"")},
  });
}

TEST_F(RepEvaluator, TextThatCannotBeReadPreparesAndEvaluatesToAnError) {
  // Each unreadable text still prepares, and its error element surfaces only at Value. "# + 1"
  // splits at '+', and the lone '#' factor gives the general expression error.
  ExpectResults({
      {"FOO(1)", Error("Unknown function : FOO")},
      {"Bar", Error("Unknown function : Bar")},
      {"'abc", Error("Missing '")},
      {"(1 + 2", Error("Missing )")},
      {"SUM(1", Error("Missing )")},
      {"[Naam", Error("Missing ]")},
      {"# + 1", Error("Error in expression : #")},
      {"12a", Error("Illegal character in numeric contant \"12a\"")},
      {"1.2.3", Error("Illegal character in numeric contant \"1.2.3\"")},
      {"10-2", Error("Illegal character in numeric contant \"10-2\"")},  // no blanks: no operator
      // A factor beginning with n, o, t is a negation.
      {"NOTA", Error("Unknown function : A")},
  });
  // Nesting beyond reason gives an error, not a crash.
  const std::string deep = std::string(5000, '(') + "1" + std::string(5000, ')');
  // 5000 nested pairs go far past the depth limit, since each pair costs the parser several
  // levels.
  EXPECT_EQ(Evaluate(deep), Error("Expression too complex"));
  std::string chain = "1";
  // A chain of 5000 additions recurses once per operator on its right side, so it reaches the
  // limit too.
  for (int i = 0; i < 5000; ++i) chain += " + 1";
  EXPECT_EQ(Evaluate(chain), Error("Expression too complex"));
}

TEST_F(RepEvaluator, Functions) {
  // DIV(-7, 2) gives -3, so the quotient is cut toward zero, while DIV(7.6, 2) rounds 7.6 to 8
  // first and gives 4. STR and FORMATNUMERIC follow the nl_BE separators: 1.5 prints as 1,5, and
  // the mask '#,##0.00' turns 1234.5 into 1.234,50. COPY counts characters from 1; a start of 0
  // acts like 1, and a length past the end is cut off.
  ExpectResults({
      {"DIV(7, 2)", 3},
      {"DIV(-7, 2)", -3},
      {"DIV(7.6, 2)", 4},  // floats are rounded first
      {"DIV(1, 0)", Error("Division by Zero")},
      {"DIV(1)", Error("Wrong arguments for DIV")},
      {"DIV('a', 1)", Error("Wrong arguments for DIV")},
      {"TYPEOF(1.5)", "FLOAT"},
      {"TYPEOF('x')", "STRING"},
      {"TYPEOF(1)", "INTEGER"},
      {"TYPEOF(1 < 2)", "BOOLEAN"},
      {"TYPEOF(1 / 0)", "ERROR"},
      {"TYPEOF()", Error("Wrong arguments for TypeOf")},
      {"IF(1 < 2, 'ja', 'nee')", "ja"},
      {"IF(FALSE, 1, 2.5)", 2.5},
      {"IF(1, 2, 3)", Error("Wrong arguments for IF")},
      {"IF(TRUE, 1)", Error("Wrong arguments for IF")},
      {"STR(1.5)", "1,5"},
      {"STR(42) + '!'", "42!"},
      {"STR(TRUE)", "True"},
      {"STR('a')", Error("Conversion error")},
      {"STR(1 / 0)", Error("Conversion error")},
      {"UPPER('caf\xC3\xA9')", "CAF\xC3\x89"},
      {"LOWER('ABC')", "abc"},
      {"PRETTY('\xC3\xA9" "COLE')", "\xC3\x89" "cole"},
      {"UPPER()", Error("Missing argument for UPPER")},
      {"LOWER('a', 'b')", Error("Missing argument for LOWER")},
      {"PRETTY(1 / 0)", Error("Cannot divide by 0")},
      {"COPY('abcdef', 2, 3)", "bcd"},
      {"COPY('abcdef', 0, 2)", "ab"},
      {"COPY('h\xC3\xA9llo', 2, 2)", "\xC3\xA9l"},  // characters, not bytes
      {"COPY('abc', 5, 2)", ""},
      {"COPY('abc', 2, 99)", "bc"},
      {"COPY('abc', 1)", Error("Wrong arguments for COPY")},
      {"INT(-2.7)", -2},
      {"INT(5)", 5},
      {"INT(1E12)", 1e12},  // the whole part beyond 32 bits stays a float
      {"INT('a')", Error("Wrong arguments for INT")},
      {"FRAC(2.25)", 0.25},
      {"FRAC(3)", 0.0},
      {"FRAC()", Error("Wrong arguments for FRAC")},
      {"SQRT(16)", 4.0},
      {"SQRT(-1)", Error("Invalid argument to SQRT function")},
      {"SQRT('x')", Error("Invalid argument to SQRT function")},
      {"FORMATNUMERIC('#,##0.00', 1234.5)", "1.234,50"},
      {"FORMATNUMERIC('0.00', 'x')", Error("Invalid format or value specified")},
      {"TRUE(1)", Error("Too many arguments")},
      {"FALSE", false},
      {"true", true},  // library names ignore case
      {"COUNT(1)", Error("COUNT - Too many arguments")},
      {"TIME(1)", Error("Too many arguments")},
      {"IF(COPY('a,b', 2, 1) = ',', 'komma', 'geen')", "komma"},  // a quoted comma splits nothing
  });
  // The date depends on the day of the run, so its text is parsed and formatted again; equality
  // shows it is a valid date already in DateText form.
  EXPECT_EQ(Evaluate("DATE"), TRepEvResult(db::DateText(db::ParseDateText(Evaluate("DATE").AsString()).value())));
  // TIME without arguments gives a string.
  EXPECT_EQ(Evaluate("TYPEOF(TIME)"), TRepEvResult("STRING"));
}

TEST_F(RepEvaluator, ResultTextsAndTheirLimits) {
  // Text() for each kind under nl_BE: integers plain, floats with a decimal comma and at most 15
  // significant digits (1/3 gives 0,333333333333333), and booleans as True and False.
  EXPECT_EQ(TRepEvResult(42).Text(), "42");
  EXPECT_EQ(TRepEvResult(-1.25).Text(), "-1,25");
  EXPECT_EQ(TRepEvResult(1.0 / 3).Text(), "0,333333333333333");  // 15 significant digits
  EXPECT_EQ(TRepEvResult(true).Text(), "True");
  EXPECT_EQ(TRepEvResult(false).Text(), "False");
  try {
    (void)Evaluate("1 / 0").Text();
    FAIL() << "the text of an error result raises";
  } catch (const ERepEvaluatorError& error) {
    EXPECT_STREQ(error.what(), "Error in expression : Cannot divide by 0");
  }

  // Strings hold at most 255 characters, also after +, and are never cut inside a character.
  const std::string a200(200, 'a');
  const std::string e100 = [] {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "\xC3\xA9";
    return text;
  }();
  // 200 ASCII letters plus 100 two-byte characters join to 300 characters. The 255-character cap
  // keeps 55 of the two-byte characters, which is 110 bytes, and never splits one.
  const TRepEvResult joined = Evaluate("'" + a200 + "' + '" + e100 + "'");
  EXPECT_EQ(joined.AsString(), a200 + e100.substr(0, 55 * 2));
  // The cap also holds for a string result built directly and for an error message; both are
  // counted here in bytes of single-byte characters.
  EXPECT_EQ(TRepEvResult(std::string(300, 'x')).AsString().size(), 255u);
  EXPECT_EQ(TRepEvResult::Error(std::string(300, 'x')).ErrorMessage().size(), 255u);
}

TEST_F(RepEvaluator, AnEvaluatorNeverPreparedRaises) {
  TRepEvaluator evaluator;
  // Before Prepare an evaluator is not an aggregate, Value raises "Evaluator not prepared", and
  // AggregateStep raises too.
  EXPECT_FALSE(evaluator.IsAggregate());
  try {
    evaluator.Value();
    FAIL() << "Value before Prepare raises";
  } catch (const ERepEvaluatorError& error) {
    EXPECT_STREQ(error.what(), "Evaluator not prepared");
  }
  EXPECT_THROW(evaluator.AggregateStep(), ERepEvaluatorError);
  // Preparing again replaces the earlier expression.
  evaluator.Prepare("SUM(1)");
  EXPECT_TRUE(evaluator.IsAggregate());
  // Preparing a plain expression after an aggregate one clears IsAggregate, and Value then gives
  // the new expression's result.
  evaluator.Prepare("1 + 1");
  EXPECT_FALSE(evaluator.IsAggregate());
  EXPECT_EQ(evaluator.Value(), TRepEvResult(2));
}

// Order lines in memory: the dataset component "Lyn" with a field of each kind the evaluator reads.
class RepEvaluatorOverData : public RepEvaluator {
 protected:
  // Field definitions are added before any row, and their order is the order of the values in each
  // appended row.
  RepEvaluatorOverData() {
    lines.SetName("Lyn");
    lines.FieldDefs().Add("NAAM", db::ftString, 20);
    lines.FieldDefs().Add("AANTAL", db::ftInteger);
    lines.FieldDefs().Add("PRIJS", db::ftFloat);
    lines.FieldDefs().Add("BETAALD", db::ftBoolean);
    lines.FieldDefs().Add("DATUM", db::ftDate);
    lines.FieldDefs().Add("NOTA", db::ftString, 20);
    lines.FieldDefs().Add("FOTO", db::ftBytes, 4);
    lines.FieldDefs().Add("TOTAAL", db::ftCurrency);
  }

  void Add(const std::string& name, int32_t count, double price) {
    // The values follow the field order. BETAALD is true only when the count exceeds 1, DATUM is
    // always DateTime{45000}, and TOTAAL is count * price, so a row of 2 at 2.5 gives 5.0.
    lines.AppendRow({name, count, price, count > 1, db::DateTime{45000}, std::string("n"), db::Bytes{1, 2, 3, 4},
                     db::Currency{count * price}});
  }

  std::unique_ptr<TRepEvaluator> Prepared(const std::string& expression) {
    // Each prepared evaluator sees the one dataset and the fixture's environment, which the
    // EnvironmentEntries test fills.
    auto evaluator = std::make_unique<TRepEvaluator>(std::vector<db::TDataSet*>{&lines}, &functions);
    evaluator->Prepare(expression);
    return evaluator;
  }

  // Takes one aggregate step at every record.
  void StepOverAll(TRepEvaluator& evaluator) {
    // First, Eof and Next visit the rows in order; each test calls this after Open.
    for (lines.First(); !lines.Eof(); lines.Next()) evaluator.AggregateStep();
  }

  db::TMemoryRowsDataSet lines;
  TRepEvEnvironment functions;
};

TEST_F(RepEvaluatorOverData, FieldsReadTheCurrentRecordInTheirKind) {
  Add("Koffie", 2, 2.5);
  lines.Open();
  // One row, Koffie, 2 at 2.5: AANTAL * PRIJS is 5.0, and a dotted name and its lower-case form
  // both reach NAAM. TOTAAL reads as a float and DATUM as its date text. NOTA without brackets is
  // read as NOT A, while [NOTA] reaches the field.
  const std::vector<Case> cases = {
      {"AANTAL * PRIJS", 5.0},
      {"Lyn.NAAM + '!'", "Koffie!"},
      {"lyn.naam", "Koffie"},
      {"[AANTAL] + 1", 3},
      {"BETAALD", true},
      {"TOTAAL", 5.0},
      {"DATUM", db::DateText(45000)},
      {"[NOTA]", "n"},
      {"NOTA", Error("Unknown function : A")},  // read as NOT A
      {"FOTO", Error("Field FOTO is of unknown type")},
      {"Andere.NAAM", Error("Unknown function : Andere.NAAM")},
  };
  for (const Case& c : cases) EXPECT_EQ(Prepared(c.expression)->Value(), c.result) << c.expression;

  // Without datasets only the environments are searched.
  TRepEvaluator withoutData;
  // A default evaluator has no datasets, so a field name falls through to the environments and
  // ends in the unknown-function error.
  withoutData.Prepare("AANTAL");
  EXPECT_EQ(withoutData.Value(), Error("Unknown function : AANTAL"));
}

TEST_F(RepEvaluatorOverData, AggregatesGatherOverTheStepsUntilReset) {
  Add("Koffie", 2, 2.5);
  Add("Thee", 1, 2.0);
  Add("Bier", 3, 3.25);
  lines.Open();
  // Rows Koffie 2 at 2.5, Thee 1 at 2.0 and Bier 3 at 3.25: AANTAL sums to 6, PRIJS to 7.75, and
  // AANTAL * PRIJS gives 5.0 + 2.0 + 9.75. In the two IF cases the first record gives MAX a number
  // and MIN a string, and the later records mix in the other kind.
  const std::vector<Case> cases = {
      {"SUM(AANTAL)", 6},
      {"SUM(PRIJS)", 7.75},
      {"SUM(AANTAL * PRIJS) + 1", 5.0 + 2.0 + 9.75 + 1},
      {"COUNT", 3},
      {"AVERAGE(AANTAL)", 2.0},
      {"MAX(PRIJS)", 3.25},
      {"MIN(NAAM)", "Bier"},
      {"MAX(NAAM)", "Thee"},
      {"MAX(BETAALD)", true},
      {"MIN(BETAALD)", false},
      {"SUM(NAAM)", Error("Wrong arguments for SUM")},
      {"SUM(1 / 0)", Error("Cannot divide by 0")},
      {"MAX(IF(AANTAL > 1, AANTAL, NAAM))", Error("Wrong arguments for MAX")},
      {"MIN(IF(AANTAL > 1, NAAM, AANTAL))", "1"},  // compared as the held string
  };
  for (const Case& c : cases) {
    const auto evaluator = Prepared(c.expression);
    EXPECT_TRUE(evaluator->IsAggregate()) << c.expression;
    // One AggregateStep per record, after which Value reads what was gathered.
    StepOverAll(*evaluator);
    EXPECT_EQ(evaluator->Value(), c.result) << c.expression;
    EXPECT_EQ(evaluator->Value(), c.result) << c.expression << ": an ordinary evaluation takes nothing in";
  }

  // Before any step, and after a reset.
  const std::vector<Case> empty = {
      {"SUM(AANTAL)", 0}, {"COUNT", 0}, {"AVERAGE(PRIJS)", 0.0}, {"MAX(PRIJS)", 0}, {"MIN(NAAM)", 0}};
  // Each case is checked before any step and again after stepping over all rows and calling Reset,
  // so Reset returns to the value of a never-stepped evaluator.
  for (const Case& c : empty) {
    const auto evaluator = Prepared(c.expression);
    EXPECT_EQ(evaluator->Value(), c.result) << c.expression;
    StepOverAll(*evaluator);
    evaluator->Reset();
    EXPECT_EQ(evaluator->Value(), c.result) << c.expression;
  }
}

TEST_F(RepEvaluatorOverData, ASumTakesInBothNumberKindsWithoutLoss) {
  Add("a", 1, 0);
  Add("b", 2147483647, 0);
  lines.Open();
  const auto sum = Prepared("SUM(AANTAL)");
  StepOverAll(*sum);
  // 1 + 2147483647 is one past the 32-bit maximum, so the sum carries on as the float 2147483648.
  EXPECT_EQ(sum->Value(), TRepEvResult(2147483648.0));  // past 32 bits it goes on as a float

  const auto mixed = Prepared("SUM(IF(AANTAL = 1, 1, 0.5))");
  StepOverAll(*mixed);
  // Row a gives 1 and row b gives 0.5, so an integer and a float add up to 1.5.
  EXPECT_EQ(mixed->Value(), TRepEvResult(1.5));
}

TEST_F(RepEvaluatorOverData, EnvironmentEntries) {
  // BTW holds a value, while Dubbel, Kring and Veld hold expressions. Kring names itself, and Veld
  // reads the field NAAM through the datasets given to the environment.
  functions.SetValue("BTW", 21);
  functions.SetExpression("Dubbel", "btw * 2");
  functions.SetExpression("Kring", "KRING + 1");
  functions.SetExpression("Veld", "COPY(NAAM, 1, 3)");
  functions.SetDataSets({&lines});
  Add("Koffie", 2, 2.5);
  lines.Open();
  // Entry names ignore case here: DUBBEL finds Dubbel, whose btw finds BTW, so 21 * 2 + 1 = 43.
  EXPECT_EQ(Prepared("DUBBEL + 1")->Value(), TRepEvResult(43));
  EXPECT_EQ(Prepared("Kring")->Value(), Error("Recursive calls not allowed"));
  EXPECT_EQ(Prepared("Veld")->Value(), TRepEvResult("Kof"));
  // A field comes before an entry of the same name.
  functions.SetValue("NAAM", "entry");
  EXPECT_EQ(Prepared("NAAM")->Value(), TRepEvResult("Koffie"));
  functions.SetValue("BTW", 6);
  // Dubbel is prepared again after BTW changes to 6, giving 12.
  EXPECT_EQ(Prepared("Dubbel")->Value(), TRepEvResult(12));

  // The global environment comes last.
  EXPECT_EQ(Prepared("AppStartDate")->Value().Kind(), TRepEvKind::String);
  // The global AppStartDate is a string that parses as a date; its value depends on the run.
  EXPECT_TRUE(db::ParseDateText(Prepared("AppStartDate")->Value().AsString()).has_value());
  EXPECT_EQ(Prepared("TYPEOF(APPNAME)")->Value(), TRepEvResult("STRING"));
  functions.SetValue("AppName", "Zavro");
  // An AppName entry in the fixture's environment shadows the global one.
  EXPECT_EQ(Prepared("AppName")->Value(), TRepEvResult("Zavro"));

  functions.AddBuiltIn("PAGENUMBER", 3);
  // A built-in entry cannot be removed; the lower-case name still finds it, and the removal throws
  // std::invalid_argument.
  EXPECT_THROW(functions.Remove("pagenumber"), std::invalid_argument);
  functions.Remove("Dubbel");
  // After removal the name resolves to nothing.
  EXPECT_EQ(Prepared("Dubbel")->Value(), Error("Unknown function : Dubbel"));
}

}  // namespace
}  // namespace rep
