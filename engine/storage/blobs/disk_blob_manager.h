// The BLOB store of an open disk table. A BLOB field's 10-byte slot in a record buffer holds the
// stored BLOB's reference (page number, 32-bit, and BLOB id, 16-bit; the stored record keeps only
// these 6 bytes) and a 4-byte handle of the field's pending value (0: none). Page number 0 or -1
// means nothing is stored; id -1 names a large BLOB, any other id an entry of a small BLOB page.
//
// A pending value belongs to one field of one record buffer: *loaded* from the stored BLOB when
// a stream reads it (released by FreeBlob or when the buffer reads another record), or *modified*
// by WriteBlob (ended only by storing it with the record or a forced release). Storing a record
// first stores its modified values on new pages; once the record manager has stored the record,
// the BLOBs the record no longer refers to are freed and the values released, and when it refused
// or failed the new pages are freed and the buffer is as it was. A record never shares a stored
// BLOB with another: one that names a BLOB it does not own (a buffer copied from another record)
// is stored with a copy of its own.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/blobs/blob_page_index.h"
#include "engine/storage/blobs/blob_value.h"
#include "engine/storage/blobs/compressed_blob_stream.h"
#include "engine/storage/blobs/large_blob_store.h"
#include "engine/storage/blobs/local_blob_stream.h"
#include "engine/storage/records/disk_record_manager.h"
#include "engine/storage/records/field_manager.h"
#include "engine/storage/records/handle_table.h"

namespace dud {

class TDUDDiskBlobManager {
 public:
  struct Reference {
    int32_t PageNo = -1;
    int16_t BlobID = -1;
    bool Stored() const { return PageNo > 0; }
    bool operator==(const Reference&) const = default;
  };
  // What storing a record did to one BLOB field, kept until the record manager has answered.
  struct FieldChange {
    int FieldNo = 0;
    Reference Before;
    bool WasNull = false;
    uint32_t Handle = 0;
    bool Rewritten = false;
    Reference Stored;
    // The BLOB the stored record named before, freed once the record is stored.
    Reference Replaced;
  };
  using RecordChanges = std::vector<FieldChange>;

  // `indexRoot` -1: the table has no BLOB-page index (yet).
  TDUDDiskBlobManager(TDUDPageManager& pages, TDUDBaseFieldManager& fieldManager,
                      TDUDDiskRecordManager& records, int32_t tableID, int32_t indexRoot);
  TDUDDiskBlobManager(const TDUDDiskBlobManager&) = delete;
  TDUDDiskBlobManager& operator=(const TDUDDiskBlobManager&) = delete;

  bool HasBlobFields() const { return !blobFields_.empty(); }
  int32_t IndexRoot() const { return index_.RootPageNo(); }
  void CreateBlobStore(int32_t sessionID) { index_.CreateRoot(sessionID); }
  // Frees every stored BLOB of the table and clears the BLOB-page index.
  void DeleteAllBlobs(int32_t sessionID);
  void DropBlobStore(int32_t sessionID);

  // Writes the field's stored form into the stream (loading the stored BLOB into a pending value
  // first) and its block count and size into the descriptor; a NULL field gives an empty value.
  // A field with neither raises 20162.
  void LoadBlobIntoStream(int32_t sessionID, uint8_t* record, TDUDStream& stream,
                          TDUDBlobStreamDescriptor& descriptor, int fieldNo);
  // Makes a modified stream's content the field's pending value; an empty one makes the field NULL.
  void SetBlobValue(uint8_t* record, int fieldNo, TDUDLocalBLOBStream& stream);
  // Releases the field's pending value unless it is modified (or `force`).
  void ReleaseBlobValue(uint8_t* record, int fieldNo, bool force);
  void ReleaseRecordBlobValues(uint8_t* record, bool force);

  // Before the record manager stores the record (`previous`: the stored record it replaces, or
  // none for an insert). Then exactly one of FinishRecordBlobs (stored) and UndoRecordBlobs.
  RecordChanges StoreRecordBlobs(int32_t sessionID, uint8_t* record, const uint8_t* previous);
  void FinishRecordBlobs(int32_t sessionID, const RecordChanges& changes);
  void UndoRecordBlobs(int32_t sessionID, uint8_t* record, const RecordChanges& changes);
  // Frees the stored BLOBs a deleted record named.
  void DeleteRecordBlobs(int32_t sessionID, const uint8_t* record);

  size_t PendingCount() const { return values_.Count(); }
  size_t ModifiedCount();

 private:
  Reference ReferenceAt(const uint8_t* record, int fieldNo) const;
  void SetReference(uint8_t* record, int fieldNo, Reference reference) const;
  uint32_t HandleAt(const uint8_t* record, int fieldNo) const;
  void SetHandle(uint8_t* record, int fieldNo, uint32_t handle) const;
  // The reference of a field that is not NULL.
  Reference StoredReference(const uint8_t* record, int fieldNo) const;

  Reference Store(int32_t sessionID, const TDUDBlobValue& value);
  Reference StoreSmall(int32_t sessionID, const TDUDBlobValue& value);
  // Id 255 is a marker in older files: such a reference names a small entry when its page is a
  // small BLOB page (listed in the index), a large BLOB otherwise.
  bool IsLarge(int32_t sessionID, Reference reference);
  // A small page without an entry of the id raises 20172.
  TDUDBlobValue ReadStored(int32_t sessionID, Reference reference);
  void FreeStored(int32_t sessionID, Reference reference);
  // Frees what a failed store left; a failure here must not hide the first one.
  void FreeQuietly(int32_t sessionID, Reference reference);

  TDUDPageManager& pages_;
  TDUDBaseFieldManager& fieldManager_;
  TDUDDiskRecordManager& records_;
  int32_t tableID_;
  std::vector<int> blobFields_;
  TDUDBTreeBlobPageIndex index_;
  TDUDLargeBlobStore large_;
  TDUDHandleTable<TDUDBlobValue> values_;
};

}  // namespace dud
