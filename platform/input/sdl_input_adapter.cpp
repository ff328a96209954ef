#include "platform/input/sdl_input_adapter.h"

#include "platform/input/sdl_force_effects.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace Arvenne::Platform {

namespace {


// SDL caps one rumble request at this many milliseconds; a held speed is
// sent again before it runs out.
constexpr uint32_t c_uiRumbleDurationMs = 0xFFFF;
constexpr uint32_t c_uiRumbleRefreshMs = 30000;

constexpr uint32_t c_uiJoystickEventsFirst = SDL_JOYAXISMOTION;
constexpr uint32_t c_uiJoystickEventsLast = SDL_CONTROLLERSENSORUPDATE;

int SDLCALL EventWatch(void* userdata, SDL_Event* event) {
  static_cast<SdlInputAdapter*>(userdata)->OnEvent(event);
  return 1;
}

JoystickType ToJoystickType(SDL_JoystickType type) {
  switch (type) {
    case SDL_JOYSTICK_TYPE_GAMECONTROLLER: return JoystickType::GAMECONTROLLER;
    case SDL_JOYSTICK_TYPE_WHEEL: return JoystickType::WHEEL;
    case SDL_JOYSTICK_TYPE_ARCADE_STICK: return JoystickType::ARCADE_STICK;
    case SDL_JOYSTICK_TYPE_FLIGHT_STICK: return JoystickType::FLIGHT_STICK;
    case SDL_JOYSTICK_TYPE_DANCE_PAD: return JoystickType::DANCE_PAD;
    case SDL_JOYSTICK_TYPE_GUITAR: return JoystickType::GUITAR;
    case SDL_JOYSTICK_TYPE_DRUM_KIT: return JoystickType::DRUM_KIT;
    case SDL_JOYSTICK_TYPE_ARCADE_PAD: return JoystickType::ARCADE_PAD;
    case SDL_JOYSTICK_TYPE_THROTTLE: return JoystickType::THROTTLE;
    default: return JoystickType::UNKNOWN;
  }
}

// FNV-1a, to fold a device's identity into 32 bits.
uint32_t Fold(uint32_t hash, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < size; ++i) hash = (hash ^ bytes[i]) * 16777619u;
  return hash;
}

}  // namespace

struct SdlInputAdapter::OpenDevice {
  DeviceId m_iId = c_iNoDevice;  // SDL's instance id
  SDL_Joystick* m_pJoystick = nullptr;
  SDL_GameController* m_pController = nullptr;
  SDL_Haptic* m_pHaptic = nullptr;
  int m_aiEffects[E_SDL_EFFECT_COUNT] = {-1, -1, -1, -1, -1};
  uint16_t m_auiRumble[2] = {};
  uint16_t m_auiTriggerRumble[2] = {};
  uint32_t m_uiRumbleSentMs = 0;
  uint32_t m_uiTriggerRumbleSentMs = 0;
};

// ---- the five effects in SDL's records -----------------------------------------------------------

namespace {

void FillDirection(SDL_HapticDirection& direction) {
  // One axis, the wheel's: cartesian X.
  direction.type = SDL_HAPTIC_CARTESIAN;
  direction.dir[0] = 1;
  direction.dir[1] = 0;
  direction.dir[2] = 0;
}

}  // namespace

unsigned int SdlForceEffectKind(int effect) {
  switch (effect) {
    case E_SDL_CONSTANT: return SDL_HAPTIC_CONSTANT;
    case E_SDL_SPRING: return SDL_HAPTIC_SPRING;
    case E_SDL_DAMPER: return SDL_HAPTIC_DAMPER;
    case E_SDL_LOW_SINE:
    case E_SDL_HIGH_SINE: return SDL_HAPTIC_SINE;
    default: return 0;
  }
}

