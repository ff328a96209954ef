#include "engine/game/lua_engine.h"

#include <cmath>
#include <cstdio>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/filesystem/path.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/game/level_chunk.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_script_binding.h"
#include "engine/gameservices/object_factory.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "engine/lua/script_debugger.h"
#include "engine/memory/memory.h"

namespace Arvenne::GameServices::LUA {

namespace {

constexpr const char* c_szScriptError = "Arvenne::GameServices::LUA::LUAEngine::ScriptError";
constexpr const char* c_szOnManage = "Arvenne::GameServices::LUA::LUAEngine::OnManage";
constexpr const char* c_szBind = "Arvenne::GameServices::LUA::LUAEngine::BindGlobalFunction";
// Reports are cut to this many characters.
constexpr int c_iMaxReport = 4095;

Game::GameContext* Context() { return Game::GameContext::GetInstance(); }

Game::GameEngine* Engine() {
  Game::GameContext* context = Context();
  if (context != nullptr && context->GetGameEngine() != nullptr) return context->GetGameEngine();
  return Game::GameEngine::GetInstance();
}

Game::ILevelManager* Levels() {
  Game::GameEngine* engine = Engine();
  return engine != nullptr ? engine->GetLevelManager() : nullptr;
}

// The actor an actor table stands for, or null when the value is no table,
// has no live object or holds something that is not an actor.
Actor* ActorOfTable(lua_State* L, int index) {
  if (!lua_istable(L, index)) return nullptr;
  lua_pushstring(L, "__object");
  lua_rawget(L, index < 0 && index > LUA_REGISTRYINDEX ? index - 1 : index);
  void* object = lua_islightuserdata(L, -1) ? lua_touserdata(L, -1) : nullptr;
  lua_pop(L, 1);
  return object != nullptr ? dynamic_cast<Actor*>(static_cast<Core::MemberRegistry*>(object)) : nullptr;
}

// A number that names a 32-bit id exactly: integral, 0 to 2^32 - 1.
bool ToUnsignedId(double value, uint32_t& out) {
  if (!(value >= 0.0 && value <= 4294967295.0) || std::floor(value) != value) return false;
  out = static_cast<uint32_t>(value);
  return true;
}

// ---- "GameContext" -------------------------------------------------------------------

int LbF_Pause(lua_State*) {
  if (Game::GameContext* context = Context()) context->SetScriptPause(true);
  return 0;
}

int LbF_Unpause(lua_State*) {
  if (Game::GameContext* context = Context()) context->SetScriptPause(false);
  return 0;
}

// No camera manager exists in the engine yet: every camera name is unknown,
// and the active camera is kept.
int LbF_SetActiveCamera(lua_State* L) {
  luaL_checklstring(L, 1, nullptr);
  return 0;
}

int LbF_GetLastDeltaTime(lua_State* L) {
  Game::GameContext* context = Context();
  lua_pushnumber(L, context != nullptr ? context->GetLastDeltaTime() : 0.0);
  return 1;
}

int LbF_GetCurrentClock(lua_State* L) {
  Game::GameContext* context = Context();
  const Core::Clock* clock = context != nullptr && context->GetClock() != nullptr ? context->GetClock() : Core::GetClock();
  lua_pushnumber(L, clock != nullptr ? clock->GetFrameTime() : 0.0);
  return 1;
}

int LbF_ChangeLevel(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, 1, &length);
  if (Game::ILevelManager* levels = Levels()) levels->SetNextLevel(String(name, length));
  return 0;
}

int LbF_GetLevelPath(lua_State* L) {
  Game::ILevelManager* levels = Levels();
  if (levels == nullptr || !levels->HasCurrentLevel()) {
    lua_pushstring(L, "");
    return 1;
  }
  const String& path = levels->GetCurrentLevelPath();
  lua_pushlstring(L, path.data(), path.size());
  return 1;
}

int LbF_ExitGame(lua_State*) {
  if (Game::GameContext* context = Context()) context->SetQuit(true);
  return 0;
}

int LbF_DefineEngineVar(lua_State* L) {
  size_t nameLength = 0;
  size_t valueLength = 0;
  const char* name = luaL_checklstring(L, 1, &nameLength);
  const char* value = luaL_checklstring(L, 2, &valueLength);
  if (Game::GameContext* context = Context())
    context->DefineMountVar(String(name, nameLength), String(value, valueLength));
  return 0;
}

constexpr luaL_Reg c_aGameContext[] = {
    {"Pause", &LbF_Pause},
    {"Unpause", &LbF_Unpause},
    {"SetActiveCamera", &LbF_SetActiveCamera},
    {"GetLastDeltaTime", &LbF_GetLastDeltaTime},
    {"GetCurrentClock", &LbF_GetCurrentClock},
    {"ChangeLevel", &LbF_ChangeLevel},
    {"GetLevelPath", &LbF_GetLevelPath},
    {"ExitGame", &LbF_ExitGame},
    {"DefineEngineVar", &LbF_DefineEngineVar},
    {nullptr, nullptr},
};

// ---- "ObjectFactory": each takes its last argument, so both the dotted and
// the method form work. -------------------------------------------------------------

int LbF_GetActor(lua_State* L) {
  size_t length = 0;
  const char* name = luaL_checklstring(L, lua_gettop(L) > 0 ? lua_gettop(L) : 1, &length);
  Actor* actor = nullptr;
  if (ObjectFactory* factory = ObjectFactory::GetInstance()) {
    const String key(name, length);
    actor = factory->GetActorByName(key);
  }
  return LUAEngine::PushActorInstance(L, actor);
}

int LbF_GetActorByID(lua_State* L) {
  const double value = luaL_checknumber(L, lua_gettop(L) > 0 ? lua_gettop(L) : 1);
  uint32_t uid = 0;
  ObjectFactory* factory = ObjectFactory::GetInstance();
  Actor* actor = factory != nullptr && ToUnsignedId(value, uid) ? factory->GetActorByUID(uid) : nullptr;
  return LUAEngine::PushActorInstance(L, actor);
}

int LbF_GetActorChildren(lua_State* L) {
  const int top = lua_gettop(L);
  Actor* actor = top > 0 ? ActorOfTable(L, top) : nullptr;
  if (actor == nullptr) {
    LUAEngine::ScriptError("GetActorChildren expected an actor");
    return 0;
  }
  lua_newtable(L);
  const int table = lua_gettop(L);
  // Pushing a child builds tables only; the list does not change meanwhile.
  const Actor::ActorList& children = actor->GetChildrenList();
  for (int i = 0; i < children.size(); ++i) {
    LUAEngine::PushActorInstance(L, children[i]);
    lua_rawseti(L, table, i + 1);
  }
  return 1;
}

constexpr luaL_Reg c_aObjectFactory[] = {
    {"GetActor", &LbF_GetActor},
    {"GetActorByID", &LbF_GetActorByID},
    {"GetActorChildren", &LbF_GetActorChildren},
    {nullptr, nullptr},
};

}  // namespace

