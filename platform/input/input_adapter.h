// What the PC input driver asks of the machine's input devices: game
// controllers, joysticks and wheels with their rumble motors and force
// feedback, and the window's keyboard and mouse. The SDL2 adapter
// (sdl_input_adapter.h) is the one implementation that touches devices; tests
// of the driver give it a fake of their own.
//
// Values cross this interface in the units the driver's rules are written in:
// axes as signed 16-bit readings, hats in hundredths of a degree clockwise
// from up (centred 0xFFFFFFFF), keys by the keyboard table's scan codes,
// mouse wheel in steps of 120 per notch, force-feedback effects in the range
// ±10000. Each adapter converts to and from its own library's units.
#pragma once

#include <cstdint>

namespace Arvenne::Platform {

// The adapter's handle of one opened device: unique per plug of a device, so
// an unplugged and replugged device gets a new one. Negative: none.
using DeviceId = int32_t;
constexpr DeviceId c_iNoDevice = -1;

// What a joystick says it is.
enum class JoystickType : uint8_t {
  UNKNOWN,
  GAMECONTROLLER,
  WHEEL,
  ARCADE_STICK,
  FLIGHT_STICK,
  DANCE_PAD,
  GUITAR,
  DRUM_KIT,
  ARCADE_PAD,
  THROTTLE,
};

constexpr uint32_t c_uiDeviceNameSize = 256;

// One attached joystick, before it is opened.
struct JoystickDeviceInfo {
  // Stays the same for one device on one port across replugs, and differs
  // between two devices of one model attached together.
  uint32_t m_uiStableId = 0;
  uint16_t m_uiVendor = 0;
  uint16_t m_uiProduct = 0;
  JoystickType m_eType = JoystickType::UNKNOWN;
  // The library knows its controller layout (read with ReadGameController).
  bool m_bGameController = false;
  // As the device reports it (UTF-8, possibly cut mid-character at the end).
  char m_acName[c_uiDeviceNameSize] = {};
};

constexpr uint32_t c_uiMaxJoystickAxes = 8;
constexpr uint32_t c_uiMaxJoystickButtons = 256;
constexpr uint32_t c_uiMaxJoystickHats = 8;
constexpr uint32_t c_uiHatCentred = 0xFFFFFFFFu;

// What an opened device offers.
struct JoystickCaps {
  uint32_t m_uiAxisCount = 0;
  uint32_t m_uiButtonCount = 0;
  uint32_t m_uiHatCount = 0;
  bool m_bHaptic = false;         // force-feedback effects
  bool m_bRumble = false;         // two rumble motors
  bool m_bTriggerRumble = false;  // a motor in each trigger
};

// A controller's buttons in its layout, bit n of GameControllerState's mask.
enum GameControllerButton : uint32_t {
  E_GC_BUTTON_A,
  E_GC_BUTTON_B,
  E_GC_BUTTON_X,
  E_GC_BUTTON_Y,
  E_GC_BUTTON_BACK,
  E_GC_BUTTON_GUIDE,
  E_GC_BUTTON_START,
  E_GC_BUTTON_LEFT_STICK,
  E_GC_BUTTON_RIGHT_STICK,
  E_GC_BUTTON_LEFT_SHOULDER,
  E_GC_BUTTON_RIGHT_SHOULDER,
  E_GC_BUTTON_DPAD_UP,
  E_GC_BUTTON_DPAD_DOWN,
  E_GC_BUTTON_DPAD_LEFT,
  E_GC_BUTTON_DPAD_RIGHT,
  E_GC_BUTTON_COUNT
};

enum GameControllerAxis : uint32_t {
  E_GC_AXIS_LEFT_X,
  E_GC_AXIS_LEFT_Y,  // positive down
  E_GC_AXIS_RIGHT_X,
  E_GC_AXIS_RIGHT_Y,  // positive down
  E_GC_AXIS_TRIGGER_LEFT,   // 0 to 32767
  E_GC_AXIS_TRIGGER_RIGHT,  // 0 to 32767
  E_GC_AXIS_COUNT
};

struct GameControllerState {
  int16_t m_aiAxes[E_GC_AXIS_COUNT] = {};
  uint32_t m_uiButtons = 0;
};

struct JoystickState {
  int16_t m_aiAxes[c_uiMaxJoystickAxes] = {};
  uint8_t m_abButtons[c_uiMaxJoystickButtons] = {};
  uint32_t m_auiHats[c_uiMaxJoystickHats] = {c_uiHatCentred, c_uiHatCentred, c_uiHatCentred, c_uiHatCentred,
                                             c_uiHatCentred, c_uiHatCentred, c_uiHatCentred, c_uiHatCentred};
};

// Keys indexed by the keyboard table's scan codes (Esc 1, A 30, Left arrow
// 203); non-zero while held.
struct KeyboardState {
  uint8_t m_abKeys[256] = {};
};

// Motion since the last read (pixels), wheel since the last read (120 per
// notch), buttons left, right, middle, then the extra ones.
struct MouseState {
  int32_t m_iX = 0;
  int32_t m_iY = 0;
  int32_t m_iWheel = 0;
  uint8_t m_abButtons[8] = {};
};

// The five effects a force-feedback wheel plays, in the range ±10000
// (saturations 0 to 10000) and periods in microseconds.
struct ForceEffectSet {
  int32_t m_iConstantMagnitude = 0;
  int32_t m_iSpringOffset = 0;
  int32_t m_iSpringPositiveCoefficient = 0;
  int32_t m_iSpringNegativeCoefficient = 0;
  int32_t m_iSpringPositiveSaturation = 0;
  int32_t m_iSpringNegativeSaturation = 0;
  int32_t m_iSpringDeadBand = 0;
  int32_t m_iDamperOffset = 0;
  int32_t m_iDamperPositiveCoefficient = 0;
  int32_t m_iDamperNegativeCoefficient = 0;
  int32_t m_iDamperPositiveSaturation = 0;
  int32_t m_iDamperNegativeSaturation = 0;
  int32_t m_iDamperDeadBand = 0;
  int32_t m_iLowSineMagnitude = 0;
  uint32_t m_uiLowSinePeriodUs = 0;
  int32_t m_iHighSineMagnitude = 0;
  uint32_t m_uiHighSinePeriodUs = 0;