SDL_HapticEffect MakeSdlForceEffect(int slot, const ForceEffectSet& set) {
  SDL_HapticEffect effect;
  std::memset(&effect, 0, sizeof(effect));
  switch (slot) {
    case E_SDL_CONSTANT:
      effect.type = SDL_HAPTIC_CONSTANT;
      FillDirection(effect.constant.direction);
      effect.constant.length = SDL_HAPTIC_INFINITY;
      effect.constant.level = ScaleEffectLevel(set.m_iConstantMagnitude);
      break;
    case E_SDL_SPRING:
    case E_SDL_DAMPER: {
      const bool spring = slot == E_SDL_SPRING;
      effect.type = spring ? SDL_HAPTIC_SPRING : SDL_HAPTIC_DAMPER;
      SDL_HapticCondition& c = effect.condition;
      FillDirection(c.direction);
      c.length = SDL_HAPTIC_INFINITY;
      c.right_sat[0] = ScaleEffectSaturation(spring ? set.m_iSpringPositiveSaturation : set.m_iDamperPositiveSaturation);
      c.left_sat[0] = ScaleEffectSaturation(spring ? set.m_iSpringNegativeSaturation : set.m_iDamperNegativeSaturation);
      c.right_coeff[0] = ScaleEffectLevel(spring ? set.m_iSpringPositiveCoefficient : set.m_iDamperPositiveCoefficient);
      c.left_coeff[0] = ScaleEffectLevel(spring ? set.m_iSpringNegativeCoefficient : set.m_iDamperNegativeCoefficient);
      c.deadband[0] = ScaleEffectSaturation(spring ? set.m_iSpringDeadBand : set.m_iDamperDeadBand);
      c.center[0] = ScaleEffectLevel(spring ? set.m_iSpringOffset : set.m_iDamperOffset);
      break;
    }
    case E_SDL_LOW_SINE:
    case E_SDL_HIGH_SINE: {
      const bool low = slot == E_SDL_LOW_SINE;
      effect.type = SDL_HAPTIC_SINE;
      FillDirection(effect.periodic.direction);
      effect.periodic.length = SDL_HAPTIC_INFINITY;
      effect.periodic.period = EffectPeriodMs(low ? set.m_uiLowSinePeriodUs : set.m_uiHighSinePeriodUs);
      effect.periodic.magnitude = ScaleEffectLevel(low ? set.m_iLowSineMagnitude : set.m_iHighSineMagnitude);
      break;
    }
    default: break;
  }
  return effect;
}

ForceEffectSet RestingForceEffects() {
  ForceEffectSet set;
  set.m_iDamperPositiveSaturation = 10000;
  set.m_iDamperNegativeSaturation = 10000;
  set.m_uiLowSinePeriodUs = 100000;
  set.m_uiHighSinePeriodUs = 25000;
  return set;
}

// ---- unit conversions ---------------------------------------------------------------------

int16_t ScaleEffectLevel(int32_t level) {
  const int64_t clamped = level < -10000 ? -10000 : (level > 10000 ? 10000 : level);
  return static_cast<int16_t>(clamped * 32767 / 10000);
}

uint16_t ScaleEffectSaturation(int32_t saturation) {
  const int64_t clamped = saturation < 0 ? 0 : (saturation > 10000 ? 10000 : saturation);
  return static_cast<uint16_t>(clamped * 65535 / 10000);
}

uint16_t EffectPeriodMs(uint32_t periodUs) {
  const uint64_t ms = (static_cast<uint64_t>(periodUs) + 500) / 1000;
  return static_cast<uint16_t>(ms < 1 ? 1 : (ms > 65535 ? 65535 : ms));
}

uint32_t HatAngleFromDirections(bool up, bool right, bool down, bool left) {
  // Opposite directions cancel: a hat cannot point both ways.
  const int y = (up ? 1 : 0) - (down ? 1 : 0);
  const int x = (right ? 1 : 0) - (left ? 1 : 0);
  if (x == 0 && y == 0) return c_uiHatCentred;
  static const uint32_t s_auiAngles[3][3] = {
      // x = -1, 0, 1
      {22500, 18000, 13500},  // y = -1 (down)
      {27000, 0, 9000},       // y = 0
      {31500, 0, 4500},       // y = 1 (up)
  };
  return s_auiAngles[y + 1][x + 1];
}

