#include "engine/gameservices/physics/physics_manager.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "engine/core/tasks/task_scheduler.h"
#include "engine/game/world.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_scene.h"
#include "engine/physics/physics_shape.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::GameServices::PhysicsTest {
namespace {

using Math::Vector3;

constexpr uint32_t c_uiAllTouches =
    Physics::ContactPair::E_TOUCH_FOUND | Physics::ContactPair::E_TOUCH_PERSISTS | Physics::ContactPair::E_TOUCH_LOST;

class PhysicsManagerTest : public PhysicsComponentsFixture {};

// ---- the frame's arithmetic ----------------------------------------------------------------

TEST_F(PhysicsManagerTest, StepCountsAndRemaindersOfTheFixedStep) {
  struct Case {
    float fDt;
    uint32_t uiSteps;
    float fRemainder;
  };
  const float step = PhysicsManager::c_f120HzStep;
  const Case cases[] = {
      {1.0f / 60.0f, 2, 1.0f / 60.0f - 2 * step},
      {1.0f / 50.0f, 2, 1.0f / 50.0f - 2 * step},
      // Clamped to one second, then to eight steps; the rest carries over.
      {2.0f, 8, 1.0f - 8 * step},
  };
  for (const Case& c : cases) {
    Teardown();
    Build(false);
    EXPECT_EQ(Manager().ComputeStepCount(c.fDt), c.uiSteps) << c.fDt;
    Manager().AfterSimulate();
    EXPECT_NEAR(Manager().GetRemainder(), c.fRemainder, 1e-6f) << c.fDt;
  }
  EXPECT_NEAR(1.0f / 60.0f - 2 * step, 0.00000067f, 1e-7f);
  EXPECT_NEAR(1.0f / 50.0f - 2 * step, 0.003334f, 1e-6f);
  EXPECT_NEAR(1.0f - 8 * step, 0.933336f, 1e-5f);
  // The carried 0.93 s plus another long frame is clamped again.
  EXPECT_EQ(Manager().ComputeStepCount(2.0f), 8u);
  EXPECT_EQ(Manager().GetFrameTime(), 1.0f);
}

TEST_F(PhysicsManagerTest, FramesThatCannotBeSimulatedTakeNoStep) {
  for (const float dt : {0.0f, -0.016f, NAN, INFINITY, -INFINITY}) {
    EXPECT_EQ(Manager().ComputeStepCount(dt), 0u) << dt;
    EXPECT_EQ(Manager().GetFrameTime(), 0.0f) << dt;
  }
}

TEST_F(PhysicsManagerTest, CatchUpAddsAStepOnlyWhenTheAverageAsksForIt) {
  const float step = PhysicsManager::c_f120HzStep;
  struct Case {
    float fAverageSteps;
    uint32_t uiSteps;
  };
  for (const Case c : {Case{3.1f, 3}, Case{2.5f, 2}}) {
    Teardown();
    Build(false);
    Manager().SetCatchUp(true);
    for (int i = 0; i < PhysicsManager::c_iFrameHistory - 1; ++i) Manager().ComputeStepCount(c.fAverageSteps * step);
    EXPECT_EQ(Manager().ComputeStepCount(2.8f * step), c.uiSteps) << c.fAverageSteps;
  }
}

TEST_F(PhysicsManagerTest, The100HzStepAppliesFromTheNextFrame) {
  EXPECT_EQ(Manager().ComputeStepCount(0.05f), 6u);
  Manager().Use120HzUpdate(false);
  EXPECT_EQ(Manager().GetFixedStep(), 0.01f);
  Manager().AfterSimulate();
  EXPECT_EQ(Manager().ComputeStepCount(0.05f - Manager().GetRemainder()), 5u);
  EXPECT_EQ(Manager().GetStepLength(), 0.01f);
  Manager().Use120HzUpdate(true);
  EXPECT_EQ(Manager().GetFixedStep(), PhysicsManager::c_f120HzStep);
}

TEST_F(PhysicsManagerTest, AnyFixedStepAppliesFromTheNextFrameAndNonsenseIsRefused) {
  Manager().SetFixedStep(1.0f / 60.0f);
  for (const float bad : {0.0f, -0.01f, NAN, INFINITY}) Manager().SetFixedStep(bad);
  EXPECT_EQ(Manager().GetFixedStep(), 1.0f / 60.0f);
  EXPECT_EQ(Manager().ComputeStepCount(0.05f), 3u);
  EXPECT_EQ(Manager().GetStepLength(), 1.0f / 60.0f);
}

TEST_F(PhysicsManagerTest, RefusedFactorsAndRatiosKeepTheirValue) {
  Manager().SetTimeFactor(0.5f);
  Manager().SetSimulationTimeRatio(2.0f);
  for (const float bad : {-1.0f, NAN, INFINITY}) {
    Manager().SetTimeFactor(bad);
    Manager().SetSimulationTimeRatio(bad);
  }
  EXPECT_EQ(Manager().GetTimeFactor(), 0.5f);
  EXPECT_EQ(Manager().GetSimulationTimeRatio(), 2.0f);
}

// ---- one scene, three modes ----------------------------------------------------------------

enum Mode { E_NON_THREADED, E_THREADED, E_BLOCKING };

struct PlayResult {
  std::vector<std::string> aJournal;
  std::vector<std::vector<uint32_t>> aPoses;
  std::vector<bool> aFrequency2;
  uint64_t uiSimulatedSteps = 0;
  // The recorders in the world's before-step list: labels and owner UIDs.
  std::vector<std::string> aWorldOrder;
  std::vector<uint32_t> aWorldOrderUIDs;
  int iResult = 0;
};

class ModeRun : public PhysicsComponentsFixture {
 public:
  void TestBody() override {}

