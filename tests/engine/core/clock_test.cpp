#include "engine/core/clock.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>

#include "engine/core/result.h"

using namespace Arvenne::Core;
using Arvenne::c_iResultFail;
using Arvenne::c_iResultOk;

namespace {

// A scripted time: the millisecond timer advances by m_uiStepPerRead on every
// read (as a spinning frame limiter would see it), sleeping advances it by the
// time slept.
struct FakeTime {
  uint32_t m_uiMs = 1000;
  uint32_t m_uiStepPerRead = 0;
  uint64_t m_uiCounter = 5000;
  uint64_t m_uiFrequency = 10000000;
  bool m_bCounterOk = true;
  bool m_bFrequencyOk = true;
  uint32_t m_uiSlept = 0;

  ClockSource Source() {
    return {this,
            [](void* c) {
              auto* t = static_cast<FakeTime*>(c);
              uint32_t now = t->m_uiMs;
              t->m_uiMs += t->m_uiStepPerRead;
              return now;
            },
            [](void* c, uint64_t* v) {
              *v = static_cast<FakeTime*>(c)->m_uiCounter;
              return static_cast<FakeTime*>(c)->m_bCounterOk;
            },
            [](void* c, uint64_t* v) {
              *v = static_cast<FakeTime*>(c)->m_uiFrequency;
              return static_cast<FakeTime*>(c)->m_bFrequencyOk;
            },
            [](void* c, uint32_t ms) {
              static_cast<FakeTime*>(c)->m_uiMs += ms;
              static_cast<FakeTime*>(c)->m_uiSlept += ms;
            }};
  }
};

class ClockTest : public testing::Test {
 protected:
  FakeTime m_xTime;
  ClockSource m_xSource = m_xTime.Source();
  Clock m_xClock{m_xSource};
};

}  // namespace

TEST_F(ClockTest, BeforeCreateEveryQueryFailsAndWritesNothing) {
  EXPECT_EQ(std::bit_cast<uint32_t>(m_xClock.GetLastDeltaTime()), 0x3D088889u);
  EXPECT_EQ(std::bit_cast<uint32_t>(m_xClock.GetRealLastDeltaTime()), 0x3D088889u);
  EXPECT_EQ(m_xClock.GetLastFps(), 30);
  TickInfo t{7, 9};
  EXPECT_EQ(m_xClock.GetCurrentTick(t), c_iResultFail);
  EXPECT_EQ(m_xClock.GetCurrentPreciseTick(t), c_iResultFail);
  EXPECT_EQ(m_xClock.SecondToTick(t, 1.0f), c_iResultFail);
  EXPECT_EQ(m_xClock.SecondToPreciseTick(t, 1.0f), c_iResultFail);
  EXPECT_EQ(t.m_uiLow, 7u);
  EXPECT_EQ(t.m_uiHigh, 9u);
  EXPECT_EQ(m_xClock.GetCurrentClock(), 0.0f);
  EXPECT_EQ(m_xClock.TickToSecond({500, 0}), 0.0f);
  EXPECT_EQ(m_xClock.PreciseTickToSecond({500, 0}), 0.0f);
  // The frame limiter returns at once instead of waiting on a clock that never moves.
  m_xClock.FrameTick(1.0f / 60, 0);
  m_xClock.FrameTick(1.0f / 60, 0);
  EXPECT_EQ(m_xClock.GetLastFps(), 30);
}

TEST_F(ClockTest, CreateFailsWithoutPreciseCounter) {
  struct Case { bool counter, frequency; uint64_t value; };
  const Case cases[] = {{false, true, 10000000}, {true, false, 10000000}, {true, true, 0}};
  for (const Case& c : cases) {
    FakeTime time;
    time.m_bCounterOk = c.counter;
    time.m_bFrequencyOk = c.frequency;
    time.m_uiFrequency = c.value;
    ClockSource source = time.Source();
    Clock clock(source);
    EXPECT_EQ(clock.Create(), c_iResultFail);
    TickInfo t{};
    EXPECT_EQ(clock.GetCurrentTick(t), c_iResultFail);
  }
}

