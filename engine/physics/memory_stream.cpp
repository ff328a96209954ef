#include "engine/physics/memory_stream.h"

#include <cstring>
#include <limits>

#include "engine/memory/memory.h"

namespace Arvenne::Physics {

MemoryOutputStream::~MemoryOutputStream() {
  if (m_pData != nullptr) QV_FREE(m_pData);
}

uint32_t MemoryOutputStream::write(const void* src, uint32_t n) {
  if (n == 0) return 0;
  if (src == nullptr) return 0;
  const uint64_t needed = static_cast<uint64_t>(m_uiSize) + n;
  if (needed > m_uiCapacity) {
    const uint64_t capacity = needed + c_uiGrowth;
    if (capacity > std::numeric_limits<uint32_t>::max()) return 0;
    auto* grown = static_cast<uint8_t*>(QV_ALLOC(static_cast<size_t>(capacity), 16, Memory::OT_PhysX));
    if (grown == nullptr) return 0;
    if (m_pData != nullptr) {
      std::memcpy(grown, m_pData, m_uiSize);
      QV_FREE(m_pData);
    }
    m_pData = grown;
    m_uiCapacity = static_cast<uint32_t>(capacity);
  }
  std::memcpy(m_pData + m_uiSize, src, n);
  m_uiSize += n;
  return n;
}

uint8_t* MemoryOutputStream::Release() {
  uint8_t* data = m_pData;
  m_pData = nullptr;
  m_uiSize = m_uiCapacity = 0;
  return data;
}

uint32_t MemoryInputData::read(void* dst, uint32_t n) {
  const uint32_t count = n < m_uiSize - m_uiPosition ? n : m_uiSize - m_uiPosition;
  if (count == 0 || dst == nullptr) return 0;
  std::memcpy(dst, m_pData + m_uiPosition, count);
  m_uiPosition += count;
  return count;
}

}  // namespace Arvenne::Physics
