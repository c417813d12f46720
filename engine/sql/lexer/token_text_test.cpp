/*
 * Checks that TokensAsText writes tokens as text that the lexer reads back as the same tokens.
 * Tokens lexes the first command of a string into a vector. The test lexes each sample, writes it
 * out, lexes the result again, and compares type, reserved word and text at each position.
 */
#include "engine/sql/lexer/token_text.h"

#include <gtest/gtest.h>

namespace dud {
namespace {

std::vector<TToken> Tokens(const std::string& sql) {
  TDUDLexer lexer(sql, nullptr);
  lexer.NextCommand();
  std::vector<TToken> tokens;
  TToken token;
  // The first token comes from GetCurrentToken after NextCommand, and each later one comes from
  // GetNextToken; the loop stops at the first false.
  for (bool more = lexer.GetCurrentToken(token); more; more = lexer.GetNextToken(token))
    tokens.push_back(token);
  return tokens;
}

// Written back, the tokens read as the same tokens: types, reserved words and texts.
TEST(TokenText, ReadsBackAsTheSameTokens) {
  const char* texts[] = {
      "SELECT a, t.b AS \"x y\" FROM [my table] t WHERE c <> 'it''s' AND d >= -1.5E3 OR e || 'z' = ''",
      "select `select`, `a``b`, `c\\d`, [x]]y], \"q\"\"r\" from t",
      "SELECT COUNT(DISTINCT a) FROM (SELECT * FROM t) x GROUP BY 1 HAVING SUM(b)>2 ORDER BY 1 DESC",
      "SELECT .5, 1., 2e-3, a.b.c, -(-(1)) FROM t",
  };
  for (const char* text : texts) {
    const std::vector<TToken> original = Tokens(text);
    const std::string written = TokensAsText(original);
    const std::vector<TToken> again = Tokens(written);
    // The sizes are asserted first, so the comparisons below never index `again` past its end.
    ASSERT_EQ(again.size(), original.size()) << text << "\n" << written;
    for (size_t i = 0; i < original.size(); ++i) {
      EXPECT_EQ(again[i].TokenType, original[i].TokenType) << written << " at " << i;
      EXPECT_EQ(again[i].ReservedWord, original[i].ReservedWord) << written << " at " << i;
      EXPECT_EQ(again[i].Text, original[i].Text) << written << " at " << i;
    }
  }
}

}  // namespace
}  // namespace dud
