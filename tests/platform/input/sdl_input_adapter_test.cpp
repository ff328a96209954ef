// The SDL adapter against SDL's own virtual joysticks and its dummy video
// driver: no device and no display needed.
#include "platform/input/sdl_input_adapter.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace Arvenne::Platform {
namespace {

struct RumbleLog {
  int calls = 0;
  Uint16 low = 0, high = 0;
  int triggerCalls = 0;
  Uint16 left = 0, right = 0;
};

int SDLCALL RecordRumble(void* userdata, Uint16 low, Uint16 high) {
  auto* log = static_cast<RumbleLog*>(userdata);
  ++log->calls;
  log->low = low;
  log->high = high;
  return 0;
}

int SDLCALL RecordTriggerRumble(void* userdata, Uint16 left, Uint16 right) {
  auto* log = static_cast<RumbleLog*>(userdata);
  ++log->triggerCalls;
  log->left = left;
  log->right = right;
  return 0;
}

class SdlInputAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ASSERT_TRUE(m_adapter.Start()) << m_adapter.GetLastError();
  }
  void TearDown() override {
    m_adapter.Stop();
    SDL_Quit();
  }

  // A virtual controller in the pad layout; returns its device index.
  int AttachController(const char* name, RumbleLog* log = nullptr) {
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
    desc.name = name;
    desc.userdata = log;
    desc.Rumble = log ? &RecordRumble : nullptr;
    desc.RumbleTriggers = log ? &RecordTriggerRumble : nullptr;
    return SDL_JoystickAttachVirtualEx(&desc);
  }

  int AttachJoystick(SDL_JoystickType type, int axes, int buttons, int hats, Uint16 vendor, const char* name) {
    SDL_VirtualJoystickDesc desc;
    std::memset(&desc, 0, sizeof(desc));
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = static_cast<Uint16>(type);
    desc.naxes = static_cast<Uint16>(axes);
    desc.nbuttons = static_cast<Uint16>(buttons);
    desc.nhats = static_cast<Uint16>(hats);
    desc.vendor_id = vendor;
    desc.product_id = 0x1234;
    desc.name = name;
    return SDL_JoystickAttachVirtualEx(&desc);
  }

  SdlInputAdapter m_adapter;
};

TEST_F(SdlInputAdapterTest, ReadsDevicesInTheBackgroundAndStopsCleanly) {
  // Whether input is read without focus is the driver's rule, not SDL's.
  const char* hint = SDL_GetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS);
  ASSERT_NE(hint, nullptr);
  EXPECT_STREQ(hint, "1");
  EXPECT_TRUE(m_adapter.IsStarted());
  m_adapter.Stop();
  EXPECT_FALSE(m_adapter.IsStarted());
  EXPECT_EQ(m_adapter.GetJoystickCount(), 0);
  EXPECT_FALSE(m_adapter.PollDeviceChanges());
  EXPECT_EQ(m_adapter.OpenJoystick(0, false), c_iNoDevice);
  EXPECT_TRUE(m_adapter.Start()) << "starts again";
}

TEST_F(SdlInputAdapterTest, ReportsAVirtualControllerAndItsArrival) {
  EXPECT_FALSE(m_adapter.PollDeviceChanges());
  const int index = AttachController("Virtual Pad");
  ASSERT_GE(index, 0) << SDL_GetError();
  EXPECT_TRUE(m_adapter.PollDeviceChanges());
  EXPECT_FALSE(m_adapter.PollDeviceChanges());

  ASSERT_EQ(m_adapter.GetJoystickCount(), 1);
  JoystickDeviceInfo info;
  ASSERT_TRUE(m_adapter.GetJoystickInfo(0, info));
  EXPECT_EQ(info.m_uiVendor, 0x045E);
  EXPECT_EQ(info.m_uiProduct, 0x028E);
  EXPECT_EQ(info.m_eType, JoystickType::GAMECONTROLLER);
  EXPECT_TRUE(info.m_bGameController);
  EXPECT_STREQ(info.m_acName, "Virtual Pad");
  EXPECT_FALSE(m_adapter.GetJoystickInfo(1, info));
  EXPECT_FALSE(m_adapter.GetJoystickInfo(-1, info));
}