uint8_t SdlScancodeToKeyCode(int scancode) {
  struct Row {
    SDL_Scancode sdl;
    uint8_t code;
  };
  static const Row s_aRows[] = {
      {SDL_SCANCODE_ESCAPE, 0x01}, {SDL_SCANCODE_1, 0x02}, {SDL_SCANCODE_2, 0x03}, {SDL_SCANCODE_3, 0x04},
      {SDL_SCANCODE_4, 0x05}, {SDL_SCANCODE_5, 0x06}, {SDL_SCANCODE_6, 0x07}, {SDL_SCANCODE_7, 0x08},
      {SDL_SCANCODE_8, 0x09}, {SDL_SCANCODE_9, 0x0A}, {SDL_SCANCODE_0, 0x0B}, {SDL_SCANCODE_MINUS, 0x0C},
      {SDL_SCANCODE_EQUALS, 0x0D}, {SDL_SCANCODE_BACKSPACE, 0x0E}, {SDL_SCANCODE_TAB, 0x0F},
      {SDL_SCANCODE_Q, 0x10}, {SDL_SCANCODE_W, 0x11}, {SDL_SCANCODE_E, 0x12}, {SDL_SCANCODE_R, 0x13},
      {SDL_SCANCODE_T, 0x14}, {SDL_SCANCODE_Y, 0x15}, {SDL_SCANCODE_U, 0x16}, {SDL_SCANCODE_I, 0x17},
      {SDL_SCANCODE_O, 0x18}, {SDL_SCANCODE_P, 0x19}, {SDL_SCANCODE_LEFTBRACKET, 0x1A},
      {SDL_SCANCODE_RIGHTBRACKET, 0x1B}, {SDL_SCANCODE_RETURN, 0x1C}, {SDL_SCANCODE_LCTRL, 0x1D},
      {SDL_SCANCODE_A, 0x1E}, {SDL_SCANCODE_S, 0x1F}, {SDL_SCANCODE_D, 0x20}, {SDL_SCANCODE_F, 0x21},
      {SDL_SCANCODE_G, 0x22}, {SDL_SCANCODE_H, 0x23}, {SDL_SCANCODE_J, 0x24}, {SDL_SCANCODE_K, 0x25},
      {SDL_SCANCODE_L, 0x26}, {SDL_SCANCODE_SEMICOLON, 0x27}, {SDL_SCANCODE_APOSTROPHE, 0x28},
      {SDL_SCANCODE_GRAVE, 0x29}, {SDL_SCANCODE_LSHIFT, 0x2A}, {SDL_SCANCODE_BACKSLASH, 0x2B},
      {SDL_SCANCODE_NONUSHASH, 0x2B}, {SDL_SCANCODE_Z, 0x2C}, {SDL_SCANCODE_X, 0x2D}, {SDL_SCANCODE_C, 0x2E},
      {SDL_SCANCODE_V, 0x2F}, {SDL_SCANCODE_B, 0x30}, {SDL_SCANCODE_N, 0x31}, {SDL_SCANCODE_M, 0x32},
      {SDL_SCANCODE_COMMA, 0x33}, {SDL_SCANCODE_PERIOD, 0x34}, {SDL_SCANCODE_SLASH, 0x35},
      {SDL_SCANCODE_RSHIFT, 0x36}, {SDL_SCANCODE_KP_MULTIPLY, 0x37}, {SDL_SCANCODE_LALT, 0x38},
      {SDL_SCANCODE_SPACE, 0x39}, {SDL_SCANCODE_CAPSLOCK, 0x3A}, {SDL_SCANCODE_F1, 0x3B},
      {SDL_SCANCODE_F2, 0x3C}, {SDL_SCANCODE_F3, 0x3D}, {SDL_SCANCODE_F4, 0x3E}, {SDL_SCANCODE_F5, 0x3F},
      {SDL_SCANCODE_F6, 0x40}, {SDL_SCANCODE_F7, 0x41}, {SDL_SCANCODE_F8, 0x42}, {SDL_SCANCODE_F9, 0x43},
      {SDL_SCANCODE_F10, 0x44}, {SDL_SCANCODE_NUMLOCKCLEAR, 0x45}, {SDL_SCANCODE_SCROLLLOCK, 0x46},
      {SDL_SCANCODE_KP_7, 0x47}, {SDL_SCANCODE_KP_8, 0x48}, {SDL_SCANCODE_KP_9, 0x49},
      {SDL_SCANCODE_KP_MINUS, 0x4A}, {SDL_SCANCODE_KP_4, 0x4B}, {SDL_SCANCODE_KP_5, 0x4C},
      {SDL_SCANCODE_KP_6, 0x4D}, {SDL_SCANCODE_KP_PLUS, 0x4E}, {SDL_SCANCODE_KP_1, 0x4F},
      {SDL_SCANCODE_KP_2, 0x50}, {SDL_SCANCODE_KP_3, 0x51}, {SDL_SCANCODE_KP_0, 0x52},
      {SDL_SCANCODE_KP_PERIOD, 0x53}, {SDL_SCANCODE_NONUSBACKSLASH, 0x56}, {SDL_SCANCODE_F11, 0x57},
      {SDL_SCANCODE_F12, 0x58}, {SDL_SCANCODE_F13, 0x64}, {SDL_SCANCODE_F14, 0x65}, {SDL_SCANCODE_F15, 0x66},
      {SDL_SCANCODE_INTERNATIONAL2, 0x70}, {SDL_SCANCODE_INTERNATIONAL1, 0x73},
      {SDL_SCANCODE_INTERNATIONAL4, 0x79}, {SDL_SCANCODE_INTERNATIONAL5, 0x7B},
      {SDL_SCANCODE_INTERNATIONAL3, 0x7D}, {SDL_SCANCODE_KP_EQUALS, 0x8D}, {SDL_SCANCODE_AUDIOPREV, 0x90},
      {SDL_SCANCODE_STOP, 0x95}, {SDL_SCANCODE_AUDIONEXT, 0x99}, {SDL_SCANCODE_KP_ENTER, 0x9C},
      {SDL_SCANCODE_RCTRL, 0x9D}, {SDL_SCANCODE_MUTE, 0xA0}, {SDL_SCANCODE_AUDIOMUTE, 0xA0},
      {SDL_SCANCODE_CALCULATOR, 0xA1}, {SDL_SCANCODE_AUDIOPLAY, 0xA2}, {SDL_SCANCODE_AUDIOSTOP, 0xA4},
      {SDL_SCANCODE_VOLUMEDOWN, 0xAE}, {SDL_SCANCODE_VOLUMEUP, 0xB0}, {SDL_SCANCODE_AC_HOME, 0xB2},
      {SDL_SCANCODE_KP_COMMA, 0xB3}, {SDL_SCANCODE_KP_DIVIDE, 0xB5}, {SDL_SCANCODE_PRINTSCREEN, 0xB7},
      {SDL_SCANCODE_SYSREQ, 0xB7}, {SDL_SCANCODE_RALT, 0xB8}, {SDL_SCANCODE_PAUSE, 0xC5},
      {SDL_SCANCODE_HOME, 0xC7}, {SDL_SCANCODE_UP, 0xC8}, {SDL_SCANCODE_PAGEUP, 0xC9},
      {SDL_SCANCODE_LEFT, 0xCB}, {SDL_SCANCODE_RIGHT, 0xCD}, {SDL_SCANCODE_END, 0xCF},
      {SDL_SCANCODE_DOWN, 0xD0}, {SDL_SCANCODE_PAGEDOWN, 0xD1}, {SDL_SCANCODE_INSERT, 0xD2},
      {SDL_SCANCODE_DELETE, 0xD3}, {SDL_SCANCODE_LGUI, 0xDB}, {SDL_SCANCODE_RGUI, 0xDC},
      {SDL_SCANCODE_APPLICATION, 0xDD}, {SDL_SCANCODE_POWER, 0xDE}, {SDL_SCANCODE_SLEEP, 0xDF},
      {SDL_SCANCODE_AC_SEARCH, 0xE5}, {SDL_SCANCODE_AC_BOOKMARKS, 0xE6}, {SDL_SCANCODE_AC_REFRESH, 0xE7},
      {SDL_SCANCODE_AC_STOP, 0xE8}, {SDL_SCANCODE_AC_FORWARD, 0xE9}, {SDL_SCANCODE_AC_BACK, 0xEA},
      {SDL_SCANCODE_COMPUTER, 0xEB}, {SDL_SCANCODE_MAIL, 0xEC}, {SDL_SCANCODE_MEDIASELECT, 0xED},
  };
  static const auto s_aTable = [] {
    struct Table {
      uint8_t codes[SDL_NUM_SCANCODES] = {};
    } table;
    for (const Row& row : s_aRows) table.codes[row.sdl] = row.code;
    return table;
  }();
  return scancode >= 0 && scancode < SDL_NUM_SCANCODES ? s_aTable.codes[scancode] : 0;
}

