/*
 * Parses and runs INSERT, taking its rows either from VALUES lists of expressions or from a query.
 * Parse fixes the target table, the optional column list and the row source. Execute opens the
 * target and sends both sources through PostAsOneChange and PostRow, which append, fill and post
 * each record and keep its bookmark. A query's result is first imported into a temporary table in
 * TEMP, which is deleted afterwards, also when an error occurs.
 */
#include "engine/sql/statements/sql_insert.h"

#include "engine/core/errors.h"
#include "engine/dataset/local_cursor.h"
#include "engine/sql/sql_processor_table.h"
#include "engine/sql/statements/sql_insert_field_value.h"
#include "engine/sql/statements/sql_statement_database.h"
#include "engine/storage/tables/table_data.h"
#include "platform/db/field.h"
#include "platform/os/random.h"

namespace dud {

namespace {

// Upper bound for the random number in the temporary copy's name.
constexpr uint32_t kCopyNameNumbers = 1000000;
// 1125 tries with 80 ms between them come to about 90 seconds in all.
constexpr int kWriteLockAttempts = 1125;
constexpr int kWriteLockDelayMs = 80;

// A source query stands where '(' is followed by SELECT, or at SELECT.
bool StartsQuery(const TToken& token, TDUDLexer& lexer) {
  if (TDUDLexer::IsReservedWord(token, rwSELECT)) return true;
  if (token.TokenType != tktLeftParenthesis) return false;
  TToken next;
  lexer.LookAheadToken(next);
  // A '(' followed by another '(' also counts, so "((select ...))" is taken as a query while "(a,
  // b)" is a column list.
  return TDUDLexer::IsReservedWord(next, rwSELECT) || next.TokenType == tktLeftParenthesis;
}

}  // namespace

TDUDSQLInsert::~TDUDSQLInsert() = default;

void TDUDSQLInsert::Parse() {
  if (AtEnd()) RaiseError(30204);
  if (!IsWord(rwINTO)) ExpectedInstead(30206, "INTO");
  Next();
  if (AtEnd()) RaiseAtToken(30205);
  ReadTable();
  if (IsWord(rwPASSWORD)) {
    Next();
    password_ = ReadPassword(30210);
  }
  // A '(' that does not start a query is the column list; a query may still follow it, as in "(a,
  // b) select ...".
  if (Token().TokenType == tktLeftParenthesis && !StartsQuery(Token(), Lexer())) ReadColumnList();
  if (AtEnd()) RaiseAtToken(30209);
  // A query source runs to the end of the command, so Parse is finished here.
  if (StartsQuery(Token(), Lexer())) return ReadSourceQuery();
  ExpectWord(rwVALUES, 30206, "VALUES");
  ReadValueRows();
}

void TDUDSQLInsert::ReadSourceQuery() {
  sourceStart_ = Token();
  // The outer '(' is stepped over here; its ')' is checked after the query, raising 20256 at
  // whatever token stands there instead.
  const bool parenthesised = Token().TokenType == tktLeftParenthesis;
  if (parenthesised) Next();
  source_ = std::make_unique<TDUDSQLUnion>(Lexer(), Query());
  source_->ParseQuery();
  Sync();
  if (parenthesised) {
    if (Token().TokenType != tktRightParenthesis) RaiseError(20256, Token().Line, Token().Column);
    Next();
  }
  CheckCommandEnd();
}

void TDUDSQLInsert::ReadTable() {
  // MEMORY is the in-memory mark only before the table: alone it names a table.
  if (IsWord(rwMEMORY)) {
    TToken next;
    Lexer().LookAheadToken(next);
    // MEMORY followed by nothing or by '(' is the table's own name, as in "insert into memory (a)
    // ...".
    if (next.TokenType != tktNone && next.TokenType != tktLeftParenthesis) {
      inMemory_ = true;
      Next();
    }
  }
  if (Token().TokenType == tktParameter) {
    // A NULL parameter leaves the table name empty.
    tableName_ = Token().ParamValue->IsNull() ? std::string() : Token().ParamValue->AsString();
    Next();
  } else {
    tableName_ = ReadName(inMemory_ ? 30208 : 30207);
  }
}

void TDUDSQLInsert::ListSeparatorExpected() const { FoundInstead(30212); }

void TDUDSQLInsert::ReadColumnList() {
  Next();
  for (;;) {
    if (AtEnd()) RaiseAtToken(30211);
    columns_.push_back(ReadName(2156));
    if (Token().TokenType == tktRightParenthesis) break;
    if (Token().TokenType != tktComma) ListSeparatorExpected();
    Next();
  }
  // Steps past the closing ')'.
  Next();
}

void TDUDSQLInsert::ReadValueRows() {
  for (;;) {
    if (AtEnd()) RaiseAtToken(30213);
    if (Token().TokenType != tktLeftParenthesis) FoundInstead(30214);
    const TToken start = Token();
    rows_.push_back(ReadValueRow());
    const size_t values = rows_.back().size();
    // Every row, not only the first, must fit the column list: a shorter row would otherwise
    // put its values into other columns than the ones listed.
    if (!columns_.empty() && values != columns_.size())
      RaiseError(20259, static_cast<int32_t>(columns_.size()), static_cast<int32_t>(values), start.Line, start.Column);
    if (Token().TokenType != tktComma) break;
    Next();
  }
  // After the last row only the end of the command may follow.
  if (!AtEnd()) ListSeparatorExpected();
}

TDUDSQLInsert::TValueRow TDUDSQLInsert::ReadValueRow() {
  TValueRow row;
  Next();
  for (;;) {
    if (AtEnd()) RaiseAtToken(30203);
    auto value = std::make_unique<TDUDExpression>();
    value->ParseValue(&Query(), Lexer());
    Sync();
    // An empty expression, as in "(1, , 2)", raises 30496.
    if (value->IsEmpty()) FoundInstead(30496);
    row.push_back(std::move(value));
    if (Token().TokenType == tktRightParenthesis) break;
    if (Token().TokenType != tktComma) ListSeparatorExpected();
    Next();
  }
  Next();
  return row;
}

db::TField& TDUDSQLInsert::TargetField(TDUDTable& table, size_t index) const {
  if (!columns_.empty()) return table.FieldByName(columns_[index]);
  // Without a column list, a row with more values than the table has columns raises 30495: with
  // three columns, value index 3 is the first one refused.
  if (index >= static_cast<size_t>(table.FieldCount())) RaiseError(30495, tableName_, table.FieldCount());
  return table.Fields(static_cast<int>(index));
}

void TDUDSQLInsert::Execute(bool, bool&) {
  SetRowsAffected(0);
  RefuseViewAsTarget(Query(), inMemory_, tableName_);
  TDUDStatementTable target(Query(), {}, inMemory_, tableName_);
  TDUDTable& table = target.Table();
  table.Open();
  if (source_) {
    ExecuteSourceQuery(table);
  } else {
    ExecuteValueRows(table);
  }
}

void TDUDSQLInsert::ExecuteSourceQuery(TDUDTable& table) {
  bool readOnly = true;
  source_->Execute(false, readOnly);
  TDUDTable& result = *source_->GetResultSet();
  // With a column list the query must give exactly one column per listed name; otherwise 30994 is
  // raised at the query's start.
  if (!columns_.empty() && static_cast<size_t>(result.FieldCount()) != columns_.size())
    RaiseError(30994, static_cast<int32_t>(columns_.size()), result.FieldCount(), sourceStart_.Line,
               sourceStart_.Column);
  // The rows are copied aside before the target is touched, so a query that reads the target
  // itself sees none of the rows this statement adds.
  TDUDTable copy;
  // The copy lives in the TEMP database of the statement's session.
  copy.SetSessionName(Query().SessionName);
  copy.SetDatabaseName("TEMP");
  // Random names are drawn until one is not taken.
  do copy.SetTableName("TmpTableForInsert" + std::to_string(os::RandomBelow(kCopyNameNumbers)));
  while (copy.Exists());
  std::string errors;
  // Import errors are gathered into one string and reported with 30993.
  if (!copy.ImportTable(result, errors)) RaiseError(30993, errors);
  try {
    copy.Open();
    SetRowsAffected(AppendRows(table, copy));
  } catch (...) {
    copy.Close();
    copy.DeleteTable();
    throw;
  }
  copy.Close();
  copy.DeleteTable();
}

int64_t TDUDSQLInsert::AppendRows(TDUDTable& table, TDUDTable& rows) const {
  return PostAsOneChange(table, [&](std::vector<db::TBookmark>& posted) {
    for (rows.First(); !rows.Eof(); rows.Next())
      PostRow(table, posted, [&] {
        // Column i of the copied result goes to target column i: the listed column i, or the
        // table's i-th column.
        for (int i = 0; i < rows.FieldCount(); ++i)
          TargetField(table, static_cast<size_t>(i)).SetAsVariant(rows.Fields(i).AsVariant());
      });
  });
}

void TDUDSQLInsert::ExecuteValueRows(TDUDTable& table) {
  SetRowsAffected(PostAsOneChange(table, [&](std::vector<db::TBookmark>& posted) {
    for (TValueRow& row : rows_)
      PostRow(table, posted, [&] {
        // Each value is evaluated only when its row is posted, and stored through StoreFieldValue
        // into its target field.
        for (size_t i = 0; i < row.size(); ++i)
          StoreFieldValue(table, TargetField(table, i), row[i]->GetValue(true));
      });
  }));
}

void TDUDSQLInsert::PostRow(TDUDTable& table, std::vector<db::TBookmark>& posted,
                            const std::function<void()>& fill) {
  // The record is appended before it is filled, so Cancel can drop a half-filled record when fill
  // or Post throws.
  table.Append();
  try {
    fill();
    table.Post();
  } catch (...) {
    table.Cancel();
    throw;
  }
  // Only records that were posted get a bookmark, which is what DeletePosted later walks.
  posted.push_back(table.GetBookmark());
}

int64_t TDUDSQLInsert::PostAsOneChange(TDUDTable& table,
                                       const std::function<void(std::vector<db::TBookmark>&)>& postRows) {
  TDUDLocalCursor& cursor = *table.Cursor();
  // Inside a transaction the batch is a savepoint of the transaction and the transaction's own
  // locks apply; outside it the statement holds the table's write lock.
  const bool locks = !cursor.InTransaction();
  // A lock not gained within the tries raises 20224.
  if (locks && !cursor.LockTable(ltWrite, kWriteLockAttempts, kWriteLockDelayMs)) RaiseError(20224);
  std::vector<db::TBookmark> posted;
  try {
    cursor.RunInBatch([&] {
      try {
        postRows(posted);
      } catch (...) {
        // A table that holds nothing back (in memory) has its rows already: they go again.
        if (!cursor.TableData()->KeepsSavepoints()) DeletePosted(table, posted);
        throw;
      }
      return static_cast<int64_t>(posted.size());
    });
  } catch (...) {
    if (locks) cursor.UnlockTable(ltWrite, false);
    throw;
  }
  if (locks) cursor.UnlockTable(ltWrite, false);
  // The count comes from `posted`, the same number the batch returns.
  return static_cast<int64_t>(posted.size());
}

void TDUDSQLInsert::DeletePosted(TDUDTable& table, const std::vector<db::TBookmark>& posted) {
  for (auto row = posted.rbegin(); row != posted.rend(); ++row) {
    table.GotoBookmark(*row);
    table.Delete();
  }
}

}  // namespace dud
