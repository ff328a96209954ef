// The label keys of bound controls.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/string_functions.h"
#include "engine/input/input_manager.h"
#include "tests/engine/input/input_manager_fixture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using namespace Arvenne::Input::Testing;

namespace {

constexpr uint32_t c_uiXInputPad = 2;
constexpr uint32_t c_uiJoystickPad = 3;

class ButtonNameTest : public InputManagerTest {
 protected:
  void SetUp() override {
    InputManagerTest::SetUp();
    m_oDriver.Plug(c_uiXInputPad, 4, 0x028E045E, 0, "XInput pad", 0);
    m_oDriver.Plug(c_uiJoystickPad, 4, 0x09CC054C, 5, "Joystick pad", -1);
    Add("PRESS", E_ACTIONTYPE_JUSTPRESSED);
    Add("STEER", E_ACTIONTYPE_REAL);
    Add("PEDAL", E_ACTIONTYPE_REALPOSITIF);
    m_oManager.AddNewLayer(0);
  }
  std::string Name(const char* action, uint32_t controller, uint32_t control, bool invert = false) {
    ActionFiltering filtering;
    filtering.Invert = invert ? 1 : 0;
    m_oManager.BindActionTo(StringId(action), Bind(controller, control, filtering), E_PLAYER_INDEX_1, 0);
    return ConvertWideCharToUTF8(m_oManager.GetButtonNameForAction(StringId(action), E_PLAYER_INDEX_1, -1)).c_str();
  }
};

}  // namespace

TEST_F(ButtonNameTest, LabelsByFamilyAndControl) {
  struct Case {
    const char* action;
    uint32_t controller;
    uint32_t control;
    bool invert;
    const char* label;
  };
  const Case cases[] = {
      {"PRESS", c_uiXInputPad, 18, false, "Button_Validate"},
      {"PRESS", c_uiJoystickPad, 17, false, "Button_Validate"},
      {"PRESS", c_uiXInputPad, 4, false, "Button_LT"},
      {"PRESS", c_uiJoystickPad, 22, false, "Button_LT"},
      {"PRESS", c_uiXInputPad, 146, false, "Button_Down"},
      {"STEER", c_uiXInputPad, 0, false, "LStick_LeftRight"},
      {"STEER", c_uiXInputPad, 3, true, "RStick_UpDown"},
      {"PEDAL", c_uiXInputPad, 0, false, "LStick_Right"},
      {"PEDAL", c_uiXInputPad, 0, true, "LStick_Left"},
      {"PEDAL", c_uiXInputPad, 1, false, "LStick_Up"},
      {"PEDAL", c_uiJoystickPad, 5, true, "RStick_Down"},
      {"PRESS", c_uiWheel, 20, false, "Button_05"},
      {"PRESS", c_uiWheel, 2, false, "Axis_03"},
      {"PRESS", c_uiWheel, 30, false, "Button_15"},  // no row: the pad text
      {"PRESS", c_uiXInputPad, 40, false, "Button_25"},
      {"PRESS", c_uiKeyboard, 14, false, "Backspace"},
      {"PRESS", c_uiKeyboard, 84, false, ""},  // a scan code without a key
      {"PRESS", c_uiMouse, 3, false, "Right Click"},
      {"PRESS", c_uiMouse, 19, false, "Slider 2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.action << " " << c.controller << " " << c.control);
    EXPECT_EQ(Name(c.action, c.controller, c.control, c.invert), c.label);
    EXPECT_TRUE(m_oManager.HasLabelImage(StringId(c.action), E_PLAYER_INDEX_1, -1));
  }
}

TEST_F(ButtonNameTest, WithoutABindThereIsNoLabel) {
  EXPECT_EQ(m_oManager.GetButtonNameForAction(StringId("PRESS"), E_PLAYER_INDEX_1, -1), WString());
  EXPECT_FALSE(m_oManager.HasLabelImage(StringId("PRESS"), E_PLAYER_INDEX_1, -1));
  EXPECT_FALSE(m_oManager.HasLabelImage(StringId("PRESS"), E_PLAYER_INDEX_2, -1));  // no layer
  EXPECT_EQ(m_oManager.GetButtonNameForAction(StringId("NOT_THERE"), E_PLAYER_INDEX_1, 0), WString());
}

TEST_F(ButtonNameTest, TheControlBoundForAFamily) {
  m_oManager.AddNewLayer(0);
  m_oManager.AddNewLayer(1);
  m_oManager.BindActionTo(StringId("PRESS"), Bind(c_uiKeyboard, 28), E_PLAYER_INDEX_1, 0);
  m_oManager.BindActionTo(StringId("PRESS"), Bind(c_uiXInputPad, 18), E_PLAYER_INDEX_1, 1);
  m_oManager.BindActionTo(StringId("PRESS"), Bind(c_uiWheel, 20), E_PLAYER_INDEX_2, 0);
  EXPECT_EQ(m_oManager.GetDeviceControlId(StringId("PRESS"), 1), 28u);
  EXPECT_EQ(m_oManager.GetDeviceControlId(StringId("PRESS"), 4), 18u);
  EXPECT_EQ(m_oManager.GetDeviceControlId(StringId("PRESS"), 32), 20u);
  EXPECT_EQ(m_oManager.GetDeviceControlId(StringId("PRESS"), 2), c_uiNoControllerInput);
  EXPECT_EQ(m_oManager.GetDeviceControlId(StringId("NOT_THERE"), 1), c_uiNoControllerInput);
}
