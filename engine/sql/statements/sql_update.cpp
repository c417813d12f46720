/*
 * Parses an UPDATE command and carries it out. Parse reads the target table, an optional alias and
 * password, and the SET items. It then hands the remaining WHERE tokens to a TDUDSQLRowSelection
 * built from a generated "select * from" query. Execute runs that selection live and opens a
 * second table on the same target for writing. It binds each SET value to the writer's cursor,
 * then changes the rows either once behind a savepoint inside a transaction, or in locked write
 * batches retried outside one.
 */
#include "engine/sql/statements/sql_update.h"

#include "engine/core/errors.h"
#include "engine/core/text.h"
#include "engine/sql/sql_processor_table.h"
#include "engine/sql/statements/sql_insert_field_value.h"
#include "engine/storage/tables/table_data.h"
#include "platform/os/clock.h"

namespace dud {

namespace {

// 15 attempts with a 100 ms pause between them gives at most 14 pauses, as the failing-update test
// expects.
constexpr int kUpdateAttempts = 15;
constexpr uint32_t kAttemptPauseMs = 100;

// Marking the name as a bracketed string lets the generated SELECT read it as a name, even when it
// spells a reserved word.
TToken NameToken(const std::string& name) {
  TToken token;
  token.TokenType = tktBracketedString;
  token.Text = name;
  return token;
}

}  // namespace

TDUDSQLUpdate::~TDUDSQLUpdate() = default;

void TDUDSQLUpdate::Parse() {
  if (AtEnd()) RaiseError(30216);
  ReadTable();
  if (IsWord(rwAS)) {
    Next();
    alias_ = ReadName(30217);
  } else if (IsName() && !IsWord(rwSET) && !IsWord(rwPASSWORD)) {
    alias_ = ReadName(30217);
  }
  if (IsWord(rwPASSWORD)) {
    Next();
    password_ = ReadPassword(30219);
  }
  RequireMoreTokens();
  ExpectWord(rwSET, 30220, "SET");
  for (;;) {
    ReadSetItem();
    // The loop stops at the end or on WHERE, leaving WHERE as the current token, and its position
    // is what SelectionTokens starts from.
    if (AtEnd() || IsWord(rwWHERE)) break;
    if (Token().TokenType != tktComma) ExpectedInstead(30222, ",");
    Next();
  }
  selection_ = std::make_unique<TDUDSQLRowSelection>(SelectionTokens(Lexer().GetTokenPosition()), Query());
}

void TDUDSQLUpdate::ReadTable() {
  // MEMORY alone (or right before SET) names a table called MEMORY.
  if (IsWord(rwMEMORY)) {
    TToken next;
    Lexer().LookAheadToken(next);
    if (next.TokenType != tktNone && !TDUDLexer::IsReservedWord(next, rwSET)) {
      inMemory_ = true;
      Next();
    }
  }
  // The error code tells whether the name was missing after MEMORY (30218) or right after UPDATE
  // (30217).
  tableName_ = ReadName(inMemory_ ? 30218 : 30217);
}

void TDUDSQLUpdate::RequireMoreTokens() const {
  if (AtEnd()) RaiseAtToken(30223);
}

void TDUDSQLUpdate::ReadSetItem() {
  RequireMoreTokens();
  TSetItem item;
  item.Column = ReadName(2156);
  // Example: in "update t# as q set q.b = 'w'" the q matches the alias; "andere.a" raises 30991.
  if (Token().TokenType == tktDot) {
    // `table.column`: only the target table may be named (by its name or its alias).
    if (!AsciiEqualIgnoringCase(item.Column, tableName_) &&
        (alias_.empty() || !AsciiEqualIgnoringCase(item.Column, alias_)))
      RaiseError(30991, item.Column, tableName_, Token().Line, Token().Column);
    Next();
    RequireMoreTokens();
    item.Column = ReadName(2156);
  }
  if (!IsSymbol("=")) ExpectedInstead(30221, "=");
  Next();
  RequireMoreTokens();
  item.Value = std::make_unique<TDUDExpression>();
  item.Value->ParseValue(&Query(), Lexer());
  Sync();
  if (item.Value->IsEmpty()) FoundInstead(30992);
  set_.push_back(std::move(item));
}

std::vector<TToken> TDUDSQLUpdate::SelectionTokens(int32_t wherePosition) const {
  std::vector<TToken> tokens{TDUDSQLRowSelection::Word(rwSELECT, "select"), TDUDSQLRowSelection::Symbol("*"),
                             TDUDSQLRowSelection::Word(rwFROM, "from")};
  if (inMemory_) tokens.push_back(TDUDSQLRowSelection::Word(rwMEMORY, "MEMORY"));
  // Example: "update memory t q set ... where a = 1" yields select * from MEMORY t q, followed by
  // the WHERE tokens.
  tokens.push_back(NameToken(tableName_));
  if (!alias_.empty()) tokens.push_back(NameToken(alias_));
  TToken token;
  // The copy starts at the WHERE word itself, so the generated SELECT carries its own WHERE.
  for (Lexer().SetTokenPosition(wherePosition, token); token.TokenType != tktNone; Lexer().GetNextToken(token))
    tokens.push_back(token);
  return tokens;
}

void TDUDSQLUpdate::Execute(bool, bool&) {
  SetRowsAffected(0);
  // pause_ is filled here only if SetPause left it empty, so a test can record the pauses instead
  // of sleeping.
  if (!pause_) pause_ = os::Sleep;
  TDUDTable& selection = selection_->Run();
  TDUDStatementTable target(Query(), {}, inMemory_, tableName_);
  TDUDTable& writer = target.Table();
  writer.Open();
  // The values are bound to the writer's cursor, so they are evaluated against the writer's record
  // buffers, which UpdateRows sets row by row.
  for (TSetItem& item : set_) item.Value->BindToCursor(*writer.Cursor(), nullptr);
  TDUDLocalCursor& cursor = *selection.Cursor();
  // Table access is ended on both the normal and the throwing path.
  cursor.BeginTableAccess();
  try {
    // Inside a transaction the batch is a savepoint: a failing row takes the statement's rows back.
    SetRowsAffected(cursor.InTransaction()
                        ? writer.Cursor()->RunInBatch([&] { return UpdateRows(selection, writer); })
                        : UpdateInBatch(selection, writer));
  } catch (...) {
    cursor.EndTableAccess();
    throw;
  }
  cursor.EndTableAccess();
}

int64_t TDUDSQLUpdate::UpdateInBatch(TDUDTable& selection, TDUDTable& writer) {
  TDUDLocalCursor& cursor = *selection.Cursor();
  TDUDLocalCursor& writeCursor = *writer.Cursor();
  // Each attempt re-takes the write lock and starts a fresh batch, so a rolled-back attempt starts
  // again from the unchanged rows.
  for (int attempt = 1;; ++attempt) {
    LockTableForWriting(cursor, pause_);
    writeCursor.BeginBatch();
    try {
      const int64_t rows = UpdateRows(selection, writer);
      writeCursor.CommitBatch();
      cursor.UnlockTable(ltWrite, false);
      return rows;
    } catch (...) {
      writeCursor.RollbackBatch();
      cursor.UnlockTable(ltWrite, false);
      // A table that holds nothing back (in memory) keeps the rows changed so far: trying again
      // would change them twice.
      if (attempt == kUpdateAttempts || !writeCursor.TableData()->KeepsSavepoints()) throw;
    }
    // Table access is left during the pause, as in LockTableForWriting, so other cursors can go
    // on.
    cursor.EndTableAccess();
    pause_(kAttemptPauseMs);
    cursor.BeginTableAccess();
  }
}

int64_t TDUDSQLUpdate::UpdateRows(TDUDTable& selection, TDUDTable& writer) {
  int64_t rows = 0;
  std::vector<TDUDVariant> values(set_.size());
  selection.First();
  while (!selection.Eof()) {
    // The writer is moved to the selection's current row through its bookmark; the change is made
    // only through the writer.
    writer.GotoBookmark(selection.GetBookmark());
    // The selection steps on first: the write may move the row within the selection's order.
    selection.Next();
    // Every value is computed from the row as it was before this statement changed it.
    for (size_t i = 0; i < set_.size(); ++i) {
      // All values are read from the pre-change record image before Edit, so "set l = r, r = l" on
      // (1, 2) gives (2, 1).
      set_[i].Value->SetRecordBuffer(writer.StateRecordImage());
      values[i] = set_[i].Value->GetValue(true);
    }
    writer.Edit();
    try {
      for (size_t i = 0; i < set_.size(); ++i) StoreFieldValue(writer, writer.FieldByName(set_[i].Column), values[i]);
      writer.Post();
    } catch (...) {
      // Cancel drops the half-stored row before the error reaches the batch rollback or the
      // savepoint.
      writer.Cancel();
      throw;
    }
    ++rows;
  }
  return rows;
}

}  // namespace dud