  // A ground, two crates touching it and each other, and a trigger zone
  // around one of them; `frames` frames of 16 ms. The recorders of the three
  // bodies are in the engine's running world, so its physics passes reach
  // them.
  PlayResult Play(Mode mode, int frames, float factor, float ratio, int failStep = -1) {
    PlayResult run;
    enki::TaskScheduler::CreateInstance();
    enki::TaskScheduler::GetInstance()->Initialize(4, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
    Build(mode == E_THREADED);
    m_pEngine->m_iFailBeforeStep = failStep;
    RigidBody* ground = MakeBox("ground", Vector3(0.0f, 0.0f, -0.5f), Vector3(20.0f, 20.0f, 1.0f), 0, "ground");
    RigidBody* crate = MakeBox("crate", Vector3(0.0f, 0.0f, 0.5f), Vector3(1.0f, 1.0f, 1.0f), 1, "crate");
    RigidBody* top = MakeBox("top", Vector3(0.1f, 0.0f, 1.5f), Vector3(1.0f, 1.0f, 1.0f), 1, "top");
    for (RigidBody* body : {ground, crate, top}) body->GetPhysicActor(0)->SetContactReportFlags(c_uiAllTouches);
    for (RigidBody* body : {crate, top}) body->GetPhysicActor(0)->RequestSleep(false);
    Actor* zone = MakeActor("zone", Vector3(0.0f, 0.0f, 0.0f));
    AddRecorder(zone, "zone");
    Physics::Actor* trigger = MakeTrigger(zone, Vector3(0.0f, 0.0f, 1.0f));
    m_pEngine->SetWorld(&m_oWorld);
    m_oWorld.Start();
    for (RigidBody* body : {ground, crate, top})
      for (const Core::StrongPtr<Component>& component : body->GetOwner()->GetComponents())
        if (component->GetTypeInfo()->GetTypeName() == RecorderComponent::TypeName())
          m_oWorld.RegisterCallbacks(component.Get());
    // The manage pass applies the registrations.
    EXPECT_EQ(m_oWorld.OnManage(m_pContext), 0);
    Manager().SetTimeFactor(factor);
    Manager().SetSimulationTimeRatio(ratio);
    for (int f = 0; f < frames; ++f) {
      Journal().push_back("frame " + std::to_string(f));
      if (mode == E_BLOCKING) {
        m_pClock->Frame(16);
        const int result = Manager().SimulateByConstantStep();
        if (result != 0) {
          run.iResult = result;
          break;
        }
        Manager().DispatchGameplayEvents();
        Manager().UpdateSceneGraphFromPhysic(false);
      } else {
        const int result = Frame(16);
        if (result != 0) {
          run.iResult = result;
          break;
        }
      }
    }
    for (RigidBody* body : {ground, crate, top}) {
      run.aPoses.push_back(PoseBits(body->GetPhysicActor(0)->GetWorldMatrixDirectly()));
      run.aPoses.push_back(PoseBits(body->GetOwner()->GetWorldMatrix()));
    }
    run.aJournal = Journal();
    run.aFrequency2 = m_pEngine->m_aOnFrequency2;
    run.uiSimulatedSteps = Manager().GetSimulatedStepCount();
    for (Component* component : m_oWorld.GetCallbackList(Component::E_CALLBACK_BEFORE_PHYSICS_STEP)) {
      run.aWorldOrder.push_back(static_cast<RecorderComponent*>(component)->m_sLabel);
      run.aWorldOrderUIDs.push_back(component->GetOwner()->GetUID());
    }
    Physics::PhysicsFactory::DestroyActor(trigger);
    Teardown();
    enki::TaskScheduler::DestroyInstance();
    return run;
  }

  Physics::Actor* MakeTrigger(Actor* owner, const Vector3& position) {
    Physics::ShapeDesc shape;
    shape.m_uiKind = Physics::Shape::E_BOX;
    shape.m_vBoxSize = Vector3(3.0f, 3.0f, 3.0f);
    shape.m_uiFlags = Physics::Shape::E_TRIGGER | Physics::Shape::E_SCENE_QUERY;
    Physics::ActorDesc desc;
    desc.m_pScene = Manager().GetScene();
    desc.m_xGlobalPose = Math::Matrix44(Math::Matrix34(position.x, position.y, position.z));
    desc.m_aShapeDescs.push_back(&shape);
    desc.m_pUserData = owner;
    Physics::Actor* actor = Physics::PhysicsFactory::CreateActor(desc);
    if (actor != nullptr) actor->SetUserData(owner);
    return actor;
  }

  Game::World m_oWorld;
};

// One fixture at a time: each installs its own file system.
PlayResult PlayMode(Mode mode, int frames, float factor, float ratio, int failStep = -1) {
  ModeRun fixture;
  return fixture.Play(mode, frames, factor, ratio, failStep);
}

size_t IndexOf(const std::vector<std::string>& journal, const std::string& entry, size_t from = 0) {
  for (size_t i = from; i < journal.size(); ++i)
    if (journal[i] == entry) return i;
  return std::string::npos;
}

TEST(PhysicsManagerModes, TheOrderOfAFrame) {
  ModeRun fixture;
  const PlayResult run = fixture.Play(E_NON_THREADED, 2, 1.0f, 1.0f);
  const std::vector<std::string>& j = run.aJournal;
  ASSERT_EQ(run.iResult, 0);
  // 16 ms: the first frame takes one step, the second two (0.016 + 0.0077).
  const size_t before0 = IndexOf(j, "app-before 0");
  const size_t after0 = IndexOf(j, "app-after", before0);
  ASSERT_NE(before0, std::string::npos);
  ASSERT_NE(after0, std::string::npos);
  // The world's pass comes before the application's event on both sides of
  // the step, its components in the world's order (one priority and class:
  // by owner UID).
  ASSERT_EQ(run.aWorldOrder.size(), 3u);
  EXPECT_TRUE(std::is_sorted(run.aWorldOrderUIDs.begin(), run.aWorldOrderUIDs.end()));
  std::vector<std::string> worldBefore, worldAfter;
  for (const std::string& label : run.aWorldOrder) {
    worldBefore.push_back("world-before " + label);
    worldAfter.push_back("world-after " + label);
  }
  ASSERT_GE(before0, 3u);
  ASSERT_GE(after0, 3u);
  EXPECT_EQ(j[before0 - 4], "frame 0");
  EXPECT_EQ(std::vector<std::string>(j.begin() + long(before0) - 3, j.begin() + long(before0)), worldBefore);
  EXPECT_EQ(std::vector<std::string>(j.begin() + long(after0) - 3, j.begin() + long(after0)), worldAfter);
  const size_t worldAfter0 = after0 - 3;
  // The step's contacts between the two hooks: side A's components, then
  // side B's, each pair seen from both sides.
  const size_t crateA = IndexOf(j, "physics crate ground A");
  const size_t groundB = IndexOf(j, "physics ground crate B");
  const size_t groundA = IndexOf(j, "physics ground crate A");
  const size_t crateB = IndexOf(j, "physics crate ground B");
  ASSERT_TRUE((crateA != std::string::npos && groundB != std::string::npos) ||
              (groundA != std::string::npos && crateB != std::string::npos));
  if (crateA != std::string::npos) {
    EXPECT_LT(before0, crateA);
    EXPECT_EQ(groundB, crateA + 1);
    EXPECT_LT(groundB, worldAfter0);
  } else {
    EXPECT_LT(before0, groundA);
    EXPECT_EQ(crateB, groundA + 1);
    EXPECT_LT(crateB, worldAfter0);
  }
  // Every step of the run has both passes around its events.
  size_t appBefores = 0, appAfters = 0;
  for (size_t i = 0; i < j.size(); ++i) {
    if (j[i].rfind("app-before", 0) == 0) {
      ++appBefores;
      ASSERT_GE(i, 3u);
      EXPECT_EQ(std::vector<std::string>(j.begin() + long(i) - 3, j.begin() + long(i)), worldBefore) << i;
    }
    if (j[i] == "app-after") {
      ++appAfters;
      EXPECT_EQ(std::vector<std::string>(j.begin() + long(i) - 3, j.begin() + long(i)), worldAfter) << i;
    }
  }
  EXPECT_EQ(appBefores, 3u);
  EXPECT_EQ(appAfters, 3u);
  EXPECT_EQ(run.uiSimulatedSteps, 3u);
  // Once the frame's steps are done: gameplay contacts, then triggers.
  const size_t frame1 = IndexOf(j, "frame 1");
  size_t lastAfter = 0;
  for (size_t i = 0; i < frame1; ++i)
    if (j[i] == "app-after") lastAfter = i;
  size_t firstGameplay = std::string::npos, lastGameplay = 0, firstTrigger = std::string::npos;
  for (size_t i = 0; i < frame1; ++i) {
    if (j[i].rfind("gameplay ", 0) == 0) {
      firstGameplay = std::min(firstGameplay, i);
      lastGameplay = i;
    }
    if (j[i].rfind("trigger-gameplay ", 0) == 0) firstTrigger = std::min(firstTrigger, i);
  }
  ASSERT_NE(firstGameplay, std::string::npos);
  ASSERT_NE(firstTrigger, std::string::npos);
  EXPECT_LT(lastAfter, firstGameplay);
  EXPECT_LT(lastGameplay, firstTrigger);
  EXPECT_NE(IndexOf(j, "trigger-gameplay zone crate 2"), std::string::npos);
  EXPECT_NE(IndexOf(j, "trigger-physics zone crate 2"), std::string::npos);
  EXPECT_LT(IndexOf(j, "trigger-physics zone crate 2"), firstTrigger);
}

TEST(PhysicsManagerModes, ThreeModesGiveTheSameSequenceAndPoses) {
  for (const float factor : {1.0f, 0.5f}) {
    const float ratio = factor == 1.0f ? 1.0f : 1.5f;
    const PlayResult nonThreaded = PlayMode(E_NON_THREADED, 12, factor, ratio);
    const PlayResult threaded = PlayMode(E_THREADED, 12, factor, ratio);
    const PlayResult blocking = PlayMode(E_BLOCKING, 12, factor, ratio);
    EXPECT_EQ(nonThreaded.aJournal, threaded.aJournal) << factor;
    EXPECT_EQ(nonThreaded.aJournal, blocking.aJournal) << factor;
    EXPECT_EQ(nonThreaded.aPoses, threaded.aPoses) << factor;
    EXPECT_EQ(nonThreaded.aPoses, blocking.aPoses) << factor;
    EXPECT_NE(std::find(nonThreaded.aJournal.begin(), nonThreaded.aJournal.end(), "world-after top"),
              nonThreaded.aJournal.end());
    EXPECT_GT(nonThreaded.uiSimulatedSteps, 0u) << factor;
    EXPECT_EQ(nonThreaded.uiSimulatedSteps, threaded.uiSimulatedSteps) << factor;
    EXPECT_EQ(nonThreaded.uiSimulatedSteps, blocking.uiSimulatedSteps) << factor;
  }
}

TEST(PhysicsManagerModes, TheTimeFactorScalesTheNonThreadedSteps) {
  const PlayResult full = PlayMode(E_NON_THREADED, 6, 1.0f, 1.0f);
  const PlayResult half = PlayMode(E_NON_THREADED, 6, 0.5f, 1.0f);
  // The crates fall less far in slowed time.
  EXPECT_NE(full.aPoses[2], half.aPoses[2]);
}

uint64_t Hash(const PlayResult& run) {
  uint64_t hash = 1469598103934665603ull;
  auto mix = [&hash](uint64_t value) {
    hash ^= value;
    hash *= 1099511628211ull;
  };
  for (const std::string& line : run.aJournal)
    for (char c : line) mix(uint8_t(c));
  for (const auto& pose : run.aPoses)
    for (uint32_t bits : pose) mix(bits);
  return hash;
}

TEST(PhysicsManagerModes, TwoProcessesOfTheThreadedRunAgree) {
  int channel[2];
  ASSERT_EQ(pipe(channel), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    close(channel[0]);
    ModeRun fixture;
    const uint64_t hash = Hash(fixture.Play(E_THREADED, 10, 1.0f, 1.0f));
    const ssize_t written = write(channel[1], &hash, sizeof(hash));
    _exit(written == sizeof(hash) ? 0 : 1);
  }
  close(channel[1]);
  ModeRun fixture;
  const uint64_t mine = Hash(fixture.Play(E_THREADED, 10, 1.0f, 1.0f));
  uint64_t theirs = 0;
  EXPECT_EQ(read(channel[0], &theirs, sizeof(theirs)), ssize_t(sizeof(theirs)));
  close(channel[0]);
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(mine, theirs);
}

TEST(PhysicsManagerModes, AHookErrorStopsTheFrameInEveryMode) {
  for (const Mode mode : {E_NON_THREADED, E_THREADED, E_BLOCKING}) {
    LogCapture log;
    ModeRun fixture;
    // 16 ms frames: steps 0 (frame 0), 1 and 2 (frame 1): the second fails.
    const PlayResult run = fixture.Play(mode, 3, 1.0f, 1.0f, 1);
    EXPECT_EQ(run.iResult, 0x10042) << mode;
    size_t befores = 0, afters = 0;
    for (const std::string& line : run.aJournal) {
      befores += line.rfind("app-before", 0) == 0;
      afters += line == "app-after";
    }
    EXPECT_EQ(befores, 2u) << mode;
    EXPECT_EQ(afters, 1u) << mode;
    if (mode != E_BLOCKING) {
      EXPECT_NE(log.Take().find("A physics step hook failed (0x10042)"), std::string::npos) << mode;
    }
  }
}

TEST(PhysicsManagerModes, TheStepCounterRunsAcrossFrames) {
  ModeRun fixture;
  const PlayResult run = fixture.Play(E_NON_THREADED, 6, 1.0f, 1.0f);
  ASSERT_GE(run.aFrequency2.size(), 6u);
  for (size_t i = 0; i < run.aFrequency2.size(); ++i) EXPECT_EQ(run.aFrequency2[i], i % 2 == 0) << i;
}

// ---- misuse and the frame's edges ----------------------------------------------------------

TEST_F(PhysicsManagerTest, AWaitWithoutStartAndASecondStartAreIgnored) {
  LogCapture log;
  EXPECT_EQ(Manager().WaitSimulateByConstantStep(), 0);
  EXPECT_NE(log.Take().find("Waiting for a physics frame that was not started: ignored"), std::string::npos);
  m_pClock->Frame(16);
  Manager().StartSimulateByConstantStep();
  Manager().StartSimulateByConstantStep();
  EXPECT_NE(log.Take().find("The physics frame was started twice before its wait"), std::string::npos);
  EXPECT_EQ(m_pEngine->m_iBeforeSteps, 1);
  EXPECT_EQ(Manager().WaitSimulateByConstantStep(), 0);
  EXPECT_EQ(Manager().GetStepCount(), 1u);
  EXPECT_EQ(Journal(), (std::vector<std::string>{"app-before 0", "app-after"}));
}

TEST_F(PhysicsManagerTest, TimeFactorZeroInThreadedModeStepsNothing) {
  Teardown();
  enki::TaskScheduler::CreateInstance();
  enki::TaskScheduler::GetInstance()->Initialize(3, 0xFFFFFFFFu, 0xFFFFFFFFu, 0, 0);
  Build(true);
  RigidBody* crate = MakeBox("crate", Vector3(0.0f, 0.0f, 5.0f), Vector3(1.0f, 1.0f, 1.0f), 1, "crate");
  crate->GetPhysicActor(0)->RequestSleep(false);
  const Math::Matrix34 before = crate->GetPhysicActor(0)->GetWorldMatrixDirectly();
  Manager().SetTimeFactor(0.0f);
  crate->GetOwner()->GetNode()->EnableFlag(Graphics::E_GRAPHNODE_FLAG_DIRTY_PHYSICS);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(16), 0);
  EXPECT_EQ(m_pEngine->m_iBeforeSteps, 0);
  EXPECT_EQ(crate->GetPhysicActor(0)->GetWorldMatrixDirectly(), before);
  EXPECT_TRUE(crate->GetOwner()->GetNode()->GetFlag(Graphics::E_GRAPHNODE_FLAG_DIRTY_PHYSICS));
  Teardown();
  enki::TaskScheduler::DestroyInstance();
}

TEST_F(PhysicsManagerTest, ScriptPauseAndLoadingStopTheFrame) {
  m_pContext->SetScriptPause(true);
  EXPECT_EQ(Frame(16), 0);
  EXPECT_EQ(m_pEngine->m_iBeforeSteps, 0);
  m_pContext->SetScriptPause(false);
  m_pEngine->SetMainState(Game::GameEngine::E_STATE_LOADING);
  EXPECT_EQ(Frame(16), 0);
  EXPECT_EQ(m_pEngine->m_iBeforeSteps, 0);
  Manager().SetSimulateWhileLoading(true);
  EXPECT_EQ(Frame(16), 0);
  EXPECT_EQ(m_pEngine->m_iBeforeSteps, 1);
}

TEST_F(PhysicsManagerTest, DestroyGoesOnPastTheReadersErrorAndReturnsIt) {
  PhysicsManager* manager = PhysicsManager::GetInstance();
  ASSERT_EQ(Physics::PhysicsReader::DestroyInstance(), 0);
  ASSERT_EQ(ObjectFactory::DestroyInstance(), 0);
  EXPECT_EQ(PhysicsManager::DestroyInstance(), 0x10000);
  // The instance stays (its Destroy failed), but its scene is gone.
  EXPECT_EQ(PhysicsManager::GetInstance(), manager);
  EXPECT_EQ(manager->GetScene(), nullptr);
  EXPECT_EQ(manager->GetEngine(), nullptr);
  EXPECT_EQ(PhysicsManager::DestroyInstance(), 0);
}

TEST_F(PhysicsManagerTest, TheSingletonIsMadeOnce) {
  EXPECT_EQ(PhysicsManager::CreateInstance(PhysicsManagerDesc()), 0x10000);
  PhysicsManager* manager = PhysicsManager::GetInstance();
  EXPECT_EQ(PhysicsManager::ReplaceInstance(manager), 0);
  EXPECT_TRUE(Manager().IsEnabled());
  Manager().Disable();
  EXPECT_FALSE(Manager().IsEnabled());
  Manager().Enable();
  Manager().SetGravity(Vector3(0.0f, 0.0f, -3.0f));
  EXPECT_EQ(Manager().GetScene()->GetGravity(), Vector3(0.0f, 0.0f, -3.0f));
}

TEST_F(PhysicsManagerTest, StartingAndStoppingTheSimulationIsRemembered) {
  EXPECT_FALSE(Manager().IsPhysicalSimulationStarted());
  EXPECT_EQ(Manager().StartPhysicalSimulation(), 0);
  EXPECT_TRUE(Manager().IsPhysicalSimulationStarted());
  EXPECT_EQ(Manager().StartPhysicalSimulation(), 0);
  EXPECT_EQ(Manager().TogglePhysicalSimulation(), 0);
  EXPECT_FALSE(Manager().IsPhysicalSimulationStarted());
}

TEST_F(PhysicsManagerTest, AHookThatDestroysComponentsOrActorsIsNotCalledBack) {
  RigidBody* ground = MakeBox("ground", Vector3(0.0f, 0.0f, -0.5f), Vector3(20.0f, 20.0f, 1.0f), 0, "ground");
  RigidBody* crate = MakeBox("crate", Vector3(0.0f, 0.0f, 0.6f), Vector3(1.0f, 1.0f, 1.0f), 1, "crate");
  RigidBody* other = MakeBox("other", Vector3(5.0f, 0.0f, 0.6f), Vector3(1.0f, 1.0f, 1.0f), 1, "other");
  for (RigidBody* body : {ground, crate, other}) {
    body->GetPhysicActor(0)->SetContactReportFlags(c_uiAllTouches);
    body->GetPhysicActor(0)->RequestSleep(false);
  }
  // On the crate, the first recorder removes the second one; the other
  // crate's recorder destroys its whole actor.
  Actor* crateActor = crate->GetOwner();
  RecorderComponent* first = nullptr;
  for (const Core::StrongPtr<Component>& component : crateActor->GetComponents())
    if (auto* recorder = dynamic_cast<RecorderComponent*>(component.Get())) first = recorder;
  RecorderComponent* second = AddRecorder(crateActor, "second");
  first->m_fnOnPhysics = [this, second, crateActor] {
    if (second->GetComponentState() != Component::E_STATE_REMOVED) Factory().RemoveComponent(crateActor, second);
  };
  Actor* otherActor = other->GetOwner();
  for (const Core::StrongPtr<Component>& component : otherActor->GetComponents()) {
    if (auto* recorder = dynamic_cast<RecorderComponent*>(component.Get())) {
      recorder->m_fnOnGameplay = [this, otherActor] {
        static bool s_bDone = false;
        if (!s_bDone) {
          s_bDone = true;
          Factory().DestroyActor(otherActor, true);
        }
      };
    }
  }
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(16), 0);
  for (const std::string& line : Journal()) EXPECT_EQ(line.find("physics second"), std::string::npos) << line;
  size_t otherGameplay = 0;
  for (const std::string& line : Journal()) otherGameplay += line.rfind("gameplay other", 0) == 0;
  EXPECT_EQ(otherGameplay, 0u);
}

