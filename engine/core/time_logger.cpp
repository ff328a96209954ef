#include "engine/core/time_logger.h"

#include "engine/core/clock.h"
#include "engine/core/log.h"

namespace Arvenne::Core {

TimeLogger::TimeLogger(const char* name, float thresholdSeconds)
    : m_pName(name != nullptr ? name : ""), m_fStart(Now()), m_fThreshold(thresholdSeconds) {}

double TimeLogger::Now() {
  if (const Clock* clock = GetClock()) return double(clock->GetCurrentClock());
  return double(GetMonotonicNanoseconds()) * 1e-9;
}

void TimeLogger::Stop() {
  if (m_bStopped) return;
  m_bStopped = true;
  m_fElapsed = float(Now() - m_fStart);
  if (m_fElapsed >= m_fThreshold)
    QV_LOG_INFO(LOG_COMMON, "Arvenne::Core::TimeLogger::Stop", "--> %s time = %.3f s", m_pName, double(m_fElapsed));
}

}  // namespace Arvenne::Core
