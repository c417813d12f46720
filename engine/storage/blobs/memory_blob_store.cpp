/*
 * Keeps an in-memory table's BLOB values as memory-manager blocks in a handle table, each flagged
 * stored or pending, and moves them through a record's life. Open copies a value's stored form
 * into a temporary stream, and Write turns a modified stream into a new pending block.
 * PrepareToStore and Stored run around posting a record, and ReleasePending drops a cancelled
 * edit's unposted values. A record reaches a value only through the handle in its field slot;
 * SetHandle keeps the field's NULL flag in step with it.
 */
#include "engine/storage/blobs/memory_blob_store.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/blobs/blob_field.h"
#include "engine/storage/memory_manager.h"
#include "engine/storage/records/record_buffer.h"

namespace dud {
namespace {

// Handle meaning no value; HandleAt returns it for any NULL field.
constexpr uint32_t kNoHandle = TDUDHandleTable<int>::kNoHandle;

}  // namespace

TDUDMemoryBlobStore::~TDUDMemoryBlobStore() {
  try {
    Clear();
  } catch (const EDUDException&) {
    // Every block is released before an overrun is reported; nothing to report it to here.
  }
}

uint32_t TDUDMemoryBlobStore::HandleAt(const TDUDFieldDefs& fields, const uint8_t* record, int fieldNo) {
  // A NULL field yields no handle whatever its slot bytes hold, so stale slot bytes are never
  // looked up.
  if (IsFieldNull(record, fieldNo)) return kNoHandle;
  return LoadLE<uint32_t>(record + fields.Item(fieldNo).MemoryOffset);
}

void TDUDMemoryBlobStore::SetHandle(const TDUDFieldDefs& fields, uint8_t* record, int fieldNo, uint32_t handle) {
  StoreLE<uint32_t>(record + fields.Item(fieldNo).MemoryOffset, handle);
  // NULL exactly when the handle is kNoHandle, so callers never set the flag on their own.
  SetFieldNull(record, fieldNo, handle == kNoHandle);
}

void TDUDMemoryBlobStore::FreeValue(uint32_t handle) {
  // Take removes the entry, so a freed handle is not found again; a handle with no entry frees
  // nothing.
  if (std::optional<Value> value = values_.Take(handle)) MemoryManager().Free(value->block);
}

std::unique_ptr<TDUDLocalBLOBStream> TDUDMemoryBlobStore::Open(const TDUDFieldDefs& fields, const uint8_t* record,
                                                               int fieldNo, TDUDBlobOpenMode openMode) {
  const TDUDFieldDef& field = BlobField(fields, fieldNo);
  if (field.BlobBlockSize <= 0) RaiseError(10420);
  TDUDBlobStreamDescriptor descriptor = BlobDescriptor(field);
  auto store = std::make_unique<TDUDTemporaryStream>(true);
  // A write-mode open never reads the old value; the stream starts empty.
  const bool isNew = openMode == bomWrite || record == nullptr || IsFieldNull(record, fieldNo);
  if (!isNew) {
    const Value* value = values_.Find(HandleAt(fields, record, fieldNo));
    if (value == nullptr) RaiseError(10112);
    const auto* block = static_cast<const uint8_t*>(value->block);
    descriptor.BlockCount = LoadLE<int32_t>(block);
    descriptor.UncompressedSize = LoadLE<int64_t>(block + 4);
    // The stored form is whatever follows the 12-byte header, up to the block size the memory
    // manager reports.
    store->Write(block + kBlockHeaderSize,
                 static_cast<int64_t>(MemoryManager().BlockSize(block)) - kBlockHeaderSize);
    // Rewound so the compressed stream reads the stored form from its start.
    store->SetPosition(0);
  }
  return std::make_unique<TDUDLocalBLOBStream>(std::move(store), descriptor, isNew, fieldNo, openMode);
}

void TDUDMemoryBlobStore::Write(const TDUDFieldDefs& fields, uint8_t* record, int fieldNo,
                                TDUDLocalBLOBStream& stream) {
  BlobField(fields, fieldNo);
  // An unmodified stream leaves the field and its value as they are.
  if (!stream.Modified) return;
  // Only a pending value is freed here; a stored one still belongs to the posted record and is
  // freed by Stored after posting, or kept if the edit is cancelled.
  if (const Value* old = values_.Find(HandleAt(fields, record, fieldNo)); old && !old->stored)
    FreeValue(HandleAt(fields, record, fieldNo));
  // An empty value is kept as a NULL field, not as a block.
  if (stream.Size() == 0) {
    SetHandle(fields, record, fieldNo, kNoHandle);
    return;
  }
  TDUDCompressedBLOBStream& compressed = stream.Compressed();
  const int64_t storedSize = compressed.StoredSize();
  TDUDMemoryBlockPtr block = AllocateBlock(static_cast<size_t>(kBlockHeaderSize + storedSize));
  StoreLE<int32_t>(block.get(), static_cast<int32_t>(compressed.Descriptor().BlockCount));
  StoreLE<int64_t>(block.get() + 4, compressed.Size());
  TDUDTemporaryStream& source = stream.Store();
  // The store's position is put back after the copy, so the stream stays where the caller left it.
  const int64_t position = source.Position();
  source.SetPosition(0);
  const int64_t read = source.Read(block.get() + kBlockHeaderSize, storedSize);
  source.SetPosition(position);
  // A short read raises 10117 before the handle changes, while `block` still owns the new block.
  if (read != storedSize) RaiseError(10117, 0, source.Size(), storedSize, read);
  SetHandle(fields, record, fieldNo, values_.Add(Value{block.get(), false}));
  // Ownership passes to the handle table only after Add has succeeded.
  block.release();
}

void TDUDMemoryBlobStore::Free(const TDUDFieldDefs& fields, uint8_t* record, int fieldNo) {
  BlobField(fields, fieldNo);
  if (IsFieldNull(record, fieldNo)) return;
  const uint32_t handle = HandleAt(fields, record, fieldNo);
  if (values_.Find(handle) == nullptr) RaiseError(10118);
  SetHandle(fields, record, fieldNo, kNoHandle);
  FreeValue(handle);
}

void TDUDMemoryBlobStore::PrepareToStore(const TDUDFieldDefs& fields, uint8_t* record) {
  // Copies first, so that a failing allocation leaves every handle as it was.
  std::vector<std::pair<int, TDUDMemoryBlockPtr>> copies;
  std::vector<uint32_t> seen;
  // A value is copied when it is already stored, as when the buffer still names another record's
  // value, or when an earlier field of this record named the same handle. Example: two fields
  // naming pending handle 5: the first keeps 5, the second gets a copy under a new handle.
  ForEachBlobField(fields, [&](int fieldNo) {
    if (IsFieldNull(record, fieldNo)) return;
    const uint32_t handle = HandleAt(fields, record, fieldNo);
    const Value* value = values_.Find(handle);
    if (value == nullptr) RaiseError(10502);
    const bool sharedInRecord = std::find(seen.begin(), seen.end(), handle) != seen.end();
    seen.push_back(handle);
    if (!value->stored && !sharedInRecord) return;
    const size_t size = MemoryManager().BlockSize(value->block);
    TDUDMemoryBlockPtr copy = AllocateBlock(size);
    std::memcpy(copy.get(), value->block, size);
    copies.emplace_back(fieldNo, std::move(copy));
  });
  // Handles change only after every copy succeeded; if an allocation throws, `copies` still owns
  // and frees the blocks made so far.
  for (auto& [fieldNo, copy] : copies) {
    SetHandle(fields, record, fieldNo, values_.Add(Value{copy.get(), false}));
    copy.release();
  }
}

void TDUDMemoryBlobStore::Stored(const TDUDFieldDefs& fields, const uint8_t* record, const uint8_t* previous) {
  std::vector<uint32_t> kept;
  // Every value the new record names is marked stored and its handle remembered, so the pass below
  // keeps it.
  ForEachBlobField(fields, [&](int fieldNo) {
    if (Value* value = values_.Find(HandleAt(fields, record, fieldNo))) {
      value->stored = true;
      kept.push_back(HandleAt(fields, record, fieldNo));
    }
  });
  if (previous == nullptr) return;
  // A handle of the previous record that the new record still names, such as an unchanged field's,
  // survives; all others are freed.
  ForEachBlobField(fields, [&](int fieldNo) {
    const uint32_t old = HandleAt(fields, previous, fieldNo);
    if (old != kNoHandle && std::find(kept.begin(), kept.end(), old) == kept.end()) FreeValue(old);
  });
}

void TDUDMemoryBlobStore::ReleasePending(const TDUDFieldDefs& fields, uint8_t* record) {
  ForEachBlobField(fields, [&](int fieldNo) {
    const uint32_t handle = HandleAt(fields, record, fieldNo);
    const Value* value = values_.Find(handle);
    // Stored values are left to the posted record; only the buffer's pending ones go.
    if (value == nullptr || value->stored) return;
    SetHandle(fields, record, fieldNo, kNoHandle);
    FreeValue(handle);
  });
}

void TDUDMemoryBlobStore::Clear() {
  std::vector<uint32_t> handles;
  // Handles are collected first so that FreeValue's Take does not change the table while ForEach
  // walks it.
  values_.ForEach([&](uint32_t handle, Value&) { handles.push_back(handle); });
  // All blocks are released even when one of them reports an overrun; the first report goes on.
  std::exception_ptr first;
  for (uint32_t handle : handles) {
    try {
      FreeValue(handle);
    } catch (const EDUDException&) {
      if (!first) first = std::current_exception();
    }
  }
  if (first) std::rethrow_exception(first);
}

}  // namespace dud
