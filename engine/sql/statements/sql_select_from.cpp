// Reading a FROM list: stored tables, derived tables, parenthesised references and joins, which
// nest to the left.
#include "engine/core/errors.h"
#include "engine/sql/parser/nesting_depth.h"
#include "engine/sql/statements/sql_select.h"
#include "engine/sql/statements/sql_union.h"

namespace dud {

// Reads comma-separated references into from_ in text order, each possibly a chain of joins; with
// nothing after FROM, ParseStoredTable raises 30180.
void TDUDSQLSelect::ParseFrom() {
  from_.push_back(ParseTableReference());
  while (Token().TokenType == tktComma) {
    Next();
    from_.push_back(ParseTableReference());
  }
}

// Joins nest to the left: each join word wraps the reference built so far as the left side of a
// new join, so "a join b join c" becomes (a join b) join c.
std::unique_ptr<TDUDTableReference> TDUDSQLSelect::ParseTableReference() {
  std::unique_ptr<TDUDTableReference> reference = ParseTablePrimary();
  TDUDChainLength chain;
  for (;;) {
    // OUTER is listed so a stray OUTER reaches ParseJoin's own error (30174) instead of ending the
    // reference.
    const bool joins = IsWord(rwNATURAL) || IsWord(rwCROSS) || IsWord(rwINNER) || IsWord(rwLEFT) ||
                       IsWord(rwRIGHT) || IsWord(rwFULL) || IsWord(rwJOIN) || IsWord(rwOUTER);
    if (!joins) return reference;
    chain.Lengthen(Token());
    reference = ParseJoin(std::move(reference));
  }
}

// Starts as an inner join, which covers plain JOIN and INNER JOIN; NATURAL is read first, then the
// type words, then the required JOIN.
std::unique_ptr<TDUDTableReference> TDUDSQLSelect::ParseJoin(std::unique_ptr<TDUDTableReference> left) {
  auto join = std::make_unique<TDUDTableReference>();
  join->Kind = trkJoin;
  join->JoinType = jtInner;
  if (IsWord(rwNATURAL)) {
    join->Natural = true;
    Next();
    if (IsWord(rwCROSS)) FoundInstead(30168);
  }
  // Covers OUTER with nothing before it and NATURAL OUTER.
  if (IsWord(rwOUTER)) FoundInstead(30174);
  if (IsWord(rwCROSS)) {
    join->JoinType = jtCross;
    Next();
  } else if (IsWord(rwINNER)) {
    Next();
    if (IsWord(rwOUTER)) FoundInstead(30173);
  } else if (IsWord(rwLEFT) || IsWord(rwRIGHT) || IsWord(rwFULL)) {
    join->JoinType = IsWord(rwLEFT) ? jtLeft : IsWord(rwRIGHT) ? jtRight : jtFull;
    Next();
    if (IsWord(rwOUTER)) Next();
  }
  // E.g. "left outer $T" arrives here at the table name and raises 30175.
  if (!IsWord(rwJOIN)) ExpectedInstead(30175, "JOIN");
  Next();
  if (AtEnd()) FoundInstead(30176);
  join->Left = std::move(left);
  // Only a primary, so a join word after it sends ParseTableReference's loop round again with this
  // join as the next left side.
  join->Right = ParseTablePrimary();
  ParseJoinCondition(*join);
  return join;
}

// CROSS and NATURAL joins take neither ON nor USING; any other join needs one of them, else 30172.
void TDUDSQLSelect::ParseJoinCondition(TDUDTableReference& join) {
  const bool on = IsWord(rwON), usingColumns = IsWord(rwUSING);
  if (join.JoinType == jtCross) {
    if (on || usingColumns) FoundInstead(30171);
    return;
  }
  if (join.Natural) {
    if (on) FoundInstead(30169);
    if (usingColumns) FoundInstead(30170);
    return;
  }
  if (on) {
    Next();
    join.On = ParseCondition();
    return;
  }
  if (!usingColumns) FoundInstead(30172);
  Next();
  if (Token().TokenType != tktLeftParenthesis) ExpectedInstead(30167, "(");
  // Next skips the parenthesis on the first pass and a comma on later ones.
  do {
    Next();
    TDUDSelectListItem column;
    if (!AtName() && Token().TokenType != tktQuotedString) FoundInstead(30179);
    column.ColumnName = Token().Text;
    Next();
    join.Using.push_back(std::move(column));
  } while (Token().TokenType == tktComma);
  ExpectClosingParenthesis();
}

// After a left parenthesis, the token past any further left parentheses decides: SELECT means a
// derived query, anything else a nested reference such as a parenthesised join. One closing
// parenthesis and an optional alias follow either way.
std::unique_ptr<TDUDTableReference> TDUDSQLSelect::ParseTablePrimary() {
  if (Token().TokenType != tktLeftParenthesis) return ParseStoredTable();
  TDUDNestingDepth depth(Token());
  // A query in parentheses (behind any number of them) is a derived table.
  const int32_t start = Lexer().GetTokenPosition();
  TToken ahead;
  int32_t position = start;
  do Lexer().SetTokenPosition(++position, ahead);
  while (ahead.TokenType == tktLeftParenthesis);
  // Back to the first parenthesis, so the look-ahead consumes nothing; Next then steps past it.
  Lexer().SetTokenPosition(start);
  Next();
  std::unique_ptr<TDUDTableReference> reference;
  if (TDUDLexer::IsReservedWord(ahead, rwSELECT)) {
    // A derived table costs what a subquery does.
    const TDUDNestingDepth query(Token(), kSubqueryLevels - 1);
    reference = std::make_unique<TDUDTableReference>();
    reference->Kind = trkDerived;
    reference->Derived = std::make_unique<TDUDSQLUnion>(Lexer(), Query());
    reference->Derived->ParseQuery();
    Sync();
  } else {
    reference = ParseTableReference();
  }
  // In "(select * from $T x y)" the inner query stops at y, so 30976 is raised here.
  ExpectClosingParenthesis();
  ParseTableAlias(*reference);
  return reference;
}

std::unique_ptr<TDUDTableReference> TDUDSQLSelect::ParseStoredTable() {
  auto reference = std::make_unique<TDUDTableReference>();
  if (IsWord(rwMEMORY)) {
    reference->InMemory = true;
    Next();
  }
  std::string name;
  if (!ReadName(name)) FoundInstead(30180);
  if (Token().TokenType == tktDot) {
    Next();
    reference->DatabaseName = name;
    if (!ReadName(name)) FoundInstead(30181);
  }
  reference->TableName = name;
  // A view being created notes what it reads of its own database.
  if (Query().ReadNames != nullptr && reference->DatabaseName.empty() && (!reference->InMemory || Query().InMemory))
    Query().ReadNames->push_back(name);
  ParseTableAlias(*reference);
  if (IsWord(rwPASSWORD)) {
    Next();
    if (Token().TokenType != tktQuotedString) FoundInstead(30178);
    reference->Password = Token().Text;
    Next();
  }
  return reference;
}

// One token is taken as the alias, required after AS (30177) and optional without it, so in "$T x
// y" the y stays for the caller.
void TDUDSQLSelect::ParseTableAlias(TDUDTableReference& reference) {
  if (IsWord(rwAS)) {
    Next();
    if (!AtName() && Token().TokenType != tktQuotedString) FoundInstead(30177);
    reference.Alias = Token().Text;
    Next();
  } else if (AtName() || Token().TokenType == tktQuotedString) {
    reference.Alias = Token().Text;
    Next();
  }
}

void TDUDSQLSelect::ExpectClosingParenthesis() {
  if (Token().TokenType != tktRightParenthesis) ExpectedInstead(30976, ")");
  Next();
}

}  // namespace dud
