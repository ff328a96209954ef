// The PC driver over SDL itself, headless: SDL's virtual joysticks stand in
// for the devices and its dummy video driver for the display, so the driver's
// rules are seen end to end on a machine without any device or window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "drivers/input/input_driver_pc.h"
#include "engine/core/result.h"
#include "engine/game/engine_steps.h"

namespace Arvenne::Input {
namespace {

class InputDriverPCOverSdl : public ::testing::Test {
 protected:
  void SetUp() override { setenv("SDL_VIDEODRIVER", "dummy", 1); }
  void TearDown() override {
    m_driver.Destroy();
    SDL_Quit();
  }

  int Create() {
    InputDriverDesc desc;
    return m_driver.Create(desc);
  }
  int EventsOfType(FrameEvent::Type type, uint32_t slot) const {
    int count = 0;
    for (const FrameEvent& e : m_driver.GetFrameEventsByType(type)) count += e.m_iController == static_cast<int32_t>(slot);
    return count;
  }
  // The opened SDL joystick of the device at an index, to move its controls.
  static SDL_Joystick* Opened(int index) { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)); }

  static int AttachPad() {
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
    desc.naxes = SDL_CONTROLLER_AXIS_MAX;
    desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
    desc.vendor_id = 0x045E;
    desc.product_id = 0x028E;
    desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
    desc.button_mask = (1u << 15) - 1;
    desc.name = "Virtual Pad";
    return SDL_JoystickAttachVirtualEx(&desc);
  }
  static int AttachWheel(Uint16 vendor) {
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_WHEEL;
    desc.naxes = 3;
    desc.nbuttons = 12;
    desc.nhats = 1;
    desc.vendor_id = vendor;
    desc.product_id = 0x0006;
    desc.name = "Virtual Wheel";
    return SDL_JoystickAttachVirtualEx(&desc);
  }

  InputDriverPC m_driver;
};

TEST_F(InputDriverPCOverSdl, LoadXInputStartsSdlsPadJoystickAndForceFeedbackServices) {
  ASSERT_TRUE(InputDriverPC::LoadXInput());
  EXPECT_NE(SDL_WasInit(SDL_INIT_JOYSTICK), 0u);
  EXPECT_NE(SDL_WasInit(SDL_INIT_GAMECONTROLLER), 0u);
  EXPECT_NE(SDL_WasInit(SDL_INIT_HAPTIC), 0u);
  EXPECT_STREQ(SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS), "1");
  EXPECT_TRUE(InputDriverPC::LoadXInput()) << "once loaded, loaded";
  // The engine runs it as its first core step.
  const Game::EngineStepFunction step = Game::EngineSteps::Find("InputDriverPC::LoadXInput");
  EXPECT_NE(step, nullptr);
}

TEST_F(InputDriverPCOverSdl, StartsHeadlessAsTheSdlDriver) {
  InputDriverDesc desc;
  desc.m_sDriver = "SDL";
  ASSERT_EQ(InputDriver::CreateDriver(desc), c_iResultOk);
  auto* driver = dynamic_cast<InputDriverPC*>(InputDriver::GetInstance());
  ASSERT_NE(driver, nullptr);
  EXPECT_TRUE(driver->GetAdapter()->IsStarted());
  EXPECT_EQ(driver->GetErrorCount(), 0u);
  EXPECT_TRUE(driver->Update(16.0f));
  EXPECT_FALSE(driver->IsControllerConnected(c_uiKeyboardSlot)) << "no window";
  EXPECT_FALSE(driver->IsControllerConnected(c_uiMouseSlot));
  EXPECT_EQ(InputDriver::DestroyDriver(), c_iResultOk);
  EXPECT_EQ(InputDriver::GetInstance(), nullptr);
}

TEST_F(InputDriverPCOverSdl, AVirtualPadTakesTheControllerRoleAndReads) {
  ASSERT_TRUE(InputDriverPC::LoadXInput());
  ASSERT_GE(AttachPad(), 0) << SDL_GetError();
  ASSERT_EQ(Create(), c_iResultOk);
  const Controller& pad = *m_driver.GetController(0);
  EXPECT_EQ(pad.m_iXInputUser, 0);
  EXPECT_EQ(pad.m_uiProductId, 0x028E045Eu);
  EXPECT_STREQ(pad.m_acName, "XInput Controller 0");

  SDL_Joystick* joystick = Opened(0);
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTY, -32768);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERLEFT, 32767);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_PRESSED);
  m_driver.Update(16.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 0), -1.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 1), 1.0f) << "up is positive";
  EXPECT_EQ(m_driver.GetControllerState(0, 4), 1.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 18), 1.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 17), 0.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 145), 1.0f);
}

TEST_F(InputDriverPCOverSdl, AVirtualWheelWithoutForceFeedbackIsReadAsAPad) {
  ASSERT_TRUE(InputDriverPC::LoadXInput());
  ASSERT_GE(AttachWheel(0x0EB7), 0) << SDL_GetError();
  ASSERT_EQ(Create(), c_iResultOk);
  const Controller& wheel = *m_driver.GetController(0);
  EXPECT_EQ(wheel.m_iXInputUser, -1);
  EXPECT_EQ(wheel.m_uiProductId, 0x00060EB7u);
  EXPECT_EQ(wheel.m_uiFamily, 4u) << "no haptics: not driven as a wheel";
  EXPECT_EQ(wheel.m_uiButtonCount, 12u);
  EXPECT_EQ(wheel.m_uiPovCount, 1u);
  EXPECT_STREQ(wheel.m_acName, "Virtual Wheel");

  SDL_Joystick* joystick = Opened(0);
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualAxis(joystick, 0, -32768);
  SDL_JoystickSetVirtualButton(joystick, 11, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHTUP);
  m_driver.Update(16.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 0), -1.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 27), 1.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 144), 1.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 145), 1.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 146), 0.0f);
}

TEST_F(InputDriverPCOverSdl, AnUnpluggedJoystickKeepsItsSlotAndValuesAndComesBack) {
  ASSERT_TRUE(InputDriverPC::LoadXInput());
  ASSERT_GE(AttachWheel(0x1234), 0);
  ASSERT_EQ(Create(), c_iResultOk);
  const uint32_t instance = m_driver.GetController(0)->m_uiInstanceId;
  SDL_JoystickSetVirtualAxis(Opened(0), 1, 32767);
  m_driver.Update(16.0f);
  ASSERT_EQ(m_driver.GetControllerState(0, 1), 1.0f);

  ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
  m_driver.Update(16.0f);
  EXPECT_EQ(EventsOfType(FrameEvent::E_UNPLUGGED, 0), 1);
  EXPECT_FALSE(m_driver.IsControllerConnected(0));
  EXPECT_EQ(m_driver.GetControllerState(0, 1), 1.0f) << "last values kept";
  EXPECT_TRUE(m_driver.IsControllerBinded(0));

  ASSERT_GE(AttachWheel(0x1234), 0);
  m_driver.Update(16.0f);
  EXPECT_EQ(EventsOfType(FrameEvent::E_PLUGGED, 0), 1);
  EXPECT_TRUE(m_driver.IsControllerConnected(0));
  EXPECT_EQ(m_driver.GetController(0)->m_uiInstanceId, instance);
  EXPECT_FALSE(m_driver.IsControllerConnected(1)) << "no second slot taken";
  SDL_JoystickSetVirtualAxis(Opened(0), 1, 0);
  m_driver.Update(16.0f);
  m_driver.Update(16.0f);
  EXPECT_EQ(m_driver.GetControllerState(0, 1), 0.0f) << "read again";
}

}  // namespace
}  // namespace Arvenne::Input