TEST_F(SdlInputAdapterTest, ReadsAControllerInItsLayout) {
  ASSERT_GE(AttachController("Virtual Pad"), 0);
  const DeviceId device = m_adapter.OpenJoystick(0, true);
  ASSERT_NE(device, c_iNoDevice) << m_adapter.GetLastError();
  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(device);
  ASSERT_NE(joystick, nullptr);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_LEFTX, -32768);
  SDL_JoystickSetVirtualAxis(joystick, SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 32767);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_A, SDL_PRESSED);
  SDL_JoystickSetVirtualButton(joystick, SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_PRESSED);
  m_adapter.PollDeviceChanges();

  GameControllerState state;
  ASSERT_TRUE(m_adapter.ReadGameController(device, state));
  EXPECT_EQ(state.m_aiAxes[E_GC_AXIS_LEFT_X], -32768);
  EXPECT_EQ(state.m_aiAxes[E_GC_AXIS_TRIGGER_RIGHT], 32767);
  EXPECT_EQ(state.m_uiButtons, (1u << E_GC_BUTTON_A) | (1u << E_GC_BUTTON_DPAD_LEFT));

  JoystickCaps caps;
  ASSERT_TRUE(m_adapter.GetCaps(device, caps));
  EXPECT_FALSE(caps.m_bHaptic);
  EXPECT_FALSE(m_adapter.CreateEffects(device)) << "a pad drives no force-feedback effects";
}

TEST_F(SdlInputAdapterTest, ReadsAJoystickWithHatsInHundredthsOfADegree) {
  ASSERT_GE(AttachJoystick(SDL_JOYSTICK_TYPE_WHEEL, 3, 20, 2, 0x046D, "Virtual Wheel"), 0);
  JoystickDeviceInfo info;
  ASSERT_TRUE(m_adapter.GetJoystickInfo(0, info));
  EXPECT_EQ(info.m_eType, JoystickType::WHEEL);
  EXPECT_FALSE(info.m_bGameController);
  EXPECT_EQ(info.m_uiVendor, 0x046D);

  const DeviceId device = m_adapter.OpenJoystick(0, false);
  ASSERT_NE(device, c_iNoDevice);
  JoystickCaps caps;
  ASSERT_TRUE(m_adapter.GetCaps(device, caps));
  EXPECT_EQ(caps.m_uiAxisCount, 3u);
  EXPECT_EQ(caps.m_uiButtonCount, 20u);
  EXPECT_EQ(caps.m_uiHatCount, 2u);

  SDL_Joystick* joystick = SDL_JoystickFromInstanceID(device);
  SDL_JoystickSetVirtualAxis(joystick, 2, 12345);
  SDL_JoystickSetVirtualButton(joystick, 19, SDL_PRESSED);
  SDL_JoystickSetVirtualHat(joystick, 0, SDL_HAT_RIGHTUP);
  m_adapter.PollDeviceChanges();

  JoystickState state;
  ASSERT_TRUE(m_adapter.ReadJoystick(device, state));
  EXPECT_EQ(state.m_aiAxes[2], 12345);
  EXPECT_EQ(state.m_abButtons[19], 1);
  EXPECT_EQ(state.m_abButtons[0], 0);
  EXPECT_EQ(state.m_auiHats[0], 4500u);
  EXPECT_EQ(state.m_auiHats[1], c_uiHatCentred);
  EXPECT_EQ(state.m_auiHats[2], c_uiHatCentred) << "beyond the device's hats";
  GameControllerState layout;
  EXPECT_FALSE(m_adapter.ReadGameController(device, layout)) << "a joystick opened as such has no controller layout";
}