  bool operator==(const ForceEffectSet&) const = default;
};

class InputAdapter {
 public:
  virtual ~InputAdapter() = default;

  // ---- life ---------------------------------------------------------------------
  // Starts the joystick, controller and force-feedback services. False with
  // GetLastError's text when they cannot start.
  virtual bool Start() = 0;
  // Closes every device still open and stops what Start started.
  virtual void Stop() = 0;
  virtual bool IsStarted() const = 0;
  // Whether force feedback could be started (a machine may lack it).
  virtual bool HasHaptics() const = 0;
  virtual const char* GetLastError() const = 0;

  // ---- devices ------------------------------------------------------------------
  // Brings device events up to date and tells whether a joystick was added
  // or removed since the last call.
  virtual bool PollDeviceChanges() = 0;
  // The joysticks attached now, by index 0 to count - 1 (indices change when
  // devices come and go: enumerate again after a change).
  virtual int GetJoystickCount() = 0;
  virtual bool GetJoystickInfo(int index, JoystickDeviceInfo& info) = 0;
  // Opens the index'th joystick, in its controller layout when asked and
  // known. c_iNoDevice (GetLastError) on failure.
  virtual DeviceId OpenJoystick(int index, bool asGameController) = 0;
  virtual void CloseJoystick(DeviceId device) = 0;
  // False once the device has been unplugged.
  virtual bool IsAttached(DeviceId device) = 0;
  virtual bool GetCaps(DeviceId device, JoystickCaps& caps) = 0;
  // False when the device cannot be read (unplugged, not open, not opened
  // as a controller).
  virtual bool ReadGameController(DeviceId device, GameControllerState& state) = 0;
  virtual bool ReadJoystick(DeviceId device, JoystickState& state) = 0;

  // ---- rumble -------------------------------------------------------------------
  // Motor speeds 0 to 65535, kept until the next call.
  virtual bool SetRumble(DeviceId device, uint16_t low, uint16_t high) = 0;
  virtual bool SetTriggerRumble(DeviceId device, uint16_t left, uint16_t right) = 0;

  // ---- force feedback -------------------------------------------------------------
  // Turns auto-centring off and creates the five effects, stopped. False
  // when the device has no force feedback or an effect is refused.
  virtual bool CreateEffects(DeviceId device) = 0;
  // Sends new parameters to the effects that exist; the constant force is
  // changed without restarting it.
  virtual bool UpdateEffects(DeviceId device, const ForceEffectSet& effects) = 0;
  virtual bool StartEffects(DeviceId device) = 0;
  virtual bool StopEffects(DeviceId device) = 0;

  // ---- keyboard and mouse ------------------------------------------------------------
  // The window whose keyboard and mouse are read; null reads none.
  virtual void SetWindow(void* window) = 0;
  virtual bool HasWindow() const = 0;
  virtual bool ReadKeyboard(KeyboardState& state) = 0;
  virtual bool ReadMouse(MouseState& state) = 0;
  // Exclusive use: the keyboard grabbed by the window, the mouse held in it.
  virtual bool SetKeyboardExclusive(bool exclusive) = 0;
  virtual bool SetMouseExclusive(bool exclusive) = 0;
};

// ---- unit conversions shared by every adapter -------------------------------------------
// An effect magnitude, coefficient or offset (±10000) in a signed 16-bit
// range (±32767); out-of-range values are clamped.
int16_t ScaleEffectLevel(int32_t level);
// A saturation or dead band (0 to 10000) in an unsigned 16-bit range.
uint16_t ScaleEffectSaturation(int32_t saturation);
// A period in microseconds as whole milliseconds (at least 1, at most
// 65535).
uint16_t EffectPeriodMs(uint32_t periodUs);
// The hat angle (hundredths of a degree) of a set of pressed directions.
uint32_t HatAngleFromDirections(bool up, bool right, bool down, bool left);

}  // namespace Arvenne::Platform
