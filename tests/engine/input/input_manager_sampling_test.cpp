// Sampling once per frame and on the input thread.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <set>
#include <string>
#include <thread>

#include "engine/core/clock.h"
#include "engine/core/thread.h"
#include "engine/input/input_handler.h"
#include "engine/input/input_manager.h"
#include "tests/engine/input/input_manager_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using namespace Arvenne::Input::Testing;

namespace {

// A clock whose every frame lasts exactly `ms`.
class FixedClock {
 public:
  explicit FixedClock(uint32_t ms) : m_oClock(m_xSource) {
    EXPECT_EQ(m_oClock.Create(), c_iResultOk);
    m_oClock.SetFixedFrameTime(ms);
    m_oClock.FrameTick(0.0f, 0.0f);
    m_oClock.FrameTick(0.0f, 0.0f);
    m_pPrevious = Core::GetClock();
    Core::SetClock(&m_oClock);
  }
  ~FixedClock() { Core::SetClock(m_pPrevious); }

 private:
  Core::ClockSource m_xSource{nullptr, [](void*) { return 0u; }, [](void*, uint64_t* v) { *v = 0; return true; },
                              [](void*, uint64_t* v) { *v = 1000; return true; }, [](void*, uint32_t) {}};
  Core::Clock m_oClock;
  Core::Clock* m_pPrevious = nullptr;
};

double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST_F(InputManagerTest, UnthreadedTheFrameSamplesWithItsDeltaInMilliseconds) {
  FixedClock clock(16);
  Add("A", E_ACTIONTYPE_REALPOSITIF);
  m_oManager.AddNewLayer(0);
  m_oManager.BindDevice(0, c_uiPad);
  m_oManager.BindActionTo(StringId("A"), Bind(c_uiPad, 5), E_PLAYER_INDEX_1, 0);
  m_oDriver.Hold(c_uiPad, 5, 1.0f);
  EXPECT_FALSE(m_oManager.IsUpdateThreaded());
  EXPECT_EQ(m_oManager.UpdateDriver(), c_iResultOk);
  EXPECT_EQ(m_oDriver.m_fLastAskedDeltaMs, 16.0f);
  EXPECT_EQ(State("A"), 1.0f);
  EXPECT_EQ(m_oManager.GetLastActionsDeltaTime(), 0.016f);
  // A failing sample fails the update and keeps the states.
  m_oDriver.m_bFail = true;
  m_oDriver.Hold(c_uiPad, 5, 0.0f);
  EXPECT_EQ(m_oManager.UpdateDriver(), c_iResultFail);
  EXPECT_EQ(State("A"), 1.0f);
  m_oDriver.m_bFail = false;
  EXPECT_EQ(m_oManager.UpdateDriver(), c_iResultOk);
  EXPECT_EQ(State("A"), 0.0f);
}

TEST(InputSampling, APeriodWithoutThreadIsIgnoredAndAThreadWithoutPeriodIsRefused) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  {
    InputManager manager;
    ASSERT_EQ(manager.Create(&driver, false, 4.0f), c_iResultOk);
    EXPECT_EQ(manager.GetInputUpdateFrequency(), -1.0f);
  }
  LogCapture capture;
  InputManager manager;
  ASSERT_EQ(manager.Create(&driver, true, -1.0f), c_iResultOk);
  EXPECT_NE(capture.Take().find("UseThreadedUpdate needs a SamplingFrequencyMs above 0"), std::string::npos);
  EXPECT_FALSE(manager.IsUpdateThreaded());
  const int before = driver.m_iUpdates;
  EXPECT_EQ(manager.UpdateDriver(), c_iResultOk);
  EXPECT_EQ(driver.m_iUpdates, before + 1);
  EXPECT_EQ(manager.FixedUpdateDriver(), c_iResultOk);
  EXPECT_EQ(driver.m_fLastAskedDeltaMs, -1.0f);
}