TEST_F(PhysicsManagerTest, ATriggerWithoutGameActorMakesNoEvent) {
  Physics::ShapeDesc shape;
  shape.m_uiKind = Physics::Shape::E_BOX;
  shape.m_vBoxSize = Vector3(4.0f, 4.0f, 4.0f);
  shape.m_uiFlags = Physics::Shape::E_TRIGGER | Physics::Shape::E_SCENE_QUERY;
  Physics::ActorDesc desc;
  desc.m_pScene = Manager().GetScene();
  desc.m_aShapeDescs.push_back(&shape);
  Physics::Actor* trigger = Physics::PhysicsFactory::CreateActor(desc);
  ASSERT_NE(trigger, nullptr);
  RigidBody* crate = MakeBox("crate", Vector3(0.0f, 0.0f, 0.0f), Vector3(1.0f, 1.0f, 1.0f), 1, "crate");
  crate->GetPhysicActor(0)->RequestSleep(false);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(Frame(16), 0);
  for (const std::string& line : Journal()) EXPECT_EQ(line.find("trigger"), std::string::npos) << line;
  Physics::PhysicsFactory::DestroyActor(trigger);
}

TEST_F(PhysicsManagerTest, WriteBackSkipsRemovedActorsAndWritesParentsFirst) {
  RigidBody* crate = MakeBox("crate", Vector3(0.0f, 0.0f, 3.0f), Vector3(1.0f, 1.0f, 1.0f), 1);
  RigidBody* gone = MakeBox("gone", Vector3(3.0f, 0.0f, 3.0f), Vector3(1.0f, 1.0f, 1.0f), 1);
  for (RigidBody* body : {crate, gone}) body->GetPhysicActor(0)->RequestSleep(false);
  m_pClock->Frame(16);
  Manager().StartSimulateByConstantStep();
  // A body removed between the step and the wait is not written back.
  const Math::Matrix34 goneBefore = gone->GetOwner()->GetWorldMatrix();
  gone->DestroyPhysicActor();
  EXPECT_EQ(Manager().WaitSimulateByConstantStep(), 0);
  EXPECT_EQ(gone->GetOwner()->GetWorldMatrix(), goneBefore);
  EXPECT_LT(crate->GetOwner()->GetWorldPos().z, 3.0f);
  EXPECT_TRUE(Manager().GetScene()->GetModifiedActors().empty());
}

