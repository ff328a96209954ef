// The frame loop: the order of a frame's steps, failures, the fixed step and
// its determinism, debug time control, the long-frame log and the
// application pause.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/hash.h"
#include "engine/core/result.h"
#include "engine/devtools/deferred_callback.h"
#include "engine/game/async_loader.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_state_manager.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/engine/game/fake_level_manager.h"
#include "tests/support/log_capture.h"

// The sanitizer runtime tells installed hooks of every allocation (its
// header ships with clang only).
#if defined(__SANITIZE_ADDRESS__)
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
#define ARVENNE_COUNT_ALLOCATIONS 1
#endif

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

// A base object of the engine's stack that integrates a position with the
// game delta, counts its hooks and may fail or sleep on request.
class Mover : public BaseObject {
 public:
  static Mover* Attach(GameEngine& engine, const char* name) {
    auto* mover = new Mover();
    const Desc desc(StringId(name, StringId::ST_Copy), E_STACK_LEVEL_GAME);
    mover->Create(&engine, &desc);
    return mover;
  }
  int OnManage(GameContext* context) override {
    ++m_iManages;
    m_dPosition += m_dVelocity * double(context->GetLastDeltaTime());
    m_dRealTime += double(context->GetUnmodifiedTime());
    if (m_iManages == m_iSleepAt) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return m_iManages == m_iFailAt ? 0x10077 : 0;
  }
  int OnPostUpdate(GameContext*) override {
    ++m_iPostUpdates;
    return 0;
  }

  int m_iManages = 0, m_iPostUpdates = 0, m_iSleepAt = -1, m_iFailAt = -1;
  double m_dPosition = 0.0, m_dVelocity = 10.0, m_dRealTime = 0.0;
};

std::vector<int> s_aSteps;
void RecordStep(int step, void*) { s_aSteps.push_back(step); }

// A clock whose time the test moves by hand; sleeping moves it too.
struct ManualTime {
  uint32_t m_uiMs = 100;
  uint32_t m_uiStepPerRead = 0;  // what a spinning wait sees
  Core::ClockSource Source() {
    return {this,
            [](void* c) {
              auto* t = static_cast<ManualTime*>(c);
              const uint32_t now = t->m_uiMs;
              t->m_uiMs += t->m_uiStepPerRead;
              return now;
            },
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

// A context on a manual clock and an engine that was never started.
class ManualContext {
 public:
  ManualContext() {
    m_oClock.Create();
    Core::SetClock(&m_oClock);
    GameContext::Desc desc;
    desc.pGameEngine = &m_oEngine;
    m_oContext.Create(&desc);
    Core::SetClock(nullptr);
  }
  // One frame that took `ms` milliseconds of work before it.
  int Frame(uint32_t ms) {
    m_xTime.m_uiMs += ms;
    return m_oContext.RenderOneFrame();
  }
  ManualTime m_xTime;
  Core::ClockSource m_xSource = m_xTime.Source();
  Core::Clock m_oClock{m_xSource};
  GameEngine m_oEngine;
  GameContext m_oContext;
};

using FrameTest = EngineFixture::EngineTest;

}  // namespace

TEST_F(FrameTest, AFrameRunsItsStepsInOrderSkippingAbsentManagers) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  ASSERT_NE(context, nullptr);
  Mover* mover = Mover::Attach(engine, "Mover");
  s_aSteps.clear();
  context->SetFrameStepObserver(&RecordStep, nullptr);
  ASSERT_EQ(context->RenderOneFrame(), c_iResultOk);
  const std::vector<int> expected = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 14, 16, 18, 20, 27, 28, 29, 31};
  EXPECT_EQ(s_aSteps, expected);
  EXPECT_EQ(mover->m_iManages, 1);
  EXPECT_EQ(mover->m_iPostUpdates, 1);
  context->SetFrameStepObserver(nullptr, nullptr);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(FrameTest, AFailingStepEndsTheFrameAndTheLoopAndRunStillQuitsTheLevel) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  FakeLevelManager levels;
  levels.StartLoad("DATA:/LEVELS/RALLY/STAGE01.QLM");
  engine.SetLevelManager(&levels);
  Mover* mover = Mover::Attach(engine, "Mover");
  mover->m_iFailAt = 3;
  s_aSteps.clear();
  context->SetFrameStepObserver(&RecordStep, nullptr);
  context->Run();
  EXPECT_EQ(mover->m_iManages, 3);
  EXPECT_EQ(mover->m_iPostUpdates, 2);  // the failing frame ends in its managers' step
  // The last frame stopped at its managers: no post-update, no flip.
  ASSERT_GE(s_aSteps.size(), 2u);
  EXPECT_EQ(s_aSteps.back(), GameContext::E_FRAME_MANAGERS);
  EXPECT_TRUE(context->IsExiting());
  EXPECT_EQ(levels.m_iQuits, 1);
  EXPECT_EQ(engine.GetMainState(), GameEngine::E_STATE_LOADING);
  engine.SetLevelManager(nullptr);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(FrameTest, AFailingLevelUpdateOrDeferredCallbackEndsTheFrame) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  Mover* mover = Mover::Attach(engine, "Mover");
  FakeLevelManager levels;
  engine.SetLevelManager(&levels);
  levels.m_iUpdateResult = 0x10066;
  s_aSteps.clear();
  context->SetFrameStepObserver(&RecordStep, nullptr);
  EXPECT_EQ(context->RenderOneFrame(), 0x10066);
  EXPECT_EQ(s_aSteps.back(), GameContext::E_FRAME_LOADING);
  EXPECT_EQ(mover->m_iManages, 0);
  levels.m_iUpdateResult = c_iResultOk;

