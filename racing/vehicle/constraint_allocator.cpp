#include "racing/vehicle/constraint_allocator.h"

#include <algorithm>

#include "engine/memory/memory.h"

namespace Arvenne::Racing {

Tz5ConstraintAllocator::~Tz5ConstraintAllocator() {
  for (Block& block : m_aBlocks) QV_FREE(block.m_pData);
}

uint8_t* Tz5ConstraintAllocator::Reserve(uint32_t size) {
  for (Block& block : m_aBlocks) {
    if (block.m_bFree && block.m_uiSize == size) {
      block.m_bFree = false;
      return block.m_pData;
    }
  }
  // An empty request still gets a block of its own, so no two reservations
  // share memory.
  auto* data = static_cast<uint8_t*>(
      QV_ALLOC(std::max<uint32_t>(size, 1u), 16, Memory::MakeTag(Memory::OT_RacingLib)));
  if (data == nullptr) return nullptr;
  Block block;
  block.m_uiSize = size;
  block.m_pData = data;
  block.m_bFree = false;
  m_aBlocks.push_back(block);
  return data;
}

void Tz5ConstraintAllocator::ReleaseAll() {
  for (Block& block : m_aBlocks) block.m_bFree = true;
}

}  // namespace Arvenne::Racing
