// Counts every malloc of a benchmark program: the engine's allocation path,
// the global new and the physics library's allocator all end in it. It
// replaces malloc, so include it in the one source file of a benchmark.
#pragma once

#include <atomic>
#include <cstddef>

extern "C" void* __libc_malloc(size_t size);

namespace Arvenne::Bench {

inline std::atomic<long> g_iMallocs{0};

// The heap blocks the process has taken so far.
inline long MallocCount() { return g_iMallocs.load(std::memory_order_relaxed); }

}  // namespace Arvenne::Bench

extern "C" void* malloc(size_t size) {
  Arvenne::Bench::g_iMallocs.fetch_add(1, std::memory_order_relaxed);
  return __libc_malloc(size);
}
