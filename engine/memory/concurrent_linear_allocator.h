// Per-frame transient memory shared by several producer threads, carved from
// one caller-owned buffer. Each producer owns a slot (one cache line, so
// producers never share a line) and bumps a pointer in its own chunk; only a
// refill touches the shared offset, with a single atomic add. The whole buffer
// is recycled at once by Reset, which must not run while producers allocate.
#pragma once

#include <atomic>
#include <cstdint>

namespace Arvenne::Memory {

class ConcurrentLinearAllocator {
 public:
  struct alignas(64) Slot {
    uint8_t* pCurrent;
    uint32_t uiRemaining;
  };
  static_assert(sizeof(Slot) == 64);

  ConcurrentLinearAllocator() = default;
  ~ConcurrentLinearAllocator() { Destroy(); }
  ConcurrentLinearAllocator(const ConcurrentLinearAllocator&) = delete;
  ConcurrentLinearAllocator& operator=(const ConcurrentLinearAllocator&) = delete;

  // `buffer` stays owned by the caller and must be aligned to `alignment`, a
  // power of two. Refills take at least `minimumRefill` bytes (rounded up to
  // the alignment) from the shared buffer.
  bool Create(void* buffer, uint32_t size, int slotCount, uint32_t minimumRefill, int alignment);
  // Rounds `size` up to the alignment (0 counts as one unit). Null when the
  // buffer is exhausted: every later refill fails as well until Reset, while
  // slots keep serving what still fits in their chunk.
  void* Alloc(uint64_t size, int slot);
  void Reset();
  void Destroy();

  uint32_t GetBufferSize() const { return m_uiBufferSize; }
  int GetSlotCount() const { return m_iSlotCount; }
  // Bytes handed to slots since the last reset (at most the buffer size).
  uint64_t GetUsedBytes() const {
    const uint64_t used = m_uiSharedOffset.load(std::memory_order_relaxed);
    return used < m_uiBufferSize ? used : m_uiBufferSize;
  }
  uint32_t GetSlotRemaining(int slot) const {
    return slot >= 0 && slot < m_iSlotCount ? m_pSlots[slot].uiRemaining : 0;
  }

  // The statistics page that shows this allocator, registered by the debug
  // UI (-1: none). Destroy removes it through `release`, which this layer
  // cannot name itself.
  using StatsCategoryRelease = bool (*)(int category);
  void SetStatsCategory(int category, StatsCategoryRelease release);
  int GetStatsCategory() const { return m_iStatsCategory; }

 private:
  uint8_t* m_pBuffer = nullptr;
  uint32_t m_uiBufferSize = 0;
  // Wider than the buffer can be, so the adds of failed refills can never
  // wrap it back into range.
  std::atomic<uint64_t> m_uiSharedOffset{0};
  Slot* m_pSlots = nullptr;
  int m_iSlotCount = 0;
  uint32_t m_uiMinimumRefill = 0;
  int m_iAlignment = 16;
  int m_iStatsCategory = -1;
  StatsCategoryRelease m_pfnReleaseStatsCategory = nullptr;
};

}  // namespace Arvenne::Memory