TEST_F(ClockTest, TimeBasesCountFromCreate) {
  ASSERT_EQ(m_xClock.Create(), c_iResultOk);
  m_xTime.m_uiMs += 1500;
  m_xTime.m_uiCounter += 0x100000000ull + 42;
  TickInfo t;
  ASSERT_EQ(m_xClock.GetCurrentTick(t), c_iResultOk);
  EXPECT_EQ(t.m_uiLow, 1500u);
  EXPECT_EQ(t.m_uiHigh, 0u);
  EXPECT_FLOAT_EQ(m_xClock.GetCurrentClock(), 1.5f);
  ASSERT_EQ(m_xClock.GetCurrentPreciseTick(t), c_iResultOk);
  EXPECT_EQ(t.m_uiLow, 42u);
  EXPECT_EQ(t.m_uiHigh, 1u);
  // The precise read refreshes the frequency used by the conversions.
  m_xTime.m_uiFrequency = 1000;
  ASSERT_EQ(m_xClock.GetCurrentPreciseTick(t), c_iResultOk);
  EXPECT_FLOAT_EQ(m_xClock.PreciseTickToSecond({500, 0}), 0.5f);
  // The millisecond timer wraps at 2^32 without disturbing the elapsed time.
  m_xTime.m_uiMs = 0xFFFFFFF0u;
  ASSERT_EQ(m_xClock.Create(), c_iResultOk);
  m_xTime.m_uiMs = 0x20;
  ASSERT_EQ(m_xClock.GetCurrentTick(t), c_iResultOk);
  EXPECT_EQ(t.m_uiLow, 0x30u);
  EXPECT_EQ(m_xClock.Destroy(), c_iResultOk);
  EXPECT_EQ(m_xClock.GetCurrentTick(t), c_iResultFail);
}

TEST_F(ClockTest, FrameTickClampsAndDerivesTheFrameRate) {
  ASSERT_EQ(m_xClock.Create(), c_iResultOk);
  m_xClock.FrameTick(1.0f / 60, 1.0f / 20);
  EXPECT_EQ(m_xClock.GetLastDeltaTime(), 0.0f);
  EXPECT_EQ(m_xClock.GetRealLastDeltaTime(), 0.0f);
  EXPECT_EQ(m_xClock.GetLastFps(), 0);

  struct Case { float min, max; uint32_t frameMs; float real, clamped; int fps; };
  const Case cases[] = {
      {1.0f / 60, 1.0f / 20, 200, 0.2f, 0.05f, 20},
      {1.0f / 60, 0.0f, 200, 0.2f, 0.2f, 5},           // no lowest rate: no clamp
      {1.0f / 60, 1.0f / 100, 200, 0.2f, 0.2f, 5},     // maximum below minimum: no clamp
      {0.0f, 0.0f, 7, 0.007f, 0.007f, 143},
      {1.0f / 60, 1.0f / 20, 50, 0.05f, 0.05f, 20},    // exactly the maximum
  };
  for (const Case& c : cases) {
    m_xTime.m_uiMs += c.frameMs;
    m_xClock.FrameTick(c.min, c.max);
    SCOPED_TRACE(c.frameMs);
    EXPECT_FLOAT_EQ(m_xClock.GetRealLastDeltaTime(), c.real);
    EXPECT_FLOAT_EQ(m_xClock.GetLastDeltaTime(), c.clamped);
    EXPECT_EQ(m_xClock.GetLastFps(), c.fps);
  }
  // A frame of no measurable length keeps the previous rate.
  m_xClock.FrameTick(0.0f, 0.0f);
  EXPECT_EQ(m_xClock.GetLastDeltaTime(), 0.0f);
  EXPECT_EQ(m_xClock.GetLastFps(), 20);
}

TEST_F(ClockTest, FrameTickHoldsShortFramesToTheMinimum) {
  // Whether the limiter sleeps (long waits) or spins (the last millisecond),
  // the frame ends on the first whole millisecond at or past 1/60 s: 17 ms.
  struct Case { uint32_t frameMs, stepPerRead; };
  const Case cases[] = {{10, 1}, {0, 1}, {16, 1}, {14, 2}};
  for (const Case& c : cases) {
    FakeTime time;
    ClockSource source = time.Source();
    Clock clock(source);
    ASSERT_EQ(clock.Create(), c_iResultOk);
    clock.FrameTick(1.0f / 60, 0.0f);
    const uint32_t start = time.m_uiMs;
    time.m_uiStepPerRead = c.stepPerRead;
    time.m_uiMs += c.frameMs;
    clock.FrameTick(1.0f / 60, 0.0f);
    SCOPED_TRACE(testing::Message() << c.frameMs << " ms, step " << c.stepPerRead);
    EXPECT_FLOAT_EQ(clock.GetRealLastDeltaTime(), 0.017f);
    EXPECT_EQ(clock.GetLastFps(), 59);
    EXPECT_LE(time.m_uiMs - start, 17u + c.stepPerRead);
    EXPECT_LT(time.m_uiSlept, 17u - c.frameMs);  // sleeping never overshoots the minimum
    // The next frame is measured from the tick that ended this one (the
    // scripted timer moved one step past it).
    time.m_uiStepPerRead = 0;
    time.m_uiMs += 20;
    clock.FrameTick(1.0f / 60, 0.0f);
    EXPECT_FLOAT_EQ(clock.GetRealLastDeltaTime(), 0.020f + 0.001f * c.stepPerRead);
  }
}

