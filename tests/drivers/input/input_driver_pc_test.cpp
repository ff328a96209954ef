// The PC input driver's rules, through a fake input adapter.
#include "drivers/input/input_driver_pc.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "engine/core/result.h"
#include "engine/cvar/cvar.h"
#include "tests/drivers/input/fake_input_adapter.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Input {
namespace {

using Platform::JoystickType;
using Testing::FakeInputAdapter;

void* const c_pWindow = reinterpret_cast<void*>(0x1000);

class InputDriverPCTest : public ::testing::Test {
 protected:
  int Create(void* window = nullptr) {
    InputDriverDesc desc;
    desc.m_pWindow = window;
    desc.m_bMouseExclusive = 0;
    return m_driver.Create(desc);
  }
  void Update() { m_driver.Update(16.0f); }
  float State(uint32_t slot, uint32_t input) const { return m_driver.GetControllerState(slot, input); }
  const Controller& Slot(uint32_t slot) const { return *m_driver.GetController(slot); }
  int EventsOfType(FrameEvent::Type type, uint32_t slot) const {
    int count = 0;
    for (const FrameEvent& e : m_driver.GetFrameEventsByType(type)) count += e.m_iController == static_cast<int32_t>(slot);
    return count;
  }

  FakeInputAdapter m_adapter;
  InputDriverPC m_driver{&m_adapter};
};

struct SteeringRecorder : SteeringDeviceListener {
  std::vector<int> families;
  void OnSteeringDeviceDetected(const WheelFamily& family) override { families.push_back(family.GetIntValue()); }
};

// ---- start ------------------------------------------------------------------------------------------

TEST_F(InputDriverPCTest, AFailedStartIsDriverErrorOneAndAFailure) {
  m_adapter.startFails = true;
  LogCapture log;
  EXPECT_EQ(Create(), c_iResultFail);
  ASSERT_EQ(m_driver.GetErrorCount(), 1u);
  EXPECT_EQ(m_driver.GetError(0u), 1);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_NE(log.Errors()[0].find("no joystick service here"), std::string::npos) << log.Errors()[0];
}

TEST_F(InputDriverPCTest, RegistersAsTheSdlDriver) { EXPECT_TRUE(InputDriver::IsDriverTypeRegistered("SDL")); }

// ---- the controller role ----------------------------------------------------------------------------------

TEST_F(InputDriverPCTest, APadTakesTheControllerRoleAndLayout) {
  m_adapter.AddPad(77);
  LogCapture log;
  ASSERT_EQ(Create(), c_iResultOk);
  EXPECT_NE(log.Take().find("New XInput controller 0 at slot 0"), std::string::npos);
  const Controller& pad = Slot(0);
  EXPECT_EQ(pad.m_uiFamily, 4u);
  EXPECT_EQ(pad.m_uiProductId, 0x028E045Eu);
  EXPECT_EQ(pad.m_uiInstanceId, 0u);
  EXPECT_EQ(pad.m_iXInputUser, 0);
  EXPECT_STREQ(pad.m_acName, "XInput Controller 0");
  EXPECT_TRUE(pad.IsConnected());
  EXPECT_EQ(pad.m_uiAxisCount, 6u);
  EXPECT_EQ(pad.m_uiButtonCount, 10u);
  EXPECT_EQ(pad.m_uiPovCount, 1u);
  EXPECT_STREQ(m_driver.GetControllerInputName(0, 18), "A Button");
  EXPECT_STREQ(m_driver.GetControllerInputName(0, 146), "POV");
  EXPECT_EQ(pad.m_pInputs[30].m_iStateIndex, -1);

  Platform::GameControllerState& raw = m_adapter.devices[0].pad;
  raw.m_aiAxes[Platform::E_GC_AXIS_LEFT_X] = -32768;
  raw.m_aiAxes[Platform::E_GC_AXIS_LEFT_Y] = -32768;  // up
  raw.m_aiAxes[Platform::E_GC_AXIS_RIGHT_X] = 16384;
  raw.m_aiAxes[Platform::E_GC_AXIS_RIGHT_Y] = 32767;  // down
  raw.m_aiAxes[Platform::E_GC_AXIS_TRIGGER_LEFT] = 32767;
  raw.m_aiAxes[Platform::E_GC_AXIS_TRIGGER_RIGHT] = 0;
  raw.m_uiButtons = 1u << Platform::E_GC_BUTTON_A | 1u << Platform::E_GC_BUTTON_Y | 1u << Platform::E_GC_BUTTON_START |
                    1u << Platform::E_GC_BUTTON_DPAD_LEFT | 1u << Platform::E_GC_BUTTON_RIGHT_SHOULDER;
  Update();
  EXPECT_EQ(State(0, 0), -1.0f);
  EXPECT_EQ(State(0, 1), 1.0f) << "the pad layout's Y points up";
  EXPECT_NEAR(State(0, 2), 0.5f, 1e-4f);
  EXPECT_EQ(State(0, 3), -1.0f);
  EXPECT_EQ(State(0, 4), 1.0f);
  EXPECT_EQ(State(0, 5), 0.0f);
  const struct {
    uint32_t input;
    float value;
  } buttons[] = {{16, 1}, {17, 0}, {18, 1}, {19, 0}, {20, 0}, {21, 1}, {22, 1}, {23, 0},
                 {24, 0}, {25, 0}, {144, 0}, {145, 0}, {146, 0}, {147, 1}};
  for (const auto& b : buttons) EXPECT_EQ(State(0, b.input), b.value) << b.input;
}

TEST_F(InputDriverPCTest, AFifthPadIsReadAsAJoystick) {
  for (uint32_t i = 0; i < 5; ++i) m_adapter.AddPad(100 + i);
  ASSERT_EQ(Create(), c_iResultOk);
  int pads = 0;
  uint32_t joystickSlot = c_uiNoController;
  for (uint32_t slot = 0; slot < 13; ++slot) {
    if (Slot(slot).m_iXInputUser >= 0) ++pads;
    if (Slot(slot).IsConnected() && Slot(slot).m_iXInputUser < 0) joystickSlot = slot;
  }
  EXPECT_EQ(pads, 4);
  ASSERT_NE(joystickSlot, c_uiNoController);
  const Controller& joystick = Slot(joystickSlot);
  EXPECT_EQ(joystick.m_uiProductId, 0x02EA045Eu);
  EXPECT_EQ(joystick.m_uiInstanceId, 104u);
  EXPECT_EQ(joystick.m_uiFamily, 4u);
  EXPECT_EQ(joystick.m_uiButtonCount, 15u);
  for (uint32_t user = 0; user < 4; ++user) EXPECT_NE(m_driver.GetXInputUserSlot(user), c_uiNoController) << user;
}

TEST_F(InputDriverPCTest, WithXInputAsDInputEveryPadIsAJoystick) {
  Core::CVar<bool> asJoystick("XInputAsDInput", "Engine.Input", 0, true);
  m_adapter.AddPad(5);
  ASSERT_EQ(Create(), c_iResultOk);
  EXPECT_EQ(Slot(0).m_iXInputUser, -1);
  EXPECT_EQ(Slot(0).m_uiProductId, 0x02EA045Eu);
  EXPECT_TRUE(Slot(0).IsConnected());
  EXPECT_EQ(m_driver.GetXInputUserSlot(0), c_uiNoController);
}

TEST_F(InputDriverPCTest, AWheelWithAKnownLayoutIsStillAWheel) {
  const int wheel = m_adapter.AddJoystick(8, JoystickType::WHEEL, 0x0EB7, 0x0006, 20, 0, true);
  m_adapter.devices[wheel].info.m_bGameController = true;
  ASSERT_EQ(Create(), c_iResultOk);
  EXPECT_EQ(Slot(0).m_iXInputUser, -1);
  EXPECT_EQ(Slot(0).m_uiFamily, 32u);
  EXPECT_EQ(m_driver.GetXInputUserSlot(0), c_uiNoController);
}

// ---- the joystick role --------------------------------------------------------------------------------------

TEST_F(InputDriverPCTest, AJoysticksAxesButtonsAndHats) {
  const int stick = m_adapter.AddJoystick(9, JoystickType::FLIGHT_STICK, 0x1234, 0x5678, 12, 2, false);
  ASSERT_EQ(Create(), c_iResultOk);
  const Controller& slot = Slot(0);
  EXPECT_EQ(slot.m_uiProductId, 0x56781234u);
  EXPECT_EQ(slot.m_uiInstanceId, 9u);
  EXPECT_EQ(slot.m_uiFamily, 4u);
  EXPECT_EQ(slot.m_uiAxisCount, 8u);
  EXPECT_EQ(slot.m_uiButtonCount, 12u);
  EXPECT_EQ(slot.m_uiPovCount, 2u);
  EXPECT_EQ(slot.m_pInputs[1].m_uiData, 4u) << "an axis's place in the joystick record";
  EXPECT_STREQ(m_driver.GetControllerInputName(0, 148), "DPad 2 Up");

  Platform::JoystickState& raw = m_adapter.devices[stick].joystick;
  raw.m_aiAxes[0] = -32768;
  raw.m_aiAxes[7] = 32767;
  raw.m_abButtons[11] = 1;
  raw.m_auiHats[0] = 4500;
  raw.m_auiHats[1] = Platform::c_uiHatCentred;
  Update();
  EXPECT_EQ(State(0, 0), -1.0f);
  EXPECT_EQ(State(0, 7), 1.0f);
  EXPECT_EQ(State(0, 27), 1.0f);
  EXPECT_EQ(State(0, 16), 0.0f);
  EXPECT_EQ(State(0, 144), 1.0f);
  EXPECT_EQ(State(0, 145), 1.0f);
  EXPECT_EQ(State(0, 146), 0.0f);
  EXPECT_EQ(State(0, 147), 0.0f);
  for (uint32_t i = 148; i < 152; ++i) EXPECT_EQ(State(0, i), 0.0f) << i;
}

TEST_F(InputDriverPCTest, ButtonsAndHatsStopAtTheirLimits) {
  m_adapter.AddJoystick(1, JoystickType::UNKNOWN, 0x1111, 0x2222, 130, 1, false);
  m_adapter.AddJoystick(2, JoystickType::UNKNOWN, 0x1111, 0x3333, 8, 5, false);
  LogCapture log;
  ASSERT_EQ(Create(), c_iResultOk);
  EXPECT_EQ(Slot(0).m_uiButtonCount, 128u);
  EXPECT_EQ(Slot(0).m_uiPovCount, 0u) << "the enumeration stopped at the 129th button";
  EXPECT_EQ(Slot(1).m_uiPovCount, 4u);
  const std::vector<std::string> errors = log.Errors();
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_EQ(errors[0], "Controller Buttons limit reached");
  EXPECT_EQ(errors[1], "Controller POV limit reached");
}

TEST_F(InputDriverPCTest, DeviceFamiliesFromKindButtonsAndHaptics) {
  SteeringRecorder steering;
  m_driver.AddSteeringDeviceListener(&steering);
  m_adapter.AddJoystick(1, JoystickType::WHEEL, 0x0EB7, 0x0006, 20, 0, true);   // Fanatec, force feedback
  m_adapter.AddJoystick(2, JoystickType::WHEEL, 0x044F, 0xB66E, 20, 0, false);  // Thrustmaster without
  m_adapter.AddJoystick(3, JoystickType::WHEEL, 0x046D, 0xC24F, 20, 0, false);  // Logitech without
  m_adapter.AddJoystick(4, JoystickType::THROTTLE, 0x1234, 0x0001, 20, 0, false);
  m_adapter.AddJoystick(5, JoystickType::GAMECONTROLLER, 0x1234, 0x0002, 4, 0, false);
  m_adapter.AddJoystick(6, JoystickType::UNKNOWN, 0x1DD2, 0x1061, 2, 0, false);
  ASSERT_EQ(Create(), c_iResultOk);
  EXPECT_EQ(Slot(0).m_uiFamily, 32u);
  EXPECT_EQ(Slot(1).m_uiFamily, 4u);
  EXPECT_EQ(m_driver.GetErrorCount(1), 1u);
  EXPECT_EQ(m_driver.GetError(1u, 0u), -14);
  EXPECT_EQ(Slot(2).m_uiFamily, 32u) << "a Logitech wheel stays a wheel";
  EXPECT_EQ(Slot(3).m_uiFamily, 64u);
  EXPECT_EQ(Slot(4).m_uiFamily, 64u);
  EXPECT_EQ(Slot(5).m_uiFamily, 64u);
  EXPECT_EQ(steering.families, (std::vector<int>{3, 1}));
  EXPECT_EQ(m_driver.GetLastSteeringWheelFamilyDetected().GetIntValue(), 1);
  EXPECT_EQ(m_adapter.createEffects, 1) << "effects are made for the device with force feedback";
  EXPECT_EQ(m_driver.GetFFBDevice(), Slot(0).m_pDevice);
  m_driver.RemoveSteeringDeviceListener(&steering);
}

TEST_F(InputDriverPCTest, ASecondFanatecBaseOfOneProductIsRefused) {
  m_adapter.AddJoystick(1, JoystickType::WHEEL, 0x0EB7, 0x0006, 20, 0, true);
  m_adapter.AddJoystick(2, JoystickType::WHEEL, 0x0EB7, 0x0006, 20, 0, true);
  ASSERT_EQ(Create(), c_iResultOk);
  EXPECT_TRUE(Slot(0).IsConnected());
  EXPECT_FALSE(Slot(1).IsConnected());
  EXPECT_FALSE(m_driver.IsControllerBinded(1));
  EXPECT_EQ(Slot(1).m_uiProductId, 0x00060EB7u) << "the refused device's ids are kept";
}

TEST_F(InputDriverPCTest, NamesAreCutOnWholeCharacters) {
  const std::string name = std::string(126, 'n') + "\xC3\xA9";
  m_adapter.AddJoystick(1, JoystickType::UNKNOWN, 0x1111, 0x2222, 4, 0, false, name.c_str());
  ASSERT_EQ(Create(), c_iResultOk);
  EXPECT_EQ(std::string(Slot(0).m_acName), std::string(126, 'n'));
}

// ---- plugging ---------------------------------------------------------------------------------------------------

TEST_F(InputDriverPCTest, AnUnpluggedPadKeepsItsSlotAndValuesAndComesBack) {
  const int pad = m_adapter.AddPad(40);
  ASSERT_EQ(Create(), c_iResultOk);
  Update();
  m_adapter.devices[pad].pad.m_aiAxes[Platform::E_GC_AXIS_LEFT_X] = 32767;
  Update();
  EXPECT_EQ(State(0, 0), 1.0f);

  m_adapter.Unplug(pad);
  Update();
  EXPECT_EQ(EventsOfType(FrameEvent::E_UNPLUGGED, 0), 1);
  EXPECT_FALSE(Slot(0).IsConnected());
  EXPECT_EQ(State(0, 0), 1.0f) << "last values kept";
  Update();
  EXPECT_EQ(State(0, 0), 1.0f);
  EXPECT_EQ(Slot(0).m_iXInputUser, 0);

  m_adapter.AddPad(41, "Another");  // a different pad meanwhile takes a user never held
  m_adapter.Replug(pad);
  m_adapter.devices[pad].pad.m_aiAxes[Platform::E_GC_AXIS_LEFT_X] = 0;
  Update();
  EXPECT_EQ(EventsOfType(FrameEvent::E_PLUGGED, 0), 1);
  EXPECT_EQ(State(0, 0), 1.0f) << "read from the next update on";
  Update();
  EXPECT_EQ(State(0, 0), 0.0f);
  EXPECT_EQ(m_driver.GetXInputUserSlot(0), 0u);
  EXPECT_EQ(m_driver.GetXInputUserSlot(1), 1u);
}

TEST_F(InputDriverPCTest, AJoystickComesBackToItsSlotWithItsInstance) {
  const int wheel = m_adapter.AddJoystick(12, JoystickType::WHEEL, 0x0EB7, 0x0006, 20, 0, true);
  ASSERT_EQ(Create(), c_iResultOk);
  Update();
  m_adapter.devices[wheel].joystick.m_aiAxes[0] = 32767;
  Update();
  m_adapter.Unplug(wheel);
  Update();
  EXPECT_EQ(EventsOfType(FrameEvent::E_UNPLUGGED, 0), 1);
  EXPECT_EQ(State(0, 0), 1.0f);
  EXPECT_TRUE(m_driver.IsControllerBinded(0));

  m_adapter.AddJoystick(13, JoystickType::UNKNOWN, 0x1111, 0x2222, 4, 0, false);
  m_adapter.Replug(wheel);
  Update();
  EXPECT_EQ(EventsOfType(FrameEvent::E_PLUGGED, 0), 1);
  EXPECT_EQ(Slot(0).m_uiInstanceId, 12u);
  EXPECT_EQ(Slot(1).m_uiInstanceId, 13u);
  EXPECT_EQ(m_adapter.createEffects, 2) << "the new plug's effects are made again";
}

TEST_F(InputDriverPCTest, TheWindowsDeviceChangeRefreshesOnTheNextUpdate) {
  ASSERT_EQ(Create(), c_iResultOk);
  m_adapter.AddJoystick(3, JoystickType::UNKNOWN, 0x1111, 0x2222, 4, 0, false);
  m_adapter.changed = false;  // as if only the window had seen it
  Update();
  EXPECT_FALSE(Slot(0).IsConnected());
  m_driver.OnDeviceChange();
  Update();
  EXPECT_TRUE(Slot(0).IsConnected());
  EXPECT_EQ(EventsOfType(FrameEvent::E_PLUGGED, 0), 1);
}

// ---- keyboard and mouse -----------------------------------------------------------------------------------------

TEST_F(InputDriverPCTest, KeyboardAndMouseStayUnconnectedHeadless) {
  ASSERT_EQ(Create(), c_iResultOk);
  Update();
  EXPECT_FALSE(Slot(c_uiKeyboardSlot).IsConnected());
  EXPECT_FALSE(Slot(c_uiMouseSlot).IsConnected());
  EXPECT_EQ(m_driver.GetControllerCount(), 0u);
}

TEST_F(InputDriverPCTest, KeyboardAndMouseReadWithAWindow) {
  ASSERT_EQ(Create(c_pWindow), c_iResultOk);
  EXPECT_TRUE(Slot(c_uiKeyboardSlot).IsConnected());
  EXPECT_TRUE(Slot(c_uiMouseSlot).IsConnected());
  EXPECT_EQ(Slot(c_uiKeyboardSlot).m_uiProductId, 0x10000001u);
  EXPECT_EQ(Slot(c_uiMouseSlot).m_uiProductId, 0x10000002u);
  EXPECT_STREQ(m_driver.GetControllerInputName(c_uiKeyboardSlot, 203), "Left_arrow");
  EXPECT_STREQ(m_driver.GetControllerInputName(c_uiMouseSlot, 2), "Left Click");
  EXPECT_EQ(Slot(c_uiMouseSlot).m_pInputs[2].m_iType, E_INPUT_TYPE_KEY);
  EXPECT_EQ(Slot(c_uiMouseSlot).m_pInputs[18].m_iType, E_INPUT_TYPE_AXIS);
  EXPECT_TRUE(m_adapter.keyboardExclusive);
  EXPECT_FALSE(m_adapter.mouseExclusive);

  m_adapter.keyboard.m_abKeys[1] = 1;
  m_adapter.keyboard.m_abKeys[30] = 1;
  m_adapter.keyboard.m_abKeys[203] = 1;
  m_adapter.mouse.m_iX = 32767;
  m_adapter.mouse.m_iY = -16384;
  m_adapter.mouse.m_iWheel = 240;
  m_adapter.mouse.m_abButtons[0] = 1;
  m_adapter.mouse.m_abButtons[7] = 1;
  Update();
  EXPECT_EQ(State(c_uiKeyboardSlot, 1), 1.0f);
  EXPECT_EQ(State(c_uiKeyboardSlot, 30), 1.0f);
  EXPECT_EQ(State(c_uiKeyboardSlot, 203), 1.0f);
  EXPECT_EQ(State(c_uiKeyboardSlot, 31), 0.0f);
  EXPECT_EQ(State(c_uiMouseSlot, 0), 1.0f);
  EXPECT_NEAR(State(c_uiMouseSlot, 1), -0.5f, 1e-4f);
  EXPECT_EQ(State(c_uiMouseSlot, 18), 240.0f) << "two notches";
  EXPECT_EQ(State(c_uiMouseSlot, 2), 1.0f);
  EXPECT_EQ(State(c_uiMouseSlot, 9), 1.0f);
  EXPECT_EQ(State(c_uiMouseSlot, 3), 0.0f);

  // Parameter 2 gates reading; 31 grabs.
  EXPECT_TRUE(m_driver.SetControllerParameter(c_uiKeyboardSlot, 2, 0));
  EXPECT_TRUE(m_driver.SetControllerParameter(c_uiMouseSlot, 31, 1));
  Update();
  EXPECT_EQ(State(c_uiKeyboardSlot, 30), 0.0f);
  EXPECT_EQ(Slot(c_uiKeyboardSlot).m_uiStatus & E_CONTROLLER_STATUS_ACQUIRED, 0u);
  EXPECT_TRUE(m_adapter.mouseExclusive);
  EXPECT_TRUE(m_driver.SetControllerParameter(c_uiKeyboardSlot, 2, 1));
  Update();
  EXPECT_EQ(State(c_uiKeyboardSlot, 30), 1.0f);
}

// ---- focus ----------------------------------------------------------------------------------------------------------

TEST_F(InputDriverPCTest, WithoutFocusWheelsStopAndPadsReadNeutralOnlyWhenAsked) {
  const int wheel = m_adapter.AddJoystick(1, JoystickType::WHEEL, 0x0EB7, 0x0006, 20, 0, true);
  const int pad = m_adapter.AddPad(2);
  ASSERT_EQ(Create(), c_iResultOk);
  const uint32_t padSlot = m_driver.GetXInputUserSlot(0);
  ASSERT_EQ(padSlot, 1u);
  m_adapter.devices[wheel].joystick.m_aiAxes[0] = 16384;
  m_adapter.devices[pad].pad.m_aiAxes[Platform::E_GC_AXIS_LEFT_X] = 16384;
  Update();

  m_driver.SetDisableXInputOnFocusLoss(false);
  m_driver.OnFocusChange(false);
  m_adapter.devices[wheel].joystick.m_aiAxes[0] = 32767;
  m_adapter.devices[pad].pad.m_aiAxes[Platform::E_GC_AXIS_LEFT_X] = 32767;
  Update();
  Update();
  EXPECT_NEAR(State(0, 0), 0.5f, 1e-4f) << "the wheel's state stops changing";
  EXPECT_EQ(State(padSlot, 0), 1.0f) << "pads keep reading";

  m_driver.SetDisableXInputOnFocusLoss(true);
  m_driver.OnFocusChange(true);
  m_driver.OnFocusChange(false);
  Update();
  EXPECT_EQ(State(padSlot, 0), 0.0f) << "pads read neutral";
  EXPECT_TRUE(Slot(padSlot).IsConnected());

  m_driver.OnFocusChange(true);
  Update();
  EXPECT_EQ(State(0, 0), 1.0f);
  EXPECT_EQ(State(padSlot, 0), 1.0f);
}

// ---- parameters and rumble ---------------------------------------------------------------------------------------

TEST_F(InputDriverPCTest, ParametersAreNarrowed) {
  ASSERT_EQ(Create(), c_iResultOk);
  int32_t value = -1;
  EXPECT_FALSE(m_driver.SetControllerParameter(0, 25, 70000));
  ASSERT_TRUE(m_driver.GetControllerParameter(0, 25, value));
  EXPECT_EQ(value, 0);
  EXPECT_EQ(Slot(0).m_uiParameterChanged & (1u << 25), 0u);
  EXPECT_TRUE(m_driver.SetControllerParameter(0, 0, 5));
  ASSERT_TRUE(m_driver.GetControllerParameter(0, 0, value));
  EXPECT_EQ(value, 1);
  EXPECT_TRUE(m_driver.SetControllerParameter(0, 3, -7));
  ASSERT_TRUE(m_driver.GetControllerParameter(0, 3, value));
  EXPECT_EQ(value, -7);
  EXPECT_TRUE(m_driver.SetControllerParameter(0, 28, 65535));
  EXPECT_FALSE(m_driver.SetControllerParameter(0, 26, -1));
  EXPECT_FALSE(m_driver.SetControllerParameter(0, 1, 1));
  EXPECT_FALSE(m_driver.SetControllerParameter(0, 32, 1));
  EXPECT_FALSE(m_driver.SetControllerParameter(16, 0, 1));
}

TEST_F(InputDriverPCTest, RumbleGoesToTheMotorsWhileVibrationIsOn) {
  m_adapter.AddPad(3);
  ASSERT_EQ(Create(), c_iResultOk);
  Update();
  m_driver.SetControllerParameter(0, 28, 1000);
  m_driver.SetControllerParameter(0, 27, 2000);
  m_driver.SetControllerParameter(0, 26, 3);
  m_driver.SetControllerParameter(0, 25, 4);
  Update();
  ASSERT_EQ(m_adapter.rumbles.size(), 1u);
  EXPECT_EQ(m_adapter.rumbles.back().a, 0) << "vibration is off";
  EXPECT_EQ(m_adapter.rumbles.back().b, 0);

  m_driver.SetControllerParameter(0, 0, 1);
  Update();
  ASSERT_EQ(m_adapter.rumbles.size(), 2u);
  EXPECT_EQ(m_adapter.rumbles.back().a, 1000);
  EXPECT_EQ(m_adapter.rumbles.back().b, 2000);
  EXPECT_EQ(m_adapter.triggerRumbles.back().a, 3);
  EXPECT_EQ(m_adapter.triggerRumbles.back().b, 4);
  Update();
  Update();
  EXPECT_EQ(m_adapter.rumbles.size(), 2u) << "held until changed";

  m_driver.SetControllerParameter(0, 27, 0);
  Update();
  ASSERT_EQ(m_adapter.rumbles.size(), 3u);
  EXPECT_EQ(m_adapter.rumbles.back().a, 1000);
  EXPECT_EQ(m_adapter.rumbles.back().b, 0);
  m_driver.SetControllerParameter(0, 0, 0);
  Update();
  EXPECT_EQ(m_adapter.rumbles.back().a, 0);
  EXPECT_EQ(m_adapter.triggerRumbles.back().b, 0);
}

TEST_F(InputDriverPCTest, PadsSwitchedOffByAFocusLossFallSilentAndRumbleAgainOnItsReturn) {
  m_adapter.AddPad(3);
  ASSERT_EQ(Create(), c_iResultOk);
  m_driver.SetControllerParameter(0, 0, 1);
  m_driver.SetControllerParameter(0, 28, 1000);
  m_driver.SetControllerParameter(0, 27, 2000);
  Update();
  ASSERT_FALSE(m_adapter.rumbles.empty());
  EXPECT_EQ(m_adapter.rumbles.back().a, 1000);
  const size_t sent = m_adapter.rumbles.size();

  m_driver.SetDisableXInputOnFocusLoss(false);
  m_driver.OnFocusChange(false);
  Update();
  EXPECT_EQ(m_adapter.rumbles.size(), sent) << "pads left on keep rumbling";
  m_driver.OnFocusChange(true);
  Update();

  m_driver.SetDisableXInputOnFocusLoss(true);
  m_driver.OnFocusChange(false);
  Update();
  ASSERT_EQ(m_adapter.rumbles.size(), sent + 1);
  EXPECT_EQ(m_adapter.rumbles.back().a, 0);
  EXPECT_EQ(m_adapter.rumbles.back().b, 0);
  m_driver.OnFocusChange(true);
  Update();
  ASSERT_EQ(m_adapter.rumbles.size(), sent + 2);
  EXPECT_EQ(m_adapter.rumbles.back().a, 1000);
  EXPECT_EQ(m_adapter.rumbles.back().b, 2000);
}

// ---- force feedback -------------------------------------------------------------------------------------------

TEST_F(InputDriverPCTest, ForcesAreSentOnlyWhenPending) {
  m_adapter.AddJoystick(1, JoystickType::WHEEL, 0x0EB7, 0x0006, 20, 0, true);
  ASSERT_EQ(Create(), c_iResultOk);
  ControllerDeviceGeneric* device = m_driver.GetFFBDevice();
  ASSERT_NE(device, nullptr);
  EXPECT_TRUE(device->IsStopped());
  Update();
  EXPECT_TRUE(m_adapter.effectUpdates.empty());

  device->RestartForces();
  EXPECT_EQ(m_adapter.startEffects, 1);
  EXPECT_FALSE(device->IsStopped());
  ControllerForces forces;
  forces.m_fConstantForce = 0.5f;
  forces.m_fSpringCoefficient = std::numeric_limits<float>::quiet_NaN();
  forces.m_fSpringCentre = -3.0f;
  device->SetForces(forces);
  Update();
  ASSERT_EQ(m_adapter.effectUpdates.size(), 1u);
  const Platform::ForceEffectSet& sent = m_adapter.effectUpdates.back();
  EXPECT_EQ(sent.m_iConstantMagnitude, 5000);
  EXPECT_EQ(sent.m_iSpringPositiveCoefficient, 0);
  EXPECT_EQ(sent.m_iSpringOffset, 10000);
  EXPECT_EQ(sent.m_uiLowSinePeriodUs, 100000u);
  EXPECT_EQ(sent.m_uiHighSinePeriodUs, 25000u);
  Update();
  EXPECT_EQ(m_adapter.effectUpdates.size(), 1u) << "nothing new";

  device->StopForces();
  EXPECT_EQ(m_adapter.stopEffects, 1);
  EXPECT_TRUE(device->IsStopped());
  device->StopForces();
  EXPECT_EQ(m_adapter.stopEffects, 1) << "already stopped";
  Update();
  ASSERT_EQ(m_adapter.effectUpdates.size(), 2u);
  EXPECT_EQ(m_adapter.effectUpdates.back().m_iConstantMagnitude, 0);
}

// ---- wheels through a maker's channel -----------------------------------------------------------------------------

struct ChannelLog {
  std::vector<std::vector<bool>> lights;
  std::vector<WheelDisplayDigit> firstDigits;
  std::vector<std::pair<uint32_t, uint32_t>> wheelRumble;
  std::vector<std::pair<uint32_t, uint32_t>> pedalRumble;
  std::vector<uint32_t> angles;
  int angleQueries = 0;
};
ChannelLog* g_pChannelLog = nullptr;

class RecordingChannel : public WheelChannel {
 public:
  bool Open() override { return m_bOpen = true; }
  void Close() override { m_bOpen = false; }
  bool IsOpen() const override { return m_bOpen; }
  bool GetAngles(WheelAngles&) override {
    ++g_pChannelLog->angleQueries;
    return false;
  }
  bool SetAngle(uint32_t degrees) override {
    g_pChannelLog->angles.push_back(degrees);
    return true;
  }
  uint32_t GetRevLightCount() const override { return 8; }
  bool SendRevLights(const bool* lit, uint32_t count) override {
    g_pChannelLog->lights.emplace_back(lit, lit + count);
    return true;
  }
  uint32_t GetDisplayDigitCount() const override { return 3; }
  bool SendDisplay(const WheelDisplayDigit* digits, uint32_t) override {
    g_pChannelLog->firstDigits.push_back(digits[0]);
    return true;
  }
  bool HasWheelRumble() const override { return true; }
  bool SendWheelRumble(uint32_t a, uint32_t b) override {
    g_pChannelLog->wheelRumble.emplace_back(a, b);
    return true;
  }
  bool HasPedalRumble() const override { return true; }
  bool SendPedalRumble(uint32_t a, uint32_t b) override {
    g_pChannelLog->pedalRumble.emplace_back(a, b);
    return true;
  }

