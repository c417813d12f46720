/*
 * Hands out 12-byte units and blocks of the listed sizes from one allocation for a PPM model. A
 * request goes first to the free list of its size, then to the gap between loUnit_ and hiUnit_,
 * and only then to AllocRare. AllocRare glues neighbouring free blocks, splits a larger free
 * block, and as a last resort takes units from the top of the text area. Each free block keeps its
 * list link and its size in its first eight bytes, and both PopFree and the glue pass read them
 * there. Allocate must run before any other call, and Reset drops every block and all text at
 * once.
 */
#include "engine/storage/blobs/ppm_memory.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

#include "engine/core/value_encoding.h"

namespace dud::ppm {
namespace {

// Block sizes in units: 1-4, then steps of 2 up to 12, of 3 up to 24, of 4 up to 128.
struct BlockSizes {
  std::array<uint8_t, Memory::kNumBlockSizes> units{};
  std::array<uint8_t, Memory::kMaxBlockUnits + 1> indexFor{};  // smallest block that holds n units
};

// The step is 1 for the first four sizes, 2 and 3 for the next two groups of four, then 4 from
// index 12 on, giving 1,2,3,4,6,8,10,12,15,18,21,24,28,...,128. Because n rises by one and the
// sizes strictly rise, one increment of i per n is enough: for n = 5, units[3] = 4 < 5 moves i to
// 4, so indexFor[5] is the 6-unit size.
constexpr BlockSizes MakeBlockSizes() {
  BlockSizes sizes;
  unsigned units = 0;
  for (int i = 0; i < Memory::kNumBlockSizes; ++i) {
    units += i < 12 ? i / 4 + 1 : 4;
    sizes.units[i] = static_cast<uint8_t>(units);
  }
  for (unsigned n = 1, i = 0; n <= Memory::kMaxBlockUnits; ++n) {
    if (sizes.units[i] < n) ++i;
    sizes.indexFor[n] = static_cast<uint8_t>(i);
  }
  return sizes;
}

constexpr BlockSizes kBlockSizes = MakeBlockSizes();
static_assert(kBlockSizes.units[Memory::kNumBlockSizes - 1] == Memory::kMaxBlockUnits);

uint32_t BlockBytes(int index) {
  return kBlockSizes.units[index] * Memory::kUnitSize;
}

// A free block starts with the reference of the next free block of its list and its size in units.
constexpr uint32_t kFreeNextOffset = 0;
// Both fields fit in the first 8 of the 12 bytes, so even a one-unit block can be linked into a
// list.
constexpr uint32_t kFreeUnitsOffset = 4;

// Gluing is tried again after this many searches that found no free block.
constexpr unsigned kGlueInterval = 255;

}  // namespace

bool Memory::Allocate(uint32_t bytes) {
  // One mark bit per unit plus a spare byte, so that the byte holding UnitNumber(size_), which the
  // glue pass clears, still lies inside the allocation.
  const uint32_t markBytes = bytes / kUnitSize / 8 + 1;
  base_.reset(new (std::nothrow) uint8_t[size_t{bytes} + markBytes]);
  if (!base_) return false;
  size_ = bytes;
  unitGrid_ = size_ % kUnitSize;
  glueMarks_ = base_.get() + bytes;
  Reset();
  return true;
}

void Memory::Reset() {
  textEnd_ = kTextStart;
  // The unit area is 7 * 12 * floor(size_ / 96) bytes, ending at size_. For 2 MiB that gives
  // unitsStart_ = 262172; it and 2097152 both leave 8 modulo 12, so every unit falls on the
  // unitGrid_ grid.
  unitsStart_ = size_ - size_ / 8 / kUnitSize * 7 * kUnitSize;
  loUnit_ = unitsStart_;
  hiUnit_ = size_;
  freeHeads_.fill(0);
  glueCountdown_ = 0;
}

bool Memory::AppendText(uint8_t symbol) {
  base_[textEnd_++] = symbol;
  // The byte just below unitsStart_ may still be written; false means the next symbol has no room.
  return textEnd_ < unitsStart_;
}

uint32_t Memory::AllocContext() {
  // Single units are cut from the top of the gap, downwards, while blocks are cut from its bottom.
  if (hiUnit_ != loUnit_) return hiUnit_ -= kUnitSize;
  if (freeHeads_[0]) return PopFree(0);
  return AllocRare(0);
}

uint32_t Memory::AllocUnits(uint32_t units) {
  const int index = kBlockSizes.indexFor[units];
  if (freeHeads_[index]) return PopFree(index);
  if (uint32_t ref = TakeFromGap(BlockBytes(index))) return ref;
  return AllocRare(index);
}

uint32_t Memory::ExpandUnits(uint32_t ref, uint32_t units) {
  const int oldIndex = kBlockSizes.indexFor[units];
  // Blocks are rounded up to a listed size, so there may already be room. For example, 5 units sit
  // in a 6-unit block and need no move, but 4 units must move. Callers pass units below
  // kMaxBlockUnits, since units + 1 indexes indexFor.
  if (oldIndex == kBlockSizes.indexFor[units + 1]) return ref;
  const uint32_t moved = AllocUnits(units + 1);
  if (moved) {
    std::memcpy(At(moved), At(ref), units * kUnitSize);
    PushFree(ref, oldIndex);
  }
  return moved;
}

uint32_t Memory::ShrinkUnits(uint32_t ref, uint32_t units, uint32_t newUnits) {
  const int oldIndex = kBlockSizes.indexFor[units];
  const int newIndex = kBlockSizes.indexFor[newUnits];
  if (oldIndex == newIndex) return ref;
  if (freeHeads_[newIndex]) {
    const uint32_t moved = PopFree(newIndex);
    std::memcpy(At(moved), At(ref), newUnits * kUnitSize);
    PushFree(ref, oldIndex);
    return moved;
  }
  // With no smaller block free, the block stays where it is and its tail is freed. For example,
  // cutting 24 units down to 10 frees 14 units, as a 12-unit and a 2-unit block.
  FreeRun(ref + BlockBytes(newIndex), kBlockSizes.units[oldIndex] - kBlockSizes.units[newIndex]);
  return ref;
}

void Memory::FreeUnits(uint32_t ref, uint32_t units) {
  PushFree(ref, kBlockSizes.indexFor[units]);
}

uint32_t Memory::AllocRare(int index) {
  // Gluing runs only when the countdown has reached zero, because it walks every free block.
  const bool glue = glueCountdown_ == 0;
  if (glue) {
    glueCountdown_ = kGlueInterval;
    GlueFreeBlocks();
    if (freeHeads_[index]) return PopFree(index);
    if (uint32_t ref = TakeFromGap(BlockBytes(index))) return ref;
  }
  // Splitting the smallest larger free block returns its unused tail to the lists.
  for (int larger = index + 1; larger < kNumBlockSizes; ++larger) {
    if (freeHeads_[larger]) {
      const uint32_t ref = PopFree(larger);
      FreeRun(ref + BlockBytes(index), kBlockSizes.units[larger] - kBlockSizes.units[index]);
      return ref;
    }
  }
  // Only a search that found no free block counts towards the next glue.
  --glueCountdown_;
  const uint32_t bytes = BlockBytes(index);
  // The strict comparison leaves unitsStart_ above textEnd_ after the cut, so the text can still
  // take at least one byte.
  if (unitsStart_ - textEnd_ > bytes) return unitsStart_ -= bytes;
  if (glue) return 0;
  // Before the model has to start afresh, glue whatever has been freed since the last time.
  glueCountdown_ = 0;
  // This nested call finds a zero countdown, so it glues and cannot recurse again.
  return AllocRare(index);
}

uint32_t Memory::TakeFromGap(uint32_t bytes) {
  // loUnit_ never falls below unitsStart_, which is above 0, so a nonzero ref always means
  // success.
  if (hiUnit_ - loUnit_ < bytes) return 0;
  const uint32_t ref = loUnit_;
  loUnit_ += bytes;
  return ref;
}

uint32_t Memory::PopFree(int index) {
  const uint32_t ref = freeHeads_[index];
  freeHeads_[index] = LoadLE<uint32_t>(At(ref) + kFreeNextOffset);
  return ref;
}

void Memory::PushFree(uint32_t ref, int index) {
  StoreLE<uint32_t>(At(ref) + kFreeNextOffset, freeHeads_[index]);
  StoreLE<uint32_t>(At(ref) + kFreeUnitsOffset, kBlockSizes.units[index]);
  freeHeads_[index] = ref;
}

void Memory::FreeRun(uint32_t ref, uint32_t units) {
  while (units > 0) {
    // Picks the largest listed size that fits in what is left; since size 1 exists, any remainder
    // can be freed.
    int index = kBlockSizes.indexFor[std::min(units, kMaxBlockUnits)];
    if (kBlockSizes.units[index] > units) --index;
    PushFree(ref, index);
    ref += BlockBytes(index);
    units -= kBlockSizes.units[index];
  }
}

uint32_t Memory::NextMarkedUnit(uint32_t number, uint32_t end) const {
  while (number < end) {
    const unsigned bits = glueMarks_[number / 8] >> (number % 8);
    if (bits != 0) return number + static_cast<uint32_t>(std::countr_zero(bits));
    // No mark in the rest of this byte: move on to the first unit of the next byte.
    number = (number | 7) + 1;
  }
  return end;
}

bool Memory::IsMarkedUnit(uint32_t number) const {
  return (glueMarks_[number / 8] >> (number % 8)) & 1;
}

// Marks the first unit of every free block, then walks the unit area in address order and frees
// every run of neighbouring free blocks anew as large blocks. A run that borders the gap joins it.
void Memory::GlueFreeBlocks() {
  const uint32_t first = UnitNumber(unitsStart_);
  const uint32_t end = UnitNumber(size_);
  std::memset(glueMarks_ + first / 8, 0, end / 8 - first / 8 + 1);
  for (uint32_t ref : freeHeads_) {
    for (; ref != 0; ref = LoadLE<uint32_t>(At(ref) + kFreeNextOffset)) {
      const uint32_t number = UnitNumber(ref);
      glueMarks_[number / 8] = static_cast<uint8_t>(glueMarks_[number / 8] | (1u << (number % 8)));
    }
  }
  freeHeads_.fill(0);
  // Walks the marked units in address order. Each run of touching free blocks adds up their stored
  // sizes, so three one-unit blocks followed by a two-unit block become one run of 5 units. A run
  // can exceed kMaxBlockUnits, and FreeRun then splits it.
  for (uint32_t number = NextMarkedUnit(first, end); number < end; number = NextMarkedUnit(number, end)) {
    const uint32_t ref = UnitRef(number);
    uint32_t units = LoadLE<uint32_t>(At(ref) + kFreeUnitsOffset);
    while (number + units < end && IsMarkedUnit(number + units))
      units += LoadLE<uint32_t>(At(UnitRef(number + units)) + kFreeUnitsOffset);
    // A run that ends where the gap starts, or starts where it ends, is merged into the gap
    // instead of going back onto the lists.
    if (ref + units * kUnitSize == loUnit_)
      loUnit_ = ref;
    else if (ref == hiUnit_)
      hiUnit_ += units * kUnitSize;
    else
      FreeRun(ref, units);
    number += units;
  }
}

}  // namespace dud::ppm