TEST_F(ClockTest, InvalidateLastTickSkipsALongPause) {
  ASSERT_EQ(m_xClock.Create(), c_iResultOk);
  m_xClock.FrameTick(0.0f, 0.1f);
  m_xTime.m_uiMs += 5000;
  m_xClock.InvalidateLastTick();
  m_xTime.m_uiMs += 25;
  m_xClock.FrameTick(0.0f, 0.1f);
  EXPECT_FLOAT_EQ(m_xClock.GetRealLastDeltaTime(), 0.025f);
  EXPECT_EQ(m_xClock.GetLastFps(), 40);
}

TEST(ClockTicks, DeltaAndAddCarryBetweenHalves) {
  struct Case { TickInfo from, to, delta; };
  const Case deltas[] = {{{0xFFFFFFF0u, 0}, {0x10, 1}, {0x20, 0}},
                         {{5, 3}, {9, 3}, {4, 0}},
                         {{10, 0}, {4, 0}, {0xFFFFFFFAu, 0xFFFFFFFFu}}};
  for (const Case& c : deltas) {
    TickInfo out;
    Clock::DeltaTickCompute(out, c.from, c.to);
    EXPECT_EQ(out.m_uiLow, c.delta.m_uiLow);
    EXPECT_EQ(out.m_uiHigh, c.delta.m_uiHigh);
    TickInfo back = c.from;
    Clock::TickAdd(back, c.delta);
    EXPECT_EQ(back.m_uiLow, c.to.m_uiLow);
    EXPECT_EQ(back.m_uiHigh, c.to.m_uiHigh);
  }
  TickInfo acc{0xFFFFFFFFu, 0};
  Clock::TickAdd(acc, {1, 0});
  EXPECT_EQ(acc.m_uiLow, 0u);
  EXPECT_EQ(acc.m_uiHigh, 1u);
}

TEST_F(ClockTest, ConversionsBetweenSecondsAndTicks) {
  ASSERT_EQ(m_xClock.Create(), c_iResultOk);  // 10 MHz
  struct Precise { TickInfo ticks; float seconds; };
  const Precise precise[] = {{{0, 1}, 429.4967f},
                             {{5000000, 0}, 0.5f},
                             {{0, 0x80000000u}, 922337203685.4776f},  // every bit of the high half in use
                             {{0xFFFFFFFFu, 0xFFFFFFFFu}, 1844674407370.9552f}};
  for (const Precise& c : precise)
    EXPECT_FLOAT_EQ(m_xClock.PreciseTickToSecond(c.ticks), c.seconds) << c.ticks.m_uiHigh;
  EXPECT_FLOAT_EQ(m_xClock.TickToSecond({1234, 77}), 1.234f);

  struct ToTicks { float seconds; uint32_t ms; uint64_t units; };
  const ToTicks toTicks[] = {
      {1.5f, 1500, 15000000},
      {0.0005f, 0, 5000},
      {-2.0f, 0, 0},                                        // negative saturates to 0
      {1.0e12f, UINT32_MAX, 9999999959040000000ull},        // above 2^63: unsigned
      {1.0e30f, UINT32_MAX, UINT64_MAX},
  };
  for (const ToTicks& c : toTicks) {
    TickInfo t;
    ASSERT_EQ(m_xClock.SecondToTick(t, c.seconds), c_iResultOk);
    EXPECT_EQ(t.m_uiLow, c.ms) << c.seconds;
    EXPECT_EQ(t.m_uiHigh, 0u);
    ASSERT_EQ(m_xClock.SecondToPreciseTick(t, c.seconds), c_iResultOk);
    EXPECT_EQ((static_cast<uint64_t>(t.m_uiHigh) << 32) | t.m_uiLow, c.units) << c.seconds;
  }
}

TEST(ClockSystem, MonotonicSourceCreatesAndAdvances) {
  Clock clock;
  ASSERT_EQ(clock.Create(), c_iResultOk);
  TickInfo a, b, pa, pb;
  ASSERT_EQ(clock.GetCurrentTick(a), c_iResultOk);
  ASSERT_EQ(clock.GetCurrentPreciseTick(pa), c_iResultOk);
  ASSERT_EQ(clock.GetCurrentTick(b), c_iResultOk);
  ASSERT_EQ(clock.GetCurrentPreciseTick(pb), c_iResultOk);
  EXPECT_GE(b.m_uiLow, a.m_uiLow);
  EXPECT_GE((uint64_t(pb.m_uiHigh) << 32) | pb.m_uiLow, (uint64_t(pa.m_uiHigh) << 32) | pa.m_uiLow);
  EXPECT_FLOAT_EQ(clock.PreciseTickToSecond({1000000000u, 0}), 1.0f);
}