 private:
  bool m_bOpen = false;
};

class InputDriverPCWheelTest : public InputDriverPCTest {
 protected:
  void SetUp() override {
    g_pChannelLog = &m_log;
    m_driver.SetWheelChannelFactory([](int, uint32_t, uint32_t) -> WheelChannel* { return new RecordingChannel(); });
  }
  void TearDown() override { g_pChannelLog = nullptr; }
  ChannelLog m_log;
};

TEST_F(InputDriverPCWheelTest, LightsDisplayAndRumbleGoToTheMakersChannel) {
  m_adapter.AddJoystick(1, JoystickType::WHEEL, 0x0EB7, 0x0006, 20, 0, true);
  ASSERT_EQ(Create(), c_iResultOk);
  ControllerDeviceGeneric* device = m_driver.GetFFBDevice();
  ASSERT_NE(device, nullptr);
  device->RestartForces();
  device->SetLightRatio(0.5f);
  device->SetDisplayValue(4);
  ControllerForces forces;
  forces.m_fLowVibration = 0.05f;
  forces.m_fHighVibration = 0.2f;
  forces.m_fPedalMotor0 = 0.3f;
  device->SetForces(forces);
  Update();
  ASSERT_EQ(m_log.lights.size(), 1u);
  EXPECT_EQ(m_log.lights[0], (std::vector<bool>{false, false, false, false, true, true, true, true}));
  ASSERT_EQ(m_log.firstDigits.size(), 1u);
  EXPECT_TRUE(m_log.firstDigits[0].m_bNumber);
  EXPECT_EQ(m_log.firstDigits[0].m_iNumber, 3);
  ASSERT_EQ(m_log.wheelRumble.size(), 1u);
  EXPECT_EQ(m_log.wheelRumble[0], std::make_pair(100u, 50u));
  EXPECT_EQ(m_log.pedalRumble[0], std::make_pair(30u, 0u));

  // A ratio from the game out of range or not finite never lights below the first.
  device->SetLightRatio(-2.0f);
  device->SetDisplayValue(0);
  device->UpdateLights();
  EXPECT_EQ(m_log.lights.back(), std::vector<bool>(8, false));
  EXPECT_FALSE(m_log.firstDigits.back().m_bNumber);
  EXPECT_EQ(m_log.firstDigits.back().m_uiSegments, 0x77);
  device->SetLightRatio(std::numeric_limits<float>::infinity());
  device->UpdateLights();
  EXPECT_EQ(m_log.lights.back(), std::vector<bool>(8, false));
  device->SetLightRatio(1.0f);
  device->UpdateLights();
  EXPECT_EQ(m_log.lights.back(), std::vector<bool>(8, true));

  device->StopForces();
  EXPECT_EQ(m_log.lights.back(), std::vector<bool>(8, false));
  EXPECT_EQ(m_log.wheelRumble.back(), std::make_pair(0u, 0u));
  EXPECT_EQ(m_log.pedalRumble.back(), std::make_pair(0u, 0u));
}

TEST_F(InputDriverPCWheelTest, AFanatecWheelsAnglesFollowItsRatio) {
  m_adapter.AddJoystick(1, JoystickType::WHEEL, 0x0EB7, 0x0006, 20, 0, true);
  ASSERT_EQ(Create(), c_iResultOk);
  uint32_t minimum = 0, maximum = 0, current = 0;
  ASSERT_TRUE(m_driver.GetWheelAngles(0, minimum, maximum, current));
  EXPECT_EQ(minimum, 200u);
  EXPECT_EQ(maximum, 900u);
  EXPECT_EQ(current, 319u);
  EXPECT_TRUE(m_driver.IsWheelAngleSupported());
  m_driver.SetAllControllerMaxWheelAngle(540);
  EXPECT_FLOAT_EQ(m_driver.GetWheelAngleRatio(), 340.0f / 700.0f);
  ASSERT_TRUE(m_driver.GetWheelAngles(minimum, maximum, current));
  EXPECT_EQ(current, 540u);
  EXPECT_EQ(m_log.angles, (std::vector<uint32_t>{540}));

  m_driver.SetAllControllerMaxWheelAngleRatio(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(m_driver.GetWheelAngleRatio(), 0.0f);
  EXPECT_EQ(m_log.angles.back(), 200u);
}

TEST_F(InputDriverPCTest, AngleQueriesWithoutAMakersLinkAreFalseAndLoggedOnce) {
  m_adapter.AddJoystick(1, JoystickType::WHEEL, 0x046D, 0xC24F, 20, 0, true);  // Logitech
  m_adapter.AddJoystick(2, JoystickType::WHEEL, 0x044F, 0xB66E, 20, 0, true);  // Thrustmaster
  m_adapter.AddJoystick(3, JoystickType::WHEEL, 0x1234, 0x0001, 20, 0, true);  // unknown maker
  LogCapture log;
  ASSERT_EQ(Create(), c_iResultOk);  // the set-up asks too
  uint32_t minimum = 0, maximum = 0, current = 0;
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(m_driver.GetWheelAngles(0, minimum, maximum, current));
    EXPECT_FALSE(m_driver.GetWheelAngles(1, minimum, maximum, current));
  }
  EXPECT_FALSE(m_driver.GetWheelAngles(2, minimum, maximum, current));
  const std::string text = log.Take();
  EXPECT_EQ(CountOccurrences(text, "Wheel angle query not supported for"), 2) << text;
  EXPECT_EQ(CountOccurrences(text, "Wheel family not handled"), 2) << text;
  EXPECT_FALSE(m_driver.IsWheelAngleSupported(0));
  EXPECT_FALSE(m_driver.IsWheelAngleSupported(1));
  EXPECT_EQ(InputDriverPC::GetDeviceWheelFamilyFromGUIDProduct(0x0001F055).GetIntValue(), 6);
}

}  // namespace
}  // namespace Arvenne::Input
