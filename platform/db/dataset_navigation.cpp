// The ring of record buffers and moving through the records: First, Last, MoveBy, Resync,
// bookmarks and record numbers.
#include <algorithm>

#include "platform/db/data_link.h"
#include "platform/db/data_source.h"
#include "platform/db/dataset.h"

namespace db {

// ----- The ring

void TDataSet::MoveBuffer(int from, int to) {
  // std::rotate moves the buffer at from to position to and shifts the buffers in between by one.
  // For example, [a,b,c,d] with from 1 and to 3 becomes [a,c,d,b], and with from 3 and to 1
  // becomes [a,d,b,c].
  if (from == to) return;
  if (from < to) {
    std::rotate(buffers_.begin() + from, buffers_.begin() + from + 1, buffers_.begin() + to + 1);
  } else {
    std::rotate(buffers_.begin() + to, buffers_.begin() + from, buffers_.begin() + from + 1);
  }
}

void TDataSet::ActivateBuffers() {
  recordCount_ = 1;
  activeRecord_ = 0;
  currentRecord_ = 0;
  bof_ = eof_ = false;
}

// A currentRecord_ of -1 matches no slot, so the next SetCurrentRecord always repositions the
// source.
void TDataSet::ClearBuffers() {
  recordCount_ = 0;
  activeRecord_ = 0;
  currentRecord_ = -1;
  bof_ = eof_ = true;
}

// The source is repositioned only when it is not already on this slot. A bfBOF or bfEOF slot moves
// the source to the first or last record instead of a specific one.
void TDataSet::SetCurrentRecord(int index) {
  if (currentRecord_ == index) return;
  TRecordBuffer& buffer = *buffers_[index];
  switch (GetBookmarkFlag(buffer)) {
    case bfCurrent:
    case bfInserted:
      InternalSetToRecord(buffer);
      break;
    case bfBOF:
      InternalFirst();
      break;
    case bfEOF:
      InternalLast();
      break;
  }
  currentRecord_ = index;
}

void TDataSet::UpdateCursorPos() {
  if (recordCount_ > 0) SetCurrentRecord(activeRecord_);
}

// Reads into the spare buffer. When reading fails (or calculating the record throws) the ring is
// unchanged but the source may have moved, so its position counts as unknown.
TGetResult TDataSet::FetchIntoSpare(TGetMode mode) {
  try {
    return FetchRecord(*buffers_[recordCount_], mode, true);
  } catch (...) {
    CursorPosChanged();
    throw;
  }
}

// The source is placed on the last buffered record, and the next record is read into the spare
// slot. A full ring rotates slot 0 to the end, so the oldest record becomes the spare.
// activeRecord_ keeps its index and therefore now names the following record.
bool TDataSet::GetNextRecord() {
  if (recordCount_ > 0) SetCurrentRecord(recordCount_ - 1);
  if (FetchIntoSpare(gmNext) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBuffers();
  } else if (recordCount_ < bufferCount_) {
    ++recordCount_;
  } else {
    MoveBuffer(0, recordCount_);
  }
  currentRecord_ = recordCount_ - 1;
  return true;
}

// The record read is moved to slot 0. When there is room, activeRecord_ rises with the count so it
// stays on the same record. In a full ring the last record falls into the spare slot, and
// activeRecord_ then names the record one earlier.
bool TDataSet::GetPriorRecord() {
  if (recordCount_ > 0) SetCurrentRecord(0);
  if (FetchIntoSpare(gmPrior) != grOK) {
    CursorPosChanged();
    return false;
  }
  if (recordCount_ == 0) {
    ActivateBuffers();
  } else {
    MoveBuffer(recordCount_, 0);
    if (recordCount_ < bufferCount_) {
      ++recordCount_;
      ++activeRecord_;
    }
  }
  currentRecord_ = 0;
  return true;
}

// Reading stops when the ring is full or the source has no more records. The return value is the
// number of records added.
int TDataSet::GetNextRecords() {
  int count = 0;
  while (recordCount_ < bufferCount_ && GetNextRecord()) ++count;
  return count;
}

int TDataSet::GetPriorRecords() {
  int count = 0;
  while (recordCount_ < bufferCount_ && GetPriorRecord()) ++count;
  return count;
}

// When shrinking, records before the active one are dropped first. For example, going from 5 to 3
// buffers with active 4 gives drop = 4-2 = 2, leaving active at 2. buffers_ always keeps count+1
// entries, the last being the spare.
void TDataSet::SetBufferCount(int count) {
  if (count == bufferCount_) return;
  if (count < bufferCount_) {
    // Keep the active record: drop records before it first, then those at the end.
    const int drop = std::max(0, activeRecord_ - (count - 1));
    if (drop > 0) {
      std::rotate(buffers_.begin(), buffers_.begin() + drop, buffers_.end());
      recordCount_ -= drop;
      activeRecord_ -= drop;
      AdjustLinkWindows(-drop);
    }
    recordCount_ = std::min(recordCount_, count);
    buffers_.resize(count + 1);
    CursorPosChanged();
    bufferCount_ = count;
    return;
  }
  while (static_cast<int>(buffers_.size()) < count + 1) buffers_.push_back(NewBuffer());
  bufferCount_ = count;
  if (state_ == dsInactive) return;
  if (recordCount_ == 0 && state_ != dsOpening) return;  // an empty dataset stays empty
  GetNextRecords();
  // Every prior record read pushes the existing records one slot later, so link windows shift by
  // that number.
  AdjustLinkWindows(GetPriorRecords());
}

void TDataSet::UpdateBufferCount() {
  if (state_ == dsInactive) return;
  int count = 1;
  for (const TDataSource* source : dataSources_) {
    for (const TDataLink* link : source->links_) count = std::max(count, link->BufferCount());
  }
  SetBufferCount(count);
}

void TDataSet::AdjustLinkWindows(int delta) {
  if (delta == 0) return;
  for (TDataSource* source : dataSources_) {
    for (TDataLink* link : source->links_) {
      if (link->Active()) link->firstRecord_ = std::max(0, link->firstRecord_ + delta);
    }
  }
}

// exact demands the current record. Otherwise the next and then the prior record are tried, and
// the ring is cleared if none is found. With center, (bufferCount_-1)/2 records go before the
// fetched one, which is 2 for 5 buffers. Otherwise its old activeRecord_ is kept, and
// GetPriorRecord raising activeRecord_ keeps the fetched record active.
void TDataSet::Resync(bool exact, bool center) {
  TRecordBuffer& spare = *buffers_[recordCount_];
  CursorPosChanged();
  if (exact) {
    if (FetchRecord(spare, gmCurrent, false) != grOK) DatabaseError("Record not found", name_);
  } else if (FetchRecord(spare, gmCurrent, false) != grOK && FetchRecord(spare, gmNext, false) != grOK &&
             FetchRecord(spare, gmPrior, false) != grOK) {
    ClearBuffers();
    DataEvent(deDataSetChange);
    return;
  }
  int before = center ? (bufferCount_ - 1) / 2 : activeRecord_;
  MoveBuffer(recordCount_, 0);
  ActivateBuffers();
  try {
    while (before > 0 && GetPriorRecord()) --before;
    GetNextRecords();
    GetPriorRecords();
  } catch (...) {
    DataEvent(deDataSetChange);
    throw;
  }
  DataEvent(deDataSetChange);
}

// ----- Moving

bool TDataSet::FindRecord(bool restart, bool goForward) {
  // The record is read into a scratch buffer, so a failed search leaves the ring untouched and
  // returns false without AfterScroll.
  CheckBrowseMode();
  Fire(BeforeScroll);
  UpdateCursorPos();
  CursorPosChanged();
  if (restart) {
    if (goForward) {
      InternalFirst();
    } else {
      InternalLast();
    }
  }
  const std::unique_ptr<TRecordBuffer> scratch = NewBuffer();
  if (GetRecord(*scratch, goForward ? gmNext : gmPrior, false) != grOK) return false;
  Resync(true, true);
  Fire(AfterScroll);
  return true;
}

// bof_ is set after GetNextRecords because ActivateBuffers clears it.
void TDataSet::First() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  ClearBuffers();
  try {
    InternalFirst();
    GetNextRecords();
  } catch (...) {
    bof_ = true;
    DataEvent(deDataSetChange);
    throw;
  }
  bof_ = true;
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

void TDataSet::Last() {
  CheckBrowseMode();
  Fire(BeforeScroll);
  ClearBuffers();
  try {
    InternalLast();
    GetPriorRecords();
  } catch (...) {
    eof_ = true;
    DataEvent(deDataSetChange);
    throw;
  }
  eof_ = true;
  DataEvent(deDataSetChange);
  Fire(AfterScroll);
}

// A move inside the ring only changes activeRecord_. Past the ring's end records are fetched, and
// scrolled counts by how much a full ring shifted. Receivers get deDataSetScroll with that shift,
// or deDataSetChange if the count changed. The signed number of records moved is returned; for
// example, MoveBy(2) on the last record with no more records returns 0.
int TDataSet::MoveBy(int distance) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  if (!((distance > 0 && !eof_) || (distance < 0 && !bof_))) return 0;
  bof_ = eof_ = false;
  const int oldRecordCount = recordCount_;
  int scrolled = 0;  // how far the buffered records moved within the ring
  int moved = 0;
  auto notify = [&] {
    if (recordCount_ != oldRecordCount) {
      DataEvent(deDataSetChange);
    } else {
      DataEvent(deDataSetScroll, nullptr, scrolled);
    }
  };
  try {
    for (; distance > 0; --distance, ++moved) {
      if (activeRecord_ < recordCount_ - 1) {
        ++activeRecord_;
        continue;
      }
      const bool full = recordCount_ >= bufferCount_;
      if (!GetNextRecord()) {
        eof_ = true;
        break;
      }
      if (full) --scrolled;
      if (activeRecord_ < recordCount_ - 1) ++activeRecord_;
    }
    for (; distance < 0; ++distance, --moved) {
      if (activeRecord_ > 0) {
        --activeRecord_;
        continue;
      }
      const bool full = recordCount_ >= bufferCount_;
      if (!GetPriorRecord()) {
        bof_ = true;
        break;
      }
      if (full) ++scrolled;
      if (activeRecord_ > 0) --activeRecord_;
    }
  } catch (...) {
    notify();
    throw;
  }
  notify();
  Fire(AfterScroll);
  return moved;
}

