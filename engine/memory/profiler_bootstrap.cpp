// Temporary profiler dump until the real-time profiler lands.
#include "engine/core/log.h"
#include "engine/memory/virtual_memory_buffer.h"

namespace Arvenne::Memory {

void RealTimeProfilerLog(const char* title) {
  QV_LOG_INFO(0, "RealTimeProfilerLog", "RT-Ram-Profiler LOG (%s)", title ? title : "");
}

// Commits are not counted until the real-time profiler lands.
void RealTimeProfilerRecordCommit(uint32_t /*tag*/, uint64_t /*bytes*/) {}

}  // namespace Arvenne::Memory
