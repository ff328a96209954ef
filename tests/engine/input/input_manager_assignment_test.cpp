// Device assignment: devices with their companions and presets to players,
// and devices that come and go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/input/input_enums.h"
#include "engine/input/input_manager.h"
#include "tests/engine/input/input_config_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Input;
using namespace Arvenne::Input::Testing;

namespace {

const char* const c_szAssignmentFile = R"(
InputActions = { STEER = { Type = 0 }, THROTTLE = { Type = 1 }, VALIDATE = { Type = 2 }, POINT = { Type = 6 } }
InputCommonActions = {}
InputPresets = {
  { Name = "DefaultKeyboard", Binds = { { Name = "VALIDATE", ControllerInputId = 28 } } },
  { Name = "DefaultPointer", ProductGUID = 0x10000002, InstanceGUID = 0,
    Binds = { { Name = "POINT", ControllerInputId = 0 } } },
  { Name = "DefaultXInputPad", Binds = { { Name = "VALIDATE", ControllerInputId = 18 } } },
  { Name = "LogitechPC", Params = { MaxWheelAngle = 900 }, Binds = { { Name = "STEER", ControllerInputId = 0 } } },
  { Name = "SteeringWheelPC", Binds = { { Name = "STEER", ControllerInputId = 0 } } },
  { Name = "Pedals", ProductGUID = 0x0002046D, Params = { MaxWheelAngle = 900 },
    Binds = { { Name = "THROTTLE", ControllerInputId = 1, ProductGUID = 0x0002046D, InstanceGUID = 3 } } },
}
InputKeyBindings = {}
)";

constexpr uint32_t c_uiPedals = 2;
constexpr uint32_t c_uiSecondPad = 3;

class AssignmentTest : public InputConfigTest {
 protected:
  void SetUp() override {
    InputConfigTest::SetUp();
    // The fixture's devices as drivers give them: an XInput pad, a wheel of
    // the first maker, the system keyboard and mouse.
    m_oDriver.Plug(c_uiPad, 4, 0x028E045E, 0, "Pad", 0);
    PlugSystemKeyboardAndMouse();
    m_oDriver.m_bWheelAngles = true;
    ASSERT_EQ(Load(c_szAssignmentFile), c_iResultOk);
  }
  const ActionBind* BindOf(const char* action, int layer) {
    return m_oManager.GetPreferedBindingForAction(StringId(action), E_PLAYER_INDEX_1, layer);
  }
};

}  // namespace

TEST_F(AssignmentTest, TheMouseBringsTheKeyboardOnOneLayer) {
  m_oManager.BindLayer(0, c_uiMouse);
  EXPECT_TRUE(m_oManager.HasThisDeviceConnected(0, c_uiKeyboard));
  EXPECT_TRUE(m_oManager.HasThisDeviceConnected(0, c_uiMouse));
  ASSERT_EQ(m_oManager.GetPlayerLayersCount(0), 1);
  EXPECT_EQ(BindOf("VALIDATE", 0)->Controller, c_uiKeyboard);
  EXPECT_EQ(BindOf("POINT", 0)->Controller, c_uiMouse);
  EXPECT_FALSE(m_oManager.HasThisDeviceConnected(0, c_uiPad));
}

TEST_F(AssignmentTest, AWheelAndItsPedalsShareALayerWithTheLayersAngle) {
  m_oDriver.Plug(c_uiPedals, 64, 0x0002046D, 3, "Pedals");
  m_oManager.BindLayer(0, c_uiWheel);
  EXPECT_TRUE(m_oManager.HasThisDeviceConnected(0, c_uiPedals));
  ASSERT_EQ(m_oManager.GetPlayerLayersCount(0), 1);
  EXPECT_EQ(BindOf("STEER", 0)->Controller, c_uiWheel);
  EXPECT_EQ(BindOf("THROTTLE", 0)->Controller, c_uiPedals);
  // The layer's parameters are those of its last preset, the pedals'.
  EXPECT_EQ(m_oDriver.m_uiAppliedAngle, 540u);  // 900 asked, 540 at most

  // A wheel of a maker without a preset of its own: no angle on its layer.
  m_oDriver.Plug(4, 32, 0x12341234, 1, "Other wheel");
  m_oManager.BindLayer(1, 4);
  ASSERT_EQ(m_oManager.GetPlayerLayersCount(1), 1);
  EXPECT_EQ(m_oDriver.m_uiAppliedAngle, 380u);
}