// ---- life ------------------------------------------------------------------------------------

SdlInputAdapter::SdlInputAdapter() {
  m_pDevices = new OpenDevice[c_iMaxOpenDevices];
  for (auto& removed : m_aiRemoved) removed.store(-1, std::memory_order_relaxed);
}

SdlInputAdapter::~SdlInputAdapter() {
  Stop();
  delete[] m_pDevices;
}

void SdlInputAdapter::SetError(const char* prefix) {
  std::snprintf(m_acLastError, sizeof(m_acLastError), "%s%s", prefix, SDL_GetError());
}

namespace {

std::mutex g_xServicesMutex;
bool g_bServicesLoaded = false;
char g_acServicesError[256] = {};

// What every start of SDL's input services sets first: the engine handles
// its own signals, and whether input is read without focus is the driver's
// rule, not SDL's.
void SetInputHints() {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
}

}  // namespace

bool SdlInputAdapter::LoadServices() {
  std::lock_guard<std::mutex> lock(g_xServicesMutex);
  // A test or a shutdown may have quit SDL meanwhile: load again then.
  const Uint32 needed = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
  if (g_bServicesLoaded && SDL_WasInit(needed) == needed) return true;
  SetInputHints();
  if (SDL_InitSubSystem(needed) != 0) {
    std::snprintf(g_acServicesError, sizeof(g_acServicesError), "%s", SDL_GetError());
    g_bServicesLoaded = false;
    return false;
  }
  // A machine may lack force feedback; the adapters find out for themselves.
  if (SDL_WasInit(SDL_INIT_HAPTIC) == 0) SDL_InitSubSystem(SDL_INIT_HAPTIC);
  g_acServicesError[0] = '\0';
  g_bServicesLoaded = true;
  return true;
}

bool SdlInputAdapter::AreServicesLoaded() {
  std::lock_guard<std::mutex> lock(g_xServicesMutex);
  const Uint32 needed = SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
  return g_bServicesLoaded && SDL_WasInit(needed) == needed;
}

const char* SdlInputAdapter::GetServicesError() { return g_acServicesError; }

bool SdlInputAdapter::Start() {
  if (m_bStarted) return true;
  SetInputHints();
  if (SDL_InitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER) != 0) {
    SetError("");
    return false;
  }
  m_bHaptics = SDL_InitSubSystem(SDL_INIT_HAPTIC) == 0;
  if (!m_bHaptics) SetError("force feedback unavailable: ");
  for (auto& known : m_aKnown) known = KnownDevice();
  for (auto& removed : m_aiRemoved) removed.store(-1, std::memory_order_relaxed);
  m_iWheelMilli.store(0, std::memory_order_relaxed);
  // Devices present at start are enumerated by the caller anyway.
  m_bDevicesChanged.store(false, std::memory_order_relaxed);
  SDL_AddEventWatch(&EventWatch, this);
  m_bStarted = true;
  return true;
}

