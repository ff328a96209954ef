#include "engine/memory/concurrent_linear_allocator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/memory/memory.h"

namespace Arvenne::Memory {

bool ConcurrentLinearAllocator::Create(void* buffer, uint32_t size, int slotCount,
                                       uint32_t minimumRefill, int alignment) {
  Destroy();
  if (alignment <= 0 || (alignment & (alignment - 1)) != 0) {
    QV_LOG_ERROR(0, "ConcurrentLinearAllocator::Create", "Alignment %d is not a power of two",
                 alignment);
    return false;
  }
  if (!buffer || reinterpret_cast<uintptr_t>(buffer) % alignment != 0) {
    QV_LOG_ERROR(0, "ConcurrentLinearAllocator::Create", "Buffer %p is not aligned to %d", buffer,
                 alignment);
    return false;
  }
  if (slotCount <= 0) {
    QV_LOG_ERROR(0, "ConcurrentLinearAllocator::Create", "Invalid slot count %d", slotCount);
    return false;
  }
  auto* slots = static_cast<Slot*>(QV_ALLOC(uint64_t(slotCount) * sizeof(Slot), 64, OT_MemoryLib));
  if (!slots) {
    QV_LOG_ERROR(0, "ConcurrentLinearAllocator::Create", "Out of memory for %d slots", slotCount);
    return false;
  }
  m_pBuffer = static_cast<uint8_t*>(buffer);
  m_uiBufferSize = size;
  m_uiSharedOffset.exchange(0);
  m_pSlots = slots;
  m_iSlotCount = slotCount;
  for (int i = 0; i < slotCount; ++i) m_pSlots[i] = Slot{nullptr, 0};
  // Refills stay multiples of the alignment so that every chunk starts
  // aligned; one larger than the buffer simply makes every refill fail.
  m_uiMinimumRefill = uint32_t(std::min<uint64_t>((uint64_t(minimumRefill) + alignment - 1) & ~uint64_t(alignment - 1),
                                                  UINT32_MAX & ~uint64_t(alignment - 1)));
  m_iAlignment = alignment;
  return true;
}

void* ConcurrentLinearAllocator::Alloc(uint64_t size, int slot) {
  if (slot < 0 || slot >= m_iSlotCount) {
    QV_LOG_ERROR(0, "ConcurrentLinearAllocator::Alloc", "Invalid slot %d of %d", slot, m_iSlotCount);
    return nullptr;
  }
  const uint64_t mask = uint64_t(m_iAlignment) - 1;
  if (size == 0) size = 1;
  if (size > m_uiBufferSize) return nullptr;
  size = (size + mask) & ~mask;

  Slot& s = m_pSlots[slot];
  if (s.uiRemaining >= size) {
    uint8_t* p = s.pCurrent;
    s.pCurrent += size;
    s.uiRemaining -= uint32_t(size);
    return p;
  }

  const uint64_t refill = std::max<uint64_t>(size, m_uiMinimumRefill);
  // Once the buffer is known to be spent, later refills fail without touching
  // the shared word.
  if (m_uiSharedOffset.load(std::memory_order_relaxed) >= m_uiBufferSize) {
    s = Slot{nullptr, 0};
    return nullptr;
  }
  const uint64_t old = m_uiSharedOffset.fetch_add(refill, std::memory_order_relaxed);
  // A refill that reaches the end of the buffer fails as one that passes it.
  if (old + refill >= m_uiBufferSize) {
    s = Slot{nullptr, 0};
    return nullptr;
  }
  uint8_t* chunk = m_pBuffer + old;
  s.pCurrent = chunk + size;
  s.uiRemaining = uint32_t(refill - size);
  return chunk;
}

void ConcurrentLinearAllocator::Reset() {
  m_uiSharedOffset.exchange(0);
  for (int i = 0; i < m_iSlotCount; ++i) m_pSlots[i] = Slot{nullptr, 0};
}

void ConcurrentLinearAllocator::SetStatsCategory(int category, StatsCategoryRelease release) {
  m_iStatsCategory = category;
  m_pfnReleaseStatsCategory = release;
}

void ConcurrentLinearAllocator::Destroy() {
  if (m_iStatsCategory != -1 && m_pfnReleaseStatsCategory != nullptr) m_pfnReleaseStatsCategory(m_iStatsCategory);
  m_iStatsCategory = -1;
  m_pfnReleaseStatsCategory = nullptr;
  if (m_pSlots) QV_FREE(m_pSlots);
  m_pSlots = nullptr;
  m_iSlotCount = 0;
  m_pBuffer = nullptr;
  m_uiBufferSize = 0;
  m_uiSharedOffset.exchange(0);
}

}  // namespace Arvenne::Memory
