#include "engine/core/clock.h"

#include <time.h>

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "engine/core/result.h"

namespace Arvenne::Core {

namespace {

uint32_t SystemMilliseconds(void*) {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                               static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

bool SystemCounter(void*, uint64_t* counter) {
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) return false;
  *counter = static_cast<uint64_t>(ts.tv_sec) * 1000000000u + static_cast<uint64_t>(ts.tv_nsec);
  return true;
}

bool SystemFrequency(void*, uint64_t* frequency) {
  *frequency = 1000000000u;
  return true;
}

void SystemSleep(void*, uint32_t milliseconds) {
  timespec ts{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (nanosleep(&ts, &ts) != 0) {
  }
}

constexpr ClockSource c_xSystemSource{nullptr, SystemMilliseconds, SystemCounter, SystemFrequency,
                                      SystemSleep};

std::atomic<Clock*> s_pCurrentClock{nullptr};

}  // namespace

const ClockSource& GetSystemClockSource() { return c_xSystemSource; }

uint64_t GetMonotonicNanoseconds() {
  uint64_t now = 0;
  SystemCounter(nullptr, &now);
  return now;
}

Clock::Clock(const ClockSource& source) : m_xSource(source) {}

Clock::~Clock() { Destroy(); }

int Clock::Create() {
  uint64_t frequency = 0, counter = 0;
  if (!m_xSource.m_pReadFrequency(m_xSource.m_pContext, &frequency) || frequency == 0 ||
      !m_xSource.m_pReadCounter(m_xSource.m_pContext, &counter))
    return c_iResultFail;
  m_uiStart = m_xSource.m_pReadMilliseconds(m_xSource.m_pContext);
  m_fFrequency = static_cast<float>(static_cast<uint32_t>(frequency));
  m_fInverseFrequency = 1.0f / m_fFrequency;
  m_uiPreciseStart = counter;
  m_bCreated = true;
  return c_iResultOk;
}

int Clock::Destroy() {
  m_bCreated = false;
  return c_iResultOk;
}

int Clock::GetCurrentTick(TickInfo& out) const {
  if (!m_bCreated) return c_iResultFail;
  out.m_uiLow = m_xSource.m_pReadMilliseconds(m_xSource.m_pContext) - m_uiStart;
  out.m_uiHigh = 0;
  return c_iResultOk;
}

int Clock::GetCurrentPreciseTick(TickInfo& out) {
  if (!m_bCreated) return c_iResultFail;
  uint64_t counter = 0, frequency = 0;
  if (!m_xSource.m_pReadCounter(m_xSource.m_pContext, &counter) ||
      !m_xSource.m_pReadFrequency(m_xSource.m_pContext, &frequency) || frequency == 0)
    return c_iResultFail;
  m_fFrequency = static_cast<float>(static_cast<uint32_t>(frequency));
  m_fInverseFrequency = 1.0f / m_fFrequency;
  uint64_t elapsed = counter - m_uiPreciseStart;
  out.m_uiLow = static_cast<uint32_t>(elapsed);
  out.m_uiHigh = static_cast<uint32_t>(elapsed >> 32);
  return c_iResultOk;
}

int Clock::SecondToTick(TickInfo& out, float seconds) const {
  if (!m_bCreated) return c_iResultFail;
  // Negative, NaN and out-of-range values saturate instead of converting
  // with undefined behaviour.
  double ms = static_cast<double>(seconds) * 1000.0;
  out.m_uiLow = !(ms > 0.0) ? 0u : ms >= 4294967295.0 ? UINT32_MAX : static_cast<uint32_t>(ms);
  out.m_uiHigh = 0;
  return c_iResultOk;
}

int Clock::SecondToPreciseTick(TickInfo& out, float seconds) const {
  if (!m_bCreated) return c_iResultFail;
  double units = static_cast<double>(seconds) * static_cast<double>(m_fFrequency);
  uint64_t count = !(units > 0.0)                ? 0u
                   : units >= 18446744073709551616.0 ? UINT64_MAX
                                                     : static_cast<uint64_t>(units);
  out.m_uiLow = static_cast<uint32_t>(count);
  out.m_uiHigh = static_cast<uint32_t>(count >> 32);
  return c_iResultOk;
}

float Clock::TickToSecond(const TickInfo& ticks) const {
  if (!m_bCreated) return 0.0f;
  return static_cast<float>(ticks.m_uiLow) * 0.001f;
}

float Clock::PreciseTickToSecond(const TickInfo& ticks) const {
  if (!m_bCreated) return 0.0f;
  if (ticks.m_uiHigh == 0) return static_cast<float>(ticks.m_uiLow) * m_fInverseFrequency;
  // Keep the 32 most significant bits of the count, then scale back up.
  int shift = 32 - __builtin_clz(ticks.m_uiHigh);
  uint64_t count = (static_cast<uint64_t>(ticks.m_uiHigh) << 32) | ticks.m_uiLow;
  uint32_t top = static_cast<uint32_t>(count >> shift);
  return static_cast<float>(top) * m_fInverseFrequency * std::ldexp(1.0f, shift);
}

void Clock::DeltaTickCompute(TickInfo& out, const TickInfo& from, const TickInfo& to) {
  uint32_t borrow = to.m_uiLow < from.m_uiLow ? 1u : 0u;
  out.m_uiLow = to.m_uiLow - from.m_uiLow;
  out.m_uiHigh = to.m_uiHigh - from.m_uiHigh - borrow;
}

void Clock::TickAdd(TickInfo& accumulator, const TickInfo& addend) {
  uint32_t low = accumulator.m_uiLow + addend.m_uiLow;
  uint32_t carry = low < addend.m_uiLow ? 1u : 0u;
  accumulator.m_uiLow = low;
  accumulator.m_uiHigh += addend.m_uiHigh + carry;
}

void Clock::FrameTick(float minimumFrameTime, float maximumFrameTime) {
  TickInfo current;
  // A clock that is not created has no time to wait for: without this the
  // limiter would spin forever on a delta that never grows.
  if (GetCurrentTick(current) != c_iResultOk) return;
  if (m_uiFixedFrameTime != 0) {
    DeltaTickCompute(m_xDeltaTicks, m_bHasLastTick ? m_xLastTick : current, current);
    m_fRealLastDeltaTime = TickToSecond(m_xDeltaTicks);
    m_fLastDeltaTime = static_cast<float>(m_uiFixedFrameTime) * 0.001f;
    m_iLastFrameRate = static_cast<int>(1.0f / m_fLastDeltaTime + 0.5f);
    m_xLastTick = current;
    m_bHasLastTick = true;
    m_dFrameTime += m_fLastDeltaTime;
    return;
  }
  if (!m_bHasLastTick) {
    m_xLastTick = current;
    m_bHasLastTick = true;
    m_fLastDeltaTime = 0.0f;
    m_fRealLastDeltaTime = 0.0f;
    m_iLastFrameRate = 0;
    return;
  }

  m_fLastDeltaTime = -1.0f;
  float deltaTime;
  for (;;) {
    DeltaTickCompute(m_xDeltaTicks, m_xLastTick, current);
    deltaTime = TickToSecond(m_xDeltaTicks);
    m_fLastDeltaTime = deltaTime;
    if (!(minimumFrameTime > deltaTime)) break;
    // Sleep through all but the last millisecond of the wait, which is spun
    // so that the frame ends on the first millisecond past the minimum.
    float remaining = std::min(minimumFrameTime - deltaTime, 1.0f);
    if (remaining > 0.002f)
      m_xSource.m_pSleepMilliseconds(m_xSource.m_pContext, static_cast<uint32_t>(remaining * 1000.0f) - 1);
    GetCurrentTick(current);
  }

  m_fRealLastDeltaTime = deltaTime;
  if (maximumFrameTime > minimumFrameTime && deltaTime > maximumFrameTime)
    m_fLastDeltaTime = maximumFrameTime;
  if (m_fLastDeltaTime > FLT_MIN)
    m_iLastFrameRate = static_cast<int>(1.0f / m_fLastDeltaTime + 0.5f);
  m_xLastTick = current;
  m_dFrameTime += m_fLastDeltaTime;
}

float Clock::GetCurrentClock() const {
  TickInfo tick;
  if (GetCurrentTick(tick) != c_iResultOk) return 0.0f;
  return static_cast<float>(tick.m_uiLow) * 0.001f;
}

void Clock::InvalidateLastTick() { GetCurrentTick(m_xLastTick); }

Clock* GetClock() { return s_pCurrentClock.load(std::memory_order_acquire); }

void SetClock(Clock* clock) { s_pCurrentClock.store(clock, std::memory_order_release); }

}  // namespace Arvenne::Core
