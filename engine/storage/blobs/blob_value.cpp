/*
 * Converts a stored BLOB's 20-byte description to and from bytes, and creates in-memory values
 * from it.
 */
#include "engine/storage/blobs/blob_value.h"

#include "engine/core/value_encoding.h"

namespace dud {

void TDUDStoredBlobInfo::Encode(uint8_t* bytes) const {
  // Offsets 0, 4 and 12 follow the layout described with the struct; each member is written at its
  // own width (4, 8, 8).
  StoreLE(bytes, BlockCount);
  StoreLE(bytes + 4, StoredSize);
  StoreLE(bytes + 12, UncompressedSize);
}

TDUDStoredBlobInfo TDUDStoredBlobInfo::Decode(const uint8_t* bytes) {
  return {LoadLE<int32_t>(bytes), LoadLE<int64_t>(bytes + 4), LoadLE<int64_t>(bytes + 12)};
}

int64_t TDUDBlobValue::StoredSize() const {
  // The size of the allocated memory block, which is the size NewBlobValue asked for.
  return Bytes ? static_cast<int64_t>(MemoryManager().BlockSize(Bytes.get())) : 0;
}

TDUDBlobValue NewBlobValue(const TDUDStoredBlobInfo& info) {
  TDUDBlobValue value;
  value.BlockCount = info.BlockCount;
  value.UncompressedSize = info.UncompressedSize;
  // A size of 0 or less leaves Bytes empty; Modified stays false.
  if (info.StoredSize > 0) value.Bytes = AllocateBlock(static_cast<size_t>(info.StoredSize));
  return value;
}

}  // namespace dud
