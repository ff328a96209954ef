// In-memory byte streams through which collision meshes are cooked and read
// back: MemoryOutputStream collects the bytes a cooker writes, MemoryInputData
// reads a cooked buffer it does not own.
#pragma once

#include <cstdint>

namespace Arvenne::Physics {

class MemoryOutputStream {
 public:
  // Extra room taken each time the buffer grows, so that many small writes
  // reallocate rarely.
  static constexpr uint32_t c_uiGrowth = 4096;

  MemoryOutputStream() = default;
  ~MemoryOutputStream();
  MemoryOutputStream(const MemoryOutputStream&) = delete;
  MemoryOutputStream& operator=(const MemoryOutputStream&) = delete;

  // Appends n bytes; a full buffer is replaced by one of size + n + 4096
  // bytes. Returns n, or 0 (nothing written) when the size would overflow or
  // the larger buffer cannot be had.
  uint32_t write(const void* src, uint32_t n);
  const uint8_t* getData() const { return m_pData; }
  uint32_t getSize() const { return m_uiSize; }
  uint32_t getCapacity() const { return m_uiCapacity; }
  // Hands the buffer (allocated with the engine's tagged allocation, freed
  // with QV_FREE) to the caller; the stream is empty afterwards.
  uint8_t* Release();

 private:
  uint8_t* m_pData = nullptr;
  uint32_t m_uiSize = 0;
  uint32_t m_uiCapacity = 0;
};

class MemoryInputData {
 public:
  MemoryInputData(const uint8_t* data, uint32_t size) : m_uiSize(data != nullptr ? size : 0), m_pData(data) {}

  // Copies min(n, bytes left) bytes and advances; returns the count.
  uint32_t read(void* dst, uint32_t n);
  void seek(uint32_t pos) { m_uiPosition = pos < m_uiSize ? pos : m_uiSize; }
  uint32_t tell() const { return m_uiPosition; }
  uint32_t getLength() const { return m_uiSize; }
  uint32_t GetRemaining() const { return m_uiSize - m_uiPosition; }

 private:
  uint32_t m_uiSize;
  const uint8_t* m_pData;
  uint32_t m_uiPosition = 0;
};

}  // namespace Arvenne::Physics
