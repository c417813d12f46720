/*
 * Reads an INSERT into a table name, an optional column list and rows of parsed value expressions,
 * then stores them. Parse walks the shared lexer through ReadTable, ReadColumnList and
 * ReadValueRows, raising at the first token that does not fit. Execute opens the target through
 * TDUDStatementTable and, for each row, sends value i to the field TargetField picks. Each record
 * is posted on its own, so rows posted before a failing one stay.
 */
#include "engine/sql/sql_insert.h"

#include "engine/dataset/errors.h"
#include "engine/sql/sql_insert_field_value.h"
#include "engine/sql/sql_processor_table.h"
#include "platform/db/field.h"

namespace dud {

void TDUDSQLInsert::Parse() {
  if (AtEnd()) RaiseError(30204);
  if (!IsWord(rwINTO)) ExpectedInstead(30206, "INTO");
  Next();
  if (AtEnd()) RaiseAtToken(30205);
  ReadTable();
  // PASSWORD is only recognised right after the table name; its text is kept for Password().
  if (IsWord(rwPASSWORD)) {
    Next();
    password_ = ReadPassword(30210);
  }
  // Without a column list, values are mapped to fields by position.
  if (Token().TokenType == tktLeftParenthesis) ReadColumnList();
  if (AtEnd()) RaiseAtToken(30209);
  if (!IsWord(rwVALUES)) ExpectedInstead(30493, "VALUES");
  Next();
  ReadValueRows();
}

void TDUDSQLInsert::ReadTable() {
  // MEMORY is the in-memory mark only before the table: alone it names a table.
  if (IsWord(rwMEMORY)) {
    TToken next;
    Lexer().LookAheadToken(next);
    // tktNone is the end of the command. In "INTO MEMORY t" the next token is t, so MEMORY is the
    // mark; in "INTO MEMORY (a)" it is '(', so MEMORY is read as the table name.
    if (next.TokenType != tktNone && next.TokenType != tktLeftParenthesis) {
      inMemory_ = true;
      Next();
    }
  }
  if (Token().TokenType == tktParameter) {
    // A NULL parameter yields an empty table name rather than an error here.
    tableName_ = Token().ParamValue->IsNull() ? std::string() : Token().ParamValue->AsString();
    Next();
  } else {
    // The code differs after MEMORY, so the message can say which form was being read.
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
  // Steps past the ')' so the cursor lands on VALUES.
  Next();
}

void TDUDSQLInsert::ReadValueRows() {
  for (;;) {
    if (AtEnd()) RaiseAtToken(30213);
    if (Token().TokenType != tktLeftParenthesis) FoundInstead(30214);
    // A copy of the '(' is kept so that 20259 can report where the row began.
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
  // Anything left after the last row raises "')' or ','" expected.
  if (!AtEnd()) ListSeparatorExpected();
}

TDUDSQLInsert::TValueRow TDUDSQLInsert::ReadValueRow() {
  TValueRow row;
  Next();
  for (;;) {
    if (AtEnd()) RaiseAtToken(30203);
    auto value = std::make_unique<TDUDExpression>();
    value->ParseValue(&Query(), Lexer());
    // Sync runs after ParseValue has moved the lexer, before Token() is read again.
    Sync();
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
  // The index is below columns_.size() because Parse checked every row's length against the list.
  if (!columns_.empty()) return table.FieldByName(columns_[index]);
  // Without a list, three values into a two-field table raise 30495 at index 2.
  if (index >= static_cast<size_t>(table.FieldCount())) RaiseError(30495, tableName_, table.FieldCount());
  return table.Fields(static_cast<int>(index));
}

void TDUDSQLInsert::Execute(bool, bool&) {
  TDUDStatementTable target(Query(), {}, inMemory_, tableName_);
  TDUDTable& table = target.Table();
  table.Open();
  int64_t posted = 0;
  for (TValueRow& row : rows_) {
    // Append comes before the try, so only failures after it are cancelled.
    table.Append();
    try {
      for (size_t i = 0; i < row.size(); ++i) StoreFieldValue(table, TargetField(table, i), row[i]->GetValue(true));
      table.Post();
    } catch (...) {
      // Drops the half-filled record before the error goes on.
      table.Cancel();
      throw;
    }
    // Counted after each post, so RowsAffected already holds the earlier rows when a later one
    // throws.
    SetRowsAffected(++posted);
  }
}

}  // namespace dud
