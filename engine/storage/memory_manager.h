// The engine's memory manager: one per process. Record buffers, BLOB values and stream contents
// come from it; it frames every block with a header and a trailer to catch writes past the end,
// keeps the total of the bytes handed out, and can hold the process to a memory limit.
//
// Block layout (all invisible to the caller; the caller's area starts 16 bytes into the system
// allocation, so it keeps the system allocator's 16-byte alignment):
//   block - 16   4  the upper 32 bits of the caller's size (0 below 4 GiB)
//   block - 12   3  zero
//   block -  9   4  the caller's size in bytes (lower 32 bits)
//   block -  5   1  how the block was obtained (kBlockKindHeap: the C heap)
//   block -  4   4  header signature 0xACCACCAC
//   block + size 4  trailer signature 0xACCEACCE (unaligned)
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace dud {

class TDUDMemoryManager {
 public:
  static constexpr uint32_t kHeaderSignature = 0xACCACCAC;
  static constexpr uint32_t kTrailerSignature = 0xACCEACCE;
  static constexpr uint8_t kBlockKindHeap = 2;
  static constexpr size_t kHeaderSize = 16;
  static constexpr size_t kTrailerSize = 4;

  TDUDMemoryManager() = default;
  TDUDMemoryManager(const TDUDMemoryManager&) = delete;
  TDUDMemoryManager& operator=(const TDUDMemoryManager&) = delete;

  // A new block of `size` bytes. Size 0 raises 30286; passing the memory limit raises 30004; a
  // failing system allocator raises 30015.
  void* Allocate(size_t size);
  void* AllocateZeroed(size_t size);
  // Gives `block` (a block of this manager, or none) the new size, keeping min(old, new) bytes
  // and zero-filling a growth when asked. A block that is not ours raises 30002; size 0 frees
  // the block; other failures raise 30014 and leave the old block as it was.
  void Reallocate(void*& block, size_t size, bool zeroFill);
  // Releases the block and sets the reference to none (none is ignored). A block that is not ours
  // raises 30001; a block whose trailer was overwritten is released and then raises 30137.
  void Free(void*& block);
  // The caller's size of a block (0 for none); a block that is not ours raises 30005.
  size_t BlockSize(const void* block) const;

  // Bytes the callers hold now.
  int64_t AllocatedBytes() const { return allocated_.load(std::memory_order_relaxed); }
  // The limit on AllocatedBytes (0: none). Allocations that would pass it raise 30004.
  uint64_t MemoryLimit() const { return limit_.load(std::memory_order_relaxed); }
  void SetMemoryLimit(uint64_t bytes) { limit_.store(bytes, std::memory_order_relaxed); }
  // The machine's available physical memory, or what is left below the limit when that is less.
  // The temporary engine sizes its in-memory parts from this figure.
  uint64_t GetAvailableMemory() const;

 private:
  void Reserve(size_t size);
  void Unreserve(size_t size) { allocated_.fetch_sub(static_cast<int64_t>(size), std::memory_order_relaxed); }

  std::atomic<int64_t> allocated_{0};
  std::atomic<uint64_t> limit_{0};
};

// The process's memory manager.
TDUDMemoryManager& MemoryManager();

// Owns one block of the process's memory manager. Releasing it from the destructor cannot report
// an overrun; owners that want the report call Free first.
struct TDUDMemoryBlockDeleter {
  void operator()(uint8_t* block) const noexcept;
};
using TDUDMemoryBlockPtr = std::unique_ptr<uint8_t, TDUDMemoryBlockDeleter>;

// A new owned block of the process's memory manager.
TDUDMemoryBlockPtr AllocateBlock(size_t size);

}  // namespace dud