LUAEngine::LUAEngine() = default;

LUAEngine::~LUAEngine() {
  m_pLuaState = nullptr;
  if (s_pInstance == this) s_pInstance = nullptr;
  if (Game::GameEngine* engine = Game::GameEngine::GetInstance(); engine != nullptr && engine->GetScriptEngine() == this)
    engine->SetScriptEngine(nullptr);
}

LUAEngine* LUAEngine::GetInstance() { return dynamic_cast<LUAEngine*>(s_pInstance); }

int LUAEngine::Create(Game::BaseObject* parent, const Game::BaseObject::Desc* desc) {
  s_pInstance = this;
  if (Game::BaseObject::Create(parent, desc) != c_iResultOk) return c_iResultFail;
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  m_pLuaState = host != nullptr ? host->GetLuaState() : nullptr;
  if (const auto* own = dynamic_cast<const Desc*>(desc)) {
    m_iGCStepSize = own->m_iGCStepSize;
    m_iGCThreshold = own->m_iGCThreshold;
  }
  BindGlobalFunction();
  if (Game::GameEngine* engine = Game::GameEngine::GetInstance()) engine->BindLuaFunctions(this);
  s_pInstance = this;
  return c_iResultOk;
}

int LUAEngine::Destroy() {
  m_pLuaState = nullptr;
  if (s_pInstance == this) s_pInstance = nullptr;
  if (Game::GameEngine* engine = Game::GameEngine::GetInstance(); engine != nullptr && engine->GetScriptEngine() == this)
    engine->SetScriptEngine(nullptr);
  return Game::BaseObject::Destroy();
}

