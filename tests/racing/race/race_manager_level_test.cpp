// The race manager in a running engine, over a small level written by the
// test: a crate that falls, three cars and a race. The test's manager does
// what the game's does: in the loaded hook it makes the level's race the
// current race and lists the level's unfrozen cars, each entrant index its
// place in the list. Then the framework's hooks: the props recorded at
// load, the AI switch of the editor's configurations and test launches, the
// restart that stops the props and puts them back, and the unload.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "racing/controls/controller.h"
#include "racing/race/race.h"
#include "racing/race/race_manager.h"
#include "racing/vehicle/vehicle.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/racing/race/list_race_manager.h"
#include "tests/racing/racing_engine.h"

namespace Arvenne::Racing::Test {
namespace {

using GameServices::Actor;
using GameServices::ObjectFactory;

constexpr const char* c_pLevel = "DATA:/LEVELS/RACEMANAGER/RACEMANAGER.QLM";

std::string Car(const char* uid, const char* name, float x, const char* control) {
  return std::string("      <ACTOR uid=\"") + uid + "\" name=\"" + name + "\">\n        <Position value=\"" +
         std::to_string(x) +
         ";0;0.5\"/>\n"
         "        <components>\n"
         "          <c class=\"Arvenne::GameServices::RigidBody\"><props><prop name=\"Type\" value=\"Dynamic\"/>"
         "</props></c>\n"
         "          <c class=\"Arvenne::GameServices::BoxCollider\"><props><prop name=\"Size\" value=\"1.6;4;1\"/>"
         "</props></c>\n"
         "          <c class=\"Tz5Vehicle\"><props><prop name=\"Control\" value=\"" +
         control +
         "\"/></props></c>\n"
         "          <c class=\"Tz5VehicleRaceStats\"/>\n"
         "          <c class=\"Tz5VirtualController\"/>\n"
         "        </components>\n"
         "      </ACTOR>\n";
}

std::string LevelText() {
  return std::string(
             "<levelinfo>\n"
             "  <LevelChunkType value=\"Main\"/>\n"
             "  <actors>\n"
             "    <FOLDER uid=\"100\" name=\"Layer_World\">\n"
             "      <ACTOR uid=\"101\" name=\"Physics\">\n"
             "        <components><c class=\"Arvenne::GameServices::PhysicsSettings\"><props>"
             "<prop name=\"Gravity\" value=\"0;0;-9.81\"/></props></c></components>\n"
             "      </ACTOR>\n"
             "      <ACTOR uid=\"102\" name=\"Ground\" static=\"1\">\n"
             "        <Position value=\"0;0;-0.5\"/>\n"
             "        <components>\n"
             "          <c class=\"Arvenne::GameServices::RigidBody\"><props><prop name=\"Type\" value=\"Static\"/>"
             "</props></c>\n"
             "          <c class=\"Arvenne::GameServices::BoxCollider\"><props><prop name=\"Size\" value=\"200;200;1\"/>"
             "</props></c>\n"
             "        </components>\n"
             "      </ACTOR>\n"
             "      <ACTOR uid=\"103\" name=\"Crate\">\n"
             "        <Position value=\"30;30;5\"/>\n"
             "        <components>\n"
             "          <c class=\"Arvenne::GameServices::RigidBody\"><props><prop name=\"Type\" value=\"Dynamic\"/>"
             "<prop name=\"StartSleep\" value=\"0\"/></props></c>\n"
             "          <c class=\"Arvenne::GameServices::BoxCollider\"><props><prop name=\"Size\" value=\"1;1;1\"/>"
             "</props></c>\n"
             "        </components>\n"
             "      </ACTOR>\n"
             "      <ACTOR uid=\"104\" name=\"TrackManager\">\n"
             "        <components><c class=\"Tz5TrackManager\"/></components>\n"
             "      </ACTOR>\n"
             "      <ACTOR uid=\"105\" name=\"Race\">\n"
             "        <components><c class=\"Tz5Race\"/></components>\n"
             "      </ACTOR>\n"
             "    </FOLDER>\n"
             "    <FOLDER uid=\"200\" name=\"Layer_Cars\">\n") +
         Car("201", "Car0", -10.0f, "Human") + Car("202", "Car1", 0.0f, "Human") + Car("203", "Car2", 10.0f, "AI") +
         "    </FOLDER>\n"
         "  </actors>\n"
         "</levelinfo>\n";
}

// The game's part, as the test plays it.
class LevelRaceManager : public ListRaceManager {
 public:
  int OnLoaded(Game::GameContext* context, Game::LevelChunk* chunk) override {
    if (IsMainChunk(chunk) && chunk != nullptr) {
      Actor* raceActor = ObjectFactory::GetInstance()->GetActorByName(String("Race"));
      Tz5Race* race = raceActor != nullptr ? raceActor->GetComponent<Tz5Race>() : nullptr;
      if (race != nullptr) race->SetConfigAI(m_bConfigAI);
      Tz5Race::SetCurrentRace(race);
      for (Actor* actor : chunk->GetActors()) {
        Tz5Vehicle* vehicle = actor != nullptr && !actor->IsFrozen() ? actor->GetComponent<Tz5Vehicle>() : nullptr;
        if (vehicle == nullptr) continue;
        vehicle->SetEntrantIndex(GetVehicleCount());
        vehicle->SetIdentifier(GetVehicleCount());
        AddVehicle(vehicle);
      }
    }
    return Tz5RaceManager::OnLoaded(context, chunk);
  }
  bool m_bConfigAI = false;
};

// The game's engine, which answers the game states the framework asks for.
class GameStateEngine : public RacingEngine {
 public:
  void EnterGameState(int state) override { m_aStates.push_back(state); }
  std::vector<int> m_aStates;
};

class RaceManagerLevelTest : public EngineFixture::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    EngineFixture::WriteFile(m_oRoot / "COMMON/LEVELS/RACEMANAGER/RACEMANAGER.QLM", LevelText());
    // Headless frames of 5 ms.
    AddSettings("Engine.Device.MaxFPS = 200\n");
    m_xManager = QV_NEW(Memory::OT_UnitTest) LevelRaceManager();
  }
  void TearDown() override {
    if (m_bStarted) m_oEngine.Destroy();
    m_xManager = nullptr;
    EngineTest::TearDown();
  }

