#include "engine/memory/temp_allocator.h"

#include "engine/core/log.h"
#include "engine/memory/memory.h"

namespace Arvenne::Memory {

namespace {
constexpr int c_iChunkAlignment = 64;
constexpr uint32_t c_uiTag = OT_MemOverhead;

// Offset in a chunk at which an `alignment`-aligned address starts.
uint64_t AlignedOffset(const uint8_t* chunk, uint64_t offset, uint32_t alignment) {
  uintptr_t address = reinterpret_cast<uintptr_t>(chunk) + offset;
  uintptr_t aligned = (address + alignment - 1) & ~uintptr_t(alignment - 1);
  return offset + (aligned - address);
}
}  // namespace

bool TempAllocator::Begin(uint32_t chunkSize) {
  FreeAll();
  m_iAllocationCount = 0;
  if (chunkSize == 0) {
    QV_LOG_ERROR(0, "TempAllocator::Begin", "Chunk size must not be 0");
    return false;
  }
  m_uiChunkSize = chunkSize;
  return AddChunk();
}

bool TempAllocator::AddChunk() {
  if (m_iChunkCount == c_iMaxChunks) {
    QV_LOG_ERROR(0, "TempAllocator::Alloc", "All %d chunks of %u bytes are used", c_iMaxChunks,
                 m_uiChunkSize);
    return false;
  }
  void* chunk = QV_ALLOC(m_uiChunkSize, c_iChunkAlignment, c_uiTag);
  if (!chunk) {
    QV_LOG_ERROR(0, "TempAllocator::Alloc", "Out of memory for a chunk of %u bytes", m_uiChunkSize);
    return false;
  }
  m_apChunks[m_iChunkCount++] = static_cast<uint8_t*>(chunk);
  m_uiOffset = 0;
  return true;
}

void* TempAllocator::Alloc(uint64_t size, uint32_t alignment) {
  if (m_iChunkCount == 0) {
    QV_LOG_ERROR(0, "TempAllocator::Alloc", "Allocation outside Begin/FreeAll");
    return nullptr;
  }
  if (alignment == 0 || (alignment & (alignment - 1)) != 0) {
    QV_LOG_ERROR(0, "TempAllocator::Alloc", "Alignment %u is not a power of two", alignment);
    return nullptr;
  }
  uint64_t offset = AlignedOffset(m_apChunks[m_iChunkCount - 1], m_uiOffset, alignment);
  if (size > m_uiChunkSize || offset > m_uiChunkSize - size) {
    // A fresh chunk is only 64-aligned: a larger alignment may cost padding.
    uint64_t padding = alignment > c_iChunkAlignment ? alignment - c_iChunkAlignment : 0;
    if (size > m_uiChunkSize || padding > m_uiChunkSize - size) {
      QV_LOG_ERROR(0, "TempAllocator::Alloc",
                   "Request of %llu bytes aligned to %u does not fit in a chunk of %u bytes",
                   (unsigned long long)size, alignment, m_uiChunkSize);
      return nullptr;
    }
    if (!AddChunk()) return nullptr;
    offset = AlignedOffset(m_apChunks[m_iChunkCount - 1], 0, alignment);
  }
  ++m_iAllocationCount;
  m_uiOffset = static_cast<uint32_t>(offset + size);
  return m_apChunks[m_iChunkCount - 1] + offset;
}

void TempAllocator::FreeAll() {
  for (int i = 0; i < m_iChunkCount; ++i) {
    QV_FREE(m_apChunks[i]);
    m_apChunks[i] = nullptr;
  }
  m_iChunkCount = 0;
  m_uiOffset = 0;
}

}  // namespace Arvenne::Memory
