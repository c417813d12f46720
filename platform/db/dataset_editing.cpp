// Changing records: Edit, Insert, Append, Post, Cancel, Delete, the browse-mode check and the
// error events around the source's operations.
#include "platform/db/dataset.h"

namespace db {

// Every navigation and editing entry point in these files calls this first. In edit or insert it
// posts when modified_ is set and cancels otherwise, so leaving an unchanged record fires cancel
// events rather than post events. A set-key state is always posted, and any other state passes
// through unchanged.
void TDataSet::CheckBrowseMode() {
  CheckActive();
  DataEvent(deCheckBrowseMode);
  switch (state_) {
    case dsEdit:
    case dsInsert:
      UpdateRecord();
      if (modified_) {
        Post();
      } else {
        Cancel();
      }
      break;
    case dsSetKey:
      Post();
      break;
    default:
      break;
  }
}

// Any state other than edit, insert or set-key raises a database error naming the dataset, so Post
// called in browse state throws here before reaching its own state check.
void TDataSet::UpdateRecord() {
  if (state_ != dsEdit && state_ != dsInsert && state_ != dsSetKey) {
    DatabaseError("Dataset not in edit or insert mode", name_);
  }
  DataEvent(deUpdateRecord);
}

// The action starts as daFail, so with no handler, or a handler that leaves it alone, the same
// exception is rethrown. daAbort makes Abort throw EAbort out of the catch block. Any other action
// loops, repositions the source with UpdateCursorPos and runs the operation again. Exceptions that
// are not EDatabaseError are never caught here.
void TDataSet::CheckOperation(void (TDataSet::*operation)(), const TDataSetErrorEvent& errorEvent) {
  for (;;) {
    try {
      UpdateCursorPos();
      (this->*operation)();
      return;
    } catch (EDatabaseError& error) {
      TDataAction action = daFail;
      if (errorEvent) errorEvent(*this, error, action);
      if (action == daFail) throw;
      if (action == daAbort) Abort();
    }
  }
}

// Calling it while already editing or inserting does nothing. On an empty dataset it becomes an
// Insert, which fires insert events, not edit events. The state turns to dsEdit only after
// InternalEdit succeeds and the calculated fields are recomputed.
void TDataSet::Edit() {
  if (state_ == dsEdit || state_ == dsInsert) return;
  if (recordCount_ == 0) {
    Insert();
    return;
  }
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeEdit);
  CheckOperation(&TDataSet::InternalEdit, OnEditError);
  GetCalcFields(*ActiveBuffer());
  SetState(dsEdit);
  DataEvent(deRecordChange);
  Fire(AfterEdit);
}

// The bfInserted flag makes SetCurrentRecord position the source with InternalSetToRecord.
void TDataSet::InitRecord(TRecordBuffer& buffer) {
  InternalInitRecord(buffer);
  ClearCalcFields(buffer);
  SetBookmarkFlag(buffer, bfInserted);
}

void TDataSet::BeginInsertAppend() {
  CheckBrowseMode();
  CheckCanModify();
  Fire(BeforeInsert);
  Fire(BeforeScroll);
}

// The bookmark is read before the buffers move, while the active buffer still holds the record the
// new one goes in front of. MoveBuffer brings the spare buffer (index recordCount_) into the
// active slot. For example, with five records and active 1, the spare 5 becomes slot 1 and the old
// slots 1 to 4 become 2 to 5.
void TDataSet::Insert() {
  BeginInsertAppend();
  const TBookmark before = GetBookmark();
  MoveBuffer(recordCount_, activeRecord_);
  CursorPosChanged();
  TRecordBuffer& buffer = *buffers_[activeRecord_];
  InitRecord(buffer);
  if (recordCount_ == 0) {
    SetBookmarkFlag(buffer, bfBOF);
  } else {
    SetBookmarkData(buffer, before);
  }
  // When the ring is already full, the count stays the same and the last record drops into the
  // spare slot.
  if (recordCount_ < bufferCount_) ++recordCount_;
  InternalInsert();
  EndInsertAppend();
}

// The new record starts alone in slot 0. Each prior record GetPriorRecords reads is placed before
// it and raises activeRecord_, so the new record ends up last and stays active.
void TDataSet::Append() {
  BeginInsertAppend();
  ClearBuffers();
  TRecordBuffer& buffer = *buffers_[0];
  InitRecord(buffer);
  SetBookmarkFlag(buffer, bfEOF);
  recordCount_ = 1;
  bof_ = false;
  GetPriorRecords();
  InternalInsert();
  EndInsertAppend();
}

// The state is dsInsert before OnNewRecord runs, so the handler can write fields. modified_ is
// cleared only afterwards, so a record holding only that handler's values counts as unchanged and
// CheckBrowseMode cancels it.
void TDataSet::EndInsertAppend() {
  SetState(dsInsert);
  try {
    DoOnNewRecord();
  } catch (...) {
    // The insert is undone, also in the source, and the dataset shows what it showed before.
    UpdateCursorPos();
    InternalCancel();
    SetState(dsBrowse);
    Resync(false, false);
    throw;
  }
  modified_ = false;
  DataEvent(deDataSetChange);
  Fire(AfterInsert);
  Fire(AfterScroll);
}

void TDataSet::DoOnNewRecord() { Fire(OnNewRecord); }

void TDataSet::Post() {
  UpdateRecord();
  if (state_ == dsSetKey) {
    InternalPostKey();
    SetState(dsBrowse);
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  Fire(BeforePost);
  // Under daFail the exception leaves before SetState, so the dataset stays in edit or insert with
  // the user's values intact.
  CheckOperation(&TDataSet::InternalPost, OnPostError);
  SetState(dsBrowse);
  Resync(false, false);
  Fire(AfterPost);
}

// Cancelling an insert removes a record from view, so only that case adds BeforeScroll and
// AfterScroll around the cancel events.
void TDataSet::Cancel() {
  if (state_ == dsSetKey) {
    InternalCancelKey();
    SetState(dsBrowse);
    return;
  }
  if (state_ != dsEdit && state_ != dsInsert) return;
  DataEvent(deCheckBrowseMode);
  Fire(BeforeCancel);
  const bool inserting = state_ == dsInsert;
  if (inserting) Fire(BeforeScroll);
  UpdateCursorPos();
  InternalCancel();
  SetState(dsBrowse);
  Resync(false, false);
  Fire(AfterCancel);
  if (inserting) Fire(AfterScroll);
}

// In insert or set-key state this cancels instead of deleting. An edited record is deleted
// directly, without a post.
void TDataSet::Delete() {
  CheckActive();
  if (state_ == dsInsert || state_ == dsSetKey) {
    Cancel();
    return;
  }
  if (recordCount_ == 0) DatabaseError("Cannot perform this operation on an empty dataset", name_);
  DataEvent(deCheckBrowseMode);
  Fire(BeforeDelete);
  Fire(BeforeScroll);
  CheckOperation(&TDataSet::InternalDelete, OnDeleteError);
  SetState(dsBrowse);
  Resync(false, false);
  Fire(AfterDelete);
  Fire(AfterScroll);
}

}  // namespace db
