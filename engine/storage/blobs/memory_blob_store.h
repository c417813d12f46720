// The BLOB values of an in-memory table. Each value is one memory-manager block: a 12-byte header
// (the number of stored blocks of the BLOB stream, 32-bit, and the BLOB's uncompressed size,
// 64-bit) followed by the stored form of the compressed BLOB stream. The first 4 bytes of a BLOB
// field's 10-byte slot hold the value's handle (0: none).
//
// Ownership: a value is either *stored* (exactly one stored record refers to it) or *pending*
// (written into a record buffer and not yet posted). Writing a new value never frees a stored
// one, so a cancelled edit keeps the record's BLOB; posting frees the values the record no longer
// refers to and gives a record that refers to another record's value a copy of its own.
#pragma once

#include <memory>

#include "engine/core/table_definitions.h"
#include "engine/storage/blobs/local_blob_stream.h"
#include "engine/storage/records/handle_table.h"

namespace dud {

class TDUDMemoryBlobStore {
 public:
  static constexpr int kBlockHeaderSize = 12;

  TDUDMemoryBlobStore() = default;
  ~TDUDMemoryBlobStore();
  TDUDMemoryBlobStore(const TDUDMemoryBlobStore&) = delete;
  TDUDMemoryBlobStore& operator=(const TDUDMemoryBlobStore&) = delete;

  // A stream on the field's value in the record (an empty new one for the write mode, a missing
  // record or a NULL field). A field with BLOB block size 0 raises 10420; a handle that names no
  // value raises 10112.
  std::unique_ptr<TDUDLocalBLOBStream> Open(const TDUDFieldDefs& fields, const uint8_t* record, int fieldNo,
                                            TDUDBlobOpenMode openMode);
  // Makes a modified stream's content the field's pending value (an empty one makes the field
  // NULL). A pending value it replaces is freed; a stored one stays until the record is posted.
  void Write(const TDUDFieldDefs& fields, uint8_t* record, int fieldNo, TDUDLocalBLOBStream& stream);
  // Frees the field's value and makes the field NULL; a handle that names no value raises 10118.
  void Free(const TDUDFieldDefs& fields, uint8_t* record, int fieldNo);

  // Before a record is stored: a value the record shares with another record (or between two of
  // its fields) is copied, so that every stored value belongs to one field of one record. A handle that names no value raises 10502.
  void PrepareToStore(const TDUDFieldDefs& fields, uint8_t* record);
  // After the record was stored over `previous` (absent for an insert): its values become stored
  // and the previous record's values it no longer refers to are freed.
  void Stored(const TDUDFieldDefs& fields, const uint8_t* record, const uint8_t* previous);
  // Frees the record's pending values (an edit or insert that was cancelled).
  void ReleasePending(const TDUDFieldDefs& fields, uint8_t* record);
  void Clear();

  size_t Count() const { return values_.Count(); }

 private:
  struct Value {
    void* block = nullptr;
    bool stored = false;
  };

  static uint32_t HandleAt(const TDUDFieldDefs& fields, const uint8_t* record, int fieldNo);
  static void SetHandle(const TDUDFieldDefs& fields, uint8_t* record, int fieldNo, uint32_t handle);
  void FreeValue(uint32_t handle);

  TDUDHandleTable<Value> values_;
};

}  // namespace dud
