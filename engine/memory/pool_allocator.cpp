#include "engine/memory/pool_allocator.h"

#include <algorithm>

namespace Arvenne::Memory {

namespace {

constexpr int c_iChunkAlignment = 16;
// Room in a grown chunk for its link word and the rounding of its start.
constexpr uint64_t c_uiChunkOverhead = 22;

}  // namespace

void PoolAllocator::Create(uint32_t initialSize, uint32_t growthSize, ObjectType objectType,
                           Location location) {
  Destroy();
  m_uiInitialSize = initialSize;
  m_uiGrowthSize = growthSize;
  m_eObjectType = objectType;
  m_eLocation = location;
  m_pFirst = static_cast<uint8_t*>(AllocAlignedInfo(initialSize, c_iChunkAlignment,
                                                    MakeTag(objectType, location), __FILE__,
                                                    __LINE__));
  if (m_pFirst == nullptr) return;
  m_pCurrent = m_pFirst;
  m_uiTotal = initialSize;
  m_pPosition = Align8(m_pFirst);
  m_pEnd = m_pFirst + initialSize;
}

void* PoolAllocator::Alloc(uint32_t size) {
  uint8_t* rounded = Align8(m_pPosition);
  const uintptr_t room = reinterpret_cast<uintptr_t>(m_pEnd);
  if (rounded == nullptr || reinterpret_cast<uintptr_t>(rounded) + size > room) {
    const uint64_t chunkSize = std::max<uint64_t>(m_uiGrowthSize, size) + c_uiChunkOverhead;
    auto* chunk = static_cast<uint8_t*>(AllocAlignedInfo(
        chunkSize, c_iChunkAlignment, MakeTag(m_eObjectType, m_eLocation), __FILE__, __LINE__));
    if (chunk == nullptr) return nullptr;
    m_uiTotal += static_cast<uint32_t>(chunkSize);
    uint8_t* link = Align8(chunk);
    *reinterpret_cast<uint8_t**>(link) = m_pCurrent;
    m_pCurrent = chunk;
    m_pEnd = chunk + chunkSize;
    rounded = link + sizeof(uint8_t*);
  }
  m_pPosition = rounded + size;
  return rounded;
}

void* PoolAllocator::AllocateRaw(uint32_t size) {
  m_uiTotal += size;
  return AllocAlignedInfo(size, c_iChunkAlignment, MakeTag(m_eObjectType, m_eLocation), __FILE__,
                          __LINE__);
}

void PoolAllocator::FreeGrownChunks() {
  while (m_pCurrent != m_pFirst && m_pCurrent != nullptr) {
    uint8_t* previous = Link(m_pCurrent);
    FreeAlignedInfo(m_pCurrent);
    m_pCurrent = previous;
  }
  m_pCurrent = m_pFirst;
}

void PoolAllocator::Reset() {
  FreeGrownChunks();
  m_uiTotal = m_uiInitialSize;
  m_pPosition = m_pFirst ? Align8(m_pFirst) : nullptr;
  m_pEnd = m_pFirst ? m_pFirst + m_uiInitialSize : nullptr;
}

void PoolAllocator::Destroy() {
  FreeGrownChunks();
  FreeAlignedInfo(m_pFirst);
  m_uiTotal = 0;
  m_pCurrent = m_pPosition = m_pEnd = m_pFirst = nullptr;
  m_uiInitialSize = m_uiGrowthSize = 0;
}

uint32_t PoolAllocator::GetUsedSize() const {
  const uint8_t* rounded = Align8(m_pPosition);
  if (!HasGrown()) return static_cast<uint32_t>(rounded - Align8(m_pFirst));
  uint64_t used = static_cast<uint64_t>(rounded - Align8(m_pCurrent)) - sizeof(uint8_t*);
  used += m_uiInitialSize;
  for (uint8_t* chunk = Link(m_pCurrent); chunk != m_pFirst && chunk != nullptr; chunk = Link(chunk))
    used += m_uiGrowthSize;
  return static_cast<uint32_t>(used);
}

}  // namespace Arvenne::Memory
