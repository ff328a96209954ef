// A level of the sample data run headless at the fixed step by the racing
// engine, with the physics editor that reads the cars' DYN files (made here
// as the game makes it at start-up), and the car the test drives: found by
// name once the level is ready, with its vehicle, dynamics and body. The
// test drives it through the race actions, bound to a pad of the null input
// driver that the headless engine reads.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "drivers/input/input_driver_null.h"
#include "engine/core/string.h"
#include "engine/game/game_context.h"
#include "engine/game/level_manager.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/input/input_driver.h"
#include "engine/input/input_manager.h"
#include "engine/physics/physics_actor.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/racing/racing_engine.h"

namespace Arvenne::Racing::Testing {

class RacingLevelFixture : public EngineFixture::EngineTest {
 protected:
  // The pad's slot and its controls: triggers for the pedals, the left
  // stick's X axis for both steering actions (one of them inverted).
  static constexpr uint32_t c_uiPadSlot = 0;
  static constexpr uint32_t c_uiStickX = 0;
  static constexpr uint32_t c_uiLeftTrigger = 4;
  static constexpr uint32_t c_uiRightTrigger = 5;

  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_EQ(Racing::Test::StartOverData(m_oEngine, m_oEditor, ARVENNE_DATA_DIR), 0);
    m_pContext = m_oEngine.GetGameContext();
    ASSERT_NE(m_pContext, nullptr);
    ASSERT_TRUE(m_pContext->IsFixedStep());
  }

  void TearDown() override {
    m_oEngine.Destroy();
    EngineTest::TearDown();
  }

  // One frame.
  virtual void Frame() { ASSERT_EQ(m_pContext->RenderOneFrame(), 0); }

  // Frames until the level at `path` is ready; then finds the car named
  // `car` and its components.
  void WaitForLevel(const char* path, const char* car) {
    auto* manager = GameServices::LevelManager::GetEngineInstance();
    ASSERT_NE(manager, nullptr);
    ASSERT_EQ(manager->SetNextLevel(String(path)), 0);
    bool loaded = false;
    for (int frame = 0; frame < 3000 && !loaded; ++frame) {
      Frame();
      if (HasFatalFailure()) return;
      loaded = Racing::Test::IsLevelReady(*manager);
    }
    ASSERT_TRUE(loaded) << path << " did not load";
    m_pCar = Find(car);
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

  // ---- driving ----
  // The input manager, and the null driver whose script plugs the pads.
  void FindInput() {
    m_pInput = Input::InputManager::GetInstance();
    m_pDriver = dynamic_cast<Input::InputDriverNull*>(Input::InputDriver::GetInstance());
    ASSERT_NE(m_pInput, nullptr);
    ASSERT_NE(m_pDriver, nullptr) << "the headless engine reads the null input driver";
  }
  // Binds the action `name` (made when missing, a positive real value) to a
  // control of the pad in slot `pad`, on the master layer of `player`.
  void BindAction(const char* name, uint32_t pad, uint32_t control, bool invert, uint8_t player) {
    if (m_pInput->FindAction(StringId(name)) < 0) {
      Input::Action action;
      action.Name = StringId(name);
      action.Type = static_cast<int>(Input::E_ACTIONTYPE_REALPOSITIF);
      m_pInput->AddAction(action);
    }
    Input::ActionBind bind;
    bind.Controller = pad;
    bind.ControllerInputId = control;
    bind.Filtering.Invert = invert ? 1 : 0;
    bind.Filtering.DeadzoneMin = 0.0f;
    m_pInput->BindActionTo(StringId(name), bind, static_cast<Input::PlayerIndex>(player),
                           m_pInput->GetMasterLayerId(player));
  }

  // Whole fixed steps for that much game time.
  int FramesFor(float seconds) const {
    return static_cast<int>(std::lround(seconds * 1000.0f / static_cast<float>(m_pContext->GetFixedStepMilliseconds())));
  }
  float FrameTime() const { return static_cast<float>(m_pContext->GetFixedStepMilliseconds()) / 1000.0f; }

  // ---- the car ----
  Physics::Actor* Chassis() const { return m_pBody->GetPhysicActor(0); }
  Math::Vector3 Position() const { return Chassis()->GetWorldPositionDirectly(); }

  Racing::Test::RacingEngine m_oEngine;
  Tz5VehiclePhysicEditor m_oEditor;
  Game::GameContext* m_pContext = nullptr;
  Input::InputManager* m_pInput = nullptr;
  Input::InputDriverNull* m_pDriver = nullptr;
  GameServices::Actor* m_pCar = nullptr;
  Tz5Vehicle* m_pVehicle = nullptr;
  TZ5VehicleSDK* m_pSdk = nullptr;
  GameServices::RigidBody* m_pBody = nullptr;
};

}  // namespace Arvenne::Racing::Testing
