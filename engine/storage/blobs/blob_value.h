// A BLOB value as a disk table keeps it outside the record: the stored form of its compressed
// BLOB stream, with the block count and uncompressed size needed to open the stream again. On a
// BLOB page the value is described by 20 bytes (little-endian):
//    0  4  block count (signed)
//    4  8  stored size: bytes of the stored form (signed)
//   12  8  uncompressed size (signed)
// A small BLOB entry and a large BLOB's first page both put them after 2 bytes of their own.
#pragma once

#include <cstdint>

#include "engine/storage/memory_manager.h"

namespace dud {

struct TDUDStoredBlobInfo {
  static constexpr int kSize = 20;
  int32_t BlockCount = 0;
  int64_t StoredSize = 0;
  int64_t UncompressedSize = 0;

  void Encode(uint8_t* bytes) const;
  static TDUDStoredBlobInfo Decode(const uint8_t* bytes);
};

// A BLOB value held beside a record buffer (a pending value) or read from a BLOB page. Modified
// marks a value written through a BLOB stream and not yet stored with its record.
struct TDUDBlobValue {
  int32_t BlockCount = 0;
  int64_t UncompressedSize = 0;
  bool Modified = false;
  // The stored form; none when it is empty.
  TDUDMemoryBlockPtr Bytes;

  int64_t StoredSize() const;
  TDUDStoredBlobInfo Info() const { return {BlockCount, StoredSize(), UncompressedSize}; }
};

// A value of the described size whose stored bytes are still to be filled in.
TDUDBlobValue NewBlobValue(const TDUDStoredBlobInfo& info);

}  // namespace dud
