// The race stage of data/ run headless at the fixed step: a straight stage
// along +Y (start 60 m, lap 1500 m, end 200 m) over the vehicle level's
// ground, with two checkpoints, a race of one lap with its race track and
// starting grid, an end line at the lap's end and the sample race car, whose
// physics values the physics editor reads from its DYN file (made here as the
// game makes it at start-up).
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "engine/filesystem/host_path.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/game_enums.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/physics/physics_actor.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/racing/track/racing_engine.h"

namespace Arvenne::Racing::Testing {

class RaceStageFixture : public EngineFixture::EngineTest {
 public:
  static constexpr const char* c_pLevel = "DATA:/LEVELS/RACESTAGE/RACESTAGE.QLM";
  static constexpr const char* c_pBinaryLevel = "DATA:/LEVELS/RACESTAGEB/RACESTAGEB.QLM";

 protected:
  // The stage: the parts' lengths, where the lap begins and the
  // checkpoints' distances along it.
  static constexpr float c_fStartLength = 60.0f;
  static constexpr float c_fLapLength = 1500.0f;
  static constexpr float c_fEndLength = 200.0f;
  static constexpr float c_fStageY = -900.0f;
  static constexpr float c_fLapY = c_fStageY + c_fStartLength;
  static constexpr float c_fLapEndY = c_fLapY + c_fLapLength;
  static constexpr float c_afCheckpoints[2] = {500.0f, 1000.0f};
  static constexpr float c_fStartPositionY = -880.0f;

  void SetUp() override {
    EngineTest::SetUp();
    m_oEditor.AddVehicleKind(StringId("Arvenne::GameServices::RigidBody"), String("Body"));
    m_oEditor.AddVehicleKind(StringId("TZ5VehicleSDK"), String("Body"));
    m_oEditor.AddWheelKind(StringId("Tz5PhysicWheel"));
    m_oEditor.AddWheelKind(StringId("Tz5TyreGrip"));
    const String root = Core::HostPath::FromPosix(ARVENNE_DATA_DIR).AsString();
    Game::GameEngine::CoreInitDesc core;
    core.pDefaultDevice = &root;
    ASSERT_EQ(m_oEngine.Create(core, Game::GameEngine::EngineInitDesc()), 0);
    m_pContext = m_oEngine.GetGameContext();
    ASSERT_NE(m_pContext, nullptr);
    ASSERT_TRUE(m_pContext->IsFixedStep());
  }

  void TearDown() override {
    m_oEngine.Destroy();
    EngineTest::TearDown();
  }

  void SetLaunchMode(const char* name) {
    Game::LaunchMode mode;
    ASSERT_TRUE(mode.SetValue(name)) << name;
    m_oEngine.SetLaunchMode(mode);
  }

  // Frames until the level is ready; finds the race car.
  void LoadLevel(const char* path = c_pLevel) {
    auto* manager = GameServices::LevelManager::GetEngineInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->SetNextLevel(String(path)), 0);
    bool loaded = false;
    for (int frame = 0; frame < 3000 && !loaded; ++frame) {
      ASSERT_EQ(m_pContext->RenderOneFrame(), 0);
      const GameServices::Level* level = manager->GetCurrentLevel();
      loaded = !manager->HasNextLevel() && level != nullptr && !level->IsLoading() &&
               level->GetSubState() == Game::LevelChunk::E_STATE_READY;
    }
    ASSERT_TRUE(loaded) << path << " did not load";
    m_pCar = Find("RaceCar");
    ASSERT_NE(m_pCar, nullptr);
    m_pVehicle = m_pCar->GetComponent<Tz5Vehicle>();
    m_pSdk = m_pCar->GetComponent<TZ5VehicleSDK>();
    m_pBody = m_pCar->GetComponent<GameServices::RigidBody>();
    ASSERT_NE(m_pVehicle, nullptr);
    ASSERT_NE(m_pSdk, nullptr);
    ASSERT_NE(m_pBody, nullptr);
    ASSERT_NE(m_pSdk->GetDrive(), nullptr) << "the car has no drive";
  }

  static GameServices::Actor* Find(const char* name) {
    return GameServices::ObjectFactory::GetInstance()->GetActorByName(String(name));
  }
  template <class T>
  static T* FindComponent(const char* actor) {
    GameServices::Actor* found = Find(actor);
    return found != nullptr ? found->GetComponent<T>() : nullptr;
  }

  void Frame() { ASSERT_EQ(m_pContext->RenderOneFrame(), 0); }
  int FramesFor(float seconds) const {
    return static_cast<int>(std::lround(seconds * 1000.0f / static_cast<float>(m_pContext->GetFixedStepMilliseconds())));
  }
  float FrameTime() const { return static_cast<float>(m_pContext->GetFixedStepMilliseconds()) / 1000.0f; }

  Physics::Actor* Chassis() const { return m_pBody->GetPhysicActor(0); }
  Math::Vector3 Position() const { return Chassis()->GetWorldPositionDirectly(); }

  Racing::Test::RacingEngine m_oEngine;
  Tz5VehiclePhysicEditor m_oEditor;
  Game::GameContext* m_pContext = nullptr;
  GameServices::Actor* m_pCar = nullptr;
  Tz5Vehicle* m_pVehicle = nullptr;
  TZ5VehicleSDK* m_pSdk = nullptr;
  GameServices::RigidBody* m_pBody = nullptr;
};

}  // namespace Arvenne::Racing::Testing
