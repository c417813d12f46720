/*
 * Implements an append-only temporary table on the generic table machinery, with records in a
 * temporary record manager and BLOB values in one growing store stream. CreateTable and EmptyTable
 * rebuild state in a fixed order: field-derived managers first, then the BLOB store, then indexes,
 * and ApplyChanges last. Record numbers are 1-based and map to record-manager sequence numbers
 * through IDOf and SequenceOf. WriteBlob appends an entry and puts its offset in the field's slot.
 * OpenBlob reads that offset back and copies the entry into a private stream, so readers never
 * work on the shared store directly.
 */
#include "engine/storage/tables/temporary_table_data.h"

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/blobs/blob_field.h"
#include "engine/storage/blobs/local_blob_stream.h"
#include "engine/storage/records/record_buffer.h"
#include "engine/storage/streams/memory_stream.h"
#include "engine/storage/streams/temporary_stream.h"
#include "engine/storage/tables/database_data.h"

namespace dud {

// TDUDTemporaryTablePages is the first base, so IndexPages is built before TDUDTableData gets
// references to it.
TDUDTemporaryTableData::TDUDTemporaryTableData(TDUDDatabaseData& database, std::string tableName, bool inMemory)
    : TDUDTemporaryTablePages(inMemory), TDUDTableData(database, std::move(tableName), inMemory, IndexPages, IndexPages) {}

void TDUDTemporaryTableData::CreateRecordManager() {
  // The record size comes from the field manager, so the field manager must exist before this
  // runs.
  recordManager_ =
      std::make_unique<TDUDTemporaryRecordManager>(fieldManager_->Fields().MemoryRecordSize(), InMemory());
}

void TDUDTemporaryTableData::CreateBlobStore() {
  // Dropping the old stream first means a table without BLOB fields has no store, and EmptyTable
  // discards every earlier entry by getting a fresh stream.
  blobStore_.reset();
  if (!fieldManager_->HasBlobFields()) return;
  if (InMemory())
    blobStore_ = std::make_unique<TDUDMemoryStream>();
  else
    blobStore_ = std::make_unique<TDUDTemporaryStream>(false);
}

void TDUDTemporaryTableData::CreateTable(TDUDCursorState& cursor, const TDUDFieldDefs& fields,
                                         const TDUDConstraintDefs& constraints, const TDUDIndexDefs& indexes) {
  auto guard = Lock();
  // The check runs before any manager is created, so a refused table leaves nothing half-built.
  if (fields.Count() == 0) RaiseError(10132);
  tableName_ = cursor.TableName;
  CreateManagers(fields, constraints, indexes);
  InitCursor(cursor);
  // This needs the field manager from CreateManagers to know whether any BLOB field exists.
  CreateBlobStore();
  indexManager_->BuildIndexes(cursor.SessionID());
  ApplyChanges(cursor.SessionID(), cursor.InTransaction());
}

void TDUDTemporaryTableData::DeleteTable(int32_t sessionID, bool force) {
  auto guard = Lock();
  TDUDTableData::DeleteTable(sessionID, force);
  DestroyWhenUnused();
}

void TDUDTemporaryTableData::EmptyTable(int32_t sessionID) {
  auto guard = Lock();
  TDUDTableData::EmptyTable(sessionID);
  CreateBlobStore();
  if (recordManager_) recordManager_->EmptyTable(sessionID);
  // Emptying runs as the system session outside any transaction, whatever session asked for it.
  ApplyChanges(kSystemSessionID, false);
}

// IDs are sequence numbers from 0, so the range equals the count: 3 records give bit numbers 0 to
// 2 and range 3.
int64_t TDUDTemporaryTableData::GetRecordIDRange(int32_t) { return recordManager_ ? recordManager_->RecordCount() : 0; }

bool TDUDTemporaryTableData::InsertRecord(TDUDCursorState& cursor) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(10133);
  if (!cursor.CurrentBuffer) RaiseError(10134);
  RecordID id;
  try {
    // A refusal and a store exception both end here with false, before any key is inserted or the
    // cursor moves.
    if (!recordManager_->InsertRecord(cursor.SessionID(), cursor.CurrentBuffer, id)) return false;
  } catch (const EDUDException&) {
    return false;  // the store could not take the record (memory, file)
  }
  InsertKeysOrUndo(cursor.SessionID(), cursor.CurrentBuffer, id);
  cursor.CurrentRecordID = id;
  cursor.AtBOF = false;
  cursor.AtEOF = false;
  ApplyChanges(cursor.SessionID(), cursor.InTransaction());
  return true;
}

void TDUDTemporaryTableData::SetRecNo(TDUDCursorState& cursor, int64_t recNo) { SetPhysicalRecNo(cursor, recNo); }

int64_t TDUDTemporaryTableData::GetRecNo(TDUDCursorState& cursor) {
  // Only the logical number hides BOF/EOF as -1; GetPhysicalRecNo still reports the stale record
  // ID.
  if (cursor.AtBOF || cursor.AtEOF) return -1;
  return GetPhysicalRecNo(cursor);
}

