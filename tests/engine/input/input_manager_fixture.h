// A manager over a test driver holding a pad (slot 0), a wheel (slot 1), the
// mouse (13) and the keyboard (14); every update samples the driver and
// evaluates with a given time step.
#pragma once

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "engine/core/result.h"
#include "engine/input/input_manager.h"
#include "tests/engine/input/input_test_driver.h"

namespace Arvenne::Input::Testing {

constexpr uint32_t c_uiPad = 0;
constexpr uint32_t c_uiWheel = 1;
constexpr uint32_t c_uiMouse = 13;
constexpr uint32_t c_uiKeyboard = 14;

// Records what delegates are told.
struct RecordingListener : Core::DelegateEvent {
  void Notify(uint32_t first, uint32_t second) override { m_aCalls.emplace_back(first, second); }
  std::vector<std::pair<uint32_t, uint32_t>> m_aCalls;
};

class InputManagerTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(m_oDriver.CreateDefault(), c_iResultOk);
    m_oDriver.Plug(c_uiPad, 4, 0x028E045E, 0, "Pad");
    m_oDriver.Plug(c_uiWheel, 32, 0xC24F046D, 7, "Wheel");
    m_oDriver.Plug(c_uiMouse, 2, 0, 0, "Mouse");
    m_oDriver.Plug(c_uiKeyboard, 1, 0, 0, "Keyboard");
    ASSERT_EQ(m_oManager.Create(&m_oDriver, false, -1.0f), c_iResultOk);
  }

  // Adds an action of that type, with a parent when given.
  int Add(const char* name, ActionTypeValue type, const char* parent = nullptr) {
    Action action;
    action.Name = StringId(name);
    if (parent != nullptr) action.Parent = StringId(parent);
    action.Type = static_cast<int>(type);
    m_oManager.AddAction(action);
    return m_oManager.FindAction(StringId(name));
  }

  static ActionBind Bind(uint32_t controller, uint32_t input, const ActionFiltering& filtering = ActionFiltering()) {
    ActionBind bind;
    bind.Controller = controller;
    bind.ControllerInputId = input;
    bind.Filtering = filtering;
    return bind;
  }

  // Samples and evaluates once.
  void Step(float dt = 1.0f / 60.0f) {
    m_oDriver.Update(dt * 1000.0f);
    m_oManager.UpdateActions(dt);
  }

  float State(const char* name, PlayerIndex player = E_PLAYER_INDEX_1) {
    return m_oManager.GetActionState(StringId(name), player);
  }

  TestDriver m_oDriver;
  InputManager m_oManager;
};

}  // namespace Arvenne::Input::Testing
