/*
 * Implements the block-compressed BLOB stream. The constructor reads the block headers into
 * blocks_ once. Reads decompress whole blocks through a one-block cache. Writes only append,
 * recompressing the partial last block in place before adding new blocks after it. Algorithm 0
 * bypasses blocks and maps positions straight onto the underlying stream from the start position.
 * size_ and compressedSize_ are rebuilt from blocks_ by RecountSizes after each change to the
 * list, and the cached block is dropped whenever blocks are rewritten.
 */
#include "engine/storage/blobs/compressed_blob_stream.h"

#include <algorithm>
#include <cstring>
#include <span>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/storage/blobs/blob_page.h"
#include "engine/storage/blobs/compression.h"
#include "engine/storage/pages/crc32.h"

namespace dud {
namespace {

using Header = TDUDCompressedBlockHeader;

// Each member is written at its own width (4, 4, 4, 8 bytes), giving the 20-byte header.
void EncodeHeader(const Header& header, uint8_t* bytes) {
  StoreLE(bytes, header.CompressedSize);
  StoreLE(bytes + 4, header.UncompressedSize);
  StoreLE(bytes + 8, header.Crc32);
  StoreLE(bytes + 12, header.NextHeaderOffset);
}

Header DecodeHeader(const uint8_t* bytes) {
  return Header{LoadLE<int32_t>(bytes), LoadLE<int32_t>(bytes + 4), LoadLE<uint32_t>(bytes + 8),
                LoadLE<int64_t>(bytes + 12)};
}

// Bytes written of a block's header and of its data.
struct BlockWrite {
  int64_t header;
  int64_t data;
};

// Stops after a short header write and reports 0 data bytes, so the caller can tell which part
// failed. Data goes right after the header, at the stream's current position.
BlockWrite PutBlock(TDUDStream& stream, const Header& header, const std::vector<uint8_t>& data) {
  uint8_t bytes[Header::kSize];
  EncodeHeader(header, bytes);
  const int64_t headerWritten = stream.Write(bytes, Header::kSize);
  if (headerWritten != Header::kSize) return {headerWritten, 0};
  return {headerWritten, stream.Write(data.data(), static_cast<int64_t>(data.size()))};
}

}  // namespace

int32_t DefaultBlobBlockSize(uint8_t level) {
  if (level == 0) return 102400;
  if (level <= 3) return 524288;
  if (level <= 6) return 1048576;
  return 1572864;
}

TDUDCompressedBLOBStream::TDUDCompressedBLOBStream(TDUDStream& underlying, const TDUDBlobStreamDescriptor& descriptor,
                                                   bool isNew)
    : underlying_(underlying), descriptor_(descriptor) {
  const int64_t start = descriptor_.StartPosition;
  // A start position the underlying stream cannot reach raises 10103 before anything is read.
  if (underlying_.Seek(start, soBeginning) != start) RaiseError(10103, start, underlying_.Position(), underlying_.Size());
  if (Plain()) {
    // Plain bytes carry no headers, so an existing plain stream takes its size from the
    // descriptor.
    size_ = isNew ? 0 : descriptor_.UncompressedSize;
    // The size is read from the file: the sum it is reported as must not overflow either.
    if (size_ < 0 || underlying_.Size() - start < size_)
      RaiseError(10081, underlying_.Size(), size_ > INT64_MAX - start ? INT64_MAX : start + size_);
    compressedSize_ = size_;
    return;
  }
  // Positions are computed from the block size, so it is never 0, whatever the caller passed.
  if (descriptor_.BlockSize <= 0) descriptor_.BlockSize = DefaultBlobBlockSize(descriptor_.Level);
  // A new stream ignores any block count it was given, so ReadHeaders reads nothing and the stream
  // starts empty.
  if (isNew) descriptor_.BlockCount = 0;
  if (underlying_.Seek(start, soBeginning) != start) RaiseError(10080, start, underlying_.Position(), underlying_.Size());
  ReadHeaders();
}

void TDUDCompressedBLOBStream::ReadHeaders() {
  // Example: with start 100 and a first block compressed to 300 bytes, its header gives offset
  // 320, so the second header is looked for at 420. The number of steps is the descriptor's block
  // count, because the blocks do not store it.
  int64_t position = descriptor_.StartPosition;
  for (int64_t i = 0; i < descriptor_.BlockCount; ++i) {
    const int64_t streamSize = underlying_.Size();
    // A header needs 20 bytes left from its position; fewer means the value ends early (10082).
    if (streamSize - position < Header::kSize) RaiseError(10082, streamSize, position + Header::kSize);
    uint8_t bytes[Header::kSize];
    underlying_.Read(bytes, Header::kSize);
    const Header header = DecodeHeader(bytes);
    // The header is kept as read. Its sizes are checked only when the block is read (ReadBlock) or
    // summed (RecountSizes).
    blocks_.push_back({header, position});
    // Every header lies past the previous one, so a damaged offset cannot make this walk loop or
    // run backwards: the stream's size bounds the number of steps. The offset is read from the
    // file: checked against what is left of the stream before it is added to anything.
    if (header.NextHeaderOffset < Header::kSize || header.NextHeaderOffset > streamSize - position)
      RaiseBlobDamaged("compressed block " + std::to_string(i) + " gives its successor at offset " +
                       std::to_string(header.NextHeaderOffset) + " of a value of " +
                       std::to_string(streamSize) + " bytes from " + std::to_string(position));
    const int64_t next = position + header.NextHeaderOffset;
    if (underlying_.Seek(next, soBeginning) != next)
      RaiseError(10083, next, underlying_.Position(), underlying_.Size());
    position = next;
  }
  RecountSizes();
}

void TDUDCompressedBLOBStream::RecountSizes() {
  compressedSize_ = 0;
  // Negative compressed sizes count as 0. For size_: with block size 100 and three blocks, a last
  // header stating 40 gives 2 * 100 + 40 = 240, and one stating 150 is clamped to 100, giving 300.
  for (const auto& block : blocks_) compressedSize_ += std::max(block.Header.CompressedSize, 0);
  // Every block but the last holds exactly the block size, so only the last header's size counts:
  // a damaged size in another header then fails that block's reads instead of shifting the rest.
  size_ = blocks_.empty() ? 0
                          : (BlockCount() - 1) * descriptor_.BlockSize +
                                std::clamp<int64_t>(blocks_.back().Header.UncompressedSize, 0, descriptor_.BlockSize);
}

int64_t TDUDCompressedBLOBStream::StoredSize() const {
  if (Plain()) return size_;
  if (blocks_.empty()) return 0;
  // The end of the last block less the start. Example: start 100, last header at 720 with offset
  // 320 gives 940.
  return blocks_.back().Position + blocks_.back().Header.NextHeaderOffset - descriptor_.StartPosition;
}

TDUDBlobStreamDescriptor TDUDCompressedBLOBStream::Descriptor() const {
  TDUDBlobStreamDescriptor result = descriptor_;
  // Plain streams report 0 blocks because they have no headers.
  result.BlockCount = Plain() ? 0 : BlockCount();
  result.UncompressedSize = size_;
  return result;
}

const std::vector<uint8_t>& TDUDCompressedBLOBStream::ReadBlock(int64_t i) {
  // A repeated read of the same block returns the cached bytes without touching the underlying
  // stream.
  if (i == cachedBlock_) return cachedBytes_;
  const auto& [header, position] = blocks_[static_cast<size_t>(i)];
  const int64_t dataPosition = position + Header::kSize;
  // Bytes the stream holds past this block's header. It may be negative when a header lies near
  // the end.
  const int64_t available = underlying_.Size() - dataPosition;
  // The stated compressed size is checked against what the stream holds before anything is
  // allocated for it.
  std::vector<uint8_t> compressed;
  int64_t read = 0;
  if (header.CompressedSize > 0 && header.CompressedSize <= available &&
      underlying_.Seek(dataPosition, soBeginning) == dataPosition) {
    compressed.resize(static_cast<size_t>(header.CompressedSize));
    read = underlying_.Read(compressed.data(), header.CompressedSize);
  }
  // A failed seek or an out-of-range size leaves read at 0, so those cases raise 10086 too.
  if (header.CompressedSize <= 0 || read != header.CompressedSize)
    RaiseError(10086, dataPosition, underlying_.Size(), header.CompressedSize, read);

  // A block never holds more than the block size, so a header stating more is damaged; the
  // decompressor is not asked for more than the header states.
  const bool plausible = header.UncompressedSize > 0 && header.UncompressedSize <= descriptor_.BlockSize;
  // Cleared before decompressing into cachedBytes_, so that a failure cannot leave half-written
  // bytes marked as a cached block.
  cachedBlock_ = -1;
  if (plausible && !DecompressBuffer(descriptor_.Algorithm, compressed, static_cast<size_t>(header.UncompressedSize),
                                     cachedBytes_))
    RaiseError(10087, descriptor_.Algorithm, header.CompressedSize, header.UncompressedSize);
  // An implausible stated size reaches 10088 without decompressing, as does a decompressor that
  // returns a different length.
  if (!plausible || cachedBytes_.size() != static_cast<size_t>(header.UncompressedSize))
    RaiseError(10088, cachedBytes_.size(), header.UncompressedSize);
  // Seeded with 0, the same way CompressBlock computes the stored value.
  const uint32_t crc = Crc32(0, cachedBytes_);
  if (crc != header.Crc32) RaiseError(10089, crc, header.Crc32);
  cachedBlock_ = i;
  return cachedBytes_;
}

int64_t TDUDCompressedBLOBStream::Read(void* buffer, int64_t count) {
  if (Plain()) {
    // Plain reads are clamped to the bytes left before the size; a position at or past the end
    // returns 0.
    count = std::min(count, size_ - position_);
    if (count < 1) return 0;
    underlying_.Seek(descriptor_.StartPosition + position_, soBeginning);
    const int64_t read = underlying_.Read(buffer, count);
    // Taken from the underlying stream, so a short read leaves the position where reading actually
    // stopped.
    position_ = underlying_.Position() - descriptor_.StartPosition;
    return read;
  }
  if (count < 1 || position_ >= size_) return 0;
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t delivered = 0;
  const int64_t blockSize = descriptor_.BlockSize;
  // Example: with block size 1000 and position 2500, reading starts in block 2 at offset 500 and
  // moves on to block 3 if more is asked for.
  for (int64_t block = position_ / blockSize; position_ < size_ && delivered < count; ++block) {
    const std::vector<uint8_t>& bytes = ReadBlock(block);
    const int64_t offset = position_ % blockSize;
    // take is the smallest of four things: the rest of this block, the rest of the request, the
    // rest of the stream, and what the decompressed block really holds. A block shorter than its
    // place needs makes it zero or less, which raises 10090.
    const int64_t take = std::min({blockSize - offset, count - delivered, size_ - position_,
                                   static_cast<int64_t>(bytes.size()) - offset});
    if (take <= 0) RaiseError(10090, take);
    std::memcpy(out + delivered, bytes.data() + offset, static_cast<size_t>(take));
    delivered += take;
    position_ += take;
  }
  return delivered;
}

TDUDCompressedBlockHeader TDUDCompressedBLOBStream::CompressBlock(const uint8_t* bytes, int32_t count,
                                                                 std::vector<uint8_t>& compressed) const {
  Header header;
  header.UncompressedSize = count;
  // The CRC covers the uncompressed bytes, which is what ReadBlock checks after decompressing.
  header.Crc32 = Crc32(0, std::span(bytes, static_cast<size_t>(count)));
  if (!CompressBuffer(descriptor_.Algorithm, descriptor_.Level, std::span(bytes, static_cast<size_t>(count)),
                      compressed))
    RaiseError(10085, descriptor_.Algorithm, descriptor_.Level, count, compressed.size());
  header.CompressedSize = static_cast<int32_t>(compressed.size());
  // Makes the next header follow directly after this block's data.
  header.NextHeaderOffset = Header::kSize + header.CompressedSize;
  return header;
}

TDUDCompressedBlockHeader TDUDCompressedBLOBStream::WriteBlock(int64_t headerPosition, const uint8_t* bytes,
                                                              int32_t count) {
  std::vector<uint8_t> compressed;
  const Header header = CompressBlock(bytes, count, compressed);
  if (underlying_.Seek(headerPosition, soBeginning) != headerPosition)
    RaiseError(10099, headerPosition, underlying_.Position(), underlying_.Size());
  const BlockWrite written = PutBlock(underlying_, header, compressed);
  // A short header write and a short data write raise different errors (10100, 10101).
  if (written.header != Header::kSize)
    RaiseError(10100, underlying_.Position(), underlying_.Size(), Header::kSize, written.header);
  if (written.data != header.CompressedSize)
    RaiseError(10101, underlying_.Position(), underlying_.Size(), header.CompressedSize, written.data);
  return header;
}

int64_t TDUDCompressedBLOBStream::AppendBlocks(const uint8_t* bytes, int64_t count) {
  ForgetCachedBlock();
  const int64_t blockSize = descriptor_.BlockSize;
  int64_t consumed = 0;
  // Example: with block size 1000 and size 2300, used is 300. Appending 1000 bytes puts 700 into
  // the last block, and the remaining 300 start a new block.
  if (const int64_t used = size_ % blockSize; used > 0 && !blocks_.empty()) {
    // The last block is partial: fill it up and write it again in its place.
    std::vector<uint8_t> merged = ReadBlock(BlockCount() - 1);
    ForgetCachedBlock();
    consumed = std::min(count, blockSize - used);
    merged.insert(merged.end(), bytes, bytes + consumed);
    auto& last = blocks_.back();
    last.Header = WriteBlock(last.Position, merged.data(), static_cast<int32_t>(merged.size()));
  }
  if (consumed < count) {
    // New blocks start where the last block's data ends, or at the start position when there are
    // none.
    int64_t position = blocks_.empty() ? descriptor_.StartPosition
                                       : blocks_.back().Position + blocks_.back().Header.NextHeaderOffset;
    if (underlying_.Seek(position, soBeginning) != position)
      RaiseError(10102, position, underlying_.Position(), underlying_.Size());
    // Rounded up to whole blocks: 1300 bytes with block size 1000 reserve 2 entries.
    blocks_.reserve(blocks_.size() + static_cast<size_t>((count - consumed + blockSize - 1) / blockSize));
    while (consumed < count) {
      // Fits int32 because it never exceeds the block size.
      const auto chunk = static_cast<int32_t>(std::min(blockSize, count - consumed));
      const Header header = WriteBlock(position, bytes + consumed, chunk);
      blocks_.push_back({header, position});
      position += header.NextHeaderOffset;
      consumed += chunk;
    }
  }
  RecountSizes();
  // Equals count whenever no error was raised.
  return consumed;
}

int64_t TDUDCompressedBLOBStream::WritePlain(const void* buffer, int64_t count) {
  if (count < 1) return 0;
  underlying_.Seek(descriptor_.StartPosition + position_, soBeginning);
  const int64_t written = underlying_.Write(buffer, count);
  position_ = underlying_.Position() - descriptor_.StartPosition;
  // The plain size is everything the underlying stream holds past the start position.
  size_ = std::max<int64_t>(underlying_.Size() - descriptor_.StartPosition, 0);
  compressedSize_ = size_;
  return written;
}

int64_t TDUDCompressedBLOBStream::Write(const void* buffer, int64_t count) {
  if (Plain()) return WritePlain(buffer, count);
  // A write before the end is refused with 0. A position past the end, left by Seek, is first
  // filled with zeros.
  if (count < 1 || position_ < size_) return 0;
  if (position_ > size_) ExtendWithZeros(position_);
  const int64_t written = AppendBlocks(static_cast<const uint8_t*>(buffer), count);
  // Each write leaves the position at the new end, so consecutive writes append.
  position_ = size_;
  return written;
}

void TDUDCompressedBLOBStream::ExtendWithZeros(int64_t size) {
  // The zero buffer is at most one block. Example: size 2300, target 5000, block 1000 appends 1000
  // (700 topping up the last block, 300 in a new one), then 1000, then 700.
  const std::vector<uint8_t> zeros(static_cast<size_t>(std::min<int64_t>(descriptor_.BlockSize, size - size_)), 0);
  while (size_ < size) AppendBlocks(zeros.data(), std::min<int64_t>(static_cast<int64_t>(zeros.size()), size - size_));
}

int64_t TDUDCompressedBLOBStream::Seek(int64_t offset, TDUDSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : size_;
  // Negative targets become 0. A compressed stream may be positioned past its size; Write then
  // fills the gap with zeros.
  const int64_t target = std::max<int64_t>(base + offset, 0);
  if (Plain()) {
    underlying_.Seek(descriptor_.StartPosition + target, soBeginning);
    // Taken back from the underlying stream, in case it did not reach the target.
    position_ = underlying_.Position() - descriptor_.StartPosition;
  } else {
    position_ = target;
  }
  return position_;
}

void TDUDCompressedBLOBStream::SetSize(int64_t size) {
  size = std::max<int64_t>(size, 0);
  if (Plain()) {
    underlying_.SetSize(descriptor_.StartPosition + size);
    size_ = compressedSize_ = size;
  } else if (size > size_) {
    ExtendWithZeros(size);
  } else if (size < size_) {
    Truncate(size);
  }
  // Keeps the position within the new size after a shrink.
  position_ = std::min(position_, size_);
}

void TDUDCompressedBLOBStream::Truncate(int64_t size) {
  // Example: with block size 1000 and new size 2500, two blocks are kept whole, and block 2 is
  // recompressed from its first 500 bytes at its old header position.
  const int64_t keptBlocks = size / descriptor_.BlockSize;
  const auto rest = static_cast<int32_t>(size % descriptor_.BlockSize);
  if (rest > 0) {
    // The new last block is compressed again from its first bytes, where it lay before.
    const std::vector<uint8_t>& block = ReadBlock(keptBlocks);
    // Copied because the cached bytes are about to lose their meaning once the block is replaced.
    const std::vector<uint8_t> head(block.begin(), block.begin() + rest);
    const int64_t position = blocks_[static_cast<size_t>(keptBlocks)].Position;
    std::vector<uint8_t> compressed;
    const Header header = CompressBlock(head.data(), rest, compressed);
    // Cuts the underlying stream at the header, removing this block and everything after it, then
    // writes the shorter block there at the end.
    underlying_.SetSize(position);
    if (underlying_.Size() != position) RaiseError(10093, underlying_.Size(), position);
    if (underlying_.Seek(0, soEnd) != position) RaiseError(10094, position, underlying_.Position(), underlying_.Size());
    const BlockWrite written = PutBlock(underlying_, header, compressed);
    if (written.header != Header::kSize) RaiseError(10095);
    if (written.data != header.CompressedSize) RaiseError(10096);
    blocks_.resize(static_cast<size_t>(keptBlocks));
    blocks_.push_back({header, position});
  } else {
    // A size on a block boundary keeps whole blocks only, with their headers unchanged.
    blocks_.resize(static_cast<size_t>(keptBlocks));
  }
  // The cache may hold a block that was dropped or replaced.
  ForgetCachedBlock();
  RecountSizes();
}

}  // namespace dud