  // Starts the engine in that launch mode with the manager on its object
  // stack, and loads the level.
  void StartAndLoad(const char* launchMode) {
    Game::LaunchMode mode;
    ASSERT_TRUE(mode.SetValue(launchMode));
    m_oEngine.SetLaunchMode(mode);
    ASSERT_EQ(Start(m_oEngine), 0);
    m_bStarted = true;
    Game::BaseObject::Desc desc(StringId("RaceManager"), Game::E_STACK_LEVEL_GAME);
    ASSERT_EQ(m_xManager->Create(&m_oEngine, &desc), 0);
    auto* levels = GameServices::LevelManager::GetEngineInstance();
    ASSERT_NE(levels, nullptr);
    ASSERT_EQ(levels->SetNextLevel(String(c_pLevel)), 0);
    for (int frame = 0; frame < 3000; ++frame) {
      ASSERT_EQ(Frame(), 0);
      const GameServices::Level* level = levels->GetCurrentLevel();
      if (!levels->HasNextLevel() && level != nullptr && !level->IsLoading() &&
          level->GetSubState() == Game::LevelChunk::E_STATE_READY)
        return;
    }
    FAIL() << "the level did not load";
  }
  int Frame() { return m_oEngine.GetGameContext()->RenderOneFrame(); }
  static Actor* Find(const char* name) { return ObjectFactory::GetInstance()->GetActorByName(String(name)); }
  static Tz5Vehicle* Vehicle(const char* name) { return Find(name)->GetComponent<Tz5Vehicle>(); }

  GameStateEngine m_oEngine;
  Core::StrongPtr<LevelRaceManager> m_xManager;
  bool m_bStarted = false;
};