void SdlInputAdapter::Stop() {
  if (!m_bStarted) return;
  SDL_DelEventWatch(&EventWatch, this);
  for (int i = 0; i < c_iMaxOpenDevices; ++i) CloseDevice(m_pDevices[i]);
  if (m_bMouseExclusive) SetMouseExclusive(false);
  if (m_bHaptics) SDL_QuitSubSystem(SDL_INIT_HAPTIC);
  SDL_QuitSubSystem(SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER);
  m_bHaptics = false;
  m_bStarted = false;
}

void SdlInputAdapter::OnEvent(const void* data) {
  const auto* event = static_cast<const SDL_Event*>(data);
  switch (event->type) {
    case SDL_JOYDEVICEADDED:
    case SDL_CONTROLLERDEVICEADDED:
      m_bDevicesChanged.store(true, std::memory_order_release);
      break;
    case SDL_JOYDEVICEREMOVED:
      for (auto& removed : m_aiRemoved) {
        int32_t expected = -1;
        if (removed.compare_exchange_strong(expected, event->jdevice.which, std::memory_order_acq_rel)) break;
      }
      m_bDevicesChanged.store(true, std::memory_order_release);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      m_bDevicesChanged.store(true, std::memory_order_release);
      break;
    case SDL_MOUSEWHEEL: {
      float notches = event->wheel.preciseY;
      if (event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED) notches = -notches;
      m_iWheelMilli.fetch_add(static_cast<int32_t>(std::lround(notches * 1000.0f)), std::memory_order_relaxed);
      break;
    }
    default: break;
  }
}

// ---- devices -----------------------------------------------------------------------------------

bool SdlInputAdapter::PollDeviceChanges() {
  if (!m_bStarted) return false;
  if (m_pWindow == nullptr) {
    // Nobody else pumps: do it, and drop the joystick events nobody reads
    // (the watch has seen them) so the queue never fills.
    SDL_PumpEvents();
    SDL_FlushEvents(c_uiJoystickEventsFirst, c_uiJoystickEventsLast);
  }
  for (auto& removed : m_aiRemoved) {
    const int32_t instance = removed.exchange(-1, std::memory_order_acq_rel);
    if (instance >= 0) ForgetInstance(instance);
  }
  // Held rumble is sent again before SDL's limit ends it.
  const uint32_t now = SDL_GetTicks();
  for (int i = 0; i < c_iMaxOpenDevices; ++i) {
    OpenDevice& d = m_pDevices[i];
    if (d.m_pJoystick == nullptr) continue;
    if ((d.m_auiRumble[0] | d.m_auiRumble[1]) != 0 && now - d.m_uiRumbleSentMs > c_uiRumbleRefreshMs)
      SetRumble(d.m_iId, d.m_auiRumble[0], d.m_auiRumble[1]);
    if ((d.m_auiTriggerRumble[0] | d.m_auiTriggerRumble[1]) != 0 && now - d.m_uiTriggerRumbleSentMs > c_uiRumbleRefreshMs)
      SetTriggerRumble(d.m_iId, d.m_auiTriggerRumble[0], d.m_auiTriggerRumble[1]);
  }
  return m_bDevicesChanged.exchange(false, std::memory_order_acq_rel);
}

int SdlInputAdapter::GetJoystickCount() {
  if (!m_bStarted) return 0;
  const int count = SDL_NumJoysticks();
  return count < 0 ? 0 : count;
}

void SdlInputAdapter::ForgetInstance(int32_t instance) {
  for (auto& known : m_aKnown)
    if (known.m_iInstance == instance) known = KnownDevice();
}

uint32_t SdlInputAdapter::StableIdFor(int index) {
  const SDL_JoystickID instance = SDL_JoystickGetDeviceInstanceID(index);
  for (const auto& known : m_aKnown)
    if (known.m_iInstance == instance) return known.m_uiStableId;
  // A device is its model and port; two alike on no known port are told
  // apart by the lowest ordinal that no attached device holds, so a
  // replugged device gets its own back while the other keeps its own.
  const SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
  uint32_t base = Fold(2166136261u, guid.data, sizeof(guid.data));
  if (const char* path = SDL_JoystickPathForIndex(index)) base = Fold(base, path, std::strlen(path));
  uint32_t id = 0;
  for (uint32_t ordinal = 0;; ++ordinal) {
    id = Fold(base, &ordinal, sizeof(ordinal));
    bool taken = false;
    for (const auto& known : m_aKnown) taken |= known.m_iInstance >= 0 && known.m_uiStableId == id;
    if (!taken) break;
  }
  for (auto& known : m_aKnown) {
    if (known.m_iInstance < 0) {
      known.m_iInstance = instance;
      known.m_uiStableId = id;
      break;
    }
  }
  return id;
}

