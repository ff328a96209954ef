// The engine clock: a millisecond tick base, a precise counter base and the
// frame timing.
//
// Frame timing runs on whole milliseconds; profiling and precise measurements
// use the counter base. Once per frame the frame loop calls FrameTick, which
// holds the frame until the minimum frame time has passed, measures it, clamps
// it to the maximum and derives the frame rate. The readings come from a
// ClockSource, CLOCK_MONOTONIC by default, so the frame logic can be driven by
// a scripted time in tests and replays.
#pragma once

#include <cstdint>

#include "engine/core/result.h"

namespace Arvenne::Core {

// A 64-bit count in two halves. Millisecond ticks use the low half only.
struct TickInfo {
  uint32_t m_uiLow;
  uint32_t m_uiHigh;
};

// Where a clock reads its time. Every function gets the context pointer.
struct ClockSource {
  void* m_pContext;
  // The millisecond timer; wraps at 2^32.
  uint32_t (*m_pReadMilliseconds)(void* context);
  // The precise counter and its units per second; false when unavailable.
  bool (*m_pReadCounter)(void* context, uint64_t* counter);
  bool (*m_pReadFrequency)(void* context, uint64_t* frequency);
  // Lets the frame limiter give the processor away while a frame is held.
  void (*m_pSleepMilliseconds)(void* context, uint32_t milliseconds);
};

// CLOCK_MONOTONIC: milliseconds, and nanoseconds as the precise counter.
const ClockSource& GetSystemClockSource();

// CLOCK_MONOTONIC in nanoseconds, read directly: for threads that pace
// themselves (deadlines of timed waits), never for the frame's own time.
uint64_t GetMonotonicNanoseconds();

class Clock {
 public:
  explicit Clock(const ClockSource& source = GetSystemClockSource());
  ~Clock();
  Clock(const Clock&) = delete;
  Clock& operator=(const Clock&) = delete;

  // 0, or 0x10000 when the precise counter or its frequency cannot be read.
  int Create();
  int Destroy();

  // Each returns 0x10000 and leaves its output untouched on a clock that is
  // not created.
  int GetCurrentTick(TickInfo& out) const;
  // Also re-reads the counter frequency.
  int GetCurrentPreciseTick(TickInfo& out);
  int SecondToTick(TickInfo& out, float seconds) const;
  int SecondToPreciseTick(TickInfo& out, float seconds) const;

  // 0.0 on a clock that is not created.
  float TickToSecond(const TickInfo& ticks) const;
  float PreciseTickToSecond(const TickInfo& ticks) const;

  // The same through pointers, as the frame loop and the profilers call
  // them; a null tick fails (0x10000, or 0.0 seconds) like a clock that is
  // not created.
  int GetCurrentTick(TickInfo* out) const { return out ? GetCurrentTick(*out) : c_iResultFail; }
  int GetCurrentPreciseTick(TickInfo* out) { return out ? GetCurrentPreciseTick(*out) : c_iResultFail; }
  int SecondToTick(TickInfo* out, float seconds) const { return out ? SecondToTick(*out, seconds) : c_iResultFail; }
  int SecondToPreciseTick(TickInfo* out, float seconds) const {
    return out ? SecondToPreciseTick(*out, seconds) : c_iResultFail;
  }
  float TickToSecond(const TickInfo* ticks) const { return ticks ? TickToSecond(*ticks) : 0.0f; }
  float PreciseTickToSecond(const TickInfo* ticks) const { return ticks ? PreciseTickToSecond(*ticks) : 0.0f; }

  static void DeltaTickCompute(TickInfo& out, const TickInfo& from, const TickInfo& to);
  static void TickAdd(TickInfo& accumulator, const TickInfo& addend);

  // minimum: 1 / highest frame rate; maximum: 1 / lowest frame rate, or 0 for
  // no clamp. The first call only starts the measurement.
  void FrameTick(float minimumFrameTime, float maximumFrameTime);
  // Seconds since Create on the millisecond base.
  float GetCurrentClock() const;
  // Measures the next frame from now (after loading and other long pauses).
  void InvalidateLastTick();
  // Fixed step: from the next FrameTick on, every frame lasts exactly that
  // many milliseconds whatever it took, and the cap neither sleeps nor spins,
  // so headless and replayed runs repeat exactly. The real delta still
  // measures the frame. 0 returns to measured frames.
  void SetFixedFrameTime(uint32_t milliseconds) { m_uiFixedFrameTime = milliseconds; }
  uint32_t GetFixedFrameTime() const { return m_uiFixedFrameTime; }

  float GetLastDeltaTime() const { return m_fLastDeltaTime; }
  float GetRealLastDeltaTime() const { return m_fRealLastDeltaTime; }
  // Seconds of game time: the frame times summed since creation. Under a
  // fixed step it counts steps, so scripts read the same time in every run
  // however long the frames really took.
  float GetFrameTime() const { return static_cast<float>(m_dFrameTime); }
  int GetLastFps() const { return m_iLastFrameRate; }

 private:
  // Platform part.
  bool m_bCreated = false;
  uint32_t m_uiStart = 0;
  float m_fFrequency = 1.0f;
  float m_fInverseFrequency = 1.0f;
  uint64_t m_uiPreciseStart = 0;
  // Frame part.
  bool m_bHasLastTick = false;
  TickInfo m_xLastTick{0, 0};
  TickInfo m_xDeltaTicks{0, 0};
  float m_fLastDeltaTime = 1.0f / 30.0f;
  float m_fRealLastDeltaTime = 1.0f / 30.0f;
  int m_iLastFrameRate = 30;
  uint32_t m_uiFixedFrameTime = 0;
  double m_dFrameTime = 0.0;

  const ClockSource& m_xSource;
};

// The process's current clock; SetClock does not destroy the previous one.
Clock* GetClock();
void SetClock(Clock* clock);

}  // namespace Arvenne::Core
