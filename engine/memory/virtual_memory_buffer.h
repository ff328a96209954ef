// A range of address space reserved once and committed in 2 MiB steps as its
// owner grows. Data placed in it never moves, so tables that hand out stable
// pointers (string identifiers, graph-node chunk pools) can grow without
// relocating. Its commits are the only thing the real-time memory profiler
// counts. Not thread-safe: the owner serialises access under its own lock.
#pragma once

#include <cstdint>

namespace Arvenne::Memory {

// Accounts `bytes` newly committed under `tag` in the real-time profiler (pool
// from the tag's location bits, slot from its object type). Defined by the
// profiler.
void RealTimeProfilerRecordCommit(uint32_t tag, uint64_t bytes);

class VirtualMemoryBuffer {
 public:
  static constexpr uint32_t c_uiCommitStep = 0x200000;  // 2 MiB

  VirtualMemoryBuffer(uint32_t tag, uint8_t flag);
  ~VirtualMemoryBuffer();
  VirtualMemoryBuffer(const VirtualMemoryBuffer&) = delete;
  VirtualMemoryBuffer& operator=(const VirtualMemoryBuffer&) = delete;

  // Reserves `bytes` of address space, inaccessible until committed. Fails on a
  // second reservation, a zero size or when the system refuses.
  int Reserve(uint32_t bytes);
  // Makes the first `totalBytes` accessible, growing the committed part in
  // whole 2 MiB steps (the last step is cut at the end of the reservation).
  // Asking for no more than is committed does nothing; asking for more than
  // the reservation fails and commits nothing.
  int Commit(uint32_t totalBytes);
  // Returns the whole reservation to the system.
  void Release();

  uint8_t* GetBase() const { return m_pBase; }
  uint32_t GetCommittedBytes() const { return m_uiCommitted; }
  uint32_t GetReservedBytes() const { return m_uiReserved; }
  uint32_t GetTag() const { return m_uiTag; }
  // Owner-defined marker; none of the buffer's operations reads it.
  uint8_t GetFlag() const { return m_uiFlag; }

 private:
  uint8_t* m_pBase = nullptr;
  uint32_t m_uiCommitted = 0;
  uint32_t m_uiReserved = 0;
  uint32_t m_uiTag;
  uint8_t m_uiFlag;
};

}  // namespace Arvenne::Memory
