/*
 * Parses and runs CREATE VIEW and DROP VIEW against the database that the memory mark picks. Parse
 * reads the optional IF clause, the mark and the name. For CREATE it also reads the optional
 * column list and the query, which it keeps as its tokens written back as text. Creating checks
 * the name against views and tables, builds the view once to collect the names it reads, and
 * stores those names without case-insensitive duplicates. Dropping is refused while ViewReading
 * names a reader.
 */
#include "engine/sql/statements/sql_ddl_view.h"

#include <algorithm>

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/sql/lexer/token_text.h"
#include "engine/sql/statements/sql_statement_database.h"
#include "engine/sql/statements/sql_union.h"
#include "engine/sql/statements/sql_view_expansion.h"
#include "engine/storage/tables/database_data.h"

namespace dud {

namespace {

// Names compare ASCII case-insensitively, so "Col" and "COL" count as the same column or read
// name.
bool SameName(const std::string& a, const std::string& b) {
  return AsciiEqualIgnoringCase(a, b);
}

}  // namespace

void TDUDDDLCreateView::Parse() {
  if (IsWord(rwIF)) {
    Next();
    ExpectWord(rwNOT, 31015, "NOT");
    ExpectWord(rwEXISTS, 31016, "EXISTS");
    ifNotExists_ = true;
  }
  inMemory_ = ReadMemoryMark();
  name_ = ReadName(31014);
  // The column list is optional: only a '(' right after the name starts one.
  if (Token().TokenType == tktLeftParenthesis) ReadColumnList();
  ExpectWord(rwAS, 31019, "AS");
  ReadQuery();
}

void TDUDDDLCreateView::ReadColumnList() {
  do {
    // Each pass starts by stepping over the '(' or the ',' that ended the previous name.
    Next();
    const std::string column = ReadName(31017);
    // A repeated column name, in any letter case, raises 31025 with the column and the view name.
    if (std::ranges::any_of(columns_, [&](const std::string& c) { return SameName(c, column); }))
      RaiseError(31025, column, name_);
    columns_.push_back(column);
  } while (Token().TokenType == tktComma);
  if (Token().TokenType != tktRightParenthesis) FoundInstead(31018);
  Next();
}

void TDUDDDLCreateView::ReadQuery() {
  // The position before the query marks where its tokens begin, so the stored text holds exactly
  // the tokens the union parser consumed.
  const int32_t start = Lexer().GetTokenPosition();
  TDUDSQLUnion query(Lexer(), Query());
  query.Parse();
  if (query.Into().Present()) RaiseError(31023, name_);
  const std::vector<TToken> tokens = Lexer().TokensBetween(start, Lexer().GetTokenPosition());
  for (const TToken& token : tokens)
    if (token.TokenType == tktParameter) RaiseError(31008, name_, token.Text, token.Line, token.Column);
  text_ = TokensAsText(tokens);
  Sync();
}

void TDUDDDLCreateView::Execute(bool, bool&) {
  const TDUDStatementDatabase database(Query(), inMemory_);
  // With IF NOT EXISTS an existing view returns silently; a table of the same name is refused
  // either way.
  if (database.IsView(name_)) {
    if (ifNotExists_) return;
    RaiseError(31001, name_);
  }
  if (database.TableExists(name_)) RaiseError(31002, name_);
  TDUDViewDefinition view{name_, columns_, text_, {}};
  // Building the query once proves that what it names exists, and notes what it reads.
  TDUDQueryContext context = Query();
  context.InMemory = database.InMemory();
  context.ReadNames = &view.ReadNames;
  {
    // The expanded view lives only in this block, so it is gone before `view` is moved into the
    // database.
    TDUDExpandedView check(view, context);
    TDUDBaseTables tables;
    check.Build(tables);
  }
  std::vector<std::string> readNames;
  // Duplicates are dropped case-insensitively, keeping the first spelling: reads of "T", "t", "U"
  // leave "T", "U".
  for (const std::string& name : view.ReadNames)
    if (std::ranges::none_of(readNames, [&](const std::string& read) { return SameName(read, name); }))
      readNames.push_back(name);
  view.ReadNames = std::move(readNames);
  database.Data().AddView(std::move(view));
}

void TDUDDDLDropView::Parse() {
  if (IsWord(rwIF)) {
    Next();
    ExpectWord(rwEXISTS, 31021, "EXISTS");
    ifExists_ = true;
  }
  inMemory_ = ReadMemoryMark();
  name_ = ReadName(31022);
  CheckCommandEnd();
}

void TDUDDDLDropView::Execute(bool, bool&) {
  const TDUDStatementDatabase database(Query(), inMemory_);
  // With IF EXISTS a missing view returns silently; otherwise it raises 31003.
  if (!database.IsView(name_)) {
    if (ifExists_) return;
    RaiseError(31003, name_);
  }
  // A non-empty reader name means something still reads this view, and the drop raises 31005
  // naming it.
  const std::string reader = database.ViewReading(name_);
  if (!reader.empty()) RaiseError(31005, name_, reader);
  database.Data().RemoveView(name_);
}

}  // namespace dud
