// Short-lived records of one level load, served from large chunks and freed
// all at once when the load ends. Nothing is freed individually, so an
// allocation is a pointer bump. Used by one thread.
#pragma once

#include <cstdint>

namespace Arvenne::Memory {

class TempAllocator {
 public:
  static constexpr int c_iMaxChunks = 128;

  TempAllocator() = default;
  ~TempAllocator() { FreeAll(); }
  TempAllocator(const TempAllocator&) = delete;
  TempAllocator& operator=(const TempAllocator&) = delete;

  // Starts a session with chunks of `chunkSize` bytes and takes the first
  // chunk. Chunks of an earlier session are freed first.
  bool Begin(uint32_t chunkSize);
  // Null, with a logged error, for a request that cannot fit in a chunk, when
  // every chunk is taken, before Begin, or for an alignment that is not a
  // power of two.
  void* Alloc(uint64_t size, uint32_t alignment);
  void FreeAll();

  uint32_t GetChunkSize() const { return m_uiChunkSize; }
  int GetChunkCount() const { return m_iChunkCount; }
  int GetAllocationCount() const { return m_iAllocationCount; }

 private:
  bool AddChunk();

  uint32_t m_uiChunkSize = 0;
  uint8_t* m_apChunks[c_iMaxChunks] = {};
  int m_iChunkCount = 0;
  uint32_t m_uiOffset = 0;
  int m_iAllocationCount = 0;
};

}  // namespace Arvenne::Memory
