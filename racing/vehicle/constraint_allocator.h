// The block allocator that serves the shock-absorber constraint's
// preparation when a car steps on its own. Blocks are kept for the
// allocator's life: after the first steps every request of a size it has
// seen is served from a released block, so stepping allocates nothing.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/physics/physics_constraint_allocator.h"

namespace Arvenne::Racing {

class Tz5ConstraintAllocator final : public Physics::ConstraintAllocator {
 public:
  struct Block {
    uint32_t m_uiSize = 0;
    uint8_t* m_pData = nullptr;
    bool m_bFree = false;
  };

  Tz5ConstraintAllocator() = default;
  ~Tz5ConstraintAllocator() override;
  Tz5ConstraintAllocator(const Tz5ConstraintAllocator&) = delete;
  Tz5ConstraintAllocator& operator=(const Tz5ConstraintAllocator&) = delete;

  // The first free block of exactly that size, else a new 16-byte-aligned
  // one; null only when memory runs out.
  uint8_t* Reserve(uint32_t size);
  uint8_t* ReserveConstraintData(uint32_t size) override { return Reserve(size); }
  uint8_t* ReserveFrictionData(uint32_t size) override { return Reserve(size); }
  // Every block becomes reusable; none is freed.
  void ReleaseAll();

  const Array<Block>& GetBlocks() const { return m_aBlocks; }

 private:
  Array<Block> m_aBlocks;
};

}  // namespace Arvenne::Racing
