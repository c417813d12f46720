/*
 * Parses and runs CREATE INDEX and DROP INDEX. Parse moves the tokens into members (the index
 * definition, the table name, the password and the IF flag), and Execute then opens the table
 * through TDUDStatementTable and adds or deletes the index. HasIndex serves both statements for
 * their IF checks. When DROP INDEX gives no table, TableOfIndex searches every table of the
 * database for the index name, and the drop goes to the one table it finds.
 */
#include "engine/sql/statements/sql_ddl_index.h"

#include "engine/core/errors.h"
#include "engine/sql/sql_processor_table.h"
#include "engine/sql/statements/sql_statement_database.h"

namespace dud {
namespace {

bool HasIndex(TDUDTable& table, const std::string& name) {
  // The index definitions are updated before the lookup, so the name is matched against the
  // table's stored indexes.
  table.UpdateIndexDefs();
  return table.AdvIndexDefs().FindByName(name) != nullptr;
}

}  // namespace

void TDUDDDLCreateIndex::Parse() {
  if (AtEnd()) RaiseError(30266);
  if (IsWord(rwUNIQUE)) {
    index_.Unique = true;
    Next();
  }
  // "CREATE UNIQUE" followed by anything but INDEX ends here with 30268.
  if (!IsWord(rwINDEX)) FoundInstead(30268);
  Next();
  if (IsWord(rwIF)) {
    Next();
    // IF must be followed by both NOT and EXISTS, so "IF ix" raises 30981.
    ExpectWord(rwNOT, 30981, "NOT");
    ExpectWord(rwEXISTS, 30982, "EXISTS");
    ifNotExists_ = true;
  }
  index_.Name = ReadName(30269);
  if (AtEnd()) FoundInstead(30270);
  if (!IsWord(rwON)) FoundInstead(30271);
  Next();
  tableName_ = ReadName(30272);
  if (Token().TokenType != tktLeftParenthesis) FoundInstead(30273);
  Next();
  // The column list stops at the first token that is not part of it. That token is PASSWORD or the
  // closing parenthesis, so "(a b)" stops at b and raises 30276.
  index_.Columns = ReadIndexColumns(30277);
  if (IsWord(rwPASSWORD)) {
    Next();
    password_ = ReadPassword(30275);
  }
  if (Token().TokenType != tktRightParenthesis) FoundInstead(30276);
  Next();
  CheckCommandEnd();
}

void TDUDDDLCreateIndex::Execute(bool, bool&) {
  TDUDAdvIndexDef index;
  index_.ApplyTo(index, ';');
  // An empty database file and a false memory flag open the table in the statement's own database,
  // in the same way that Target does for the table statements.
  TDUDStatementTable target(Query(), {}, false, tableName_);
  // Returning before AddIndex leaves an existing index of this name untouched, with its columns
  // and options as they were.
  if (ifNotExists_ && HasIndex(target.Table(), index.Name)) return;
  target.Table().AddIndex(index.Name, index.Fields, index.Options, index.DescFields, index.CaseInsFields);
}

void TDUDDDLDropIndex::Parse() {
  if (IsWord(rwIF)) {
    Next();
    ExpectWord(rwEXISTS, 30983, "EXISTS");
    ifExists_ = true;
  }
  if (AtEnd()) RaiseAtToken(30278);
  // The first name is taken to be the index. If a dot follows, it becomes the table: "t.ix" gives
  // tableName_ "t" and indexName_ "ix".
  indexName_ = Token().Text;
  Next();
  // A name alone names the index; the table is found when the statement runs.
  if (!AtEnd() && !IsWord(rwPASSWORD)) {
    // Any token other than a dot or PASSWORD after the first name raises 30280, as in "DROP INDEX
    // t ix".
    if (Token().TokenType != tktDot) ExpectedInstead(30280, ".");
    Next();
    if (AtEnd()) RaiseAtToken(30281);
    tableName_ = std::move(indexName_);
    indexName_ = Token().Text;
    Next();
  }
  if (IsWord(rwPASSWORD)) {
    Next();
    password_ = ReadPassword(30282);
  }
  CheckCommandEnd();
}

std::string TDUDDDLDropIndex::TableOfIndex() const {
  std::vector<std::string> tables;
  for (const std::string& name : TDUDStatementDatabase(Query(), false).TableNames()) {
    TDUDStatementTable table(Query(), {}, false, name);
    if (HasIndex(table.Table(), indexName_)) tables.push_back(name);
  }
  // Two or more tables holding the name make it ambiguous. Tables a and b are listed as "a, b" in
  // error 31011.
  if (tables.size() > 1) {
    std::string names = tables.front();
    for (size_t i = 1; i < tables.size(); ++i) names += ", " + tables[i];
    RaiseError(31011, indexName_, names);
  }
  // With IF EXISTS the empty result reaches Execute, which then returns without dropping anything.
  if (tables.empty() && !ifExists_) RaiseError(31010, indexName_);
  return tables.empty() ? std::string() : tables.front();
}

void TDUDDDLDropIndex::Execute(bool, bool&) {
  const std::string tableName = tableName_.empty() ? TableOfIndex() : tableName_;
  if (tableName.empty()) return;
  TDUDStatementTable target(Query(), {}, false, tableName);
  // IF EXISTS returns quietly on a missing table or index. Without it, DeleteIndex runs and any
  // failure is its own.
  if (ifExists_ && !(target.Table().Exists() && HasIndex(target.Table(), indexName_))) return;
  target.Table().DeleteIndex(indexName_);
}

}  // namespace dud