TEST_F(AssignmentTest, AllFreeDevicesGiveALayerEachInOrder) {
  m_oDriver.Plug(c_uiSecondPad, 4, 0x028E045E, 1, "Second pad", 1);
  LogCapture log;
  m_oManager.BindAdditionalDevices(0);
  ASSERT_EQ(m_oManager.GetPlayerLayersCount(0), 4);
  EXPECT_EQ(BindOf("VALIDATE", 0)->Controller, c_uiKeyboard);
  EXPECT_EQ(BindOf("POINT", 0)->Controller, c_uiMouse);
  EXPECT_EQ(BindOf("STEER", 1)->Controller, c_uiWheel);
  EXPECT_EQ(BindOf("VALIDATE", 2)->Controller, c_uiPad);
  EXPECT_EQ(BindOf("VALIDATE", 3)->Controller, c_uiSecondPad);
  const std::string logged = log.Take();
  for (uint32_t slot : {c_uiKeyboard, c_uiMouse, c_uiWheel, c_uiPad, c_uiSecondPad})
    EXPECT_NE(logged.find("WaitStart : Available Gamepad " + std::to_string(slot) + " bound"), std::string::npos)
        << slot;
  // Nothing is left for another player.
  EXPECT_EQ(m_oManager.FindNextAvailableController(4, false), c_uiNoController);
  EXPECT_FALSE(m_oManager.BindAvailableDeviceFamily(1, 4, true));
}

TEST_F(AssignmentTest, ANewDeviceIsReportedOnce) {
  EXPECT_TRUE(m_oManager.HasANewlyDeviceConnected());  // the free devices at start
  EXPECT_FALSE(m_oManager.HasANewlyDeviceConnected());
  for (uint32_t slot : {c_uiPad, c_uiWheel, c_uiKeyboard, c_uiMouse}) m_oManager.BindDevice(0, slot);
  EXPECT_TRUE(m_oManager.HasANewlyDeviceConnected());
  EXPECT_FALSE(m_oManager.HasANewlyDeviceConnected());
  m_oDriver.Plug(c_uiSecondPad, 4, 0x028E045E, 1, "Second pad", 1);
  EXPECT_TRUE(m_oManager.HasANewlyDeviceConnected());
  EXPECT_FALSE(m_oManager.HasANewlyDeviceConnected());
}

TEST_F(AssignmentTest, AnUnpluggedWheelIsReportedAKeyboardNever) {
  for (uint32_t slot : {c_uiKeyboard, c_uiWheel, c_uiPad}) m_oManager.BindDevice(0, slot);
  EXPECT_EQ(m_oManager.HasLostAConnectedDevice(0), c_uiNoController);
  m_oDriver.Unplug(c_uiKeyboard);
  EXPECT_EQ(m_oManager.HasLostAConnectedDevice(0), c_uiNoController);
  m_oDriver.Unplug(c_uiWheel);
  EXPECT_EQ(m_oManager.HasLostAConnectedDevice(0), c_uiWheel);
  EXPECT_EQ(m_oManager.HasLostAConnectedDevice(5), c_uiNoController);
}

TEST_F(AssignmentTest, OnlyFreeDevicesOfExactlyTheFamilyAreFound) {
  EnumDeviceFamily pads;
  pads = 4;
  EXPECT_EQ(m_oManager.FindNextAvailableController(pads, false), c_uiPad);
  EXPECT_EQ(m_oManager.FindNextAvailableController(32, false), c_uiWheel);
  EXPECT_EQ(m_oManager.FindNextAvailableController(36, false), c_uiNoController);  // a set of families
  m_oManager.BindDevice(1, c_uiPad);
  EXPECT_EQ(m_oManager.FindNextAvailableController(4, false), c_uiNoController);
  // Slots of the default table that hold nothing are no wheels.
  m_oManager.BindDevice(1, c_uiWheel);
  EXPECT_EQ(m_oManager.FindNextAvailableController(32, false), c_uiNoController);
  EXPECT_TRUE(m_oManager.BindAvailableDeviceFamily(1, 32, false));  // already holds one
}

TEST(BindStates, CycleThroughTheirFiveValues) {
  BindState state;
  state = 4;
  EXPECT_STREQ(state.GetName(), "ManualBind");
  EXPECT_STREQ(state.GetNextAndLoop().GetName(), "None");
  state = 0;
  EXPECT_STREQ(state.GetPreviousAndLoop().GetName(), "ManualBind");
  EXPECT_EQ(BindState::GetCount(), 6u);
  ASSERT_NE(BindState::FindName("PressStartPlayer2"), nullptr);
  EXPECT_EQ(BindState::FindName("PressStartPlayer2")->m_iValue, 3);
}
