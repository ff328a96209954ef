#include "engine/game/event_manager.h"

#include "engine/core/clock.h"
#include "engine/core/events/core_event_manager.h"
#include "engine/core/narrow_number.h"
#include "engine/core/result.h"
#include "engine/devtools/deferred_callback.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/lua/lua_core.h"

namespace Arvenne::Game {

ScriptEventManager* g_pScriptEventManager = nullptr;

// ---- EventManager ---------------------------------------------------------------

EventManager::EventManager() : m_pCoreEventManager(QV_NEW(Memory::OT_CoreLib) Core::CoreEventManager()) {}

EventManager::~EventManager() { delete m_pCoreEventManager; }

int EventManager::Create(BaseObject* parent, const Desc* desc) {
  if (const int result = BaseObject::Create(parent, desc); result != c_iResultOk) return result;
  return m_pCoreEventManager->Create();
}

int EventManager::Destroy() {
  if (const int result = m_pCoreEventManager->Destroy(); result != c_iResultOk) return result;
  return BaseObject::Destroy();
}

int EventManager::OnManage(GameContext* context) {
  const Core::Clock* clock = context != nullptr ? context->GetClock() : nullptr;
  return m_pCoreEventManager->OnManage(clock != nullptr ? clock->GetLastDeltaTime() : 0.0f);
}

// ---- ScriptEventManager --------------------------------------------------------------

ScriptEventManager::ScriptEventManager() {
  m_oSentinel.m_pPrev = &m_oSentinel;
  m_oSentinel.m_pNext = &m_oSentinel;
  m_oSentinel.m_pEvent = nullptr;
  g_pScriptEventManager = this;
}

ScriptEventManager::~ScriptEventManager() {
  ClearAllTimedEvents();
  if (g_pScriptEventManager == this) g_pScriptEventManager = nullptr;
}

void ScriptEventManager::Unlink(Node* node) {
  node->m_pPrev->m_pNext = node->m_pNext;
  node->m_pNext->m_pPrev = node->m_pPrev;
  --m_iCount;
  delete node;
}

TimedEvent* ScriptEventManager::AddTimedEvent(float delay, const Core::StrongPtr<CallbackBase>& callback,
                                              bool realTime, bool callOnRemoval) {
  TimedEvent* event = QV_NEW(Memory::OT_GameProject) TimedEvent();
  event->m_pCallback = callback;
  event->m_fTime = delay;
  event->m_bRealTime = realTime;
  event->m_bCallOnRemoval = callOnRemoval;
  Node* node = QV_NEW(Memory::OT_GameProject) Node{m_oSentinel.m_pPrev, &m_oSentinel, event};
  m_oSentinel.m_pPrev->m_pNext = node;
  m_oSentinel.m_pPrev = node;
  ++m_iCount;
  return event;
}

void ScriptEventManager::CallNextFrame(const String& luaSource) {
  AddTimedEvent(0.0f, Core::StrongPtr<CallbackBase>(QV_NEW(Memory::OT_GameProject) ScriptCallback(luaSource)), true,
                false);
}

void ScriptEventManager::RemoveTimedEvent(const TimedEvent* event) {
  for (Node* node = m_oSentinel.m_pNext; node != &m_oSentinel; node = node->m_pNext) {
    if (node->m_pEvent != event) continue;
    TimedEvent* record = node->m_pEvent;
    Unlink(node);
    if (record->m_bCallOnRemoval && record->m_pCallback) record->m_pCallback->Call();
    delete record;
    return;
  }
}

void ScriptEventManager::ClearAllTimedEvents() {
  Array<Core::StrongPtr<CallbackBase>> removalCalls;
  while (m_oSentinel.m_pNext != &m_oSentinel) {
    Node* node = m_oSentinel.m_pNext;
    TimedEvent* record = node->m_pEvent;
    Unlink(node);
    if (record->m_bCallOnRemoval && record->m_pCallback) removalCalls.push_back(record->m_pCallback);
    delete record;
  }
  for (const Core::StrongPtr<CallbackBase>& callback : removalCalls) callback->Call();
}

int ScriptEventManager::OnManage(GameContext* context) {
  if (const GameEngine* engine = GameEngine::GetInstance()) {
    // No network race exists without a network manager: a paused
    // application holds every countdown.
    if (engine->IsApplicationPaused()) return c_iResultOk;
    if (engine->GetMainState() == GameEngine::E_STATE_LOADING) return c_iResultOk;
  }
  const float gameTime = context != nullptr ? context->GetLastDeltaTime() : 0.0f;
  const float realTime = context != nullptr ? context->GetUnmodifiedTime() : 0.0f;
  Array<Core::StrongPtr<CallbackBase>> expired;
  // Records added by the callbacks below land after this walk's end.
  for (Node* node = m_oSentinel.m_pNext; node != &m_oSentinel;) {
    Node* next = node->m_pNext;
    TimedEvent* record = node->m_pEvent;
    if (!record->m_bSuspended) {
      record->m_fTime -= record->m_bRealTime ? realTime : gameTime;
      if (record->m_fTime <= 0.0f) {
        if (record->m_pCallback) expired.push_back(record->m_pCallback);
        Unlink(node);
        delete record;
      }
    }
    node = next;
  }
  for (const Core::StrongPtr<CallbackBase>& callback : expired) {
    if (const int result = callback->Call(); result != c_iResultOk) return result;
  }
  return c_iResultOk;
}

// ---- Lua ---------------------------------------------------------------------------------

namespace {

Core::StrongPtr<CallbackBase> ScriptCallbackOf(const char* source) {
  return Core::StrongPtr<CallbackBase>(QV_NEW(Memory::OT_GameProject) ScriptCallback(String(source)));
}

// A present argument must be a string; an absent (or nil) one reads as "".
bool OptionalString(lua_State* L, int index, const char*& out) {
  out = "";
  if (lua_gettop(L) < index || lua_type(L, index) == LUA_TNIL) return true;
  if (lua_type(L, index) != LUA_TSTRING) return false;
  out = lua_tostring(L, index);
  return true;
}

int LuaAddTimedEvent(lua_State* L) {
  if (lua_type(L, 1) != LUA_TNUMBER || lua_type(L, 2) != LUA_TSTRING) return 0;
  bool realTime = false;
  if (lua_gettop(L) >= 3 && lua_type(L, 3) != LUA_TNIL) {
    if (lua_type(L, 3) != LUA_TBOOLEAN) return 0;
    realTime = lua_toboolean(L, 3) != 0;
  }
  if (g_pScriptEventManager == nullptr) return 0;
  TimedEvent* event = g_pScriptEventManager->AddTimedEvent(Core::NarrowToFloat(lua_tonumber(L, 1)),
                                                           ScriptCallbackOf(lua_tostring(L, 2)), realTime, false);
  lua_pushlightuserdata(L, event);
  return 1;
}

// Arguments from `first`: identifier, [user,] two numbers, two optional
// sources.
int PopUp(lua_State* L, bool withUser) {
  const int numbers = withUser ? 2 : 1;
  if (lua_type(L, 1) != LUA_TSTRING) return 0;
  for (int i = 2; i <= numbers + 2; ++i)
    if (lua_type(L, i) != LUA_TNUMBER) return 0;
  const char* firstSource = nullptr;
  const char* secondSource = nullptr;
  if (!OptionalString(L, numbers + 3, firstSource) || !OptionalString(L, numbers + 4, secondSource)) return 0;
  ScriptEventManager::PopUpFunction popUp = ScriptEventManager::GetPopUpFunction();
  if (popUp == nullptr) return 0;
  uint8_t user = 0;
  if (withUser) {
    user = uint8_t(int8_t(lua_tointeger(L, 2)));
  } else if (ScriptEventManager::CurrentUserFunction current = ScriptEventManager::GetCurrentUserFunction()) {
    user = current();
  }
  popUp(String(lua_tostring(L, 1)), user, int(lua_tointeger(L, numbers + 1)), int(lua_tointeger(L, numbers + 2)),
        ScriptCallbackOf(firstSource), ScriptCallbackOf(secondSource));
  return 0;
}

int LuaPopUp(lua_State* L) { return PopUp(L, false); }
int LuaPopUpPlayer(lua_State* L) { return PopUp(L, true); }

int LuaClearTimedEvents(lua_State*) {
  if (g_pScriptEventManager != nullptr) g_pScriptEventManager->ClearAllTimedEvents();
  return 0;
}

constexpr luaL_Reg c_aLuaFunctions[] = {
    {"AddTimedEvent", &LuaAddTimedEvent},
    {"PopUp", &LuaPopUp},
    {"PopUpPlayer", &LuaPopUpPlayer},
    {"ClearTimedEvents", &LuaClearTimedEvents},
    {nullptr, nullptr},
};

}  // namespace

void ScriptEventManager::BindLuaFunctions(lua_State* L) {
  if (L == nullptr) return;
  luaL_register(L, "ScriptEventManager", c_aLuaFunctions);
  lua_pop(L, 1);
}

// ---- start-up -----------------------------------------------------------------------------

QV_ENGINE_STEP(CreateEventManager, "CreateEventManager") {
  EventManager* manager = QV_NEW(Memory::OT_GameProject) EventManager();
  const BaseObject::Desc desc(StringId("EventManager", StringId::ST_Static), E_STACK_LEVEL_GAME);
  if (const int result = manager->Create(&engine, &desc); result != c_iResultOk) {
    // A created base joined the engine, whose list now owns it.
    if (manager->GetParent() == nullptr) delete manager;
    return result;
  }
  return c_iResultOk;
}

}  // namespace Arvenne::Game
