#include "engine/sql/lexer/lexer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/testing/values.h"
#include "engine/testing/error_capture.h"

namespace dud {
namespace {

using testing::MessageOf;

// One command per entry; each token as "<kind>:<text>" (the kind left out for parentheses,
// commas and dots, whose text says it all).
std::vector<std::string> Describe(TDUDLexer& lexer) {
  static const char* const kKinds[] = {"none", "W", "Q", "B", "I", "F", "R", "P", "", "", "", ""};
  std::vector<std::string> commands;
  while (lexer.NextCommand()) {
    std::string text;
    TToken token;
    for (bool more = lexer.GetCurrentToken(token); more; more = lexer.GetNextToken(token)) {
      if (!text.empty()) text += ' ';
      const std::string kind = kKinds[token.TokenType];
      text += kind.empty() ? token.Text : kind + ":" + token.Text;
    }
    commands.push_back(text);
  }
  return commands;
}

std::vector<std::string> Lex(const std::string& sql, const TDUDSQLParams* params = nullptr) {
  TDUDLexer lexer(sql, params);
  return Describe(lexer);
}

TEST(Lexer, CutsTextIntoCommandsAndTokens) {
  struct Case {
    const char* sql;
    std::vector<std::string> commands;
  };
  const Case cases[] = {
      // Blanks, comments and ';' alone make no command; an empty command is never created.
      {"", {}},
      {" \t\r\n ;; -- note\n /* block ; */ ; /* open to the end", {}},
      {"a;;b;", {"W:a", "W:b"}},
      // Quoted, bracketed and back-quoted texts, a doubled delimiter standing for one.
      {"'it''s' \"say \"\"hi\"\"\" [order] [a]]b] ''", {"Q:it's Q:say \"hi\" B:order B:a]b Q:"}},
      {"`select` `a``b\\`c\\\\` 'x;y'", {"W:select W:a`b`c\\ Q:x;y"}},
      // Numbers.
      {"1.5 .5 1E+5 2e3 1e-7 42", {"F:1.5 F:.5 F:1E+5 F:2e3 F:1e-7 I:42"}},
      {"1+2 3-4 5E-1-6", {"I:1 W:+ I:2 I:3 W:- I:4 F:5E-1 W:- I:6"}},
      // Operators: one or two characters, complete at once.
      {"a<=b<>c>=d||e|f<g>h=i*j/k",
       {"W:a W:<= W:b W:<> W:c W:>= W:d W:|| W:e W:| W:f W:< W:g W:> W:h W:= "
        "W:i W:* W:j W:/ W:k"}},
      {"a+b-c", {"W:a W:+ W:b W:- W:c"}},
      // Comments outside quotes; a block comment inside a word leaves the word whole, while the
      // line feed after a line comment still separates.
      {"x--comment\n", {"W:x"}},
      {"x--comment\ny", {"W:x W:y"}},
      {"ab/* c */cd '/* kept */' '-- kept'", {"W:abcd Q:/* kept */ Q:-- kept"}},
      // Dots.
      {"t.field t.* .x", {"W:t . W:field W:t . W:* . W:x"}},
      // Reserved words are matched in any letter case and keep their text.
      {"Select absolute, sqrt, End-Exec from [from]",
       {"R:Select R:absolute , R:sqrt , R:End W:- R:Exec R:from B:from"}},
      {"count(*) as aantal", {"R:count ( W:* ) R:as W:aantal"}},
      {"Select * from parts where groep =1", {"R:Select W:* R:from W:parts R:where W:groep W:= I:1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(Lex(c.sql), c.commands) << c.sql;
}

TEST(Lexer, ReservedWordNumbersFollowTheTable) {
  ASSERT_EQ(kReservedWordCount, 283);
  EXPECT_EQ(kReservedWords[rwABSOLUTE], "ABSOLUTE");
  EXPECT_EQ(kReservedWords[rwSELECT], "SELECT");
  EXPECT_EQ(kReservedWords[rwEND_EXEC], "END-EXEC");
  EXPECT_EQ(kReservedWords[rwPASSWORD], "PASSWORD");
  EXPECT_EQ(rwPASSWORD, 230);
  EXPECT_EQ(rwSQRT, 282);
  for (int16_t i = 0; i < kReservedWordCount; ++i) EXPECT_EQ(ReservedWordNumber(kReservedWords[i]), i);
  for (const char* other : {"", "SELECTX", "SELEC", "select", "AAA", "ZZZ", "PARTS"})
    EXPECT_EQ(ReservedWordNumber(other), kNoReservedWord) << other;

  TDUDLexer lexer("sElEcT parts `select`", nullptr);
  ASSERT_TRUE(lexer.NextCommand());
  TToken token;
  lexer.GetCurrentToken(token);
  EXPECT_EQ(token.ReservedWord, rwSELECT);
  EXPECT_TRUE(TDUDLexer::IsReservedWord(token, rwSELECT));
  EXPECT_TRUE(TDUDLexer::IsReservedWord(token, kAnyReservedWord));
  EXPECT_FALSE(TDUDLexer::IsReservedWord(token, rwFROM));
  for (int i = 0; i < 2; ++i) {
    lexer.GetNextToken(token);
    EXPECT_EQ(token.TokenType, tktString);
    EXPECT_EQ(token.ReservedWord, kNoReservedWord);
    EXPECT_FALSE(TDUDLexer::IsReservedWord(token, kAnyReservedWord));
  }
}

TEST(Lexer, TokensCarryLineAndColumnOfTheirFirstCharacter) {
  // Carriage returns take no column, tabs one, a two-byte UTF-8 character one.
  TDUDLexer lexer("select\r\n  a,\n\t'é\nf' b /* x\n */ c", nullptr);
  ASSERT_TRUE(lexer.NextCommand());
  std::vector<std::pair<int32_t, int32_t>> positions;
  TToken token;
  for (bool more = lexer.GetCurrentToken(token); more; more = lexer.GetNextToken(token))
    positions.emplace_back(token.Line, token.Column);
  const std::vector<std::pair<int32_t, int32_t>> expected = {{1, 1}, {2, 3}, {2, 4}, {3, 2}, {4, 4}, {5, 5}};
  EXPECT_EQ(positions, expected);
}

TEST(Lexer, RaisesLexicalErrorsWithTheirPosition) {
  struct Case {
    const char* sql;
    int32_t code;
    const char* message;
  };
  const Case cases[] = {
      {"(a", 30059, "Missing symbol ')' at line 1, column 1"},
      {"select (a),\n  (b, (c)", 30059, "Missing symbol ')' at line 2, column 7"},
      {"(a;b", 30059, "Missing symbol ')' at line 1, column 1"},
      {"a)", 30060, "Unexpected symbol ')' found at line 1, column 2"},
      {"'abc", 30061, "Unterminated string at line 1, column 1"},
      {"x;\n  [abc;", 30061, "Unterminated string at line 2, column 3"},
      {"`abc\\`", 30061, "Unterminated string at line 1, column 1"},
      // Parentheses are checked before the unterminated text.
      {"('abc", 30059, "Missing symbol ')' at line 1, column 1"},
      {"12ab", 30062, "Invalid numeric symbol 'a' at line 1, column 3"},
      {"x = 1é", 30062, "Invalid numeric symbol 'é' at line 1, column 6"},
      {"1.5'x'", 30062, "Invalid numeric symbol ''' at line 1, column 4"},
      // A parameter marker in a text lexed without a parameter list.
      {"a = :p", 30357, "Error parsing parameter 'p' at line 1, column 5"},
      {"a = ?", 30357, "Error parsing parameter 'Param1' at line 1, column 5"},
  };
  for (const Case& c : cases) {
    const std::string message = MessageOf([&] { TDUDLexer lexer(c.sql, nullptr); });
    EXPECT_EQ(message, std::string(c.message) + " - Native error: " + std::to_string(c.code)) << c.sql;
  }
}

class LexerParameters : public ::testing::Test {
 protected:
  LexerParameters() {
    Add("par1").SetInteger(5);
    Add("één").SetString("x");
    Add("leeg");  // no type yet
  }
  TDUDSQLParam& Add(const char* name) {
    TDUDSQLParam& param = params_.AddParam();
    param.SetName(name);
    return param;
  }
  // The values of the parameter tokens of all commands, as text.
  std::vector<std::string> Values(const std::string& sql) {
    TDUDLexer lexer(sql, &params_);
    std::vector<std::string> values;
    TToken token;
    while (lexer.NextCommand())
      for (bool more = lexer.GetCurrentToken(token); more; more = lexer.GetNextToken(token))
        if (token.TokenType == tktParameter)
          values.push_back(token.Text + "=" + token.ParamValue->AsString());
    return values;
  }
  std::string ErrorOf(const std::string& sql) {
    return MessageOf([&] { TDUDLexer lexer(sql, &params_); });
  }
  TDUDSQLParams params_;
};

TEST_F(LexerParameters, NamedMarkersMatchIgnoringCase) {
  EXPECT_EQ(Lex("groep =:Par1 and subgroep =:'ÉÉN'", &params_),
            (std::vector<std::string>{"W:groep W:= P:Par1 R:and W:subgroep W:= P:ÉÉN"}));
  EXPECT_EQ(Values("=:Par1, :\"PAR1\", :[één], :'Één'"),
            (std::vector<std::string>{"Par1=5", "PAR1=5", "één=x", "Één=x"}));
  EXPECT_EQ(ErrorOf("a = :par2"), "Value for parameter 'par2' not found - Native error: 30358");
  EXPECT_EQ(ErrorOf("a = :leeg"), "Parameter \"leeg\" is of an unknown data type - Native error: 20271");
}

TEST_F(LexerParameters, QuestionMarksTakeParametersByPositionAcrossCommands) {
  params_.Items(2).SetInteger(7);
  EXPECT_EQ(Values("select ?, :par1;\n select ?, ?"),
            (std::vector<std::string>{"Param1=5", "par1=5", "Param2=x", "Param3=7"}));
  // A '?' inside quotes or comments is no marker; '??' is two.
  EXPECT_EQ(Values("'?' /* ? */ ??"), (std::vector<std::string>{"Param1=5", "Param2=x"}));
  EXPECT_EQ(ErrorOf("? ? ? ?"), "Value for parameter 'Param4' not found - Native error: 30358");
}

TEST_F(LexerParameters, TokensKeepTheValuesTheParametersHadWhenLexed) {
  TDUDVariant source = testing::Str("geleend");
  params_.Items(1).Assign(source, false);  // borrows the bytes of `source`
  auto lexer = std::make_unique<TDUDLexer>("select :par1, :één", &params_);
  params_.Items(0).SetInteger(9);
  source.SetString("gewijzigd");
  params_.Clear();

  ASSERT_TRUE(lexer->NextCommand());
  TToken first, second;
  lexer->SetTokenPosition(1, first);
  lexer->SetTokenPosition(3, second);
  lexer.reset();  // the copied tokens own their values
  EXPECT_EQ(first.ParamValue->AsInteger(), 5);
  EXPECT_EQ(first.ParamValue->DataType(), bftInteger);
  EXPECT_EQ(second.ParamValue->AsString(), "geleend");
  EXPECT_FALSE(second.ParamValue->IsBorrowed());
}

TEST(Lexer, CursorWalksTheCurrentCommand) {
  TDUDLexer lexer("a b c; d", nullptr);
  TToken token;
  EXPECT_FALSE(lexer.GetCurrentToken(token));  // no current command yet
  EXPECT_EQ(token.TokenType, tktNone);
  ASSERT_EQ(lexer.CommandCount(), 2);
  ASSERT_TRUE(lexer.NextCommand());

  EXPECT_TRUE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.Text, "a");
  EXPECT_TRUE(lexer.LookAheadToken(token));
  EXPECT_EQ(token.Text, "b");
  EXPECT_EQ(lexer.GetTokenPosition(), 0);
  EXPECT_TRUE(lexer.GetNextToken(token));
  EXPECT_TRUE(lexer.GetNextToken(token));
  EXPECT_EQ(token.Text, "c");
  EXPECT_FALSE(lexer.LookAheadToken(token));

  // Past the end: an empty tktNone token at the last token's position; the cursor stops there.
  for (int i = 0; i < 2; ++i) {
    EXPECT_FALSE(lexer.GetNextToken(token));
    EXPECT_EQ(token.TokenType, tktNone);
    EXPECT_EQ(token.Text, "");
    EXPECT_EQ(token.Column, 5);
    EXPECT_EQ(lexer.GetTokenPosition(), 3);
  }

  EXPECT_TRUE(lexer.SetTokenPosition(1));
  EXPECT_EQ(lexer.GetTokenPosition(), 1);
  EXPECT_FALSE(lexer.SetTokenPosition(3));  // the end: allowed, but no token there
  EXPECT_EQ(lexer.GetTokenPosition(), 3);
  EXPECT_FALSE(lexer.SetTokenPosition(4, token));
  EXPECT_FALSE(lexer.SetTokenPosition(-1, token));
  EXPECT_EQ(token.TokenType, tktNone);
  EXPECT_EQ(lexer.GetTokenPosition(), 3);
  EXPECT_TRUE(lexer.SetTokenPosition(0, token));
  EXPECT_EQ(token.Text, "a");

  ASSERT_TRUE(lexer.NextCommand());
  EXPECT_TRUE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.Text, "d");
  EXPECT_FALSE(lexer.NextCommand());
  EXPECT_FALSE(lexer.NextCommand());
  EXPECT_FALSE(lexer.GetCurrentToken(token));
  EXPECT_FALSE(lexer.SetTokenPosition(0));
}

TEST(Lexer, StatementsCanBuildTheirOwnTokenStream) {
  TDUDLexer lexer("   ", nullptr);
  EXPECT_EQ(lexer.CommandCount(), 0);
  TToken word;
  word.TokenType = tktString;
  word.Text = "x";
  lexer.AddToken(word);  // starts a command
  lexer.AddCommand();
  word.Text = "y";
  lexer.AddToken(word);
  word.Text = "z";
  lexer.AddToken(word);
  EXPECT_EQ(lexer.CommandCount(), 2);

  TToken token;
  EXPECT_EQ(lexer.GetTokenPosition(), 1);
  EXPECT_TRUE(lexer.GetCurrentToken(token));
  EXPECT_EQ(token.Text, "z");
  EXPECT_TRUE(lexer.SetTokenPosition(0, token));
  EXPECT_EQ(token.Text, "y");
}

}  // namespace
}  // namespace dud
