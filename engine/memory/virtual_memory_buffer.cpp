#include "engine/memory/virtual_memory_buffer.h"

#include <sys/mman.h>

#include <cerrno>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne::Memory {

VirtualMemoryBuffer::VirtualMemoryBuffer(uint32_t tag, uint8_t flag) : m_uiTag(tag), m_uiFlag(flag) {}

VirtualMemoryBuffer::~VirtualMemoryBuffer() { Release(); }

int VirtualMemoryBuffer::Reserve(uint32_t bytes) {
  if (m_pBase) {
    QV_LOG_ERROR(0, "VirtualMemoryBuffer::Reserve", "Buffer already holds a reservation of %u bytes",
                 m_uiReserved);
    return c_iResultFail;
  }
  if (bytes == 0) {
    QV_LOG_ERROR(0, "VirtualMemoryBuffer::Reserve", "Cannot reserve 0 bytes");
    return c_iResultFail;
  }
  void* p = mmap(nullptr, bytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (p == MAP_FAILED) {
    QV_LOG_ERROR(0, "VirtualMemoryBuffer::Reserve", "Reserving %u bytes failed: %s", bytes,
                 std::strerror(errno));
    return c_iResultFail;
  }
  m_pBase = static_cast<uint8_t*>(p);
  m_uiReserved = bytes;
  m_uiCommitted = 0;
  return c_iResultOk;
}

int VirtualMemoryBuffer::Commit(uint32_t totalBytes) {
  if (totalBytes <= m_uiCommitted) return c_iResultOk;
  if (totalBytes > m_uiReserved) {
    QV_LOG_ERROR(0, "VirtualMemoryBuffer::Commit",
                 "Commit of %u bytes passes the reservation of %u bytes", totalBytes, m_uiReserved);
    return c_iResultFail;
  }
  uint64_t step = (uint64_t(totalBytes - m_uiCommitted) + c_uiCommitStep - 1) & ~uint64_t(c_uiCommitStep - 1);
  if (m_uiCommitted + step > m_uiReserved) step = m_uiReserved - m_uiCommitted;
  if (mprotect(m_pBase + m_uiCommitted, step, PROT_READ | PROT_WRITE) != 0) {
    QV_LOG_ERROR(0, "VirtualMemoryBuffer::Commit", "Committing %llu bytes failed: %s",
                 (unsigned long long)step, std::strerror(errno));
    return c_iResultFail;
  }
  m_uiCommitted += static_cast<uint32_t>(step);
  RealTimeProfilerRecordCommit(m_uiTag, step);
  return c_iResultOk;
}

void VirtualMemoryBuffer::Release() {
  if (m_pBase) munmap(m_pBase, m_uiReserved);
  m_pBase = nullptr;
  m_uiReserved = 0;
  m_uiCommitted = 0;
}

}  // namespace Arvenne::Memory
