/*
 * Checks the memory manager on private instances. The checks cover the framing bytes each block
 * carries, the allocated-bytes count after every call, content kept through growth and shrinking,
 * and the errors raised for size 0, foreign pointers, overruns and the limit. CodeOf runs a call
 * and yields the error code it raised.
 */
#include "engine/storage/memory_manager.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "engine/core/errors.h"
#include "engine/core/value_encoding.h"
#include "engine/testing/error_capture.h"

namespace dud {
namespace {

using testing::CodeOf;

TEST(MemoryManager, FramesEveryBlockAndCountsItsBytes) {
  TDUDMemoryManager manager;
  // Covers one byte, a size whose trailer is unaligned, a multiple of 16, one past 4096, and 1
  // MiB.
  for (size_t size : {size_t{1}, size_t{7}, size_t{16}, size_t{4097}, size_t{1} << 20}) {
    void* block = manager.Allocate(size);
    const auto* bytes = static_cast<const uint8_t*>(block);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u) << size;
    // Only the low size word is read, since every size here is below 4 GiB.
    EXPECT_EQ(LoadLE<uint32_t>(bytes - 9), size);
    EXPECT_EQ(bytes[-5], TDUDMemoryManager::kBlockKindHeap);
    EXPECT_EQ(LoadLE<uint32_t>(bytes - 4), TDUDMemoryManager::kHeaderSignature);
    EXPECT_EQ(LoadLE<uint32_t>(bytes + size), TDUDMemoryManager::kTrailerSignature);
    EXPECT_EQ(manager.BlockSize(block), size);
    EXPECT_EQ(manager.AllocatedBytes(), static_cast<int64_t>(size));
    manager.Free(block);
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(manager.AllocatedBytes(), 0);
  }
  EXPECT_EQ(manager.BlockSize(nullptr), 0u);
  EXPECT_EQ(CodeOf([&] { manager.Allocate(0); }), 30286);
}

TEST(MemoryManager, ReallocatingKeepsTheContentAndZeroFillsOnRequest) {
  TDUDMemoryManager manager;
  void* block = manager.Allocate(3);
  std::memcpy(block, "abc", 3);
  // The growth reserves 299997 more bytes, bringing the total to 300000.
  manager.Reallocate(block, 300000, true);
  EXPECT_EQ(std::memcmp(block, "abc", 3), 0);
  const auto* bytes = static_cast<const uint8_t*>(block);
  EXPECT_TRUE(std::all_of(bytes + 3, bytes + 300000, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(manager.AllocatedBytes(), 300000);
  // Shrinking keeps the first two bytes and returns 299998 to the count.
  manager.Reallocate(block, 2, false);
  EXPECT_EQ(std::memcmp(block, "ab", 2), 0);
  EXPECT_EQ(manager.BlockSize(block), 2u);
  EXPECT_EQ(manager.AllocatedBytes(), 2);
  manager.Reallocate(block, 0, false);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(manager.AllocatedBytes(), 0);
}

TEST(MemoryManager, AnOverrunIsReportedAfterTheBlockWasReleased) {
  TDUDMemoryManager manager;
  void* block = manager.Allocate(10);
  // This overwrites the first byte of the trailer.
  static_cast<uint8_t*>(block)[10] = 0;  // the first byte past the end
  EXPECT_EQ(CodeOf([&] { manager.Free(block); }), 30137);
  EXPECT_EQ(block, nullptr);
  EXPECT_EQ(manager.AllocatedBytes(), 0);
}

TEST(MemoryManager, RefusesWhatIsNotOneOfItsBlocks) {
  TDUDMemoryManager manager;
  // Readable bytes before the false block, so the check itself reads nothing it may not.
  std::vector<uint8_t> foreign(64, 0x5A);
  // Thirty-two bytes in, so the four bytes the header check reads lie inside the vector.
  void* block = foreign.data() + 32;
  EXPECT_EQ(CodeOf([&] { manager.Free(block); }), 30001);
  EXPECT_EQ(CodeOf([&] { manager.Reallocate(block, 8, false); }), 30002);
  EXPECT_EQ(CodeOf([&] { manager.BlockSize(block); }), 30005);
}

TEST(MemoryManager, TheLimitBoundsAllocationsAndTheAvailableFigure) {
  TDUDMemoryManager manager;
  EXPECT_GT(manager.GetAvailableMemory(), 0u);
  manager.SetMemoryLimit(1000);
  void* block = manager.Allocate(600);
  EXPECT_EQ(manager.GetAvailableMemory(), 400u);
  // Allocating 401 more would make the total 1001, which passes the limit of 1000.
  EXPECT_EQ(CodeOf([&] { manager.Allocate(401); }), 30004);
  // Growing to 1001 reserves 401 more and reaches the same total of 1001.
  EXPECT_EQ(CodeOf([&] { manager.Reallocate(block, 1001, false); }), 30004);
  EXPECT_EQ(manager.BlockSize(block), 600u);  // a refused growth keeps the block
  EXPECT_EQ(manager.AllocatedBytes(), 600);
  manager.Free(block);
  EXPECT_EQ(manager.GetAvailableMemory(), 1000u);
}

}  // namespace
}  // namespace dud