bool SdlInputAdapter::GetJoystickInfo(int index, JoystickDeviceInfo& info) {
  info = JoystickDeviceInfo();
  if (!m_bStarted || index < 0 || index >= GetJoystickCount()) return false;
  if (SDL_JoystickGetDeviceInstanceID(index) < 0) return false;
  info.m_uiStableId = StableIdFor(index);
  info.m_uiVendor = SDL_JoystickGetDeviceVendor(index);
  info.m_uiProduct = SDL_JoystickGetDeviceProduct(index);
  info.m_eType = ToJoystickType(SDL_JoystickGetDeviceType(index));
  info.m_bGameController = SDL_IsGameController(index) == SDL_TRUE;
  const char* name = SDL_JoystickNameForIndex(index);
  std::snprintf(info.m_acName, sizeof(info.m_acName), "%s", name ? name : "");
  return true;
}

SdlInputAdapter::OpenDevice* SdlInputAdapter::FindDevice(DeviceId device) {
  if (device < 0) return nullptr;
  for (int i = 0; i < c_iMaxOpenDevices; ++i)
    if (m_pDevices[i].m_iId == device && m_pDevices[i].m_pJoystick != nullptr) return &m_pDevices[i];
  return nullptr;
}

DeviceId SdlInputAdapter::OpenJoystick(int index, bool asGameController) {
  if (!m_bStarted || index < 0 || index >= GetJoystickCount()) {
    std::snprintf(m_acLastError, sizeof(m_acLastError), "no joystick %d", index);
    return c_iNoDevice;
  }
  OpenDevice* slot = nullptr;
  for (int i = 0; i < c_iMaxOpenDevices && slot == nullptr; ++i)
    if (m_pDevices[i].m_pJoystick == nullptr) slot = &m_pDevices[i];
  if (slot == nullptr) {
    std::snprintf(m_acLastError, sizeof(m_acLastError), "too many open joysticks");
    return c_iNoDevice;
  }
  OpenDevice device;
  if (asGameController && SDL_IsGameController(index)) {
    device.m_pController = SDL_GameControllerOpen(index);
    if (device.m_pController == nullptr) {
      SetError("");
      return c_iNoDevice;
    }
    device.m_pJoystick = SDL_GameControllerGetJoystick(device.m_pController);
  } else {
    device.m_pJoystick = SDL_JoystickOpen(index);
    if (device.m_pJoystick == nullptr) {
      SetError("");
      return c_iNoDevice;
    }
    // Controllers rumble through SDL's joystick rumble; only joysticks read
    // as such drive haptic effects.
    if (m_bHaptics && SDL_JoystickIsHaptic(device.m_pJoystick) == SDL_TRUE)
      device.m_pHaptic = SDL_HapticOpenFromJoystick(device.m_pJoystick);
  }
  device.m_iId = SDL_JoystickInstanceID(device.m_pJoystick);
  *slot = device;
  return slot->m_iId;
}

void SdlInputAdapter::CloseDevice(OpenDevice& device) {
  if (device.m_pJoystick == nullptr) return;
  if (device.m_pHaptic != nullptr) {
    for (int& effect : device.m_aiEffects) {
      if (effect >= 0) SDL_HapticDestroyEffect(device.m_pHaptic, effect);
      effect = -1;
    }
    SDL_HapticClose(device.m_pHaptic);
  }
  if ((device.m_auiRumble[0] | device.m_auiRumble[1]) != 0) SDL_JoystickRumble(device.m_pJoystick, 0, 0, 0);
  if ((device.m_auiTriggerRumble[0] | device.m_auiTriggerRumble[1]) != 0)
    SDL_JoystickRumbleTriggers(device.m_pJoystick, 0, 0, 0);
  if (device.m_pController != nullptr)
    SDL_GameControllerClose(device.m_pController);
  else
    SDL_JoystickClose(device.m_pJoystick);
  device = OpenDevice();
}

void SdlInputAdapter::CloseJoystick(DeviceId id) {
  if (OpenDevice* device = FindDevice(id)) CloseDevice(*device);
}

bool SdlInputAdapter::IsAttached(DeviceId id) {
  OpenDevice* device = FindDevice(id);
  return device != nullptr && SDL_JoystickGetAttached(device->m_pJoystick) == SDL_TRUE;
}

bool SdlInputAdapter::GetCaps(DeviceId id, JoystickCaps& caps) {
  caps = JoystickCaps();
  OpenDevice* device = FindDevice(id);
  if (device == nullptr) return false;
  const int axes = SDL_JoystickNumAxes(device->m_pJoystick);
  const int buttons = SDL_JoystickNumButtons(device->m_pJoystick);
  const int hats = SDL_JoystickNumHats(device->m_pJoystick);
  caps.m_uiAxisCount = axes > 0 ? static_cast<uint32_t>(axes) : 0;
  caps.m_uiButtonCount = buttons > 0 ? static_cast<uint32_t>(buttons) : 0;
  caps.m_uiHatCount = hats > 0 ? static_cast<uint32_t>(hats) : 0;
  caps.m_bHaptic = device->m_pHaptic != nullptr;
  caps.m_bRumble = SDL_JoystickHasRumble(device->m_pJoystick) == SDL_TRUE;
  caps.m_bTriggerRumble = SDL_JoystickHasRumbleTriggers(device->m_pJoystick) == SDL_TRUE;
  return true;
}

