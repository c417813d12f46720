/*
 * Keeps a table's BLOB field values between the records and the BLOB pages. A value small enough
 * is stored as an entry on a shared small-BLOB page whose used bytes index_ tracks; any other goes
 * to large_. Values being read or edited live in values_, a handle table, and the handle is
 * written into the field's slot in the record. LoadBlobIntoStream caches a stored value there, and
 * SetBlobValue puts an edited stream there marked Modified. StoreRecordBlobs writes such values,
 * and references copied from another record, to pages and returns the changes; afterwards
 * FinishRecordBlobs frees what they replaced, or UndoRecordBlobs restores the record.
 */
#include "engine/storage/blobs/disk_blob_manager.h"

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/blobs/blob_field.h"
#include "engine/storage/blobs/small_blob_page.h"
#include "engine/storage/records/record_buffer.h"

namespace dud {
namespace {

// Offsets inside a BLOB field's 10-byte slot.
constexpr int kBlobIDAt = 4;
// A slot holds the page number (int32) at bytes 0 to 3, the BLOB ID (int16) at 4 to 5 and the
// handle (uint32) at 6 to 9.
constexpr int kHandleAt = 6;

}  // namespace

TDUDDiskBlobManager::TDUDDiskBlobManager(TDUDPageManager& pages, TDUDBaseFieldManager& fieldManager,
                                         TDUDDiskRecordManager& records, int32_t tableID, int32_t indexRoot)
    : pages_(pages),
      fieldManager_(fieldManager),
      records_(records),
      tableID_(tableID),
      index_(pages, indexRoot),
      large_(pages, tableID) {
  // The numbers of the BLOB fields are gathered once, so every per-record loop visits only those
  // fields.
  ForEachBlobField(fieldManager.Fields(), [&](int fieldNo) { blobFields_.push_back(fieldNo); });
}

TDUDDiskBlobManager::Reference TDUDDiskBlobManager::ReferenceAt(const uint8_t* record, int fieldNo) const {
  const uint8_t* slot = record + fieldManager_.Fields().Item(fieldNo).MemoryOffset;
  return {LoadLE<int32_t>(slot), LoadLE<int16_t>(slot + kBlobIDAt)};
}

void TDUDDiskBlobManager::SetReference(uint8_t* record, int fieldNo, Reference reference) const {
  uint8_t* slot = record + fieldManager_.Fields().Item(fieldNo).MemoryOffset;
  StoreLE<int32_t>(slot, reference.PageNo);
  StoreLE<int16_t>(slot + kBlobIDAt, reference.BlobID);
}

uint32_t TDUDDiskBlobManager::HandleAt(const uint8_t* record, int fieldNo) const {
  return LoadLE<uint32_t>(record + fieldManager_.Fields().Item(fieldNo).MemoryOffset + kHandleAt);
}

void TDUDDiskBlobManager::SetHandle(uint8_t* record, int fieldNo, uint32_t handle) const {
  StoreLE<uint32_t>(record + fieldManager_.Fields().Item(fieldNo).MemoryOffset + kHandleAt, handle);
}

TDUDDiskBlobManager::Reference TDUDDiskBlobManager::StoredReference(const uint8_t* record,
                                                                    int fieldNo) const {
  // A null field yields an empty reference whatever bytes its slot still holds.
  return IsFieldNull(record, fieldNo) ? Reference{} : ReferenceAt(record, fieldNo);
}

size_t TDUDDiskBlobManager::ModifiedCount() {
  size_t modified = 0;
  values_.ForEach([&](uint32_t, const TDUDBlobValue& value) { modified += value.Modified ? 1 : 0; });
  return modified;
}

TDUDDiskBlobManager::Reference TDUDDiskBlobManager::Store(int32_t sessionID, const TDUDBlobValue& value) {
  // A value that fits a small page becomes an entry on one; any other goes to large_ with BLOB ID
  // -1.
  if (TDUDSmallBlobPage::FitsSmallPage(value.StoredSize(), pages_.DataSize()))
    return StoreSmall(sessionID, value);
  return {large_.Store(sessionID, value), -1};
}

TDUDDiskBlobManager::Reference TDUDDiskBlobManager::StoreSmall(int32_t sessionID,
                                                               const TDUDBlobValue& value) {
  const auto entryBytes = static_cast<int32_t>(TDUDSmallBlobPage::kEntryHeaderSize + value.StoredSize());
  // A negative result means no indexed page has room for the entry, so a new page is created.
  const int32_t found = index_.FindPageWithRoom(sessionID, entryBytes);
  std::optional<TDUDBlobPage> page;
  if (found < 0)
    page.emplace(pages_, sessionID, tableID_);
  else
    page.emplace(pages_, sessionID, found, tableID_);
  const int32_t pageNo = page->PageNo();
  // Add is told the used bytes of the existing page, or 0 for a new page, and returns the entry's
  // ID.
  const int16_t id = TDUDSmallBlobPage(*page).Add(value, found < 0 ? 0 : index_.UsedBytes(sessionID, found));
  page.reset();
  // The index records the entry's full size, header included, so later room searches and
  // RemoveBytes see the same count.
  index_.AddBytes(sessionID, pageNo, entryBytes);
  return {pageNo, id};
}

bool TDUDDiskBlobManager::IsLarge(int32_t sessionID, Reference reference) {
  // ID 255 means a large BLOB only when the index shows no used bytes on that page; otherwise it
  // is an ordinary small entry. ID -1 always means large.
  if (reference.BlobID == 255) return index_.UsedBytes(sessionID, reference.PageNo) == 0;
  return reference.BlobID == -1;
}

TDUDBlobValue TDUDDiskBlobManager::ReadStored(int32_t sessionID, Reference reference) {
  if (IsLarge(sessionID, reference)) return large_.Read(sessionID, reference.PageNo);
  TDUDBlobPage page(pages_, sessionID, reference.PageNo, tableID_);
  std::optional<TDUDBlobValue> value = TDUDSmallBlobPage(page).Read(reference.BlobID);
  // A reference to an entry that the small page does not hold fails with 20172.
  if (!value) RaiseError(20172);
  return std::move(*value);
}

void TDUDDiskBlobManager::FreeStored(int32_t sessionID, Reference reference) {
  if (IsLarge(sessionID, reference)) {
    large_.Free(sessionID, reference.PageNo);
    return;
  }
  int32_t entryBytes = 0;
  bool empty = false;
  {
    TDUDBlobPage page(pages_, sessionID, reference.PageNo, tableID_);
    TDUDSmallBlobPage small(page);
    entryBytes = small.Remove(reference.BlobID);
    empty = small.Count() == 0;
  }
  if (empty) pages_.FreePage(sessionID, reference.PageNo);
  // The entry's bytes are taken out of the index even when the page itself has just been freed.
  index_.RemoveBytes(sessionID, reference.PageNo, entryBytes);
}

void TDUDDiskBlobManager::FreeQuietly(int32_t sessionID, Reference reference) {
  // Only EDUDException is swallowed; any other exception still propagates.
  try {
    FreeStored(sessionID, reference);
  } catch (const EDUDException&) {
    // The pages stay with the session's changes, which its cancel drops.
  }
}

void TDUDDiskBlobManager::DeleteAllBlobs(int32_t sessionID) {
  // A negative index root means the table has no BLOB store, so there is nothing to delete.
  if (IndexRoot() < 0) return;
  // Small BLOB pages are all in the index and go whole; large BLOBs are found through the records.
  std::vector<uint8_t> scratch(static_cast<size_t>(records_.RecordSize()));
  TDUDRecordRequest request;
  request.Mode = grmNext;
  request.AtBOF = true;
  request.Buffer = scratch.data();
  // Every record is scanned from the beginning, because large BLOBs can only be found through the
  // references in the records.
  for (records_.GetRecord(sessionID, request); request.Result == grFound;
       records_.GetRecord(sessionID, request)) {
    for (int fieldNo : blobFields_) {
      const Reference reference = StoredReference(scratch.data(), fieldNo);
      if (reference.Stored() && IsLarge(sessionID, reference)) large_.Free(sessionID, reference.PageNo);
    }
  }
  // Small pages are then freed straight from the index, without looking at their entries.
  for (int32_t pageNo = index_.FirstPage(sessionID); pageNo != -1;
       pageNo = index_.NextPage(sessionID, pageNo))
    pages_.FreePage(sessionID, pageNo);
  index_.Clear(sessionID);
}

void TDUDDiskBlobManager::DropBlobStore(int32_t sessionID) {
  if (IndexRoot() < 0) return;
  DeleteAllBlobs(sessionID);
  index_.Drop(sessionID);
}

void TDUDDiskBlobManager::LoadBlobIntoStream(int32_t sessionID, uint8_t* record, TDUDStream& stream,
                                             TDUDBlobStreamDescriptor& descriptor, int fieldNo) {
  // The counts are zeroed first, so a null field leaves an empty descriptor.
  descriptor.BlockCount = 0;
  descriptor.UncompressedSize = 0;
  if (IsFieldNull(record, fieldNo)) return;
  uint32_t handle = HandleAt(record, fieldNo);
  TDUDBlobValue* value = values_.Find(handle);
  // A value not yet in the table but stored on pages is read, added to the table, and its new
  // handle written back into the record, so the next load finds it without reading again.
  if (value == nullptr && ReferenceAt(record, fieldNo).Stored()) {
    handle = values_.Add(ReadStored(sessionID, ReferenceAt(record, fieldNo)));
    SetHandle(record, fieldNo, handle);
    value = values_.Find(handle);
  }
  // A field that is neither loaded nor stored fails with 20162.
  if (value == nullptr) RaiseError(20162);
  const int64_t size = value->StoredSize();
  if (size > 0) {
    const int64_t written = stream.Write(value->Bytes.get(), size);
    // A short write to the stream fails with 10521 and reports the stream size, the wanted size
    // and the written size.
    if (written != size) RaiseError(10521, 0, stream.Size(), size, written);
  }
  descriptor.BlockCount = value->BlockCount;
  descriptor.UncompressedSize = value->UncompressedSize;
}

void TDUDDiskBlobManager::SetBlobValue(uint8_t* record, int fieldNo, TDUDLocalBLOBStream& stream) {
  if (!stream.Modified) return;
  // Any earlier value for the field is dropped, even a modified one, because the stream replaces
  // it.
  ReleaseBlobValue(record, fieldNo, true);
  TDUDCompressedBLOBStream& compressed = stream.Compressed();
  TDUDBlobValue value = NewBlobValue(
      {static_cast<int32_t>(compressed.Descriptor().BlockCount), compressed.StoredSize(), compressed.Size()});
  value.Modified = true;
  if (value.Bytes) {
    TDUDTemporaryStream& source = stream.Store();
    // The source position is restored after the copy, so the caller's stream is left where it was.
    const int64_t position = source.Position();
    source.SetPosition(0);
    const int64_t read = source.Read(value.Bytes.get(), value.StoredSize());
    source.SetPosition(position);
    if (read != value.StoredSize()) RaiseError(10522, 0, source.Size(), value.StoredSize(), read);
  }
  // A stream with no uncompressed bytes makes the field null but still keeps its handle.
  const bool empty = value.UncompressedSize == 0;
  SetHandle(record, fieldNo, values_.Add(std::move(value)));
  SetFieldNull(record, fieldNo, empty);
}

void TDUDDiskBlobManager::ReleaseBlobValue(uint8_t* record, int fieldNo, bool force) {
  const uint32_t handle = HandleAt(record, fieldNo);
  const TDUDBlobValue* value = values_.Find(handle);
  // Modified values survive a release unless it is forced, because they have not been stored yet.
  if (value == nullptr || (value->Modified && !force)) return;
  values_.Take(handle);
  SetHandle(record, fieldNo, TDUDHandleTable<TDUDBlobValue>::kNoHandle);
}

void TDUDDiskBlobManager::ReleaseRecordBlobValues(uint8_t* record, bool force) {
  for (int fieldNo : blobFields_) ReleaseBlobValue(record, fieldNo, force);
}

TDUDDiskBlobManager::RecordChanges TDUDDiskBlobManager::StoreRecordBlobs(int32_t sessionID, uint8_t* record,
                                                                         const uint8_t* previous) {
  RecordChanges changes;
  try {
    for (int fieldNo : blobFields_) {
      FieldChange change;
      change.FieldNo = fieldNo;
      change.Before = ReferenceAt(record, fieldNo);
      change.WasNull = IsFieldNull(record, fieldNo);
      change.Handle = HandleAt(record, fieldNo);
      const Reference current = StoredReference(record, fieldNo);
      const Reference earlier = previous ? StoredReference(previous, fieldNo) : Reference{};
      change.Stored = current;
      if (const TDUDBlobValue* value = values_.Find(change.Handle); value && value->Modified) {
        change.Rewritten = true;
        // A modified value of zero length stores nothing, which leaves the field null after the
        // update below.
        change.Stored = value->UncompressedSize > 0 ? Store(sessionID, *value) : Reference{};
      } else if (current.Stored() && current != earlier) {
        // Another record's BLOB (a buffer copied from it): this record gets a copy of its own.
        change.Rewritten = true;
        // The bytes are read from the other record's storage and stored again, so that both
        // records never share one entry.
        change.Stored = Store(sessionID, ReadStored(sessionID, current));
      }
      // The storage that the previous version of the record used is marked for freeing once the
      // update is finished.
      if (earlier.Stored() && earlier != change.Stored) change.Replaced = earlier;
      // Fields with nothing written and nothing replaced add no change.
      if (!change.Rewritten && !change.Replaced.Stored()) continue;
      changes.push_back(change);
      // A change that only replaces storage leaves the record's slot as it is.
      if (!change.Rewritten) continue;
      SetReference(record, fieldNo, change.Stored);
      SetHandle(record, fieldNo, TDUDHandleTable<TDUDBlobValue>::kNoHandle);
      SetFieldNull(record, fieldNo, !change.Stored.Stored());
    }
  } catch (...) {
    // Storage written for earlier fields is freed and their slots restored before the error is
    // passed on.
    UndoRecordBlobs(sessionID, record, changes);
    throw;
  }
  return changes;
}

void TDUDDiskBlobManager::FinishRecordBlobs(int32_t sessionID, const RecordChanges& changes) {
  // The table values are dropped first, and only then is the replaced storage freed.
  for (const FieldChange& change : changes)
    if (change.Rewritten && change.Handle != 0) values_.Take(change.Handle);
  for (const FieldChange& change : changes)
    if (change.Replaced.Stored()) FreeStored(sessionID, change.Replaced);
}

void TDUDDiskBlobManager::UndoRecordBlobs(int32_t sessionID, uint8_t* record, const RecordChanges& changes) {
  for (const FieldChange& change : changes) {
    if (!change.Rewritten) continue;
    // A failure to free here is swallowed, so that the undo still restores every field.
    if (change.Stored.Stored()) FreeQuietly(sessionID, change.Stored);
    SetReference(record, change.FieldNo, change.Before);
    SetHandle(record, change.FieldNo, change.Handle);
    SetFieldNull(record, change.FieldNo, change.WasNull);
  }
}

void TDUDDiskBlobManager::DeleteRecordBlobs(int32_t sessionID, const uint8_t* record) {
  // Every stored BLOB of the record is freed, through its small page or through large_.
  for (int fieldNo : blobFields_)
    if (const Reference reference = StoredReference(record, fieldNo); reference.Stored())
      FreeStored(sessionID, reference);
}

}  // namespace dud
