// Reading a SELECT: its clauses in their fixed order. FROM lists are read in sql_select_from.cpp.
#include <algorithm>
#include <charconv>

#include "engine/core/errors.h"
#include "engine/core/variant_internals.h"
#include "engine/sql/statements/sql_select.h"

namespace dud {

TDUDSQLSelect::TDUDSQLSelect(TDUDLexer& lexer, const TDUDQueryContext& query) : TDUDSQLCursorCommand(lexer, query) {}

TDUDSQLSelect::~TDUDSQLSelect() = default;

// ORDER BY is read after the whole select part, so it follows any GROUP BY and HAVING.
void TDUDSQLSelect::Parse() {
  ParseSelect();
  ParseOrderBy();
}

void TDUDSQLSelect::ParseSelect() {
  // Each clause is taken only in its fixed place; a keyword that comes later in the text is left
  // for the caller.
  if (!IsWord(rwSELECT)) FoundInstead(30156);
  Next();
  // ALL, the default, is only skipped.
  if (IsWord(rwALL)) {
    Next();
  } else if (IsWord(rwDISTINCT)) {
    distinct_ = true;
    Next();
  }
  // The first number goes to topCount_ and an optional second after a comma to topFirst_; "top 2,
  // 3" in the tests yields rows 3 and 4 of 1 to 5.
  if (IsWord(rwTOP)) {
    Next();
    topCount_ = ParseInteger(30158);
    if (Token().TokenType == tktComma) {
      Next();
      topFirst_ = ParseInteger(30159);
    }
  }
  ParseSelectList();
  if (IsWord(rwINTO)) {
    Next();
    ParseInto();
  }
  if (IsWord(rwFROM)) {
    Next();
    ParseFrom();
  } else if (!EndsWithoutFrom()) {
    ExpectedInstead(30184, "FROM");
  }
  if (IsWord(rwWHERE)) {
    Next();
    where_ = ParseCondition();
  }
  if (IsWord(rwGROUP)) {
    Next();
    if (!IsWord(rwBY)) ExpectedInstead(30185, "BY");
    // BY is skipped here even when 30185 was reported.
    Next();
    ParseGroupBy();
  }
  if (IsWord(rwHAVING)) {
    Next();
    having_ = ParseCondition();
  }
}

bool TDUDSQLSelect::EndsWithoutFrom() const {
  const auto columnsOfTables = [](const TDUDSelectListItem& item) { return item.AllColumns; };
  // "*" and "t.*" need a table, so such a list never ends without FROM.
  if (allColumns_ || std::ranges::any_of(selectList_, columnsOfTables)) return false;
  // A closing parenthesis ends a subquery such as "(select 2)".
  return AtEnd() || Token().TokenType == tktRightParenthesis || IsWord(rwWHERE) || IsWord(rwUNION) ||
         IsWord(rwEXCEPT) || IsWord(rwINTERSECT) || IsWord(rwORDER);
}

int64_t TDUDSQLSelect::ParseInteger(int32_t code) {
  int64_t value = 0;
  if (Token().TokenType == tktInt) {
    const std::string& text = Token().Text;
    // from_chars fails on a literal beyond 64 bits, for example 99999999999999999999, which is
    // then reported with the caller's code.
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc()) FoundInstead(code);
  } else if (Token().TokenType == tktParameter && Token().ParamValue && !Token().ParamValue->IsNull() &&
             variant_internals::IsIntegerType(Token().ParamValue->DataType())) {
    value = Token().ParamValue->AsLargeInt();
  } else {
    FoundInstead(code);
  }
  Next();
  return value;
}

void TDUDSQLSelect::ParseSelectList() {
  // A bare "*" is the whole list: no items after a comma are read here.
  if (IsSymbol("*")) {
    allColumns_ = true;
    Next();
    return;
  }
  // An empty list reports 30164.
  if (AtEnd() || IsWord(rwFROM) || IsWord(rwINTO)) FoundInstead(30164);
  ParseSelectItem(true);
  while (Token().TokenType == tktComma) {
    Next();
    ParseSelectItem(false);
  }
}

void TDUDSQLSelect::ParseSelectItem(bool first) {
  TDUDSelectListItem item;
  // `t.*`: a name, a dot and '*'.
  const int32_t start = Lexer().GetTokenPosition();
  // The two tokens after the current one are read by position and the position is then restored,
  // so the lexer does not move unless the pattern matches.
  TToken dot, star;
  Lexer().SetTokenPosition(start + 1, dot);
  Lexer().SetTokenPosition(start + 2, star);
  Lexer().SetTokenPosition(start);
  // The lexer gives '*' as a string token with the text "*".
  if (AtName() && dot.TokenType == tktDot && star.TokenType == tktString && star.Text == "*") {
    item.TableName = Token().Text;
    item.AllColumns = true;
    Next();
    // The three Next calls consume the name, the dot and the star.
    Next();
    Next();
    selectList_.push_back(std::move(item));
    return;
  }
  auto value = std::make_unique<TDUDExpression>();
  value->ParseValue(&Query(), Lexer());
  // Sync follows each expression read from the shared lexer, before the next token test.
  Sync();
  // 30160 marks an empty first item and 30163 an empty later one.
  if (value->IsEmpty()) FoundInstead(first ? 30160 : 30163);
  // Only a plain field keeps its table and column names; anything computed is an expression with
  // empty names.
  item.IsExpression = !value->IsField();
  if (!item.IsExpression) value->GetFieldName(item.TableName, item.ColumnName);
  item.Expression = std::move(value);
  item.Alias = ParseItemAlias();
  selectList_.push_back(std::move(item));
}

std::string TDUDSQLSelect::ParseItemAlias() {
  std::string alias;
  if (IsWord(rwAS)) {
    Next();
    // After AS a reserved word may also be an alias; without AS only a name or a quoted string is
    // taken, so "nummer x" names x while FROM stays a clause.
    const bool aliasToken = AtName() || Token().TokenType == tktQuotedString || IsWord(kAnyReservedWord);
    if (aliasToken) {
      alias = Token().Text;
    } else if (Token().TokenType == tktParameter) {
      // A parameter gives its value as text, or its token text when it has no value or is NULL.
      alias = Token().ParamValue && !Token().ParamValue->IsNull() ? Token().ParamValue->AsString() : Token().Text;
    } else {
      FoundInstead(30162);
    }
    Next();
  } else if (AtName() || Token().TokenType == tktQuotedString) {
    alias = Token().Text;
    Next();
  }
  return alias;
}

void TDUDSQLSelect::ParseGroupBy() {
  for (;;) {
    // The first token is kept so that error 10409 can point at where the item began.
    const TToken start = Token();
    TDUDExpression column;
    if (AtEnd()) FoundInstead(10410);
    column.ParseValue(&Query(), Lexer());
    Sync();
    if (column.IsEmpty()) FoundInstead(10411);
    // Each GROUP BY item must be a plain column.
    if (!column.IsField()) RaiseError(10409, start.Text, start.Line, start.Column);
    TDUDSelectListItem item;
    column.GetFieldName(item.TableName, item.ColumnName);
    groupBy_.push_back(std::move(item));
    if (Token().TokenType != tktComma) return;
    Next();
  }
}

// The heap expression goes to the caller, which keeps it as where_ or having_.
std::unique_ptr<TDUDExpression> TDUDSQLSelect::ParseCondition() {
  auto condition = std::make_unique<TDUDExpression>();
  condition->ParseCondition(&Query(), Lexer());
  Sync();
  return condition;
}

}  // namespace dud