int LUAEngine::ExecuteString(const String& text) {
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  return host != nullptr ? host->DoString(text) : c_iResultFail;
}

void LUAEngine::BindGlobalFunction() {
  lua_State* L = m_pLuaState;
  if (L == nullptr) return;
  auto publish = [](lua_State* S) {
    LuaBinding::BindActorMetatable(S);
    luaL_register(S, "GameContext", c_aGameContext);
    lua_pop(S, 1);
    luaL_register(S, "ObjectFactory", c_aObjectFactory);
    lua_pop(S, 1);
    BindEngineLibraries();
    return 0;
  };
  LuaPlus::detail::Protected(L, c_szBind, 0, 0, publish);
}

int LUAEngine::OnManage(Game::GameContext* context) {
  if (Core::IsScriptDebuggerAttached()) Core::UpdateScriptDebugger(context);
  lua_State* L = m_pLuaState;
  if (L == nullptr) return c_iResultOk;
  if ((m_uiStatFlags & c_uiStatStackTop) != 0) s_iStackTop = lua_gettop(L);
  const int kilobytes = lua_gc(L, LUA_GCCOUNT, 0);
  if ((m_uiStatFlags & c_uiStatMemory) != 0) s_iGCCount = kilobytes;
  if (!m_bGCFrameCollect && kilobytes <= m_iGCThreshold / 1024) return c_iResultOk;
  CollectStep();
  return c_iResultOk;
}

// A finaliser may raise: the step runs protected, and an error is logged.
void LUAEngine::CollectStep() {
  struct Step {
    int iSize;
    int operator()(lua_State* S) const {
      lua_gc(S, LUA_GCSTEP, iSize);
      return 0;
    }
  } step{m_iGCStepSize};
  LuaPlus::detail::Protected(m_pLuaState, c_szOnManage, 0, 0, step);
  ++m_uiGCStepCount;
}

int LUAEngine::OnLoaded(Game::GameContext*, Game::LevelChunk* chunk) {
  if (chunk != nullptr && !chunk->IsMain()) return c_iResultOk;
  if (Core::LuaScript* host = Core::LuaScript::GetInstance()) host->CreateTable("ActorInstances", false);
  return c_iResultOk;
}

int LUAEngine::OnBeginUnload(Game::GameContext* context, Game::LevelChunk* chunk) {
  if (chunk != nullptr && !chunk->IsMain()) return c_iResultOk;
  if (context != nullptr && context->IsEditor()) return c_iResultOk;
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  if (host == nullptr || !host->OpenTable("Level", false)) return c_iResultOk;
  int result = c_iResultOk;
  if (host->GetType("Stop") == Core::LuaScript::E_VAR_FUNCTION) result = host->DoString("Level.Stop();");
  host->CloseTable();
  return result;
}

int LUAEngine::OnUnLoaded(Game::GameContext*, Game::LevelChunk* chunk) {
  if (chunk != nullptr && !chunk->IsMain()) return c_iResultOk;
  if (Core::LuaScript* host = Core::LuaScript::GetInstance()) {
    host->DeleteVar("ActorInstances", true);
    host->DeleteVar("Level", true);
  }
  return c_iResultOk;
}

int LUAEngine::PCall(int nargs, int nresults) {
  lua_State* L = m_pLuaState;
  if (L == nullptr) return c_iResultFail;
  s_iStackTop = lua_gettop(L);
  if (lua_pcall(L, nargs, nresults, 0) == 0) return c_iResultOk;
  const char* message = lua_type(L, -1) == LUA_TSTRING || lua_type(L, -1) == LUA_TNUMBER ? lua_tostring(L, -1) : nullptr;
  if (message != nullptr)
    ScriptError("LUA error: %s", message);
  else
    ScriptError("LUA error: unknown error on executing pcall statement.");
  lua_pop(L, 1);
  return c_iResultFail;
}

int LUAEngine::LoadString(const String& text) {
  lua_State* L = m_pLuaState;
  if (L == nullptr) return c_iResultFail;
  if (luaL_loadchunk(L, text.data(), text.size(), text.c_str(), false) == 0) return c_iResultOk;
  const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
  if (message != nullptr)
    ScriptError("LUA error: %s.", message);
  else
    ScriptError("LUA error: Unknown error on compiling : \"%s\".", text.c_str());
  return c_iResultFail;
}

