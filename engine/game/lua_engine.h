// The game's script engine. It owns no Lua state: it works on the global
// script host's, publishes the engine's script interface there ("GameContext",
// "ObjectFactory", "Actor_mt" and the libraries "Time", "Audio",
// "RenderUtils", "Localisation"), lets the game add its own functions
// (GameEngine::BindLuaFunctions), steps the collector once per frame and
// keeps, while a level is loaded, the global "ActorInstances" that maps actor
// UIDs to the tables standing for them.
//
// Every call from the engine into Lua runs protected: a script error (in a
// hook, a collection's finaliser, a level's Stop) is logged in the SCRIPT
// category and the frame goes on.
//
// Script time is the game clock's frame time (Clock::GetFrameTime): under
// the fixed step a run reads the same times whatever its frames really took.
#pragma once

#include <cstdarg>
#include <cstdint>

#include "engine/core/string.h"
#include "engine/core/string_id.h"
#include "engine/game/base_object.h"
#include "engine/gameservices/script_engine.h"

struct lua_State;

namespace Arvenne::GameServices {

class Actor;

namespace LUA {

class LUAEngine : public IScriptEngine, public Game::BaseObject {
 public:
  // The base description, then the collector's step size and the memory
  // threshold in bytes.
  class Desc : public Game::BaseObject::Desc {
   public:
    Desc() = default;
    Desc(const StringId& name, Game::StackLevel level, int32_t stepSize, int32_t threshold)
        : Game::BaseObject::Desc(name, level), m_iGCStepSize(stepSize), m_iGCThreshold(threshold) {}
    int32_t m_iGCStepSize = 20;
    int32_t m_iGCThreshold = 4194304;
  };

  // Statistics flag bits: record the stack height in s_iStackTop, the
  // kilobytes in use in s_iGCCount, each frame.
  static constexpr uint32_t c_uiStatStackTop = 1u << 8;
  static constexpr uint32_t c_uiStatMemory = 1u << 9;

  LUAEngine();
  ~LUAEngine() override;

  // The current script engine as a Lua engine (null when none).
  static LUAEngine* GetInstance();

  uint32_t SizeOf() const override { return sizeof(LUAEngine); }

  // Installs itself as the script engine, creates the base object, takes
  // the global host's state and the description's collector settings,
  // publishes the script interface and lets the game engine add its own.
  // 0, or 0x10000 when the base object fails.
  int Create(Game::BaseObject* parent, const Game::BaseObject::Desc* desc) override;
  // Forgets the state and stops being the script engine. 0.
  int Destroy() override;

  // The global host's DoString.
  int ExecuteString(const String& text) override;

  // The script debugger's turn, the statistics, then one collection step
  // (every frame with the frame-collect switch, else only above the memory
  // threshold). 0.
  int OnManage(Game::GameContext* context) override;
  // The main chunk (or none): "ActorInstances" is created.
  int OnLoaded(Game::GameContext* context, Game::LevelChunk* chunk) override;
  // The main chunk (or none), outside the editor: the level script's
  // "Level.Stop" when it is a function; its run's result.
  int OnBeginUnload(Game::GameContext* context, Game::LevelChunk* chunk) override;
  // The main chunk (or none): "ActorInstances" and "Level" are deleted.
  int OnUnLoaded(Game::GameContext* context, Game::LevelChunk* chunk) override;

  // Calls the function below the nargs arguments on top of the stack
  // without a message handler; 0, or 0x10000 after reporting the error
  // (the error value is popped).
  int PCall(int nargs, int nresults);

  // Logs at error level, category SCRIPT, the text cut at 4095 characters.
  static void ScriptError(const char* format, ...) __attribute__((format(printf, 1, 2)));
  static void ScriptErrorV(const char* format, va_list arguments);

  void SetGCStepMultiplier(int multiplier);
  void SetGCFrameCollect(bool collect) { m_bGCFrameCollect = collect; }
  bool GetGCFrameCollect() const { return m_bGCFrameCollect; }
  int32_t GetGCStepSize() const { return m_iGCStepSize; }
  int32_t GetGCThreshold() const { return m_iGCThreshold; }
  int32_t GetGCStepMultiplier() const { return m_iGCStepMultiplier; }
  void SetStatisticsFlags(uint32_t flags) { m_uiStatFlags = flags; }
  uint32_t GetStatisticsFlags() const { return m_uiStatFlags; }
  // Collection steps run by OnManage since creation.
  uint32_t GetGCStepCount() const { return m_uiGCStepCount; }
  lua_State* GetLuaState() const { return m_pLuaState; }

  // Pushes the table that stands for the actor (nil for null); 1.
  static int PushActorInstance(lua_State* L, const Actor* actor);

  // ---- stack helpers (0 each) -------------------------------------------------------
  static int PushTableOnStack(lua_State* L);
  int PushTableOnStack() { return PushTableOnStack(m_pLuaState); }
  static int PushStringOnStack(lua_State* L, const String& text);
  int PushStringOnStack(const String& text) { return PushStringOnStack(m_pLuaState, text); }
  static int PushWStringOnStack(lua_State* L, const WString& text);
  // Raw-sets the two top values (key, value) into the table below them.
  static int PushValueToTable(lua_State* L);
  int PushValueToTable() { return PushValueToTable(m_pLuaState); }
  // Raw-sets key and value into the table three slots down.
  static int PushKeyValueToTable(lua_State* L);
  int PushKeyValueToTable() { return PushKeyValueToTable(m_pLuaState); }
  // Copies the top value into the global named "".
  static int ClosePushedTableOnStack(lua_State* L);
  int ClosePushedTableOnStack() { return ClosePushedTableOnStack(m_pLuaState); }
  // A string argument (a Lua argument error when it is not one); 0x10000
  // when no text was obtained.
  static int GetStringOnStack(lua_State* L, int index, String& out);
  static int GetWStringOnStack(lua_State* L, int index, WString& out);
  static int GetStringIdOnStack(lua_State* L, int index, StringId& out);
  static bool IsBooleanOnStack(lua_State* L, int index);

  // Whether the text is a valid virtual path; else reports "LUA error:
  // \"<path>\" is not a valid virtual file path.".
  static bool CheckValidPath(const String& path);

  static inline int32_t s_iStackTop = 0;
  static inline int32_t s_iGCCount = 0;

 protected:
  // Publishes "Actor_mt", "GameContext", "ObjectFactory" and the libraries.
  void BindGlobalFunction();

 private:
  // Compiles the text onto the stack: 0, or 0x10000 after reporting (the
  // error value stays).
  int LoadString(const String& text);
  void CollectStep();

  lua_State* m_pLuaState = nullptr;
  int32_t m_iGCStepSize = 20;
  uint32_t m_uiStatFlags = 0;
  bool m_bGCFrameCollect = true;
  int32_t m_iGCStepMultiplier = 200;
  int32_t m_iGCThreshold = 4194304;
  uint32_t m_uiGCStepCount = 0;
};

// Builds the library tables of the global host ("Time", "Audio",
// "RenderUtils", "Localisation"); the engine's publication calls it.
void BindEngineLibraries();

}  // namespace LUA
}  // namespace Arvenne::GameServices
