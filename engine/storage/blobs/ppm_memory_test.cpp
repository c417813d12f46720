#include "engine/storage/blobs/ppm_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <map>
#include <random>

namespace dud::ppm {
namespace {

constexpr uint32_t kMemorySize = 96 * 1024;

// Blocks handed out by the memory, each filled with its own byte so that overlaps show.
class BlockTracker {
 public:
  struct Block {
    uint32_t ref;
    uint32_t units;
    uint8_t fill;
  };

  explicit BlockTracker(Memory& memory) : memory_(memory) {}

  // Records and fills a new block; false if it overlaps the text or another block.
  bool Add(uint32_t ref, uint32_t units) {
    const uint32_t bytes = units * Memory::kUnitSize;
    if (memory_.IsText(ref) || ref < memory_.TextEnd() || ref + bytes > kMemorySize) return false;
    const auto next = blocks_.lower_bound(ref);
    if (next != blocks_.end() && next->first < ref + bytes) return false;
    if (next != blocks_.begin() && End(std::prev(next)->second) > ref) return false;
    const Block block{ref, units, static_cast<uint8_t>(++fills_)};
    std::memset(memory_.At(ref), block.fill, bytes);
    blocks_[ref] = block;
    return true;
  }
  // Whether the first `units` units at ref still hold the fill.
  bool Holds(uint32_t ref, uint32_t units, uint8_t fill) {
    for (uint32_t i = 0; i < units * Memory::kUnitSize; ++i)
      if (memory_.At(ref)[i] != fill) return false;
    return true;
  }
  bool Intact(const Block& block) { return Holds(block.ref, block.units, block.fill); }
  Block Pick(uint32_t random) const { return std::next(blocks_.begin(), random % blocks_.size())->second; }
  void Remove(const Block& block) { blocks_.erase(block.ref); }
  size_t Count() const { return blocks_.size(); }

 private:
  static uint32_t End(const Block& block) { return block.ref + block.units * Memory::kUnitSize; }

  Memory& memory_;
  std::map<uint32_t, Block> blocks_;
  unsigned fills_ = 0;
};

TEST(PpmMemory, BlocksNeverOverlapThroughGrowthFreeingAndGluing) {
  Memory memory;
  ASSERT_TRUE(memory.Allocate(kMemorySize));
  std::mt19937 random(1);
  for (int round = 0; round < 3; ++round) {
    memory.Reset();
    BlockTracker blocks(memory);
    size_t exhausted = 0;
    for (int step = 0; step < 40000; ++step) {
      SCOPED_TRACE(step);
      const uint32_t action = random() % 10;
      if (action < 4 || blocks.Count() == 0) {  // allocate
        const uint32_t units = 1 + random() % (random() % 4 == 0 ? Memory::kMaxBlockUnits : 8);
        const uint32_t ref = units == 1 && random() % 2 ? memory.AllocContext() : memory.AllocUnits(units);
        if (ref == 0) {
          ++exhausted;
          continue;
        }
        ASSERT_TRUE(blocks.Add(ref, units));
      } else if (action < 6) {  // grow by one unit
        const BlockTracker::Block block = blocks.Pick(random());
        if (block.units == Memory::kMaxBlockUnits) continue;
        ASSERT_TRUE(blocks.Intact(block));
        const uint32_t grown = memory.ExpandUnits(block.ref, block.units);
        if (grown == 0) {
          ++exhausted;
          continue;
        }
        ASSERT_TRUE(blocks.Holds(grown, block.units, block.fill));
        blocks.Remove(block);
        ASSERT_TRUE(blocks.Add(grown, block.units + 1));
      } else if (action < 7) {  // shrink
        const BlockTracker::Block block = blocks.Pick(random());
        const uint32_t newUnits = 1 + random() % block.units;
        const uint32_t shrunk = memory.ShrinkUnits(block.ref, block.units, newUnits);
        ASSERT_TRUE(blocks.Holds(shrunk, newUnits, block.fill));
        blocks.Remove(block);
        ASSERT_TRUE(blocks.Add(shrunk, newUnits));
      } else if (action < 9) {  // free
        const BlockTracker::Block block = blocks.Pick(random());
        ASSERT_TRUE(blocks.Intact(block));
        memory.FreeUnits(block.ref, block.units);
        blocks.Remove(block);
      } else if (!memory.AppendText(static_cast<uint8_t>(step))) {  // the text grows into free space
        break;
      }
    }
    // The memory ran full many times and recovered what was freed.
    EXPECT_GT(exhausted, 20u);
    EXPECT_GT(blocks.Count(), 100u);
  }
}

TEST(PpmMemory, FreedSpaceIsFoundAgainAfterTheGapRunsOut) {
  Memory memory;
  ASSERT_TRUE(memory.Allocate(kMemorySize));
  // Fill the memory with single units, free all of them, then ask for the largest block: only
  // gluing the neighbouring free units together can serve it.
  std::vector<uint32_t> units;
  for (uint32_t ref; (ref = memory.AllocContext()) != 0;) units.push_back(ref);
  ASSERT_GT(units.size(), 7000u);
  for (uint32_t ref : units) memory.FreeUnits(ref, 1);
  size_t large = 0;
  while (memory.AllocUnits(Memory::kMaxBlockUnits) != 0) ++large;
  EXPECT_GE(large, units.size() / Memory::kMaxBlockUnits - 2);
}

}  // namespace
}  // namespace dud::ppm
