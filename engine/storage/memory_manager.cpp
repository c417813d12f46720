/*
 * Frames each C-heap allocation with a 16-byte header and a 4-byte trailer, and keeps an atomic
 * count of the bytes callers hold. Allocate and Reallocate reserve bytes against the optional
 * limit before calling the system allocator, and give them back when that fails. Frame writes the
 * framing, and the checks read it. Free and Reallocate check the header signature before trusting
 * the stored size. They check the trailer to catch writes past the end.
 */
#include "engine/storage/memory_manager.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "platform/os/memory.h"

namespace dud {
namespace {

// Offsets are counted back from the caller's area.
constexpr size_t kSizeHighOffset = 16;
constexpr size_t kSizeLowOffset = 9;
constexpr size_t kKindOffset = 5;
constexpr size_t kSignatureOffset = 4;
// Far beyond any real allocation, and small enough that sizes stay exact in the signed total.
constexpr size_t kMaxCallerSize = size_t{1} << 47;

uint8_t* CallerArea(void* raw) { return static_cast<uint8_t*>(raw) + TDUDMemoryManager::kHeaderSize; }
uint8_t* RawOf(const void* block) {
  return const_cast<uint8_t*>(static_cast<const uint8_t*>(block)) - TDUDMemoryManager::kHeaderSize;
}

// Reads the four bytes just before the pointer, so any pointer passed needs four readable bytes
// there.
bool HasHeader(const void* block) {
  return LoadLE<uint32_t>(static_cast<const uint8_t*>(block) - kSignatureOffset) ==
         TDUDMemoryManager::kHeaderSignature;
}

// A size of 2^32 + 5 is stored as 1 in the high word and 5 in the low word.
size_t SizeOf(const void* block) {
  const auto* p = static_cast<const uint8_t*>(block);
  return static_cast<size_t>(uint64_t{LoadLE<uint32_t>(p - kSizeHighOffset)} << 32 |
                             LoadLE<uint32_t>(p - kSizeLowOffset));
}

bool TrailerIntact(const void* block) {
  return LoadLE<uint32_t>(static_cast<const uint8_t*>(block) + SizeOf(block)) == TDUDMemoryManager::kTrailerSignature;
}

// Writes header and trailer around the caller's area of a raw allocation.
uint8_t* Frame(void* raw, size_t size) {
  uint8_t* block = CallerArea(raw);
  // Zeroing the whole header first leaves the three bytes between the size words at zero.
  std::memset(block - TDUDMemoryManager::kHeaderSize, 0, TDUDMemoryManager::kHeaderSize);
  StoreLE<uint32_t>(block - kSizeHighOffset, static_cast<uint32_t>(uint64_t{size} >> 32));
  StoreLE<uint32_t>(block - kSizeLowOffset, static_cast<uint32_t>(size));
  block[-static_cast<ptrdiff_t>(kKindOffset)] = TDUDMemoryManager::kBlockKindHeap;
  StoreLE<uint32_t>(block - kSignatureOffset, TDUDMemoryManager::kHeaderSignature);
  StoreLE<uint32_t>(block + size, TDUDMemoryManager::kTrailerSignature);
  return block;
}

// Releases a checked block; the signature is wiped first so that a stale copy of the reference
// is not taken for a live block while the memory is still mapped.
void ReleaseRaw(void* block) {
  StoreLE<uint32_t>(static_cast<uint8_t*>(block) - kSignatureOffset, 0);
  std::free(RawOf(block));
}

[[noreturn]] void RaiseOverrun() { RaiseError(30137); }

}  // namespace

void TDUDMemoryManager::Reserve(size_t size) {
  // The add and the test use one returned total, so two threads cannot both use the same headroom.
  // A refusal gives the bytes back before raising.
  const int64_t total = allocated_.fetch_add(static_cast<int64_t>(size), std::memory_order_relaxed) +
                        static_cast<int64_t>(size);
  const uint64_t limit = MemoryLimit();
  if (limit != 0 && static_cast<uint64_t>(total) > limit) {
    Unreserve(size);
    RaiseError(30004, limit);
  }
}

void* TDUDMemoryManager::Allocate(size_t size) {
  if (size == 0) RaiseError(30286);
  void* raw = nullptr;
  // Larger sizes skip malloc and fall through to the out-of-memory error, so size plus framing
  // cannot wrap.
  if (size <= kMaxCallerSize) {
    Reserve(size);
    raw = std::malloc(size + kHeaderSize + kTrailerSize);
    if (raw == nullptr) Unreserve(size);
  }
  if (raw == nullptr) RaiseError(30015, "out of memory");
  return Frame(raw, size);
}

void* TDUDMemoryManager::AllocateZeroed(size_t size) {
  void* block = Allocate(size);
  std::memset(block, 0, size);
  return block;
}

void TDUDMemoryManager::Reallocate(void*& block, size_t size, bool zeroFill) {
  if (block == nullptr) {
    if (size > 0) block = zeroFill ? AllocateZeroed(size) : Allocate(size);
    return;
  }
  if (!HasHeader(block)) RaiseError(30002);
  // An overwritten trailer goes through Free, which releases the block, clears the reference and
  // raises 30137.
  if (size == 0 || !TrailerIntact(block)) {
    Free(block);
    return;
  }
  const size_t oldSize = SizeOf(block);
  void* raw = nullptr;
  if (size <= kMaxCallerSize) {
    // Reserving before realloc lets the limit refuse a growth while the old block is untouched.
    // For example, 600 grown to 1001 under a limit of 1000 raises 30004 and keeps the 600-byte
    // block.
    if (size > oldSize) Reserve(size - oldSize);
    // The header is rewritten by Frame; the system allocator resizes in place or moves.
    raw = std::realloc(RawOf(block), size + kHeaderSize + kTrailerSize);
    if (raw == nullptr && size > oldSize) Unreserve(size - oldSize);
  }
  if (raw == nullptr) RaiseError(30014, "out of memory");
  // Shrinking returns bytes only after realloc has succeeded.
  if (size < oldSize) Unreserve(oldSize - size);
  uint8_t* resized = Frame(raw, size);
  // Growing 3 bytes to 300000 zeroes bytes 3 to 299999, which also covers the old trailer at byte
  // 3.
  if (zeroFill && size > oldSize) std::memset(resized + oldSize, 0, size - oldSize);
  block = resized;
}

void TDUDMemoryManager::Free(void*& block) {
  if (block == nullptr) return;
  if (!HasHeader(block)) RaiseError(30001);
  // The size and the trailer are read before release, since the memory is gone afterwards. The
  // reference is cleared before the overrun is raised, so the caller cannot release it twice.
  const size_t size = SizeOf(block);
  const bool intact = TrailerIntact(block);
  ReleaseRaw(block);
  Unreserve(size);
  block = nullptr;
  if (!intact) RaiseOverrun();
}

size_t TDUDMemoryManager::BlockSize(const void* block) const {
  if (block == nullptr) return 0;
  if (!HasHeader(block)) RaiseError(30005);
  return SizeOf(block);
}

uint64_t TDUDMemoryManager::GetAvailableMemory() const {
  const uint64_t physical = os::AvailablePhysicalMemory();
  const uint64_t limit = MemoryLimit();
  if (limit == 0) return physical;
  // A negative total counts as 0. With a limit of 1000 and 600 bytes held, 400 is left.
  const auto used = static_cast<uint64_t>(std::max<int64_t>(AllocatedBytes(), 0));
  return std::min(physical, limit > used ? limit - used : 0);
}

TDUDMemoryManager& MemoryManager() {
  static TDUDMemoryManager manager;
  return manager;
}

void TDUDMemoryBlockDeleter::operator()(uint8_t* block) const noexcept {
  void* p = block;
  // Free releases the block before it raises an overrun, so swallowing the error leaks nothing.
  try {
    MemoryManager().Free(p);
  } catch (const EDUDException&) {
    // Released already; an overrun cannot be reported from here.
  }
}

TDUDMemoryBlockPtr AllocateBlock(size_t size) {
  return TDUDMemoryBlockPtr(static_cast<uint8_t*>(MemoryManager().Allocate(size)));
}

}  // namespace dud
