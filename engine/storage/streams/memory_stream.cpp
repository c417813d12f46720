/*
 * Keeps the memory stream's bytes in one memory-manager block, with the size and the capacity
 * tracked apart. Writes grow the capacity through Reserve, SetSize resizes the block to the exact
 * size, Adopt swaps in another block, and the destructor frees the block held at the end.
 */
#include "engine/storage/streams/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "engine/storage/memory_manager.h"

namespace dud {

TDUDMemoryStream::~TDUDMemoryStream() {
  try {
    MemoryManager().Free(block_);
  } catch (const std::exception&) {
    // Released already; an overrun cannot be reported from a destructor.
  }
}

void TDUDMemoryStream::Resize(int64_t capacity) {
  MemoryManager().Reallocate(block_, static_cast<size_t>(capacity), false);
  // The capacity is recorded only after Reallocate returns.
  capacity_ = capacity;
}

void TDUDMemoryStream::Reserve(int64_t size) {
  // A capacity of 100 that must hold 101 grows to 150. From capacity 0 it grows to exactly the
  // size asked.
  if (size > capacity_) Resize(std::max(size, capacity_ + capacity_ / 2));
}

int64_t TDUDMemoryStream::Read(void* buffer, int64_t count) {
  // A position at or past the end reads nothing, and the position stays where it is.
  if (count < 1 || position_ >= size_) return 0;
  const int64_t n = std::min(count, size_ - position_);
  std::memcpy(buffer, static_cast<uint8_t*>(block_) + position_, static_cast<size_t>(n));
  position_ += n;
  return n;
}

int64_t TDUDMemoryStream::Write(const void* buffer, int64_t count) {
  if (count < 1) return 0;
  const int64_t end = position_ + count;
  if (end > size_) {
    Reserve(end);
    auto* bytes = static_cast<uint8_t*>(block_);
    // At position 5 with size 3, bytes 3 and 4 are zeroed before the copy.
    if (position_ > size_) std::memset(bytes + size_, 0, static_cast<size_t>(position_ - size_));
    size_ = end;
  }
  // The block is read again here because Reserve may have moved it.
  std::memcpy(static_cast<uint8_t*>(block_) + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TDUDMemoryStream::Seek(int64_t offset, TDUDSeekOrigin origin) {
  const int64_t base = origin == soBeginning ? 0 : origin == soCurrent ? position_ : size_;
  position_ = std::max<int64_t>(base + offset, 0);
  return position_;
}

void TDUDMemoryStream::SetSize(int64_t size) {
  size = std::max<int64_t>(size, 0);
  const int64_t old = size_;
  // Shrinking releases the spare capacity, and size 0 frees the block.
  Resize(size);
  if (size > old) std::memset(static_cast<uint8_t*>(block_) + old, 0, static_cast<size_t>(size - old));
  size_ = size;
  position_ = std::min(position_, size_);
}

void TDUDMemoryStream::Adopt(void* block) {
  // The new size comes from the block's size as the memory manager reports it. The old block is
  // freed only after the swap.
  const auto size = static_cast<int64_t>(MemoryManager().BlockSize(block));
  void* old = block_;
  block_ = block;
  size_ = capacity_ = size;
  position_ = 0;
  MemoryManager().Free(old);
}

}  // namespace dud