  struct Failing : CallbackBase {
    int Call() override { return 0x10055; }
  };
  DeferredCallback::GetInstance()->Add(Core::StrongPtr<CallbackBase>(new Failing()));
  s_aSteps.clear();
  EXPECT_EQ(context->RenderOneFrame(), 0x10055);
  EXPECT_EQ(s_aSteps.back(), GameContext::E_FRAME_DEFERRED_CALLBACKS);
  context->SetFrameStepObserver(nullptr, nullptr);
  engine.SetLevelManager(nullptr);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(FrameTest, AHeadlessFrameLastsExactlyOneStepWithoutWaiting) {
  AddSettings("Engine.Device.MaxFPS = 60\n");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  EXPECT_TRUE(context->IsFixedStep());
  EXPECT_EQ(context->GetFixedStepMilliseconds(), 17u);
  Mover* mover = Mover::Attach(engine, "Mover");
  mover->m_iSleepAt = 5;
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 100; ++i) {
    ASSERT_EQ(context->RenderOneFrame(), c_iResultOk);
    ASSERT_FLOAT_EQ(context->GetLastDeltaTime(), 0.017f) << i;
  }
  // 100 capped frames at 60 per second would take 1.7 s; the fixed step
  // neither sleeps nor spins (the one 50 ms sleep is the test's own).
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(1200));
  EXPECT_NEAR(mover->m_dPosition, 100 * 0.017 * 10.0, 1e-6);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