bool SdlInputAdapter::ReadGameController(DeviceId id, GameControllerState& state) {
  state = GameControllerState();
  OpenDevice* device = FindDevice(id);
  if (device == nullptr || device->m_pController == nullptr ||
      SDL_GameControllerGetAttached(device->m_pController) != SDL_TRUE)
    return false;
  for (uint32_t a = 0; a < E_GC_AXIS_COUNT; ++a)
    state.m_aiAxes[a] = SDL_GameControllerGetAxis(device->m_pController, static_cast<SDL_GameControllerAxis>(a));
  for (uint32_t b = 0; b < E_GC_BUTTON_COUNT; ++b)
    if (SDL_GameControllerGetButton(device->m_pController, static_cast<SDL_GameControllerButton>(b)))
      state.m_uiButtons |= 1u << b;
  return true;
}

bool SdlInputAdapter::ReadJoystick(DeviceId id, JoystickState& state) {
  state = JoystickState();
  OpenDevice* device = FindDevice(id);
  if (device == nullptr || SDL_JoystickGetAttached(device->m_pJoystick) != SDL_TRUE) return false;
  SDL_Joystick* joystick = device->m_pJoystick;
  const int axes = SDL_JoystickNumAxes(joystick);
  for (int a = 0; a < axes && a < static_cast<int>(c_uiMaxJoystickAxes); ++a)
    state.m_aiAxes[a] = SDL_JoystickGetAxis(joystick, a);
  const int buttons = SDL_JoystickNumButtons(joystick);
  for (int b = 0; b < buttons && b < static_cast<int>(c_uiMaxJoystickButtons); ++b)
    state.m_abButtons[b] = SDL_JoystickGetButton(joystick, b);
  const int hats = SDL_JoystickNumHats(joystick);
  for (int h = 0; h < hats && h < static_cast<int>(c_uiMaxJoystickHats); ++h) {
    const Uint8 v = SDL_JoystickGetHat(joystick, h);
    state.m_auiHats[h] = HatAngleFromDirections((v & SDL_HAT_UP) != 0, (v & SDL_HAT_RIGHT) != 0,
                                                (v & SDL_HAT_DOWN) != 0, (v & SDL_HAT_LEFT) != 0);
  }
  return true;
}

// ---- rumble ------------------------------------------------------------------------------------

bool SdlInputAdapter::SetRumble(DeviceId id, uint16_t low, uint16_t high) {
  OpenDevice* device = FindDevice(id);
  if (device == nullptr) return false;
  device->m_auiRumble[0] = low;
  device->m_auiRumble[1] = high;
  device->m_uiRumbleSentMs = SDL_GetTicks();
  if (SDL_JoystickRumble(device->m_pJoystick, low, high, c_uiRumbleDurationMs) != 0) {
    SetError("rumble: ");
    return false;
  }
  return true;
}

bool SdlInputAdapter::SetTriggerRumble(DeviceId id, uint16_t left, uint16_t right) {
  OpenDevice* device = FindDevice(id);
  if (device == nullptr) return false;
  device->m_auiTriggerRumble[0] = left;
  device->m_auiTriggerRumble[1] = right;
  device->m_uiTriggerRumbleSentMs = SDL_GetTicks();
  if (SDL_JoystickRumbleTriggers(device->m_pJoystick, left, right, c_uiRumbleDurationMs) != 0) {
    SetError("trigger rumble: ");
    return false;
  }
  return true;
}

// ---- force feedback ------------------------------------------------------------------------------

bool SdlInputAdapter::CreateEffects(DeviceId id) {
  OpenDevice* device = FindDevice(id);
  if (device == nullptr || device->m_pHaptic == nullptr) {
    std::snprintf(m_acLastError, sizeof(m_acLastError), "no force feedback");
    return false;
  }
  SDL_Haptic* haptic = device->m_pHaptic;
  const unsigned int supported = SDL_HapticQuery(haptic);
  // The game centres the wheel itself, with its spring.
  if (supported & SDL_HAPTIC_AUTOCENTER) SDL_HapticSetAutocenter(haptic, 0);
  if (supported & SDL_HAPTIC_GAIN) SDL_HapticSetGain(haptic, 100);
  const ForceEffectSet resting = RestingForceEffects();
  bool any = false;
  for (int e = 0; e < E_SDL_EFFECT_COUNT; ++e) {
    if (device->m_aiEffects[e] >= 0 || (supported & SdlForceEffectKind(e)) == 0) {
      any |= device->m_aiEffects[e] >= 0;
      continue;
    }
    SDL_HapticEffect effect = MakeSdlForceEffect(e, resting);
    device->m_aiEffects[e] = SDL_HapticNewEffect(haptic, &effect);
    any |= device->m_aiEffects[e] >= 0;
  }
  if (!any) SetError("no effect could be created: ");
  return any;
}