TEST(InputSampling, TheThreadWaitsForTheFirstFrameThenKeepsItsPeriod) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  std::atomic<bool> onMain{false};
  const std::thread::id mainThread = std::this_thread::get_id();
  driver.m_xOnUpdate = [&](TestDriver&) {
    if (std::this_thread::get_id() == mainThread) onMain = true;
  };
  InputManager manager;
  ASSERT_EQ(manager.Create(&driver, true, 4.0f), c_iResultOk);
  EXPECT_TRUE(manager.IsUpdateThreaded());
  EXPECT_EQ(manager.GetInputUpdateFrequency(), 4.0f);
  Core::Thread::Sleep(40);
  EXPECT_EQ(driver.m_iUpdates, 0);

  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(manager.UpdateDriver(), c_iResultOk);
  Core::Thread::Sleep(200);
  const int samples = driver.m_iUpdates;
  const double elapsed = MillisecondsSince(start);
  EXPECT_FALSE(onMain);
  // Never faster than the period; not far behind it either.
  EXPECT_LE(samples, static_cast<int>(elapsed / 4.0) + 2);
  EXPECT_GE(samples, static_cast<int>(elapsed / 4.0 / 3.0));
  EXPECT_EQ(driver.m_fLastAskedDeltaMs, 4.0f);
  EXPECT_EQ(manager.UpdateDriver(), c_iResultOk);
  EXPECT_FALSE(onMain);
  EXPECT_EQ(manager.Destroy(), c_iResultOk);
  const int after = driver.m_iUpdates;
  Core::Thread::Sleep(20);
  EXPECT_EQ(driver.m_iUpdates, after);
}

TEST(InputSampling, DestroyWhileTheThreadWaitsJoinsIt) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  InputManager manager;
  ASSERT_EQ(manager.Create(&driver, true, 4.0f), c_iResultOk);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(manager.Destroy(), c_iResultOk);
  EXPECT_LT(MillisecondsSince(start), 1000.0);
  EXPECT_EQ(driver.m_iUpdates, 0);
  EXPECT_FALSE(manager.IsUpdateThreaded());
}

// The thread writes its update count into every input of the pad; each
// evaluation must read one sample only, so every action sees the same count.
TEST(InputSampling, EvaluationsNeverMixTwoSamples) {
  TestDriver driver;
  ASSERT_EQ(driver.CreateDefault(), c_iResultOk);
  driver.Plug(0, 4);
  driver.m_xOnUpdate = [](TestDriver& d) {
    Controller& pad = *d.GetController(0);
    const float value = static_cast<float>(d.GetLastUpdateFrame() % 1024u) / 1024.0f;
    for (uint32_t i = 0; i < pad.m_uiInputCount; ++i) pad.m_pCurrentState[i] = value;
  };
  InputManager manager;
  ASSERT_EQ(manager.Create(&driver, true, 0.02f), c_iResultOk);
  constexpr int c_iActions = 8;
  ActionFiltering exact;
  exact.DeadzoneMin = 0.0f;
  for (int a = 0; a < c_iActions; ++a) {
    Action action;
    action.Name = StringId(("SAMPLE_" + std::to_string(a)).c_str());
    action.Type = static_cast<int>(E_ACTIONTYPE_REALPOSITIF);
    manager.AddAction(action);
  }
  manager.AddNewLayer(0);
  manager.BindDevice(0, 0);
  for (int a = 0; a < c_iActions; ++a) {
    ActionBind bind;
    bind.Controller = 0;
    bind.ControllerInputId = static_cast<uint32_t>(a * 20);
    bind.Filtering = exact;
    manager.BindActionTo(a, bind, E_PLAYER_INDEX_1, 0);
  }
  std::set<float> seen;
  int mixed = 0;
  for (int evaluation = 0; evaluation < 10000; ++evaluation) {
    ASSERT_EQ(manager.UpdateDriver(), c_iResultOk);
    const float first = manager.GetActionResult(0, E_PLAYER_INDEX_1, 0)->Value;
    for (int a = 1; a < c_iActions; ++a)
      if (manager.GetActionResult(a, E_PLAYER_INDEX_1, 0)->Value != first) ++mixed;
    seen.insert(first);
    // Let the thread in between evaluations (the lock is not fair).
    std::this_thread::yield();
  }
  EXPECT_EQ(mixed, 0);
  EXPECT_GT(seen.size(), 20u);  // the thread did sample in between
  EXPECT_GT(manager.GetThreadSampleCount(), 10u);
}

namespace {
struct Handler : InputHandler {
  int GetPriority() const override { return 2; }
};
}  // namespace

TEST_F(InputManagerTest, TheUpdateActivatesTheCurrentHandler) {
  Handler handler;
  InputHandler::PushCurrentHandler(&handler);
  EXPECT_FALSE(handler.IsActive());
  EXPECT_EQ(m_oManager.UpdateDriver(), c_iResultOk);
  EXPECT_TRUE(handler.IsActive());
  InputHandler::ClearAll();
}
