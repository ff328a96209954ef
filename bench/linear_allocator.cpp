// Per-frame transient allocations from the per-slot linear allocator, with the
// general allocation path as the reference.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/memory/concurrent_linear_allocator.h"
#include "engine/memory/memory.h"

using namespace Arvenne::Memory;

static void LinearAllocatorFrame(benchmark::State& state) {
  constexpr uint32_t c_uiSize = 64u << 20;
  void* buffer = QV_ALLOC(c_uiSize, 64, OT_DoubleBuffer);
  ConcurrentLinearAllocator linear;
  linear.Create(buffer, c_uiSize, 1, 64 << 10, 16);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) benchmark::DoNotOptimize(linear.Alloc(48 + (i & 63), 0));
    linear.Reset();
  }
  state.SetItemsProcessed(state.iterations() * 1000);
  linear.Destroy();
  QV_FREE(buffer);
}
BENCHMARK(LinearAllocatorFrame);

static void HeapFrameReference(benchmark::State& state) {
  std::vector<void*> blocks(1000);
  for (auto _ : state) {
    for (int i = 0; i < 1000; ++i) blocks[i] = QV_ALLOC(48 + (i & 63), 16, OT_DoubleBuffer);
    for (void* b : blocks) QV_FREE(b);
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(HeapFrameReference);

BENCHMARK_MAIN();
