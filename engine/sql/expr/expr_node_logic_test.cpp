/*
 * Tests the comparison, boolean, IN, BETWEEN and LIKE nodes under three-valued logic, where Truth
 * reads a node's result as true, false or empty for NULL. The comparison tables contrast the two
 * NULL modes chosen by the constructor's last flag and the options set later by SetOptions. LIKE
 * is checked three ways: hand-picked cases paired with NOT LIKE, an exhaustive run of short texts
 * against a plain recursive statement of the rule, and long patterns that must still get an
 * answer. The last test binds a comparison to a one-column source and checks what Prepare does to
 * a wide constant.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "engine/sql/expr/expr_like.h"
#include "engine/sql/expr/expr_node_boolean.h"
#include "engine/sql/expr/expr_node_comparison.h"
#include "engine/sql/testing/expr_builders.h"

namespace dud::testing {
namespace {

using Bool = TDUDExprNodeBoolean;
// The empty optional stands for SQL NULL in expected truth values.
const std::optional<bool> kNull = std::nullopt;

// Maps an expected truth value to the LOGICAL constant that feeds the boolean nodes, with an empty
// optional becoming a LOGICAL NULL.
TDUDVariant Truth3(std::optional<bool> value) {
  return value ? Logical(*value) : Null(bftLogical);
}

// The `ordering` flag selects the NULL mode: false makes NULL match nothing, true treats NULL as
// the lowest value, equal to NULL.
TDUDExprNodePtr Compare(TDUDExprKind kind, TDUDVariant left, TDUDVariant right, bool ordering) {
  return std::make_unique<TDUDExprNodeComparison>(kind, Const(std::move(left)), Const(std::move(right)),
                                                  ordering);
}

TEST(ExprNodeComparison, NullRulesOfTheTwoModes) {
  // With ordering off, even NULL = NULL and NULL <> 5 are false. With it on, NULL <> "x" and NULL
  // < "b" are true, and 3 > NULL holds. Comparison is case-sensitive by default ("abc" <> "ABC"),
  // and under ordering a DATE equals its ISO text.
  struct Case {
    TDUDExprKind kind;
    TDUDVariant left, right;
    bool ordering;
    bool expected;
  } cases[] = {
      // A column against a number: NULL matches nothing.
      {ekEqual, Null(bftInteger), Int(5), false, false},
      {ekNotEqual, Null(bftInteger), Int(5), false, false},
      {ekLess, Null(bftInteger), Int(5), false, false},
      {ekEqual, Null(bftInteger), Null(bftInteger), false, false},
      // Against a string or NULL constant: NULL is the lowest value and equals NULL.
      {ekNotEqual, Null(bftString), Str("x"), true, true},
      {ekEqual, Null(bftString), Str("x"), true, false},
      {ekLess, Null(bftString), Str("b"), true, true},
      {ekEqual, Null(bftInteger), Null(bftInteger), true, true},
      {ekGreater, Int(3), Null(bftInteger), true, true},
      {ekLess, Int(3), Null(bftInteger), true, false},
      // Values.
      {ekGreaterOrEqual, Int(5), Int(5), false, true},
      {ekLessOrEqual, Int(6), Int(5), false, false},
      {ekGreater, Cur(1.5), Int(1), false, true},
      {ekEqual, Str("abc"), Str("ABC"), false, false},
      {ekEqual, Date(2007, 3, 5), Str("2007-03-05"), true, true},
  };
  for (const Case& c : cases) {
    auto node = Compare(c.kind, c.left, c.right, c.ordering);
    EXPECT_EQ(Truth(*node), c.expected) << ExprKindName(c.kind) << " ordering " << c.ordering << " "
                                        << (c.left.IsNull() ? "NULL" : c.left.AsString());
  }
}

TEST(ExprNodeComparison, OptionsOfTheOwningExpression) {
  // "abcdef" = "ABC" becomes true only with both options set. Ignoring case alone (true, false) is
  // not enough while the lengths differ.
  auto node = Compare(ekEqual, Str("abcdef"), Str("ABC"), false);
  EXPECT_EQ(Truth(*node), false);
  node->SetOptions(true, false);
  EXPECT_EQ(Truth(*node), false);
  node->SetOptions(true, true);
  EXPECT_EQ(Truth(*node), true);
}

TEST(ExprNodeComparison, UnknownKindIsRefused) {
  // AND is not a comparison kind; evaluating it raises 30117 with the operator named in the
  // message.
  auto node = Compare(ekAnd, Int(1), Int(1), false);
  std::string message;
  EXPECT_EQ(RaisedCode([&] { node->GetValue(); }, &message), 30117);
  EXPECT_NE(message.find("Unknown operator: 'AND'"), std::string::npos) << message;
}

TEST(ExprNodeBoolean, ThreeValuedLogic) {
  struct Case {
    TDUDExprKind kind;
    std::vector<std::optional<bool>> operands;
    std::optional<bool> expected;
  } cases[] = {
      {ekNot, {kNull}, kNull},        {ekNot, {true}, false},        {ekAnd, {kNull, false}, false},
      {ekAnd, {false, kNull}, false}, {ekAnd, {kNull, true}, kNull}, {ekAnd, {true, true, true}, true},
      {ekOr, {kNull, true}, true},    {ekOr, {kNull, false}, kNull}, {ekOr, {false, false}, false},
      {ekIsNull, {kNull}, true},      {ekIsNull, {false}, false},    {ekIsNotNull, {kNull}, false},
  };
  for (const Case& c : cases) {
    TDUDExprNodes operands;
    for (auto value : c.operands) operands.push_back(Const(Truth3(value)));
    Bool node(c.kind, std::move(operands));
    EXPECT_EQ(Truth(node), c.expected) << ExprKindName(c.kind) << " case " << (&c - cases);
  }
}

TEST(ExprNodeBoolean, InListsAndBetween) {
  struct Case {
    TDUDExprKind kind;
    std::vector<TDUDVariant> operands;
    std::optional<bool> expected;
  } cases[] = {
      {ekIn, {Int(2), Int(1), Null(bftInteger)}, false},
      {ekIn, {Null(bftInteger), Int(1), Null(bftInteger)}, kNull},
      {ekIn, {Int(1), Null(bftInteger), Int(1)}, true},
      {ekIn, {Str("a"), Str("A")}, true},
      {ekNotIn, {Str("a"), Str("A")}, false},
      {ekNotIn, {Null(bftString), Str("A")}, kNull},
      {ekNotIn, {Int(3), Int(1), Int(2)}, true},
      {ekBetween, {Str("b"), Str("A"), Str("C")}, true},
      {ekBetween, {Int(5), Int(5), Int(5)}, true},
      {ekBetween, {Int(6), Int(1), Int(5)}, false},
      {ekBetween, {Int(3), Null(bftInteger), Int(5)}, kNull},
      {ekNotBetween, {Int(6), Int(1), Int(5)}, true},
      {ekNotBetween, {Null(bftInteger), Int(1), Int(5)}, kNull},
  };
  for (const Case& c : cases) {
    TDUDExprNodes operands;
    for (const TDUDVariant& value : c.operands) operands.push_back(Const(value));
    Bool node(c.kind, std::move(operands));
    EXPECT_EQ(Truth(node), c.expected) << ExprKindName(c.kind) << " case " << (&c - cases);
  }
}

TEST(ExprNodeBoolean, Like) {
  struct Case {
    TDUDVariant text, pattern;
    bool caseInsensitive;
    std::optional<bool> expected;
  } cases[] = {
      {Str("abc"), Str("a%"), false, true},        {Str("abc"), Str("_b_"), false, true},
      {Str("abc"), Str("%"), false, true},         {Str("ABC"), Str("a%"), false, false},
      {Str("ABC"), Str("a%"), true, true},         {Str("abc"), Str("abc%%"), false, false},
      {Str("abc"), Str("abc%"), false, true},      {Str("abc"), Str("a%c"), false, true},
      {Str("ac"), Str("a%c"), false, true},        {Str("abcbc"), Str("a%bc"), false, true},
      {Str("abd"), Str("a%c"), false, false},      {Str("abc"), Str("ab"), false, false},
      {Str("ab"), Str("abc"), false, false},       {Str("abc"), Str("__"), false, false},
      {Str("a%c"), Str("a%c"), false, true},       {Str("Ärger"), Str("ä%"), true, true},
      {WStr("Ω-tje"), WStr("ω%"), true, true},     {WStr("Ω-tje"), Str("_-%e"), false, true},
      {Int(12345), Str("12%"), false, true},       {Null(bftString), Str("%"), false, kNull},
      {Str("abc"), Null(bftString), false, kNull},
  };
  for (const Case& c : cases) {
    Bool like(ekLike, MakeOperands(Const(c.text), Const(c.pattern)));
    like.SetOptions(c.caseInsensitive, false);
    EXPECT_EQ(Truth(like), c.expected)
        << c.text.AsString() << " LIKE " << (c.pattern.IsNull() ? "NULL" : c.pattern.AsString());
    Bool notLike(ekNotLike, MakeOperands(Const(c.text), Const(c.pattern)));
    notLike.SetOptions(c.caseInsensitive, false);
    // NOT LIKE must give the negation of LIKE, and NULL must stay NULL.
    EXPECT_EQ(Truth(notLike), c.expected ? std::optional<bool>(!*c.expected) : kNull);
  }
}

// The rule of LIKE stated plainly (every length a '%' may take, leaving the text at least one
// character unless it ends the pattern), against the matcher on every text of up to six letters a
// and b and every pattern of up to five characters of a, b, '%' and '_'.
bool LikeByTheRule(std::string_view text, std::string_view pattern) {
  // A lone '%' matches any text, the empty one included.
  if (pattern == "%") return true;
  // Once the text is used up only an empty pattern matches, so "abc%%" against "abc" ends here
  // with "%%" left over and fails.
  if (text.empty()) return pattern.empty();
  if (pattern.empty()) return false;
  if (pattern[0] == '%') {
    // `skip` stops one short of the text's size, so a '%' that is not last always leaves at least
    // one character to the rest of the pattern.
    for (size_t skip = 0; skip < text.size(); ++skip)
      if (LikeByTheRule(text.substr(skip), pattern.substr(1))) return true;
    return false;
  }
  return (pattern[0] == '_' || pattern[0] == text[0]) && LikeByTheRule(text.substr(1), pattern.substr(1));
}

std::vector<std::string> AllWords(std::string_view letters, size_t longest) {
  // Grows breadth first from the empty word, appending each letter to every word still shorter
  // than `longest`. Indexing rather than a range loop is needed because push_back reallocates the
  // vector it walks. "ab" up to 6 gives 127 words, and "ab%_" up to 5 gives 1365.
  std::vector<std::string> words{""};
  for (size_t i = 0; i < words.size(); ++i)
    if (words[i].size() < longest)
      for (char c : letters) words.push_back(words[i] + c);
  return words;
}

TEST(ExprNodeBoolean, LikeFollowsItsRuleOnEveryShortText) {
  const std::vector<std::string> texts = AllWords("ab", 6);
  // That makes 1365 × 127 = 173,355 pairs. ASSERT stops at the first disagreement, so the output
  // names a single text and pattern.
  for (const std::string& pattern : AllWords("ab%_", 5))
    for (const std::string& text : texts)
      ASSERT_EQ(LikeMatchesAnsi(text, pattern, false), LikeByTheRule(text, pattern))
          << text << " LIKE " << pattern;
}

// Patterns made to backtrack: each '%' retried at every place used to multiply the work per '%'.
TEST(ExprNodeBoolean, LikeAnswersHostilePatterns) {
  std::string manyStars;
  // Forty "%a" pairs followed by "%b" against 5000 'a's. With no 'b' the answer is false; with a
  // trailing 'b' it is true.
  for (int i = 0; i < 40; ++i) manyStars += "%a";
  EXPECT_FALSE(LikeMatchesAnsi(std::string(40, 'a'), "%a%a%a%a%a%b", false));
  EXPECT_FALSE(LikeMatchesAnsi(std::string(5000, 'a'), manyStars + "%b", true));
  EXPECT_TRUE(LikeMatchesAnsi(std::string(5000, 'a') + "b", manyStars + "%b", true));
  EXPECT_FALSE(LikeMatchesWide(std::u16string(5000, u'a'), u"%a%a%a%a%a%a%a%a%b", false));
}

TEST(ExprNodeBoolean, LikeNeedsText) {
  // A DATE against a DATETIME is refused with 30120, and the message must name the 'LIKE'
  // operator.
  Bool like(ekLike, MakeOperands(Const(Date(2007, 3, 5)), Const(Stamp(Day(2007, 3, 5), 0))));
  std::string message;
  EXPECT_EQ(RaisedCode([&] { like.GetValue(); }, &message), 30120);
  EXPECT_NE(message.find("'LIKE'"), std::string::npos) << message;
  // A kind the boolean node does not handle, here ADD with no operands, raises 30116.
  Bool sum(ekAdd, {});
  EXPECT_EQ(RaisedCode([&] { sum.GetValue(); }), 30116);
}

// A filter's text constant may arrive wide; against an 8-bit column it is read as 8-bit text.
TEST(ExprNodeComparison, PrepareNarrowsAWideConstantAgainstAnAnsiColumn) {
  // Every column lookup resolves to column 0, a STRING of size 10 that always reads "abc".
  class OneColumn : public TDUDExprRowSource {
   public:
    std::vector<int> FindColumns(std::string_view, std::string_view) const override { return {0}; }
    TDUDAdvancedFieldType ColumnType(int) const override { return aftString; }
    int32_t ColumnSize(int) const override { return 10; }
    void GetColumnValue(TDUDVariant& value, int) override { value = Str("abc"); }
  } source;
  // A raw pointer is kept so the constant can be inspected after the node takes ownership. It
  // stays valid as long as `node` lives.
  auto* constant = new TDUDExprNodeConst(WStr("abc"));
  TDUDExprNodeComparison node(ekEqual, Column("", "A"), TDUDExprNodePtr(constant), true);
  // Binding gives the column reference its source before Prepare. The test then checks that the
  // constant was narrowed to STRING and still compares equal.
  node.BindToOperators(&source, nullptr, nullptr);
  node.Prepare();
  EXPECT_EQ(constant->Value().DataType(), bftString);
  EXPECT_EQ(Truth(node), true);
  EXPECT_EQ(node.GetDataType(), aftLogical);
}

}  // namespace
}  // namespace dud::testing