bool SdlInputAdapter::UpdateEffects(DeviceId id, const ForceEffectSet& effects) {
  OpenDevice* device = FindDevice(id);
  if (device == nullptr || device->m_pHaptic == nullptr) return false;
  bool ok = true;
  for (int e = 0; e < E_SDL_EFFECT_COUNT; ++e) {
    if (device->m_aiEffects[e] < 0) continue;
    SDL_HapticEffect effect = MakeSdlForceEffect(e, effects);
    if (SDL_HapticUpdateEffect(device->m_pHaptic, device->m_aiEffects[e], &effect) != 0) {
      SetError("effect update: ");
      ok = false;
    }
  }
  return ok;
}

bool SdlInputAdapter::StartEffects(DeviceId id) {
  OpenDevice* device = FindDevice(id);
  if (device == nullptr || device->m_pHaptic == nullptr) return false;
  const ForceEffectSet resting = RestingForceEffects();
  bool ok = true;
  for (int e = 0; e < E_SDL_EFFECT_COUNT; ++e) {
    if (device->m_aiEffects[e] < 0) continue;
    SDL_HapticEffect effect = MakeSdlForceEffect(e, resting);
    if (SDL_HapticUpdateEffect(device->m_pHaptic, device->m_aiEffects[e], &effect) != 0 ||
        SDL_HapticRunEffect(device->m_pHaptic, device->m_aiEffects[e], SDL_HAPTIC_INFINITY) != 0) {
      SetError("effect start: ");
      ok = false;
    }
  }
  return ok;
}

bool SdlInputAdapter::StopEffects(DeviceId id) {
  OpenDevice* device = FindDevice(id);
  if (device == nullptr || device->m_pHaptic == nullptr) return false;
  bool ok = true;
  for (int e = 0; e < E_SDL_EFFECT_COUNT; ++e) {
    if (device->m_aiEffects[e] >= 0 && SDL_HapticStopEffect(device->m_pHaptic, device->m_aiEffects[e]) != 0) {
      SetError("effect stop: ");
      ok = false;
    }
  }
  return ok;
}

// ---- keyboard and mouse ----------------------------------------------------------------------------

bool SdlInputAdapter::HasWindow() const {
  return m_pWindow != nullptr && SDL_WasInit(SDL_INIT_VIDEO) != 0;
}

bool SdlInputAdapter::ReadKeyboard(KeyboardState& state) {
  state = KeyboardState();
  if (!HasWindow()) return false;
  int count = 0;
  const Uint8* keys = SDL_GetKeyboardState(&count);
  if (keys == nullptr) return false;
  for (int scancode = 0; scancode < count; ++scancode) {
    if (keys[scancode] == 0) continue;
    if (const uint8_t code = SdlScancodeToKeyCode(scancode)) state.m_abKeys[code] = 1;
  }
  return true;
}

bool SdlInputAdapter::ReadMouse(MouseState& state) {
  state = MouseState();
  if (!HasWindow()) return false;
  int x = 0;
  int y = 0;
  const Uint32 buttons = SDL_GetRelativeMouseState(&x, &y);
  state.m_iX = x;
  state.m_iY = y;
  // Whole 1/120 steps leave the wheel; the rest waits for the next read.
  const int32_t milli = m_iWheelMilli.load(std::memory_order_relaxed);
  const int32_t steps = milli * 120 / 1000;
  m_iWheelMilli.fetch_sub(steps * 1000 / 120, std::memory_order_relaxed);
  state.m_iWheel = steps;
  static const Uint32 s_auiMasks[5] = {SDL_BUTTON_LMASK, SDL_BUTTON_RMASK, SDL_BUTTON_MMASK, SDL_BUTTON_X1MASK,
                                       SDL_BUTTON_X2MASK};
  for (int b = 0; b < 5; ++b) state.m_abButtons[b] = (buttons & s_auiMasks[b]) != 0 ? 1 : 0;
  return true;
}

bool SdlInputAdapter::SetKeyboardExclusive(bool exclusive) {
  if (!HasWindow()) return false;
  SDL_SetWindowKeyboardGrab(static_cast<SDL_Window*>(m_pWindow), exclusive ? SDL_TRUE : SDL_FALSE);
  return true;
}

bool SdlInputAdapter::SetMouseExclusive(bool exclusive) {
  if (!HasWindow()) return false;
  if (SDL_SetRelativeMouseMode(exclusive ? SDL_TRUE : SDL_FALSE) != 0) {
    SetError("mouse: ");
    return false;
  }
  m_bMouseExclusive = exclusive;
  return true;
}

}  // namespace Arvenne::Platform
