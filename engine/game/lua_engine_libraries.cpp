// The script libraries the Lua engine publishes: "Time" (game clock),
// "Audio" (sounds with handles), "RenderUtils" (debug text) and
// "Localisation" (texts of the locale manager and their placeholders).
//
// Entries are bound through the call dispatcher, so a wrong argument type is
// a Lua argument error of the calling script. Numbers that name buses and
// handles are taken only when they name one exactly (integral, in range):
// anything else plays nothing and answers false.
#include <cmath>
#include <cstdio>

#include "engine/audio/audio_driver.h"
#include "engine/core/clock.h"
#include "engine/core/color32.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/lua_engine.h"
#include "engine/graphics/render_utils.h"
#include "engine/locale/locale_manager.h"
#include "engine/lua/lpcd.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"

namespace Arvenne::GameServices::LUA {

namespace {

// ---- "Time" ------------------------------------------------------------------------------

const Core::Clock* GameClock() {
  Game::GameContext* context = Game::GameContext::GetInstance();
  if (context != nullptr && context->GetClock() != nullptr) return context->GetClock();
  return Core::GetClock();
}

float TimeGetDeltaTime() {
  const Core::Clock* clock = GameClock();
  return clock != nullptr ? clock->GetLastDeltaTime() : 0.0f;
}

float TimeGetTotalTime() {
  const Core::Clock* clock = GameClock();
  return clock != nullptr ? clock->GetFrameTime() : 0.0f;
}

float TimeGetLevelTime() {
  const Core::Clock* clock = GameClock();
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  const float now = clock != nullptr ? clock->GetFrameTime() : 0.0f;
  return engine != nullptr ? now - engine->GetLevelStartTime() : now;
}

// ---- "Audio" -----------------------------------------------------------------------------

enum PlayKind { E_PLAY_2D, E_PLAY_3D, E_PLAY_3D_ATT };

bool ToHandle(double value, uint32_t& out) {
  if (!(value >= 1.0 && value <= 4294967295.0) || std::floor(value) != value) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

double Play(const char* name, double bus, float volume, bool loop, bool streamed, PlayKind kind,
            Math::Vector3* position, float minDistance, float maxDistance, const char* callback) {
  Audio::IAudioDriver* driver = Audio::IAudioDriver::s_pAudioDriver;
  if (driver == nullptr) return 0.0;
  if (!(bus >= 0.0 && bus < double(Audio::E_AUDIO_BUS_COUNT)) || std::floor(bus) != bus) {
    LUAEngine::ScriptError("Audio: bus %g is not a bus number", bus);
    return 0.0;
  }
  Audio::SoundPlayDesc desc;
  desc.m_fVolume = volume;
  desc.m_uiBusId = driver->GetBusId(static_cast<Audio::AudioBus>(static_cast<int>(bus)));
  desc.m_iLoopCount = loop ? -1 : 0;
  if (kind == E_PLAY_3D_ATT) {
    desc.m_fMinDistance = minDistance;
    desc.m_fMaxDistance = maxDistance;
  } else if (kind == E_PLAY_3D) {
    desc.m_fMinDistance = 20.0f;
    desc.m_fMaxDistance = 50.0f;
  }
  if (callback != nullptr) desc.m_sCallbackName = callback;
  return double(driver->PlaySound(name, streamed, position, &desc, false));
}

double Play2D(const char* name, double bus, float volume, bool loop) {
  return Play(name, bus, volume, loop, false, E_PLAY_2D, nullptr, 0.0f, 0.0f, nullptr);
}
double Play3D(const char* name, double bus, float volume, bool loop, Math::Vector3 position) {
  return Play(name, bus, volume, loop, false, E_PLAY_3D, &position, 0.0f, 0.0f, nullptr);
}
double Play3DAtt(const char* name, double bus, float volume, bool loop, Math::Vector3 position, float minDistance,
                 float maxDistance) {
  return Play(name, bus, volume, loop, false, E_PLAY_3D_ATT, &position, minDistance, maxDistance, nullptr);
}
double PlayStream2D(const char* name, double bus, float volume, bool loop) {
  return Play(name, bus, volume, loop, true, E_PLAY_2D, nullptr, 0.0f, 0.0f, nullptr);
}
double PlayStream2DCallback(const char* name, double bus, float volume, bool loop, const char* callback) {
  return Play(name, bus, volume, loop, true, E_PLAY_2D, nullptr, 0.0f, 0.0f, callback);
}
double PlayStream3D(const char* name, double bus, float volume, bool loop, Math::Vector3 position) {
  return Play(name, bus, volume, loop, true, E_PLAY_3D, &position, 0.0f, 0.0f, nullptr);
}
double PlayStream3DAtt(const char* name, double bus, float volume, bool loop, Math::Vector3 position,
                       float minDistance, float maxDistance) {
  return Play(name, bus, volume, loop, true, E_PLAY_3D_ATT, &position, minDistance, maxDistance, nullptr);
}

// The driver and the handle, when both exist and the instance is valid.
Audio::IAudioDriver* ValidInstance(double value, uint32_t& handle) {
  Audio::IAudioDriver* driver = Audio::IAudioDriver::s_pAudioDriver;
  if (driver == nullptr || !ToHandle(value, handle) || !driver->IsSoundInstanceValid(handle)) return nullptr;
  return driver;
}

bool AudioIsValid(double value) {
  uint32_t handle = 0;
  return ValidInstance(value, handle) != nullptr;
}

bool AudioIsPlaying(double value) {
  uint32_t handle = 0;
  Audio::IAudioDriver* driver = ValidInstance(value, handle);
  return driver != nullptr && driver->IsSoundInstancePlaying(handle);
}

// Sends the command when the instance's playing state is `playing`; whether
// it was sent.
bool Command(double value, bool playing, Audio::AudioCommand command) {
  uint32_t handle = 0;
  Audio::IAudioDriver* driver = ValidInstance(value, handle);
  if (driver == nullptr || driver->IsSoundInstancePlaying(handle) != playing) return false;
  driver->SoundInstanceCommand(handle, command, nullptr);
  return true;
}

bool AudioStop(double value) { return Command(value, true, Audio::E_AUDIO_COMMAND_STOP); }
bool AudioPause(double value) { return Command(value, true, Audio::E_AUDIO_COMMAND_PAUSE); }
bool AudioUnpause(double value) { return Command(value, false, Audio::E_AUDIO_COMMAND_RESUME); }

// ---- "RenderUtils": script texts are data, never formats. ---------------------------------

void RenderPrint(const char* text) {
  if (Graphics::RenderUtils* utils = Graphics::GetRenderUtils()) utils->Printf("%s", text);
}
void RenderTimedPrint(float seconds, const char* text) {
  if (Graphics::RenderUtils* utils = Graphics::GetRenderUtils()) utils->PrintfTimed(seconds, Core::O_WHITE, "%s", text);
}
void RenderPrint16(WString text) {
  if (Graphics::RenderUtils* utils = Graphics::GetRenderUtils()) utils->Printf(text.c_str());
}
void RenderPrint2D(float x, float y, Graphics::Color color, float size, const char* text) {
  if (Graphics::RenderUtils* utils = Graphics::GetRenderUtils()) utils->Printf2D(x, y, color, size, "%s", text);
}
void RenderPrint2D16(float x, float y, Graphics::Color color, float size, WString text) {
  if (Graphics::RenderUtils* utils = Graphics::GetRenderUtils()) utils->Printf2D(x, y, color, size, text.c_str());
}

// ---- "Localisation" -------------------------------------------------------------------------

void LoadLanguage(const char* path, const char* name) {
  Core::LocaleManager* locale = Core::LocaleManager::GetInstance();
  if (locale == nullptr || !LUAEngine::CheckValidPath(String(path))) return;
  locale->LoadText(Core::VirtualPath(path), String(name), true);
}

void UnloadLanguage(const char* name) {
  if (Core::LocaleManager* locale = Core::LocaleManager::GetInstance()) locale->UnLoadText(String(name));
}

// A locale text, empty when missing.
WString Found(const char16_t* text) {
  return text == nullptr || text == Core::LocaleManager::c_pNotFound ? WString() : WString(text);
}

bool ToIndex(double value, int& out) {
  if (!(value >= -2147483648.0 && value <= 2147483647.0) || std::floor(value) != value) return false;
  out = static_cast<int>(value);
  return true;
}

WString GetString16(const char* bank, double index) {
  const Core::LocaleManager* locale = Core::LocaleManager::GetInstance();
  int i = 0;
  if (locale == nullptr || !ToIndex(index, i)) return WString();
  return Found(locale->GetString16(String(bank), i));
}

WString GetLocalString16(double index) {
  const Core::LocaleManager* locale = Core::LocaleManager::GetInstance();
  int i = 0;
  if (locale == nullptr || !ToIndex(index, i)) return WString();
  return Found(locale->GetString16(i));
}

// How the formatter ended.
enum PrintfEnd { E_PRINTF_TEXT, E_PRINTF_NOTHING, E_PRINTF_BAD_ARGUMENT };

// The placeholder formatter over the arguments 2..top (already wide strings
// or non-numbers): every C++ value lives in here, so the caller raises any
// Lua error only after they are gone.
PrintfEnd FormatPlaceholders(lua_State* L, int top, int& badArgument) {
  size_t length = 0;
  const char16_t* format = lua_tolwstring(L, 1, &length);
  WString result(format, length);
  for (int n = 1; n < top; ++n) {
    char digits[16];
    const int count = std::snprintf(digits, sizeof(digits), "%%%d", n);
    WString placeholder;
    for (int i = 0; i < count; ++i) placeholder.push_back(char16_t(digits[i]));
    const size_t at = result.find(placeholder);
    if (at == WString::npos) continue;
    const size_t after = at + placeholder.size();
    if (after < result.size() && result[after] == u'%') {
      // %n%text|other% : a boolean chooses one side.
      if (lua_type(L, n + 1) != LUA_TBOOLEAN) return E_PRINTF_NOTHING;
      const bool value = lua_toboolean(L, n + 1) != 0;
      const size_t open = after + 1;
      size_t close = result.find(u'%', open);
      if (close == WString::npos) close = result.size();
      const size_t bar = result.find(u'|', at);
      const bool hasBar = bar != WString::npos && bar < close;
      const size_t separator = hasBar ? bar : close;
      const size_t closeEnd = close < result.size() ? close + 1 : close;
      if (value) {
        result.erase(separator, closeEnd - separator);
        result.erase(at, open - at);
      } else if (hasBar) {
        result.erase(close, closeEnd - close);
        result.erase(at, bar + 1 - at);
      } else {
        result.erase(at, closeEnd - at);
      }
      continue;
    }
    if (!lua_iswstringvalue(L, n + 1)) {
      badArgument = n + 1;
      return E_PRINTF_BAD_ARGUMENT;
    }
    size_t valueLength = 0;
    const char16_t* value = lua_tolwstring(L, n + 1, &valueLength);
    result.replace(at, placeholder.size(), value, valueLength);
  }
  lua_pushlwstring(L, result.data(), result.size());
  return E_PRINTF_TEXT;
}

int LocalisationPrintf(lua_State* L) {
  luaL_checklwstring(L, 1, nullptr);
  const int top = lua_gettop(L);
  // Numbers become wide texts in their slots before any text is built.
  for (int i = 1; i <= top; ++i)
    if (lua_type(L, i) == LUA_TNUMBER) lua_tolwstring(L, i, nullptr);
  int badArgument = 0;
  switch (FormatPlaceholders(L, top, badArgument)) {
    case E_PRINTF_TEXT: return 1;
    case E_PRINTF_NOTHING: return 0;
    case E_PRINTF_BAD_ARGUMENT: break;
  }
  luaL_checklwstring(L, badArgument, nullptr);
  return 0;
}

}  // namespace

void BindEngineLibraries() {
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  if (host == nullptr || host->GetLuaState() == nullptr) return;
  lua_State* L = host->GetLuaState();

  if (host->CreateTable("Time", true)) {
    LPCD::Register(L, -1, "GetDeltaTime", &TimeGetDeltaTime);
    LPCD::Register(L, -1, "GetTotalTime", &TimeGetTotalTime);
    LPCD::Register(L, -1, "GetLevelTime", &TimeGetLevelTime);
    host->CloseTable();
  }

  if (host->CreateTable("Audio", true)) {
    if (host->CreateTable("Bus", true)) {
      host->SetNumber("Music", Audio::E_AUDIO_BUS_MUSIC);
      host->SetNumber("Fx", Audio::E_AUDIO_BUS_FX);
      host->SetNumber("Voice", Audio::E_AUDIO_BUS_VOICE);
      host->SetNumber("Gui", Audio::E_AUDIO_BUS_GUI);
      host->CloseTable();
    }
    host->SetNumber("InvalidInstance", 0);
    LPCD::Register(L, -1, "Play2D", &Play2D);
    LPCD::Register(L, -1, "Play3D", &Play3D);
    LPCD::Register(L, -1, "Play3DAtt", &Play3DAtt);
    LPCD::Register(L, -1, "PlayStream2D", &PlayStream2D);
    LPCD::Register(L, -1, "PlayStream2DCallback", &PlayStream2DCallback);
    LPCD::Register(L, -1, "PlayStream3D", &PlayStream3D);
    LPCD::Register(L, -1, "PlayStream3DAtt", &PlayStream3DAtt);
    LPCD::Register(L, -1, "Stop", &AudioStop);
    LPCD::Register(L, -1, "IsPlaying", &AudioIsPlaying);
    LPCD::Register(L, -1, "Pause", &AudioPause);
    LPCD::Register(L, -1, "Unpause", &AudioUnpause);
    LPCD::Register(L, -1, "IsValid", &AudioIsValid);
    host->CloseTable();
  }

  if (host->CreateTable("RenderUtils", true)) {
    LPCD::Register(L, -1, "Print", &RenderPrint);
    LPCD::Register(L, -1, "TimedPrint", &RenderTimedPrint);
    LPCD::Register(L, -1, "Print16", &RenderPrint16);
    LPCD::Register(L, -1, "Print2D", &RenderPrint2D);
    LPCD::Register(L, -1, "Print2D16", &RenderPrint2D16);
    host->CloseTable();
  }

  if (host->CreateTable("Localisation", true)) {
    LPCD::Register(L, -1, "LoadLanguage", &LoadLanguage);
    LPCD::Register(L, -1, "UnloadLanguage", &UnloadLanguage);
    LPCD::Register(L, -1, "GetString16", &GetString16);
    LPCD::Register(L, -1, "GetLocalString16", &GetLocalString16);
    lua_pushcfunction(L, &LocalisationPrintf);
    lua_setfield(L, -2, "Printf");
    host->CloseTable();
  }
}

}  // namespace Arvenne::GameServices::LUA
