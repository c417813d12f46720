// A BLOB as its user sees it (uncompressed bytes) over its stored form in an underlying stream.
//
// Stored form (compressing algorithms): from the start position, blocks one after the other, each
// a 20-byte header followed by the block's compressed bytes; all numbers little-endian:
//   0  4  compressed size of this block (signed)
//   4  4  uncompressed size of this block (signed)
//   8  4  the engine's CRC-32 of the uncompressed bytes
//  12  8  offset from this header to the next one: 20 + compressed size (signed)
// Every block but the last holds exactly the block size of uncompressed bytes; the last holds
// the rest. The number of blocks is not stored in the blocks: the owner keeps it. Algorithm 0
// stores the plain bytes from the start position, without headers.
//
// Each block is compressed by itself, so a read decompresses only the blocks it touches and an
// append recompresses only the last, partial block. The stream only appends: a write before the
// end writes nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/storage/streams/engine_stream.h"

namespace dud {

// What the opener of a compressed BLOB stream knows about it.
struct TDUDBlobStreamDescriptor {
  int32_t BlockSize = 0;
  int64_t BlockCount = 0;
  int64_t UncompressedSize = 0;
  int64_t StartPosition = 0;
  uint8_t Algorithm = 0;
  uint8_t Level = 0;
};

struct TDUDCompressedBlockHeader {
  static constexpr int kSize = 20;
  int32_t CompressedSize = 0;
  int32_t UncompressedSize = 0;
  uint32_t Crc32 = 0;
  int64_t NextHeaderOffset = 0;
};

// One entry per block: a copy of its header and where the header lies in the underlying stream.
struct TDUDCompressedStreamBlockHeader {
  TDUDCompressedBlockHeader Header;
  int64_t Position = 0;
};
using TDUDCompressedStreamBlockHeadersArray = std::vector<TDUDCompressedStreamBlockHeader>;

// The block size a new stream takes when its descriptor gives 0, by compression level.
int32_t DefaultBlobBlockSize(uint8_t level);

class TDUDCompressedBLOBStream : public TDUDStream {
 public:
  // Reads the block headers of an existing stored form, or starts an empty one when `isNew`. The
  // underlying stream must outlive this object.
  TDUDCompressedBLOBStream(TDUDStream& underlying, const TDUDBlobStreamDescriptor& descriptor, bool isNew);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TDUDSeekOrigin origin) override;
  int64_t Size() override { return size_; }
  void SetSize(int64_t size) override;

  int64_t BlockCount() const { return static_cast<int64_t>(blocks_.size()); }
  int32_t BlockSize() const { return descriptor_.BlockSize; }
  uint8_t Algorithm() const { return descriptor_.Algorithm; }
  int64_t CompressedSize() const { return compressedSize_; }
  // Bytes of the stored form in the underlying stream, from the start position to the end of the
  // last block (what an owner copies to keep the BLOB).
  int64_t StoredSize() const;
  // The descriptor as it stands now (block count and uncompressed size brought up to date).
  TDUDBlobStreamDescriptor Descriptor() const;

 private:
  bool Plain() const { return descriptor_.Algorithm == 0; }
  void ReadHeaders();
  // The uncompressed bytes of block i; a damaged block raises 10086 to 10089.
  const std::vector<uint8_t>& ReadBlock(int64_t i);
  // The header of the bytes compressed into `compressed`; a failing compressor raises 10085.
  TDUDCompressedBlockHeader CompressBlock(const uint8_t* bytes, int32_t count, std::vector<uint8_t>& compressed) const;
  // Compresses the bytes and writes header and data at the position; returns the new header.
  TDUDCompressedBlockHeader WriteBlock(int64_t headerPosition, const uint8_t* bytes, int32_t count);
  int64_t AppendBlocks(const uint8_t* bytes, int64_t count);
  int64_t WritePlain(const void* buffer, int64_t count);
  // Appends zero bytes up to the size.
  void ExtendWithZeros(int64_t size);
  // Drops whole blocks past the size and compresses a new partial last block.
  void Truncate(int64_t size);
  void RecountSizes();
  void ForgetCachedBlock() { cachedBlock_ = -1; }

  TDUDStream& underlying_;
  TDUDBlobStreamDescriptor descriptor_;
  TDUDCompressedStreamBlockHeadersArray blocks_;
  int64_t size_ = 0;
  int64_t compressedSize_ = 0;
  int64_t position_ = 0;
  // The last block decompressed, kept so that reads in small steps decompress it once.
  int64_t cachedBlock_ = -1;
  std::vector<uint8_t> cachedBytes_;
};

}  // namespace dud
