#include "engine/sql/statements/sql_ddl_index.h"

#include "engine/core/errors.h"
#include "engine/sql/sql_processor_table.h"

namespace dud {
namespace {

bool HasIndex(TDUDTable& table, const std::string& name) {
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
  if (!IsWord(rwINDEX)) FoundInstead(30268);
  Next();
  if (IsWord(rwIF)) {
    Next();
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
  TDUDStatementTable target(Query(), {}, false, tableName_);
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
  tableName_ = Token().Text;
  Next();
  if (AtEnd()) RaiseAtToken(30279);
  if (Token().TokenType != tktDot) ExpectedInstead(30280, ".");
  Next();
  if (AtEnd()) RaiseAtToken(30281);
  indexName_ = Token().Text;
  Next();
  if (IsWord(rwPASSWORD)) {
    Next();
    password_ = ReadPassword(30282);
  }
  CheckCommandEnd();
}

void TDUDDDLDropIndex::Execute(bool, bool&) {
  TDUDStatementTable target(Query(), {}, false, tableName_);
  if (ifExists_ && !(target.Table().Exists() && HasIndex(target.Table(), indexName_))) return;
  target.Table().DeleteIndex(indexName_);
}

}  // namespace dud
