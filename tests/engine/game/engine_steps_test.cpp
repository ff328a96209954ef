#include "engine/game/engine_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/game/game_engine.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

std::vector<std::string>& Ran() {
  static std::vector<std::string> s_aRan;
  return s_aRan;
}

int s_iMacroStepRuns = 0;

// A step registered before main through the macro the subsystems use.
QV_ENGINE_STEP(ProbePhotoSdk, "ansel::isAnselAvailable") {
  ++s_iMacroStepRuns;
  return engine.GetMode() == -1 ? c_iResultOk : c_iResultFail;
}

int StepOk(GameEngine&) {
  Ran().push_back("ok");
  return c_iResultOk;
}
int StepFails(GameEngine&) {
  Ran().push_back("fails");
  return 0x10042;
}
int StepFailsOther(GameEngine&) {
  Ran().push_back("fails other");
  return 0x10043;
}

std::vector<std::string> Names(EnginePhase phase) {
  int count = 0;
  const EngineStepSlot* slots = EngineSteps::GetPhase(phase, count);
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i)
    if (slots[i].pName != nullptr) names.emplace_back(slots[i].pName);
  return names;
}

}  // namespace

TEST(EngineSteps, PhasesListTheirStepsInOrder) {
  const std::vector<std::string> core = Names(E_PHASE_CREATE_CORE);
  ASSERT_GE(core.size(), 10u);
  EXPECT_EQ(std::vector<std::string>(core.begin(), core.begin() + 6),
            (std::vector<std::string>{"InputDriverPC::LoadXInput", "initMountVars", "CreateCoreModule",
                                      "InitializeCore", "Mount", "ValueTracker::CreateInstance"}));
  EXPECT_EQ(core.back(), "FrameValueLogger::CreateInstance");
  EXPECT_EQ(Names(E_PHASE_CREATE_ENGINE).front(), "BoundedVolume::CreateOrphanPool");
  EXPECT_EQ(Names(E_PHASE_CREATE_GAME).front(), "CreateGameContext");
  EXPECT_EQ(Names(E_PHASE_DESTROY_GAME).front(), "ReleaseMoviePlayerEffect");
  EXPECT_EQ(Names(E_PHASE_DESTROY_CORE).back(), "DeleteCoreModule");
  EXPECT_STREQ(EngineSteps::GetPhaseName(E_PHASE_DESTROY_ENGINE), "DestroyEngineManagers");

  EXPECT_LT(EngineSteps::IndexOf(E_PHASE_CREATE_CORE, "Mount"),
            EngineSteps::IndexOf(E_PHASE_CREATE_CORE, "LoadSettings"));
  EXPECT_EQ(EngineSteps::IndexOf(E_PHASE_CREATE_CORE, "CreateInput"), -1);
  EXPECT_TRUE(EngineSteps::IsKnown("CreateGameContext"));
  EXPECT_FALSE(EngineSteps::IsKnown("CreateSomethingElse"));
  int count = 0;
  EXPECT_EQ(EngineSteps::GetPhase(E_PHASE_COUNT, count), nullptr);
  EXPECT_EQ(count, 0);
}

TEST(EngineSteps, RegistrationIsByKnownNameAndOnce) {
  // The engine's own steps and the macro's are in place before main.
  EXPECT_NE(EngineSteps::Find("Mount"), nullptr);
  EXPECT_NE(EngineSteps::Find("DeleteCoreModule"), nullptr);
  EXPECT_EQ(EngineSteps::Find("ansel::isAnselAvailable"), &ProbePhotoSdk);
  GameEngine engine;
  EXPECT_EQ(EngineSteps::Find("ansel::isAnselAvailable")(engine), c_iResultOk);
  EXPECT_EQ(s_iMacroStepRuns, 1);

  LogCapture log;
  EXPECT_FALSE(EngineSteps::Register("Mount", &StepOk));
  EXPECT_EQ(EngineSteps::Find("Mount") == &StepOk, false);
  EXPECT_FALSE(EngineSteps::Register("NotAStep", &StepOk));
  EXPECT_FALSE(EngineSteps::Register("CreatePhysics", nullptr));
  EXPECT_EQ(EngineSteps::Replace("NotAStep", &StepOk), nullptr);
  ASSERT_EQ(log.Errors().size(), 4u);
  EXPECT_NE(log.Errors()[0].find("Mount"), std::string::npos);

  // Replacing puts the previous function back when the scope ends.
  const EngineStepFunction mount = EngineSteps::Find("Mount");
  {
    ScopedEngineStep replaced("Mount", &StepFails);
    EXPECT_EQ(EngineSteps::Find("Mount"), &StepFails);
  }
  EXPECT_EQ(EngineSteps::Find("Mount"), mount);
  {
    ScopedEngineStep removed("Mount", nullptr);
    EXPECT_EQ(EngineSteps::Find("Mount"), nullptr);
  }
  EXPECT_EQ(EngineSteps::Find("Mount"), mount);
  EXPECT_EQ(EngineSteps::Find("CreateClothManager"), nullptr);
}