void TDataSet::SetRecNo(int recNo) {
  CheckBrowseMode();
  Fire(BeforeScroll);
  InternalSetRecNo(recNo);
  Resync(false, true);
  Fire(AfterScroll);
}

void TDataSet::Refresh() {
  Fire(BeforeRefresh);
  CheckBrowseMode();
  UpdateCursorPos();
  InternalRefresh();
  Resync(false, false);
  Fire(AfterRefresh);
}

// ----- Bookmarks

bool TDataSet::BookmarkAvailable() const {
  // Only bfCurrent records give a bookmark, so inserted, BOF and EOF slots yield an empty one.
  return (state_ == dsBrowse || state_ == dsEdit || state_ == dsInsert) && recordCount_ > 0 &&
         GetBookmarkFlag(*ActiveBuffer()) == bfCurrent;
}

TBookmark TDataSet::GetBookmark() const {
  return BookmarkAvailable() ? GetBookmarkData(*ActiveBuffer()) : TBookmark{};
}

void TDataSet::GotoBookmark(const TBookmark& bookmark) {
  // An empty bookmark is ignored with no events. Resync(true, true) raises "Record not found" when
  // the bookmarked record no longer exists.
  if (bookmark.empty()) return;
  CheckBrowseMode();
  Fire(BeforeScroll);
  InternalGotoBookmark(bookmark);
  Resync(true, true);
  Fire(AfterScroll);
}

}  // namespace db