TEST_F(SdlInputAdapterTest, AnUnpluggedDeviceStopsReadingAndKeepsItsStableIdWhenItReturns) {
  ASSERT_GE(AttachJoystick(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0, 0x1111, "Stick"), 0);
  ASSERT_GE(AttachJoystick(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0, 0x1111, "Stick"), 0);
  m_adapter.PollDeviceChanges();
  JoystickDeviceInfo first, second;
  ASSERT_TRUE(m_adapter.GetJoystickInfo(0, first));
  ASSERT_TRUE(m_adapter.GetJoystickInfo(1, second));
  EXPECT_NE(first.m_uiStableId, second.m_uiStableId) << "two alike attached together";
  const DeviceId device = m_adapter.OpenJoystick(0, false);
  ASSERT_NE(device, c_iNoDevice);
  EXPECT_TRUE(m_adapter.IsAttached(device));

  ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0);
  EXPECT_TRUE(m_adapter.PollDeviceChanges());
  EXPECT_FALSE(m_adapter.IsAttached(device));
  JoystickState state;
  EXPECT_FALSE(m_adapter.ReadJoystick(device, state));
  ASSERT_EQ(m_adapter.GetJoystickCount(), 1);
  JoystickDeviceInfo remaining;
  ASSERT_TRUE(m_adapter.GetJoystickInfo(0, remaining));
  EXPECT_EQ(remaining.m_uiStableId, second.m_uiStableId);
  m_adapter.CloseJoystick(device);

  ASSERT_GE(AttachJoystick(SDL_JOYSTICK_TYPE_UNKNOWN, 2, 4, 0, 0x1111, "Stick"), 0);
  EXPECT_TRUE(m_adapter.PollDeviceChanges());
  ASSERT_EQ(m_adapter.GetJoystickCount(), 2);
  JoystickDeviceInfo back;
  ASSERT_TRUE(m_adapter.GetJoystickInfo(1, back));
  EXPECT_EQ(back.m_uiStableId, first.m_uiStableId);
  const DeviceId again = m_adapter.OpenJoystick(1, false);
  EXPECT_NE(again, c_iNoDevice);
  EXPECT_NE(again, device) << "each plug is its own handle";
}

TEST_F(SdlInputAdapterTest, RumbleReachesTheMotorsAndStopsWhenClosed) {
  RumbleLog log;
  ASSERT_GE(AttachController("Rumble Pad", &log), 0);
  const DeviceId device = m_adapter.OpenJoystick(0, true);
  ASSERT_NE(device, c_iNoDevice);
  JoystickCaps caps;
  ASSERT_TRUE(m_adapter.GetCaps(device, caps));
  EXPECT_TRUE(caps.m_bRumble);
  EXPECT_TRUE(caps.m_bTriggerRumble);

  EXPECT_TRUE(m_adapter.SetRumble(device, 1000, 65535));
  EXPECT_TRUE(m_adapter.SetTriggerRumble(device, 7, 9));
  EXPECT_EQ(log.low, 1000);
  EXPECT_EQ(log.high, 65535);
  EXPECT_EQ(log.left, 7);
  EXPECT_EQ(log.right, 9);

  m_adapter.CloseJoystick(device);
  EXPECT_EQ(log.low, 0);
  EXPECT_EQ(log.high, 0);
  EXPECT_EQ(log.left, 0);
  EXPECT_EQ(log.right, 0);
  EXPECT_FALSE(m_adapter.SetRumble(device, 1, 1)) << "closed";
}