TEST(EngineSteps, ACreationPhaseStopsAtTheFirstTestedFailure) {
  GameEngine engine;
  // Steps 1 to 5 of the engine phase: CreateInput, CreateAnimationManager,
  // CreateScenes, RenderableTextureManager::CreateInstance, LoadQacLogs; then
  // the untested RenderLayer::LoadEffects.
  const int first = EngineSteps::IndexOf(E_PHASE_CREATE_ENGINE, "CreateInput");
  const int untested = EngineSteps::IndexOf(E_PHASE_CREATE_ENGINE, "RenderLayer::LoadEffects");
  ScopedEngineStep input("CreateInput", &StepOk);
  ScopedEngineStep qaclogs("LoadQacLogs", nullptr);
  ScopedEngineStep effects("RenderLayer::LoadEffects", &StepFailsOther);
  ScopedEngineStep world("CreateWorld", &StepOk);
  {
    LogCapture log;
    Ran().clear();
    EXPECT_EQ(EngineSteps::Run(engine, E_PHASE_CREATE_ENGINE, first, untested + 2), c_iResultOk);
    // An untested failure is logged and the walk goes on.
    EXPECT_EQ(Ran(), (std::vector<std::string>{"ok", "fails other", "ok"}));
    const std::string text = log.Take();
    for (const char* skipped : {"CreateAnimationManager skipped", "CreateScenes skipped", "LoadQacLogs skipped"})
      EXPECT_NE(text.find(skipped), std::string::npos) << skipped;
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_EQ(log.Errors()[0], "RenderLayer::LoadEffects failed : 0x10043");
  }
  {
    ScopedEngineStep scenes("CreateScenes", &StepFails);
    Ran().clear();
    EXPECT_EQ(EngineSteps::Run(engine, E_PHASE_CREATE_ENGINE, first, untested + 2), 0x10042);
    EXPECT_EQ(Ran(), (std::vector<std::string>{"ok", "fails"}));
  }
}

TEST(EngineSteps, ADestroyPhaseRunsEveryStepAndReturnsTheFirstFailure) {
  GameEngine engine;
  const int first = EngineSteps::IndexOf(E_PHASE_DESTROY_ENGINE, "GizmoManager::DestroyInstance");
  const int last = EngineSteps::IndexOf(E_PHASE_DESTROY_ENGINE, "ObjectFactory::DestroyInstance") + 1;
  ScopedEngineStep gizmo("GizmoManager::DestroyInstance", &StepFails);
  ScopedEngineStep notifier("EditorNotifier::DestroyInstance", &StepFailsOther);
  ScopedEngineStep factory("ObjectFactory::DestroyInstance", &StepOk);
  LogCapture log;
  Ran().clear();
  EXPECT_EQ(EngineSteps::Run(engine, E_PHASE_DESTROY_ENGINE, first, last), 0x10042);
  EXPECT_EQ(Ran(), (std::vector<std::string>{"fails", "fails other", "ok"}));
  EXPECT_EQ(log.Errors().size(), 2u);
  // The phase's own lines come in their place.
  const std::string text = log.Take();
  EXPECT_LT(text.find("EditorNotifier::DestroyInstance failed"), text.find("DestroyEngineManagers"));
  EXPECT_LT(text.find("DestroyEngineManagers"), text.find("DeleteLoadingScreen skipped"));
}
