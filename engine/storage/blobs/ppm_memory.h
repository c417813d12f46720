// The memory of one PPM model: a single allocation of the size the stream header names.
//
// The first eighth is the text area: the symbols coded are stored there from the start upwards, and
// successors that point into it stand for contexts not built yet. The rest holds 12-byte units for
// contexts and symbol lists. Units come from the gap between two ends (single units from the top end
// downwards, blocks from the bottom end upwards) and from free lists of 38 block sizes (1 to 128
// units); when these run dry, neighbouring free blocks are glued together, and as a last resort
// units are taken from the unused top of the text area. When nothing is left the allocation
// functions return 0 and the model starts afresh.
//
// References are byte offsets into the memory: 0 is no reference, the text starts at 1 and every
// unit lies above all text, so a reference below UnitsStart() points into the text.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace dud::ppm {

class Memory {
 public:
  static constexpr uint32_t kUnitSize = 12;
  static constexpr uint32_t kMaxBlockUnits = 128;
  static constexpr int kNumBlockSizes = 38;
  static constexpr uint32_t kTextStart = 1;

  // Allocates `bytes` of model memory (and a little bookkeeping next to it) and resets it; false
  // when the allocation fails.
  bool Allocate(uint32_t bytes);
  // Forgets all text and units.
  void Reset();

  uint8_t* At(uint32_t ref) { return base_.get() + ref; }
  uint32_t RefOf(const uint8_t* at) const { return static_cast<uint32_t>(at - base_.get()); }

  // Stores the next symbol of the text; false when the text area is full.
  bool AppendText(uint8_t symbol);
  // Gives back the last text byte when nothing refers to the position after it.
  void TakeBackText() { --textEnd_; }
  // The position after the last text byte.
  uint32_t TextEnd() const { return textEnd_; }
  bool IsText(uint32_t ref) const { return ref < unitsStart_; }
  // Whether ref points to a text byte written since the last reset.
  bool IsWrittenText(uint32_t ref) const { return ref >= kTextStart && ref < textEnd_; }

  // One unit.
  uint32_t AllocContext();
  // A block for `units` units (1 .. kMaxBlockUnits).
  uint32_t AllocUnits(uint32_t units);
  // Room for units + 1 units where `units` units are in use at ref; moves them to a bigger block
  // when theirs is full (the old block is freed). 0, with the old block kept, when memory is out.
  uint32_t ExpandUnits(uint32_t ref, uint32_t units);
  // Returns the block of `units` units at ref cut down to `newUnits`, moved to a smaller block when
  // one is free. Never fails.
  uint32_t ShrinkUnits(uint32_t ref, uint32_t units, uint32_t newUnits);
  void FreeUnits(uint32_t ref, uint32_t units);

 private:
  uint32_t AllocRare(int index);
  uint32_t TakeFromGap(uint32_t bytes);
  uint32_t PopFree(int index);
  void PushFree(uint32_t ref, int index);
  // Frees a run of `units` contiguous units as blocks of the listed sizes.
  void FreeRun(uint32_t ref, uint32_t units);
  void GlueFreeBlocks();

  // Free blocks are numbered by unit for gluing; every unit reference lies on the same 12-byte grid.
  uint32_t UnitNumber(uint32_t ref) const { return (ref - unitGrid_) / kUnitSize; }
  uint32_t UnitRef(uint32_t number) const { return unitGrid_ + number * kUnitSize; }
  uint32_t NextMarkedUnit(uint32_t number, uint32_t end) const;
  bool IsMarkedUnit(uint32_t number) const;

  std::unique_ptr<uint8_t[]> base_;
  uint32_t size_ = 0;
  uint32_t unitGrid_ = 0;
  uint8_t* glueMarks_ = nullptr;  // one bit per unit, behind the model memory in the same allocation
  uint32_t textEnd_ = 0;
  uint32_t unitsStart_ = 0;
  uint32_t loUnit_ = 0;
  uint32_t hiUnit_ = 0;
  std::array<uint32_t, kNumBlockSizes> freeHeads_{};
  // Failed searches left before the free blocks are glued again.
  unsigned glueCountdown_ = 0;
};

}  // namespace dud::ppm
