// Allocation and release of record-buffer-sized and value-sized blocks through the engine's
// memory manager, beside the system allocator doing the same.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "engine/storage/memory_manager.h"

namespace {

// All 256 blocks are allocated before any is freed, so each round holds 256 live blocks at its
// peak.
constexpr int kBlocksPerRound = 256;

void BM_MemoryManagerAllocateFree(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  std::vector<void*> blocks(kBlocksPerRound);
  for (auto _ : state) {
    // The blocks are freed in the same order they were allocated.
    for (void*& block : blocks) block = dud::MemoryManager().Allocate(size);
    for (void*& block : blocks) dud::MemoryManager().Free(block);
  }
  state.SetItemsProcessed(state.iterations() * kBlocksPerRound);
}

void BM_MallocFree(benchmark::State& state) {
  const auto size = static_cast<size_t>(state.range(0));
  std::vector<void*> blocks(kBlocksPerRound);
  for (auto _ : state) {
    for (void*& block : blocks) {
      block = std::malloc(size);
      // DoNotOptimize keeps each malloc and free pair from being removed.
      benchmark::DoNotOptimize(block);
    }
    for (void* block : blocks) std::free(block);
  }
  state.SetItemsProcessed(state.iterations() * kBlocksPerRound);
}

// Both benchmarks use the same three sizes, and each iteration counts 256 items.
BENCHMARK(BM_MemoryManagerAllocateFree)->Arg(64)->Arg(1024)->Arg(65536);
BENCHMARK(BM_MallocFree)->Arg(64)->Arg(1024)->Arg(65536);

}  // namespace

BENCHMARK_MAIN();