namespace {

// One run in a process of its own: N frames of a started engine with a
// moving object, time factor changes and a state stack; returns the state
// hash through a pipe.
uint64_t HashOfRun(int frames, int sleepFrame, const std::function<int(GameEngine&)>& start) {
  int pipes[2];
  if (pipe(pipes) != 0) return 0;
  const pid_t child = fork();
  if (child == 0) {
    close(pipes[0]);
    uint64_t hash = 0;
    {
      GameEngine engine;
      FakeLevelManager levels;
      if (start(engine) == c_iResultOk) {
        GameContext* context = engine.GetGameContext();
        // The run counts from the end of a level load.
        engine.SetLevelManager(&levels);
        levels.StartLoad("DATA:/LEVELS/RALLY/STAGE01.QLM");
        for (int i = 0; i < 3 && context->RenderOneFrame() == c_iResultOk; ++i) {
        }
        levels.EndLoad();
        Mover* mover = nullptr;
        if (context->RenderOneFrame() == c_iResultOk && engine.GetMainState() == GameEngine::E_STATE_READY) {
          mover = Mover::Attach(engine, "Mover");
          mover->m_iSleepAt = sleepFrame;
        }
        struct Screen : GameState {
          int GetStateID() const override { return 1; }
        } title, options;
        GameStateManager states;
        states.SetTransitionSpeed(3.0f);
        states.PushState(&title);
        for (int i = 0; mover != nullptr && i < frames && context->RenderOneFrame() == c_iResultOk; ++i) {
          if (i == 40) context->PushTimeFactor(0.5f);
          if (i == 90) states.PushState(&options);
          if (i == 120) context->PopTimeFactor();
          states.Update(context);
        }
        if (mover != nullptr && mover->m_iManages == frames) {
          const double values[] = {mover->m_dPosition, mover->m_dRealTime, double(title.GetTransition()),
                                   double(options.GetTransition()), double(options.GetTimeOnTop())};
          hash = Core::FNVHashData64(values, uint32_t(sizeof values), 0);
        }
        engine.SetLevelManager(nullptr);
      }
      engine.Destroy();
    }
    [[maybe_unused]] const ssize_t written = write(pipes[1], &hash, sizeof hash);
    _exit(0);
  }
  close(pipes[1]);
  uint64_t hash = 0;
  if (read(pipes[0], &hash, sizeof hash) != ssize_t(sizeof hash)) hash = 0;
  close(pipes[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return hash;
}

}  // namespace

TEST_F(FrameTest, TwoHeadlessRunsGiveTheSameStateEvenWhenAFrameSleeps) {
  const auto start = [this](GameEngine& engine) { return Start(engine); };
  const uint64_t first = HashOfRun(200, -1, start);
  const uint64_t second = HashOfRun(200, 37, start);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(first, second);
}

TEST(FrameTimeTest, DebugTimeControlTable) {
  ManualContext m;
  GameContext& context = m.m_oContext;
  context.SetFixedStepMode(GameContext::E_FIXED_STEP_ON);  // 5 ms frames
  struct Step {
    const char* pName;
    void (*fnAct)(GameContext&);
    float fDebugFactor;  // after the frame
  };
  const Step steps[] = {
      {"a normal frame", [](GameContext&) {}, 1.0f},
      {"switch pause freezes", [](GameContext& c) { c.RequestSwitchPause(); }, 0.0f},
      {"the pause holds", [](GameContext&) {}, 0.0f},
      {"advance one frame runs at 1", [](GameContext& c) { c.RequestAdvanceOneFrame(); }, 1.0f},
      {"then the pause is back", [](GameContext&) {}, 0.0f},
      {"switch pause again resumes", [](GameContext& c) { c.RequestSwitchPause(); }, 1.0f},
      {"half speed is a quarter", [](GameContext&) { GameContext::RequestHalfSpeed(); }, 0.25f},
      {"and stays", [](GameContext&) {}, 0.25f},
      {"a pause from a quarter", [](GameContext& c) { c.RequestSwitchPause(); }, 0.0f},
  };
  for (const Step& step : steps) {
    step.fnAct(context);
    ASSERT_EQ(m.Frame(1), c_iResultOk) << step.pName;
    EXPECT_EQ(context.GetDebugTimeFactor(), step.fDebugFactor) << step.pName;
    EXPECT_FLOAT_EQ(context.GetLastDeltaTime(), 0.005f * step.fDebugFactor) << step.pName;
    EXPECT_FLOAT_EQ(context.GetUnmodifiedTime(), 0.005f * step.fDebugFactor) << step.pName;
  }
  EXPECT_FALSE(context.IsSwitchPauseRequested());
  EXPECT_FALSE(context.IsAdvanceOneFrameRequested());
}

TEST(FrameTimeTest, ALongFrameIsLoggedOnce) {
  ManualContext m;
  LogCapture log;
  ASSERT_EQ(m.Frame(10), c_iResultOk);
  ASSERT_EQ(m.Frame(1500), c_iResultOk);
  ASSERT_EQ(m.Frame(10), c_iResultOk);
  ASSERT_EQ(m.Frame(1000), c_iResultOk);  // exactly one second is not over it
  const std::string text = log.Take();
  const size_t first = text.find("Frame time is : 1.500000");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("Frame time is", first + 1), std::string::npos);
}

TEST(FrameTimeTest, MeasuredFramesHoldTheCapAndClampToTheFloor) {
  ManualContext m;
  GameContext& context = m.m_oContext;
  context.SetFixedStepMode(GameContext::E_FIXED_STEP_OFF);
  context.SetMaxFPS(100.0f);
  context.SetMinFPS(20.0f);
  m.m_xTime.m_uiStepPerRead = 1;
  ASSERT_EQ(m.Frame(0), c_iResultOk);  // the clock's first frame starts the measure
  ASSERT_EQ(m.Frame(3), c_iResultOk);
  // Held to the cap by the clock: the first whole millisecond past it.
  EXPECT_GE(context.GetLastDeltaTime(), 0.010f);
  EXPECT_LE(context.GetLastDeltaTime(), 0.0115f);
  ASSERT_EQ(m.Frame(400), c_iResultOk);
  EXPECT_FLOAT_EQ(context.GetLastDeltaTime(), 0.050f);  // clamped to the floor
}

TEST(FrameTimeTest, APausedApplicationStopsLoadingButNotTheManagers) {
  ManualContext m;
  FakeLevelManager levels;
  m.m_oEngine.SetLevelManager(&levels);
  Mover* mover = new Mover();
  const BaseObject::Desc root(StringId("Root", StringId::ST_Copy), E_STACK_LEVEL_CORE);
  ASSERT_EQ(m.m_oEngine.BaseObject::Create(nullptr, &root), c_iResultOk);
  const BaseObject::Desc desc(StringId("Mover", StringId::ST_Copy), E_STACK_LEVEL_GAME);
  ASSERT_EQ(mover->Create(&m.m_oEngine, &desc), c_iResultOk);
  ASSERT_EQ(m.Frame(5), c_iResultOk);
  EXPECT_EQ(levels.m_iUpdates, 1);
  m.m_oEngine.PauseApplication(true);
  for (int i = 0; i < 3; ++i) ASSERT_EQ(m.Frame(5), c_iResultOk);
  EXPECT_EQ(levels.m_iUpdates, 1);
  EXPECT_EQ(mover->m_iManages, 4);
  m.m_oEngine.PauseApplication(false);
  ASSERT_EQ(m.Frame(5), c_iResultOk);
  EXPECT_EQ(levels.m_iUpdates, 2);
  m.m_oEngine.SetLevelManager(nullptr);
}

TEST_F(FrameTest, FramesDriveTheAssetLoaderUnlessTheApplicationIsPaused) {
  EngineFixture::WriteFile(m_oRoot / "COMMON/LEVELDATA/TABLE.LUA", "return { Laps = 3 }\n");
  EngineFixture::WriteFile(m_oRoot / "COMMON/LEVELDATA/NOTES.TXT", "notes\n");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  Array<Core::VirtualPath> files;
  files.push_back(Core::VirtualPath("DATA:/LEVELDATA/TABLE.LUA"));
  files.push_back(Core::VirtualPath("DATA:/LEVELDATA/NOTES.TXT"));
  QacLogID batch = AsyncLoader::LoadQacLog(files, E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  ASSERT_TRUE(batch.IsValid());
  // The loader's threads read the files, but only the main thread's update
  // finishes a batch: a paused application leaves it unfinished.
  engine.PauseApplication(true);
  for (int i = 0; i < 20; ++i) {
    ASSERT_EQ(context->RenderOneFrame(), c_iResultOk);
    AsyncLoader::WaitForWork(5);
  }
  EXPECT_FALSE(AsyncLoader::HasQaclogFinished(batch));
  engine.PauseApplication(false);
  int frames = 0;
  while (!AsyncLoader::HasQaclogFinished(batch) && frames < 2000) {
    ASSERT_EQ(context->RenderOneFrame(), c_iResultOk);
    ++frames;
    AsyncLoader::WaitForWork(5);
  }
  EXPECT_EQ(AsyncLoader::GetQacLogState(batch), QacLogInfos::LOADED);
  AsyncLoader::ReleaseQacLog(batch);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

#if defined(ARVENNE_COUNT_ALLOCATIONS)
namespace {
std::atomic<bool> s_bCounting{false};
std::atomic<int> s_iAllocations{0};
void CountAllocation(const volatile void*, size_t) {
  if (s_bCounting.load(std::memory_order_relaxed)) s_iAllocations.fetch_add(1, std::memory_order_relaxed);
}
void IgnoreFree(const volatile void*) {}
}  // namespace
#endif

TEST_F(FrameTest, AnEmptyFrameAllocatesNothing) {
#if defined(ARVENNE_COUNT_ALLOCATIONS)
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  GameContext* context = engine.GetGameContext();
  for (int i = 0; i < 100; ++i) Mover::Attach(engine, ("Object" + std::to_string(i)).c_str());
  for (int i = 0; i < 10; ++i) ASSERT_EQ(context->RenderOneFrame(), c_iResultOk);  // first frames settle
  __sanitizer_install_malloc_and_free_hooks(&CountAllocation, &IgnoreFree);
  s_bCounting = true;
  for (int i = 0; i < 50; ++i) ASSERT_EQ(context->RenderOneFrame(), c_iResultOk);
  s_bCounting = false;
  EXPECT_EQ(s_iAllocations.load(), 0);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
#else
  GTEST_SKIP() << "allocations are counted in the sanitizer build";
#endif
}
