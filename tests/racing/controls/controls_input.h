// Race actions over a test input driver: a pad in slot 0 (axes from input 0,
// buttons from 16), the keyboard in slot 14; every race action the
// controllers and filters read exists, unbound until a test binds it.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/result.h"
#include "engine/input/input_manager.h"
#include "tests/engine/input/input_test_driver.h"

namespace Arvenne::Racing::Testing {

constexpr uint32_t c_uiPad = 0;
constexpr uint32_t c_uiKeyboard = 14;
// Pad inputs of the default table: 0-5 axes, 16 on buttons.
constexpr uint32_t c_uiFirstPadButton = 16;

class ControlsInput {
 public:
  static constexpr const char* c_apActions[] = {
      "ACTION_RACE_ACCELERATE",    "ACTION_RACE_BRAKE",         "ACTION_RACE_LEAN_LEFT",
      "ACTION_RACE_LEAN_RIGHT",    "ACTION_RACE_CLUTCH",        "ACTION_RACE_HAND_BRAKE",
      "ACTION_RACE_TUCK_IN",       "ACTION_RACE_TUCK_OUT",      "ACTION_RACE_GEAR_SHIFT_UP",
      "ACTION_RACE_GEAR_SHIFT_DOWN", "ACTION_RACE_GEAR_SHIFT_R", "ACTION_RACE_GEAR_SHIFT_1",
      "ACTION_RACE_GEAR_SHIFT_2",  "ACTION_RACE_GEAR_SHIFT_3",  "ACTION_RACE_GEAR_SHIFT_4",
      "ACTION_RACE_GEAR_SHIFT_5",  "ACTION_RACE_GEAR_SHIFT_6",  "ACTION_RACE_GEAR_SHIFT_7",
  };

  void Create() {
    ASSERT_EQ(m_oDriver.CreateDefault(), c_iResultOk);
    m_oDriver.Plug(c_uiPad, 4, 0x028E045E, 0, "Pad");
    m_oDriver.Plug(c_uiKeyboard, 1, 0, 0, "Keyboard");
    ASSERT_EQ(m_oManager.Create(&m_oDriver, false, -1.0f), c_iResultOk);
    for (const char* name : c_apActions) {
      Input::Action action;
      action.Name = StringId(name);
      action.Type = static_cast<int>(Input::E_ACTIONTYPE_REALPOSITIF);
      m_oManager.AddAction(action);
    }
    for (uint8_t player = 0; player < Input::c_iPlayerCount; ++player) ASSERT_EQ(m_oManager.AddNewLayer(player), 0);
  }

  // Binds the action for a player (0-3) to a device input, with no dead zone
  // so that held values read unchanged.
  void Bind(const char* action, uint32_t controller, uint32_t input, uint8_t player, float sensitivity = 0.0f) {
    Input::ActionBind bind;
    bind.Controller = controller;
    bind.ControllerInputId = input;
    bind.Filtering.DeadzoneMin = 0.0f;
    bind.Filtering.DeadzoneMax = 1.0f;
    bind.Filtering.Sensitivity = sensitivity;
    m_oManager.BindDevice(player, controller);
    m_oManager.BindActionTo(StringId(action), bind, static_cast<Input::PlayerIndex>(player), 0);
  }
  void Hold(uint32_t controller, uint32_t input, float value) { m_oDriver.Hold(controller, input, value); }
  // Samples and evaluates once.
  void Step(float dt = 1.0f / 60.0f) {
    m_oDriver.Update(dt * 1000.0f);
    m_oManager.UpdateActions(dt);
  }

  Input::Testing::TestDriver m_oDriver;
  Input::InputManager m_oManager;
};

}  // namespace Arvenne::Racing::Testing
