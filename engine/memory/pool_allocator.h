// Arvenne::Memory::PoolAllocator - a growing bump allocator.
//
// For data built in pieces and thrown away together (parsed documents, baked
// tables): allocation is a pointer bump, there is no individual free. When
// the current chunk overflows a new one is linked behind it, so earlier
// results never move. Reset returns to the first chunk and frees the rest;
// Destroy gives everything back.
#pragma once

#include <cstdint>

#include "engine/memory/memory.h"

namespace Arvenne::Memory {

class PoolAllocator {
 public:
  PoolAllocator() = default;
  PoolAllocator(const PoolAllocator&) = delete;
  PoolAllocator& operator=(const PoolAllocator&) = delete;
  ~PoolAllocator() { Destroy(); }

  // Drops what the allocator held and takes a first chunk of initialSize bytes.
  void Create(uint32_t initialSize, uint32_t growthSize, ObjectType objectType = OT_Array,
              Location location = LOC_PoolDefault);
  // An 8-aligned block of size bytes; null only when the heap refuses a chunk.
  void* Alloc(uint32_t size);
  // A separate block the caller owns and frees; counted in the total only.
  void* AllocateRaw(uint32_t size);
  void Reset();
  void Destroy();

  // Bytes consumed: the first chunk whole, every intermediate chunk counted
  // at the growth size, and what the current chunk has handed out.
  uint32_t GetUsedSize() const;
  uint32_t GetTotalSize() const { return m_uiTotal; }
  bool HasGrown() const { return m_pCurrent != m_pFirst; }

 private:
  static uint8_t* Align8(uint8_t* p) {
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(p) + 7) & ~uintptr_t(7));
  }
  static uint8_t* Link(uint8_t* chunk) { return *reinterpret_cast<uint8_t**>(Align8(chunk)); }
  void FreeGrownChunks();

  uint32_t m_uiTotal = 0;
  uint8_t* m_pCurrent = nullptr;
  uint8_t* m_pPosition = nullptr;
  uint8_t* m_pEnd = nullptr;
  uint8_t* m_pFirst = nullptr;
  uint32_t m_uiInitialSize = 0;
  uint32_t m_uiGrowthSize = 0;
  ObjectType m_eObjectType = OT_Array;
  Location m_eLocation = LOC_PoolDefault;
};

}  // namespace Arvenne::Memory
