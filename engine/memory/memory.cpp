// The allocation path over glibc's heap. glibc's malloc already returns
// 16-aligned blocks on x86-64, so requests of alignment 16 go straight to
// malloc/realloc/free and cost exactly what they do; larger alignments use
// aligned_alloc.
#include "engine/memory/memory.h"

#include <malloc.h>

#include <cstdlib>
#include <cstring>

namespace Arvenne::Memory {

void RealTimeProfilerLog(const char* title);

namespace {

alignas(16) unsigned char s_aEmptyBlock[16];

constexpr int c_iMinAlignment = 16;

inline bool IsPowerOfTwo(uint64_t v) { return v != 0 && (v & (v - 1)) == 0; }

inline void* HeapAlloc(uint64_t size, uint64_t alignment) {
  if (alignment <= c_iMinAlignment) return std::malloc(size);
  // aligned_alloc wants a size multiple of the alignment.
  uint64_t rounded = (size + alignment - 1) & ~(alignment - 1);
  if (rounded < size) return nullptr;
  return std::aligned_alloc(alignment, rounded);
}

void ReportFailure() { RealTimeProfilerLog("DUMP After memory allocation failed!"); }

}  // namespace

const void* GetEmptyBlock() { return s_aEmptyBlock; }

void* AllocAlignedInfo(uint64_t size, int alignment, uint32_t /*tag*/, const char* /*file*/,
                       int /*line*/) {
  if (size == 0) return s_aEmptyBlock;
  if (alignment < c_iMinAlignment) alignment = c_iMinAlignment;
  if (!IsPowerOfTwo(static_cast<uint64_t>(alignment))) return nullptr;
  void* p = HeapAlloc(size, static_cast<uint64_t>(alignment));
  if (!p) ReportFailure();
  return p;
}

void FreeAlignedInfo(void* block, bool /*isArray*/) {
  if (block == nullptr || block == s_aEmptyBlock) return;
  std::free(block);
}

void* ReAllocAlignedInfo(void* block, uint64_t size, uint32_t alignment, uint32_t tag,
                         const char* file, int line) {
  if (alignment < static_cast<uint32_t>(c_iMinAlignment)) alignment = c_iMinAlignment;
  if (!IsPowerOfTwo(alignment)) return nullptr;
  // The shared empty block is never resized in place: treat it as no block.
  if (block == s_aEmptyBlock) block = nullptr;
  if (block == nullptr) {
    if (size == 0) return nullptr;
    return AllocAlignedInfo(size, static_cast<int>(alignment), tag, file, line);
  }
  if (size == 0) {
    FreeAlignedInfo(block, false);
    return nullptr;
  }
  if (alignment <= static_cast<uint32_t>(c_iMinAlignment)) {
    void* p = std::realloc(block, size);
    if (!p) ReportFailure();
    return p;
  }
  void* p = HeapAlloc(size, alignment);
  if (!p) {
    ReportFailure();
    return nullptr;
  }
  size_t oldSize = malloc_usable_size(block);
  std::memcpy(p, block, oldSize < size ? oldSize : size);
  std::free(block);
  return p;
}

}  // namespace Arvenne::Memory