void TDUDTemporaryTableData::SetPhysicalRecNo(TDUDCursorState& cursor, int64_t recNo) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(10135);
  // On an empty table the cursor is left exactly as it was.
  if (recordManager_->RecordCount() == 0) return;
  // With 5 records, recNo 0 gives sequence 0 (the first), 3 gives 2, and 7 is clamped to 4 (the
  // last).
  const int64_t n = std::clamp<int64_t>(recNo - 1, 0, recordManager_->RecordCount() - 1);
  cursor.CurrentRecordID = TDUDTemporaryRecordManager::IDOf(n);
  cursor.AtBOF = cursor.AtEOF = false;
}

int64_t TDUDTemporaryTableData::GetPhysicalRecNo(TDUDCursorState& cursor) {
  // This reverses the mapping used by SetPhysicalRecNo: sequence 2 reports record number 3.
  return TDUDTemporaryRecordManager::SequenceOf(cursor.CurrentRecordID) + 1;
}

int64_t TDUDTemporaryTableData::GetRecordCount(TDUDCursorState&) {
  auto guard = Lock();
  if (!recordManager_) RaiseError(10136);
  return recordManager_->RecordCount();
}

void TDUDTemporaryTableData::WriteBlob(TDUDCursorState& cursor, int fieldNo, TDUDLocalBLOBStream& stream) {
  auto guard = Lock();
  const TDUDFieldDef& field = BlobField(fieldManager_->Fields(), fieldNo);
  if (!blobStore_) RaiseError(10144);
  if (!cursor.CurrentBuffer) RaiseError(10137);
  // An unmodified stream appends nothing, and the slot keeps its earlier entry offset.
  if (!stream.Modified) return;
  // An emptied BLOB becomes a null field and takes no space in the store.
  if (stream.Size() == 0) {
    SetFieldNull(cursor.CurrentBuffer, fieldNo, true);
    return;
  }
  // Earlier entries of the field stay in the store unused: the store only grows.
  const int64_t entry = blobStore_->Size();
  // The new entry must start exactly at the end of the store, because its offset is what the slot
  // records.
  if (blobStore_->Seek(0, soEnd) != entry) RaiseError(10422, entry, blobStore_->Position(), entry);
  TDUDTemporaryStream& stored = stream.Store();
  uint8_t header[kBlobEntryHeaderSize];
  // The fields sit at offsets 0, 4 and 12, adding up to 4 + 8 + 8 = 20 bytes.
  StoreLE<int32_t>(header, static_cast<int32_t>(stream.Compressed().Descriptor().BlockCount));
  StoreLE<int64_t>(header + 4, stream.Size());
  StoreLE<int64_t>(header + 12, stored.Size());
  const int64_t written = blobStore_->Write(header, kBlobEntryHeaderSize);
  if (written != kBlobEntryHeaderSize) RaiseError(10145, entry, blobStore_->Size(), kBlobEntryHeaderSize, written);
  stored.CopyTo(*blobStore_);
  // The slot and the null flag are updated only after the header and data are fully in the store.
  StoreLE<int64_t>(cursor.CurrentBuffer + field.MemoryOffset, entry);
  SetFieldNull(cursor.CurrentBuffer, fieldNo, false);
}

std::unique_ptr<TDUDLocalBLOBStream> TDUDTemporaryTableData::OpenBlob(TDUDCursorState& cursor, bool isInsert,
                                                                       TDUDBlobOpenMode openMode, int fieldNo) {
  auto guard = Lock();
  const TDUDFieldDef& field = BlobField(fieldManager_->Fields(), fieldNo);
  TDUDBlobStreamDescriptor descriptor = BlobDescriptor(field);
  auto store = std::make_unique<TDUDTemporaryStream>(InMemory());
  // Inserts, write mode, a missing buffer and a null field all start from an empty stream with the
  // field's own descriptor, without touching the store.
  const bool isNew =
      isInsert || openMode == bomWrite || !cursor.CurrentBuffer || IsFieldNull(cursor.CurrentBuffer, fieldNo);
  if (!isNew) {
    if (!blobStore_) RaiseError(10140);
    const auto entry = LoadLE<int64_t>(cursor.CurrentBuffer + field.MemoryOffset);
    // A negative offset, or one the store cannot seek to, counts as damage and raises 10141.
    if (entry < 0 || blobStore_->Seek(entry, soBeginning) != entry)
      RaiseError(10141, entry, blobStore_->Position(), blobStore_->Size());
    uint8_t header[kBlobEntryHeaderSize];
    const int64_t read = blobStore_->Read(header, kBlobEntryHeaderSize);
    if (read != kBlobEntryHeaderSize) RaiseError(10142, entry, blobStore_->Size(), kBlobEntryHeaderSize, read);
    descriptor.BlockCount = LoadLE<int32_t>(header);
    descriptor.UncompressedSize = LoadLE<int64_t>(header + 4);
    // The stored-size value from the header tells how many bytes to copy, starting just past the
    // 20-byte header.
    store->CopyFrom(*blobStore_, LoadLE<int64_t>(header + 12), entry + kBlobEntryHeaderSize);
    // The private copy is rewound so that reading starts at its first byte.
    store->SetPosition(0);
  }
  return std::make_unique<TDUDLocalBLOBStream>(std::move(store), descriptor, isNew, fieldNo, openMode);
}

}  // namespace dud
