// The race stage of data/ run headless at the fixed step: a straight stage
// along +Y (start 60 m, lap 1500 m, end 200 m) over the vehicle level's
// ground, with two checkpoints, a race of one lap with its race track and
// starting grid, an end line at the lap's end and the sample race car, whose
// physics values the physics editor reads from its DYN file (made here as the
// game makes it at start-up).
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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
#include "drivers/input/input_driver_null.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_manager.h"
#include "engine/physics/physics_actor.h"
#include "racing/controls/input_filter.h"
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
    if (m_pSdk != nullptr) m_pSdk->SetController(nullptr);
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
      Frame();
      if (HasFatalFailure()) return;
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

  // ---- the driver ----
  // The car's player (2 until players register) reads the race actions from
  // the pad that the drive script plugs into slot 0; the car's steering goes
  // through a default input filter and the car's driving aids.
  void BindRacePad() {
    m_pInput = Input::InputManager::GetInstance();
    m_pDriver = dynamic_cast<Input::InputDriverNull*>(Input::InputDriver::GetInstance());
    ASSERT_NE(m_pInput, nullptr);
    ASSERT_NE(m_pDriver, nullptr) << "the headless engine reads the null input driver";
    ASSERT_EQ(m_pVehicle->GetLocalPlayerIndex(), c_uiPlayer);
    if (m_pInput->GetPlayerLayersCount(c_uiPlayer) == 0) m_pInput->AddNewLayer(c_uiPlayer);
    m_pInput->BindDevice(c_uiPlayer, c_uiPadSlot);
    Bind("ACTION_RACE_ACCELERATE", c_uiRightTrigger, false);
    Bind("ACTION_RACE_BRAKE", c_uiLeftTrigger, false);
    Bind("ACTION_RACE_LEAN_LEFT", c_uiStickX, true);
    Bind("ACTION_RACE_LEAN_RIGHT", c_uiStickX, false);
    m_pSdk->SetController(&m_oFilter);
  }
  void Bind(const char* name, uint32_t control, bool invert) {
    if (m_pInput->FindAction(StringId(name)) < 0) {
      Input::Action action;
      action.Name = StringId(name);
      action.Type = static_cast<int>(Input::E_ACTIONTYPE_REALPOSITIF);
      m_pInput->AddAction(action);
    }
    Input::ActionBind bind;
    bind.Controller = c_uiPadSlot;
    bind.ControllerInputId = control;
    bind.Filtering.Invert = invert ? 1 : 0;
    bind.Filtering.DeadzoneMin = 0.0f;
    m_pInput->BindActionTo(StringId(name), bind, static_cast<Input::PlayerIndex>(c_uiPlayer),
                           m_pInput->GetMasterLayerId(c_uiPlayer));
  }
  // The drive from the next frame on.
  void StartDriveScript() {
    ASSERT_EQ(m_pDriver->LoadScript(Core::VirtualPath("COMMON:/INPUT/RACESTAGE.TXT")), 0);
  }

  static GameServices::Actor* Find(const char* name) {
    return GameServices::ObjectFactory::GetInstance()->GetActorByName(String(name));
  }
  template <class T>
  static T* FindComponent(const char* actor) {
    GameServices::Actor* found = Find(actor);
    return found != nullptr ? found->GetComponent<T>() : nullptr;
  }

  // One frame; the frames are counted from the engine's creation (the
  // count is the frame's own while it runs).
  void Frame() {
    ++m_iFrame;
    ASSERT_EQ(m_pContext->RenderOneFrame(), 0);
    OnFrame();
  }
  // After each frame.
  virtual void OnFrame() {}
  int FramesFor(float seconds) const {
    return static_cast<int>(std::lround(seconds * 1000.0f / static_cast<float>(m_pContext->GetFixedStepMilliseconds())));
  }
  float FrameTime() const { return static_cast<float>(m_pContext->GetFixedStepMilliseconds()) / 1000.0f; }

  Physics::Actor* Chassis() const { return m_pBody->GetPhysicActor(0); }
  Math::Vector3 Position() const { return Chassis()->GetWorldPositionDirectly(); }

  static constexpr uint8_t c_uiPlayer = 2;
  static constexpr uint32_t c_uiPadSlot = 0;
  static constexpr uint32_t c_uiStickX = 0;
  static constexpr uint32_t c_uiLeftTrigger = 4;
  static constexpr uint32_t c_uiRightTrigger = 5;

  Racing::Test::RacingEngine m_oEngine;
  Tz5InputFilter m_oFilter;
  Input::InputManager* m_pInput = nullptr;
  Input::InputDriverNull* m_pDriver = nullptr;
  Tz5VehiclePhysicEditor m_oEditor;
  Game::GameContext* m_pContext = nullptr;
  GameServices::Actor* m_pCar = nullptr;
  Tz5Vehicle* m_pVehicle = nullptr;
  TZ5VehicleSDK* m_pSdk = nullptr;
  GameServices::RigidBody* m_pBody = nullptr;
  int m_iFrame = 0;
};

}  // namespace Arvenne::Racing::Testing