// Loaded: the budget, the race and the cars in entrant order; the crate is
// the only dynamic prop (the cars are not props). A plain launch leaves the
// controls as the level set them.
TEST_F(RaceManagerLevelTest, TheLoadedLevelGivesTheRaceTheCarsAndTheProps) {
  StartAndLoad("None");
  if (HasFatalFailure()) return;
  EXPECT_EQ(m_xManager->GetMaxVehicleCount(), 50);
  ASSERT_NE(m_xManager->GetRace(), nullptr);
  EXPECT_EQ(m_xManager->GetRace(), Tz5Race::GetCurrentRace());
  ASSERT_EQ(m_xManager->GetVehicleCount(), 3);
  const char* names[] = {"Car0", "Car1", "Car2"};
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(m_xManager->GetVehicle(k), Vehicle(names[k])) << k;
    EXPECT_EQ(m_xManager->GetVehicle(k)->GetEntrantIndex(), k);
  }
  ASSERT_EQ(m_xManager->GetRecordedActors().size(), 1);
  EXPECT_EQ(m_xManager->GetRecordedActors()[0].m_xActor.Get(), Find("Crate"));
  EXPECT_EQ(Vehicle("Car0")->GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(Vehicle("Car1")->GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_FALSE(Vehicle("Car0")->IsInRace());
}

// The editor's AI configuration: only a human first car becomes AI-driven.
TEST_F(RaceManagerLevelTest, ConfigIAHandsOnlyTheFirstCarToTheAI) {
  m_xManager->m_bConfigAI = true;
  StartAndLoad("None");
  if (HasFatalFailure()) return;
  Tz5Vehicle* first = Vehicle("Car0");
  EXPECT_EQ(first->GetControl(), Tz5Vehicle::E_CONTROL_AI);
  EXPECT_TRUE(first->IsInRace());
  ASSERT_NE(first->GetVirtualController(), nullptr);
  EXPECT_TRUE(first->GetVirtualController()->IsEnabled());
  EXPECT_EQ(Vehicle("Car1")->GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_FALSE(Vehicle("Car1")->IsInRace());
  EXPECT_EQ(Vehicle("Car2")->GetControl(), Tz5Vehicle::E_CONTROL_AI);
  EXPECT_FALSE(Vehicle("Car2")->IsInRace());
  // Under the AI configuration every car counts as human-driven.
  EXPECT_TRUE(Vehicle("Car2")->IsHumanDriven());
}

// A race test launch: every car becomes AI-driven, whatever its control.
TEST_F(RaceManagerLevelTest, InARaceTestEveryCarBecomesAI) {
  StartAndLoad("RaceTest");
  if (HasFatalFailure()) return;
  for (Tz5Vehicle* vehicle : m_xManager->GetVehicles()) {
    EXPECT_EQ(vehicle->GetControl(), Tz5Vehicle::E_CONTROL_AI) << vehicle->GetOwner()->GetName().c_str();
    EXPECT_TRUE(vehicle->IsInRace());
    EXPECT_TRUE(vehicle->GetVirtualController()->IsEnabled());
  }
}

// A restart restarts the race, asks the game's engine for its state 4 and
// stops the crate at once; the third frame's post-manage pass puts it back
// where the level placed it and starts it again.
TEST_F(RaceManagerLevelTest, ARestartPutsTheFallenCrateBackOnTheThirdFrame) {
  StartAndLoad("None");
  if (HasFatalFailure()) return;
  Actor* crate = Find("Crate");
  for (int frame = 0; frame < 40; ++frame) ASSERT_EQ(Frame(), 0);
  ASSERT_LT(crate->GetPos().z, 4.9f) << "the crate falls";

  const int restarts = m_xManager->GetRace()->GetRestartCount();
  EXPECT_EQ(m_xManager->RestartRace(), 0);
  EXPECT_EQ(m_xManager->GetRace()->GetRestartCount(), restarts + 1);
  EXPECT_EQ(m_oEngine.m_aStates, std::vector<int>{4});
  EXPECT_TRUE(m_xManager->IsRestartPending());
  EXPECT_FALSE(crate->IsStarted());
  ASSERT_EQ(Frame(), 0);
  EXPECT_FALSE(m_xManager->IsRestartPending());
  ASSERT_EQ(Frame(), 0);
  EXPECT_FALSE(crate->IsStarted());
  ASSERT_EQ(Frame(), 0);
  EXPECT_TRUE(crate->IsStarted());
  // Back at its place, where the rest of the frame let it fall a step.
  EXPECT_NEAR(crate->GetPos().z, 5.0f, 0.01f);
  EXPECT_NEAR(crate->GetPos().x, 30.0f, 1e-4f);
}

// The level's unload sends the race to its base state and empties
// everything; the manager stays for the next level.
TEST_F(RaceManagerLevelTest, TheUnloadEmptiesTheManager) {
  StartAndLoad("None");
  if (HasFatalFailure()) return;
  auto* levels = GameServices::LevelManager::GetEngineInstance();
  ASSERT_EQ(levels->QuitCurrentLevel(), 0);
  EXPECT_EQ(m_xManager->GetVehicleCount(), 0);
  EXPECT_EQ(m_xManager->GetRace(), nullptr);
  EXPECT_EQ(Tz5Race::GetCurrentRace(), nullptr);
  EXPECT_TRUE(m_xManager->GetRecordedActors().empty());
  EXPECT_EQ(Tz5RaceManager::GetInstance(), m_xManager.Get());
}

}  // namespace
}  // namespace Arvenne::Racing::Test
