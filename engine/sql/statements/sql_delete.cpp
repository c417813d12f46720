/*
 * Runs DELETE by turning everything after DELETE into the tokens of a `select *` query and letting
 * a row selection find the rows. Each row of the selection's result table is then deleted, under
 * the table's write lock when no transaction is open.
 */
#include "engine/sql/statements/sql_delete.h"

#include "engine/dataset/table_dataset.h"
#include "platform/os/clock.h"

namespace dud {

TDUDSQLDelete::~TDUDSQLDelete() = default;

void TDUDSQLDelete::Parse() {
  Next();
  if (AtEnd()) RaiseAtToken(30224);
  // The SELECT and * tokens go in front, so "delete from t where a=1" is parsed as "select * from
  // t where a=1".
  std::vector<TToken> tokens{TDUDSQLRowSelection::Word(rwSELECT, "select"), TDUDSQLRowSelection::Symbol("*")};
  for (; !AtEnd(); Next()) tokens.push_back(Token());
  selection_ = std::make_unique<TDUDSQLRowSelection>(std::move(tokens), Query());
}

void TDUDSQLDelete::Execute(bool, bool&) {
  SetRowsAffected(0);
  // Without a pause set through SetPause, lock retries sleep for real.
  if (!pause_) pause_ = os::Sleep;
  TDUDTable& selection = selection_->Run();
  TDUDLocalCursor& cursor = *selection.Cursor();
  cursor.BeginTableAccess();
  // Inside a transaction the transaction's own locks apply, so the statement locks and unlocks
  // only outside one.
  const bool locked = !cursor.InTransaction();
  try {
    if (locked) LockTableForWriting(cursor, pause_);
    selection.First();
    // With a valid record bitmap each Delete moves the selection on to its next row; otherwise the
    // rows are deleted through a second dataset.
    if (cursor.RecordBitmap.Valid) {
      SetRowsAffected(cursor.RunInBatch([&] { return DeleteThroughSelection(selection); }));
    } else {
      SetRowsAffected(DeleteThroughSecondDataset(selection));
    }
  } catch (...) {
    if (locked) cursor.UnlockTable(ltWrite, false);
    cursor.EndTableAccess();
    throw;
  }
  if (locked) cursor.UnlockTable(ltWrite, false);
  cursor.EndTableAccess();
}

int64_t TDUDSQLDelete::DeleteThroughSelection(TDUDTable& selection) {
  int64_t rows = 0;
  // The loop counts its passes and relies on Delete advancing the selection, ending at Eof.
  for (; !selection.Eof(); ++rows) selection.Delete();
  return rows;
}

int64_t TDUDSQLDelete::DeleteThroughSecondDataset(TDUDTable& selection) {
  TDUDTable writer;
  writer.SetSessionName(selection.SessionName());
  writer.SetDatabaseName(selection.DatabaseName());
  writer.SetInMemory(selection.InMemory());
  writer.SetTableName(selection.TableName());
  writer.Open();
  const int64_t rows = writer.Cursor()->RunInBatch([&] {
    int64_t deleted = 0;
    for (; !selection.Eof(); ++deleted) {
      // The selection steps past the row before the writer deletes it, so the selection is never
      // left standing on a deleted row.
      writer.GotoBookmark(selection.GetBookmark());
      selection.Next();
      writer.Delete();
    }
    return deleted;
  });
  writer.Close();
  return rows;
}

}  // namespace dud