bool LUAEngine::CheckValidPath(const String& path) {
  if (Core::VirtualPath::IsValid(path)) return true;
  ScriptError("LUA error: \"%s\" is not a valid virtual file path.", path.c_str());
  return false;
}

void LUAEngine::ScriptError(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  ScriptErrorV(format, arguments);
  va_end(arguments);
}

void LUAEngine::ScriptErrorV(const char* format, va_list arguments) {
  char text[c_iMaxReport + 1];
  std::vsnprintf(text, sizeof(text), format != nullptr ? format : "", arguments);
  QV_LOG_ERROR(Core::LOG_SCRIPT, c_szScriptError, "%s", text);
}

void LUAEngine::SetGCStepMultiplier(int multiplier) {
  m_iGCStepMultiplier = multiplier;
  if (m_pLuaState != nullptr && multiplier > 0) lua_gc(m_pLuaState, LUA_GCSETSTEPMUL, multiplier);
}

int LUAEngine::PushActorInstance(lua_State* L, const Actor* actor) { return LuaBinding::PushActorInstance(L, actor); }

// ---- stack helpers -------------------------------------------------------------------------

int LUAEngine::PushTableOnStack(lua_State* L) {
  lua_newtable(L);
  return 0;
}

int LUAEngine::PushStringOnStack(lua_State* L, const String& text) {
  lua_pushlstring(L, text.data(), text.size());
  return 0;
}

int LUAEngine::PushWStringOnStack(lua_State* L, const WString& text) {
  lua_pushlwstring(L, text.data(), text.size());
  return 0;
}

int LUAEngine::PushValueToTable(lua_State* L) {
  lua_rawset(L, -3);
  return 0;
}

int LUAEngine::PushKeyValueToTable(lua_State* L) {
  // Key and value on top, the table three slots down: the slot between
  // them stays.
  lua_rawset(L, -4);
  return 0;
}

int LUAEngine::ClosePushedTableOnStack(lua_State* L) {
  lua_pushvalue(L, -1);
  lua_setglobal(L, "");
  return 0;
}

int LUAEngine::GetStringOnStack(lua_State* L, int index, String& out) {
  size_t length = 0;
  const char* text = luaL_checklstring(L, index, &length);
  if (text == nullptr) return c_iResultFail;
  out.assign(text, length);
  return 0;
}

int LUAEngine::GetWStringOnStack(lua_State* L, int index, WString& out) {
  size_t length = 0;
  const char16_t* text = luaL_checklwstring(L, index, &length);
  if (text == nullptr) return c_iResultFail;
  out.assign(text, length);
  return 0;
}

int LUAEngine::GetStringIdOnStack(lua_State* L, int index, StringId& out) {
  const char* text = luaL_checklstring(L, index, nullptr);
  if (text == nullptr) return c_iResultFail;
  out = StringId(text);
  return 0;
}

bool LUAEngine::IsBooleanOnStack(lua_State* L, int index) { return lua_isboolean(L, index); }

// ---- start-up ------------------------------------------------------------------------------

QV_ENGINE_STEP(CreateScriptEngine, "CreateScriptEngine") {
  if (engine.GetScriptEngine() != nullptr) return c_iResultOk;
  QV_LOG_INFO(Core::LOG_COMMON, "Arvenne::Game::GameEngine::CreateScriptEngine", "Creating script engine");
  LUAEngine* scriptEngine = QV_NEW(Memory::OT_LUA) LUAEngine();
  const LUAEngine::Desc desc(StringId("LUAEngine", StringId::ST_Static), Game::E_STACK_LEVEL_CORE, 10, 0x400000);
  if (scriptEngine->Create(&engine, &desc) != c_iResultOk) {
    scriptEngine->Destroy();
    // A created base joined the engine, whose list now owns it.
    if (scriptEngine->GetParent() != nullptr)
      scriptEngine->Unlink();
    else
      delete scriptEngine;
    return c_iResultFail;
  }
  scriptEngine->SetGCFrameCollect(false);
  engine.SetScriptEngine(scriptEngine);
  return c_iResultOk;
}

}  // namespace Arvenne::GameServices::LUA