TEST(ClockSystem, CurrentClockIsSetNotOwned) {
  EXPECT_EQ(GetClock(), nullptr);
  {
    Clock clock;
    SetClock(&clock);
    EXPECT_EQ(GetClock(), &clock);
    SetClock(nullptr);
  }
  EXPECT_EQ(GetClock(), nullptr);
}

TEST_F(ClockTest, PointerFormsForwardToTheClockAndRefuseNull) {
  TickInfo t{7, 9};
  EXPECT_EQ(m_xClock.GetCurrentPreciseTick(&t), c_iResultFail);  // not created yet
  EXPECT_EQ(m_xClock.SecondToTick(&t, 1.0f), c_iResultFail);
  EXPECT_EQ(t.m_uiLow, 7u);
  ASSERT_EQ(m_xClock.Create(), c_iResultOk);
  m_xTime.m_uiMs += 250;
  m_xTime.m_uiCounter += 3000000;
  ASSERT_EQ(m_xClock.GetCurrentTick(&t), c_iResultOk);
  EXPECT_EQ(t.m_uiLow, 250u);
  EXPECT_FLOAT_EQ(m_xClock.TickToSecond(&t), 0.25f);
  ASSERT_EQ(m_xClock.GetCurrentPreciseTick(&t), c_iResultOk);
  EXPECT_EQ(t.m_uiLow, 3000000u);
  EXPECT_FLOAT_EQ(m_xClock.PreciseTickToSecond(&t), 0.3f);
  ASSERT_EQ(m_xClock.SecondToTick(&t, 2.5f), c_iResultOk);
  EXPECT_EQ(t.m_uiLow, 2500u);
  ASSERT_EQ(m_xClock.SecondToPreciseTick(&t, 2.0f), c_iResultOk);
  EXPECT_EQ(t.m_uiLow, 20000000u);
  EXPECT_EQ(t.m_uiHigh, 0u);

  EXPECT_EQ(m_xClock.GetCurrentTick(static_cast<TickInfo*>(nullptr)), c_iResultFail);
  EXPECT_EQ(m_xClock.GetCurrentPreciseTick(static_cast<TickInfo*>(nullptr)), c_iResultFail);
  EXPECT_EQ(m_xClock.SecondToTick(static_cast<TickInfo*>(nullptr), 1.0f), c_iResultFail);
  EXPECT_EQ(m_xClock.SecondToPreciseTick(static_cast<TickInfo*>(nullptr), 1.0f), c_iResultFail);
  EXPECT_EQ(m_xClock.PreciseTickToSecond(static_cast<const TickInfo*>(nullptr)), 0.0f);
}

TEST_F(ClockTest, FixedFrameTimeReportsTheStepWithoutWaiting) {
  ASSERT_EQ(m_xClock.Create(), c_iResultOk);
  m_xClock.SetFixedFrameTime(5);
  EXPECT_EQ(m_xClock.GetFixedFrameTime(), 5u);
  // Short, long and first frames alike last one step; the cap is ignored.
  m_xTime.m_uiStepPerRead = 0;
  const uint32_t lengths[] = {0, 1, 50, 3000};
  m_xClock.FrameTick(1.0f / 60, 0.0f);
  EXPECT_FLOAT_EQ(m_xClock.GetLastDeltaTime(), 0.005f);
  EXPECT_EQ(m_xClock.GetLastFps(), 200);
  for (uint32_t length : lengths) {
    m_xTime.m_uiMs += length;
    m_xClock.FrameTick(1.0f / 60, 1.0f / 20);
    SCOPED_TRACE(length);
    EXPECT_FLOAT_EQ(m_xClock.GetLastDeltaTime(), 0.005f);
    // The real delta still measures the frame, and nothing was slept.
    EXPECT_FLOAT_EQ(m_xClock.GetRealLastDeltaTime(), 0.001f * float(length));
    EXPECT_EQ(m_xTime.m_uiSlept, 0u);
  }
  // Back to measured frames.
  m_xClock.SetFixedFrameTime(0);
  m_xTime.m_uiMs += 40;
  m_xClock.FrameTick(0.0f, 0.0f);
  EXPECT_FLOAT_EQ(m_xClock.GetLastDeltaTime(), 0.040f);
}
