// The allocation path over glibc's heap. glibc's malloc already returns
// 16-aligned blocks on x86-64, so requests of alignment 16 or less go straight
// to malloc/realloc/free (inline, in the header) and cost exactly what they do;
// larger alignments use aligned_alloc here.
#include "engine/memory/memory.h"

#include <malloc.h>
#include <pthread.h>

#include <atomic>
#include <cstdio>

#include "engine/memory/profiler.h"

namespace Arvenne::Memory {

namespace Detail {
alignas(16) unsigned char g_auiEmptyBlock[16];
}  // namespace Detail

namespace {

constexpr uint64_t c_uiMinAlignment = 16;

inline bool IsPowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

void* HeapAlloc(uint64_t size, uint64_t alignment) {
  if (alignment <= c_uiMinAlignment) return std::malloc(size);
  // aligned_alloc wants a size multiple of the alignment.
  uint64_t rounded = (size + alignment - 1) & ~(alignment - 1);
  if (rounded < size) return nullptr;
  return std::aligned_alloc(alignment, rounded);
}

std::atomic<bool> s_bLeakTrackerLog{true};

// The stack range of the calling thread, read once per thread.
struct StackRange {
  uintptr_t uiLow;
  uintptr_t uiHigh;
};
thread_local StackRange t_xStackRange{0, 0};

}  // namespace

namespace Detail {

void ReportAllocationFailure() {
  // The dump itself must never recurse into another dump if logging fails to
  // allocate while memory is exhausted.
  static thread_local bool t_bReporting = false;
  if (t_bReporting) return;
  t_bReporting = true;
  RealTimeProfilerLog("DUMP After memory allocation failed!");
  t_bReporting = false;
}

void* AllocAlignedSlow(uint64_t size, int alignment) {
  if (alignment < static_cast<int>(c_uiMinAlignment)) alignment = c_uiMinAlignment;
  if (!IsPowerOfTwo(static_cast<uint64_t>(alignment))) return nullptr;
  void* p = HeapAlloc(size, static_cast<uint64_t>(alignment));
  if (!p) ReportAllocationFailure();
  return p;
}

}  // namespace Detail

void* ReAllocAlignedInfo(void* block, uint64_t size, uint32_t alignment, uint32_t tag,
                         const char* file, int line) {
  if (alignment < c_uiMinAlignment) alignment = c_uiMinAlignment;
  if (!IsPowerOfTwo(alignment)) return nullptr;
  // The shared empty block is never resized in place: treat it as no block.
  if (block == Detail::g_auiEmptyBlock) block = nullptr;
  if (block == nullptr) {
    if (size == 0) return nullptr;
    return AllocAlignedInfo(size, static_cast<int>(alignment), tag, file, line);
  }
  if (size == 0) {
    FreeAlignedInfo(block, false);
    return nullptr;
  }
  if (alignment <= c_uiMinAlignment) {
    void* p = std::realloc(block, size);
    if (!p) Detail::ReportAllocationFailure();
    return p;
  }
  void* p = HeapAlloc(size, alignment);
  if (!p) {
    Detail::ReportAllocationFailure();
    return nullptr;
  }
  size_t oldSize = malloc_usable_size(block);
  std::memcpy(p, block, oldSize < size ? oldSize : size);
  std::free(block);
  return p;
}

bool IsPtrOnStack(const void* pointer) {
  StackRange& range = t_xStackRange;
  if (range.uiHigh == 0) {
    pthread_attr_t attr;
    if (pthread_getattr_np(pthread_self(), &attr) != 0) return false;
    void* low = nullptr;
    size_t size = 0;
    int result = pthread_attr_getstack(&attr, &low, &size);
    pthread_attr_destroy(&attr);
    if (result != 0) return false;
    range.uiLow = reinterpret_cast<uintptr_t>(low);
    range.uiHigh = range.uiLow + size;
  }
  uintptr_t address = reinterpret_cast<uintptr_t>(pointer);
  return address >= range.uiLow && address < range.uiHigh;
}

void LeakTrackerEnableLog(bool enable) { s_bLeakTrackerLog.store(enable, std::memory_order_relaxed); }

bool LeakTrackerIsLogEnabled() { return s_bLeakTrackerLog.load(std::memory_order_relaxed); }

void LeakTrackerLogError(const char* text) {
  if (text == nullptr || !LeakTrackerIsLogEnabled()) return;
  std::fputs(text, stderr);
}

}  // namespace Arvenne::Memory

namespace Arvenne {

void* AllocNewArray(uint64_t elementSize, uint64_t count, uint32_t /*tag*/, const char* /*file*/,
                    int /*line*/) {
  // A count wider than the header's 32 bits would be destroyed short; a byte
  // count that wraps would hand out a block smaller than the array.
  uint64_t bytes = 0;
  if (count > UINT32_MAX || __builtin_mul_overflow(elementSize, count, &bytes) ||
      __builtin_add_overflow(bytes, c_uiNewArrayHeaderSize, &bytes)) {
    Memory::Detail::ReportAllocationFailure();
    return nullptr;
  }
  auto* header = static_cast<uint64_t*>(std::malloc(bytes));
  if (!header) {
    Memory::Detail::ReportAllocationFailure();
    return nullptr;
  }
  header[0] = (static_cast<uint64_t>(c_uiNewArrayMagic) << 32) | count;
  return reinterpret_cast<unsigned char*>(header) + c_uiNewArrayHeaderSize;
}

void* GetNewArrayInfo(uint32_t* countOut, void* elements) {
  auto* block = static_cast<unsigned char*>(elements) - c_uiNewArrayHeaderSize;
  if (countOut) {
    uint64_t word;
    std::memcpy(&word, block, sizeof word);
    *countOut = static_cast<uint32_t>(word);
  }
  return block;
}

}  // namespace Arvenne
