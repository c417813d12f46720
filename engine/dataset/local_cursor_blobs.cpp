// BLOB streams of the local cursor: at most one writable stream per field, any number of read
// streams; a writable stream's content goes into CurrentBuffer when it is closed.
#include <algorithm>

#include "engine/dataset/local_cursor.h"
#include "engine/storage/tables/table_data.h"

namespace dud {
namespace {

bool IsWritable(const TDUDLocalBLOBStream& stream) { return stream.OpenMode() != bomRead; }

}  // namespace

TDUDLocalBLOBStream* TDUDLocalCursor::OpenBlob(bool isInsert, bool, bool isBrowse, TDUDBlobOpenMode openMode,
                                               int fieldIndex) {
  if (fieldIndex < 0 || fieldIndex >= VisibleFieldDefs.Count())
    RaiseError(10110, fieldIndex, VisibleFieldDefs.Count());
  if (CurrentBuffer == nullptr) RaiseError(10519);
  const int fieldNo = PhysicalFieldOf(fieldIndex);
  if (openMode != bomRead) {
    for (const auto& open : blobs_)
      if (open->FieldNo() == fieldNo && IsWritable(*open))
        RaiseError(10423, fieldIndex, VisibleFieldDefs.Item(fieldIndex).Name);
  }
  TableAccess access(*this);
  TDUDTableData& table = OpenedTable();
  if (isBrowse) {
    // The buffer may show a record another cursor has deleted since (its BLOB values are gone):
    // read it again, and hand out no stream when it no longer exists.
    if (UsesLocks() && !LockTable(ltRead, kReadLockAttempts, kReadLockDelayMs)) return nullptr;
    const TDUDCursorPosition position = SavePosition();
    bool found = false;
    ReReadCurrent(found);
    RestorePosition(position);
    if (UsesLocks()) UnlockTable(ltRead, false);
    if (!found) return nullptr;
  }
  blobs_.push_back(table.OpenBlob(*this, isInsert, openMode, fieldNo));
  return blobs_.back().get();
}

void TDUDLocalCursor::CloseBlob(int fieldIndex) {
  if (fieldIndex < 0 || fieldIndex >= VisibleFieldDefs.Count()) return;
  const int fieldNo = PhysicalFieldOf(fieldIndex);
  TableAccess access(*this);
  TDUDTableData& table = OpenedTable();
  for (auto it = blobs_.begin(); it != blobs_.end();) {
    TDUDLocalBLOBStream& stream = **it;
    if (stream.FieldNo() != fieldNo) {
      ++it;
      continue;
    }
    if (IsWritable(stream)) {
      table.WriteBlob(*this, fieldNo, stream);
      // A disk table's untouched value is released from the buffer (in-memory values are owned
      // by their record and stay).
      if (!stream.Modified && !table.InMemory()) table.FreeBlob(CurrentBuffer, fieldNo);
    }
    it = blobs_.erase(it);
  }
}

void TDUDLocalCursor::FreeBlobs(bool onlyWritable) {
  std::erase_if(blobs_, [&](const auto& stream) { return !onlyWritable || IsWritable(*stream); });
}

}  // namespace dud