// ---- origin shift ----------------------------------------------------------------------------

TEST_F(PhysicsManagerTest, AfterAnOriginShiftARestingBoxStaysAtRest) {
  RigidBody* ground = MakeBox("ground", Vector3(0.0f, 0.0f, -0.5f), Vector3(40.0f, 40.0f, 1.0f), 0);
  RigidBody* crate = MakeBox("crate", Vector3(0.0f, 0.0f, 0.5f), Vector3(1.0f, 1.0f, 1.0f), 1);
  Physics::Actor* body = crate->GetPhysicActor(0);
  body->RequestSleep(false);
  for (int i = 0; i < 120; ++i) ASSERT_EQ(Frame(16), 0);
  const Math::Matrix34 groundBefore = ground->GetPhysicActor(0)->GetWorldMatrixDirectly();
  const Math::Matrix34 crateBefore = body->GetWorldMatrixDirectly();
  const Vector3 shift(-500.0f, 0.0f, 0.0f);
  Manager().ShiftOrigin(shift);
  // The scene graph moves with it, as the engine's world shift does.
  for (RigidBody* owner : {ground, crate}) owner->GetOwner()->GetNode()->ShiftOrigin(shift);
  // Every pose moved by exactly the shift (the world's origin moves to it).
  for (const auto& [actor, before] : {std::pair{ground->GetPhysicActor(0), groundBefore}, {body, crateBefore}}) {
    const Math::Matrix34 after = actor->GetWorldMatrixDirectly();
    const Vector3 moved = before.GetTranslation() - shift;
    EXPECT_EQ(after.GetTranslation(), moved);
    for (int column = 0; column < 3; ++column) EXPECT_EQ(after.GetColumn(column), before.GetColumn(column));
  }
  const Math::Matrix34 shifted = body->GetWorldMatrixDirectly();
  for (int i = 0; i < 60; ++i) ASSERT_EQ(Frame(16), 0);
  const Math::Matrix34 later = body->GetWorldMatrixDirectly();
  EXPECT_TRUE(later.Equals(shifted, 1e-4f));
  EXPECT_LT(body->GetLinearVelocity().Length(), 1e-3f);
}

}  // namespace
}  // namespace Arvenne::GameServices::PhysicsTest