TEST_F(SdlInputAdapterTest, KeyboardAndMouseNeedAWindow) {
  KeyboardState keys;
  MouseState mouse;
  EXPECT_FALSE(m_adapter.HasWindow());
  EXPECT_FALSE(m_adapter.ReadKeyboard(keys));
  EXPECT_FALSE(m_adapter.ReadMouse(mouse));
  EXPECT_FALSE(m_adapter.SetKeyboardExclusive(true));
  EXPECT_FALSE(m_adapter.SetMouseExclusive(true));

  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  SDL_Window* window = SDL_CreateWindow("input", 0, 0, 64, 64, SDL_WINDOW_HIDDEN);
  ASSERT_NE(window, nullptr) << SDL_GetError();
  m_adapter.SetWindow(window);
  EXPECT_TRUE(m_adapter.HasWindow());
  EXPECT_TRUE(m_adapter.SetKeyboardExclusive(true));
  EXPECT_TRUE(m_adapter.SetMouseExclusive(true));
  EXPECT_TRUE(SDL_GetRelativeMouseMode()) << "the mouse is held in the window";
  EXPECT_TRUE(m_adapter.SetMouseExclusive(false));
  EXPECT_FALSE(SDL_GetRelativeMouseMode());
  EXPECT_TRUE(m_adapter.ReadKeyboard(keys));
  for (uint8_t key : keys.m_abKeys) EXPECT_EQ(key, 0);

  SDL_Event wheel;
  std::memset(&wheel, 0, sizeof(wheel));
  wheel.type = SDL_MOUSEWHEEL;
  wheel.wheel.y = 2;
  wheel.wheel.preciseY = 2.0f;
  SDL_PushEvent(&wheel);
  wheel.wheel.y = -1;
  wheel.wheel.preciseY = -0.5f;
  SDL_PushEvent(&wheel);
  EXPECT_TRUE(m_adapter.ReadMouse(mouse));
  EXPECT_EQ(mouse.m_iWheel, 180) << "120 a notch";
  EXPECT_TRUE(m_adapter.ReadMouse(mouse));
  EXPECT_EQ(mouse.m_iWheel, 0) << "read once";

  m_adapter.SetWindow(nullptr);
  SDL_DestroyWindow(window);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

TEST(SdlScancodeToKeyCode, GivesTheKeyboardTablesScanCodes) {
  const struct {
    int scancode;
    int code;
  } cases[] = {
      {SDL_SCANCODE_ESCAPE, 1},    {SDL_SCANCODE_A, 30},       {SDL_SCANCODE_LEFT, 203},
      {SDL_SCANCODE_RETURN, 28},   {SDL_SCANCODE_KP_ENTER, 156}, {SDL_SCANCODE_RCTRL, 157},
      {SDL_SCANCODE_RALT, 184},    {SDL_SCANCODE_F12, 88},     {SDL_SCANCODE_NONUSBACKSLASH, 86},
      {SDL_SCANCODE_UNKNOWN, 0},   {SDL_SCANCODE_F24, 0},      {-1, 0},
      {SDL_NUM_SCANCODES, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(SdlScancodeToKeyCode(c.scancode), c.code) << "scancode " << c.scancode;
}

TEST(EffectUnits, ScaleTheDriversRangeToSixteenBits) {
  EXPECT_EQ(ScaleEffectLevel(10000), 32767);
  EXPECT_EQ(ScaleEffectLevel(-10000), -32767);
  EXPECT_EQ(ScaleEffectLevel(5000), 16383);
  EXPECT_EQ(ScaleEffectLevel(25000), 32767);
  EXPECT_EQ(ScaleEffectLevel(INT32_MIN), -32767);
  EXPECT_EQ(ScaleEffectSaturation(10000), 65535);
  EXPECT_EQ(ScaleEffectSaturation(0), 0);
  EXPECT_EQ(ScaleEffectSaturation(-5), 0);
  EXPECT_EQ(EffectPeriodMs(100000), 100);
  EXPECT_EQ(EffectPeriodMs(25000), 25);
  EXPECT_EQ(EffectPeriodMs(0), 1);
  EXPECT_EQ(EffectPeriodMs(0xFFFFFFFFu), 65535);
}

TEST(HatAngleFromDirections, CoversTheEightDirectionsAndCentre) {
  EXPECT_EQ(HatAngleFromDirections(false, false, false, false), c_uiHatCentred);
  EXPECT_EQ(HatAngleFromDirections(true, false, false, false), 0u);
  EXPECT_EQ(HatAngleFromDirections(true, true, false, false), 4500u);
  EXPECT_EQ(HatAngleFromDirections(false, true, false, false), 9000u);
  EXPECT_EQ(HatAngleFromDirections(false, true, true, false), 13500u);
  EXPECT_EQ(HatAngleFromDirections(false, false, true, false), 18000u);
  EXPECT_EQ(HatAngleFromDirections(false, false, true, true), 22500u);
  EXPECT_EQ(HatAngleFromDirections(false, false, false, true), 27000u);
  EXPECT_EQ(HatAngleFromDirections(true, false, false, true), 31500u);
  EXPECT_EQ(HatAngleFromDirections(true, false, true, false), c_uiHatCentred) << "opposites cancel";
}

}  // namespace
}  // namespace Arvenne::Platform
