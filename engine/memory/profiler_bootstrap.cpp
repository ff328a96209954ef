// Temporary profiler dump until the real-time profiler lands.
#include "engine/core/log.h"

namespace Arvenne::Memory {

void RealTimeProfilerLog(const char* title) {
  QV_LOG_INFO(0, "RealTimeProfilerLog", "RT-Ram-Profiler LOG (%s)", title ? title : "");
}

}  // namespace Arvenne::Memory
