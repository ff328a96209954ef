// Shared pieces of the level tests: a game context whose clock the test
// drives frame by frame.
#pragma once

#include <cstdint>

#include "engine/core/clock.h"
#include "engine/game/game_context.h"

namespace LevelTest {

// A millisecond clock that moves only when the test says so.
struct ManualTime {
  uint64_t m_uiMs = 0;
  Arvenne::Core::ClockSource Source() {
    return {this, [](void* c) { return uint32_t(static_cast<ManualTime*>(c)->m_uiMs); },
            [](void* c, uint64_t* v) {
              *v = static_cast<ManualTime*>(c)->m_uiMs * 1000000ull;
              return true;
            },
            [](void*, uint64_t* v) {
              *v = 1000000000ull;
              return true;
            },
            [](void* c, uint32_t ms) { static_cast<ManualTime*>(c)->m_uiMs += ms; }};
  }
};

// A context without an engine, on its own clock: each Frame(ms) is one frame
// of that length.
class ClockedContext : public Arvenne::Game::GameContext {
 public:
  ClockedContext() : m_oSource(m_oTime.Source()), m_oClock(m_oSource) {
    m_oClock.Create();
    m_oClock.FrameTick(0.0f, 0.0f);
    m_pClock = &m_oClock;
  }
  ~ClockedContext() override { m_pClock = nullptr; }
  void Frame(uint32_t milliseconds) {
    m_oTime.m_uiMs += milliseconds;
    m_oClock.FrameTick(0.0f, 0.0f);
  }

 private:
  ManualTime m_oTime;
  Arvenne::Core::ClockSource m_oSource;
  Arvenne::Core::Clock m_oClock;
};

}  // namespace LevelTest
