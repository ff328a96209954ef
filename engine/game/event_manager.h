// The engine's event managers on the object stack.
//
// EventManager owns the process's core event manager (listeners, channels,
// immediate and delayed delivery) and advances its delayed queues once per
// frame with the clock's own frame time: a delay given in seconds is
// wall-clock seconds of the game, whatever time factor a race applies.
//
// ScriptEventManager runs deferred callbacks: each is queued with a delay and
// runs once that delay has elapsed, counted in game time (scaled by the time
// factors) or in real time. Game code and Lua scripts use it to postpone work
// by a few frames or seconds; clearing it drops every deferred callback, which
// the framework does whenever the main level unloads.
//
// Main thread only.
#pragma once

#include "engine/core/array.h"
#include "engine/core/callback.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/game/base_object.h"

struct lua_State;

namespace Arvenne::Core {
class CoreEventManager;
}

namespace Arvenne::Game {

class EventManager : public BaseObject {
 public:
  EventManager();
  ~EventManager() override;

  uint32_t SizeOf() const override { return sizeof(EventManager); }

  // The base object's creation, then the core event manager's.
  int Create(BaseObject* parent, const Desc* desc) override;
  // The core event manager's destruction first; its failure is returned
  // before the base runs.
  int Destroy() override;
  // Delivers the due events, aged by the clock's last frame time.
  int OnManage(GameContext* context) override;

  Core::CoreEventManager* GetCoreEventManager() const { return m_pCoreEventManager; }

 private:
  Core::CoreEventManager* m_pCoreEventManager = nullptr;
};

// One deferred callback.
struct TimedEvent {
  Core::StrongPtr<CallbackBase> m_pCallback;
  // Seconds left.
  float m_fTime = 0.0f;
  // Counts in time unscaled by the game's time factor.
  bool m_bRealTime = false;
  // Also runs when removed or cleared before it expired.
  bool m_bCallOnRemoval = false;
  // Its countdown is held while set; for its owner to use.
  bool m_bSuspended = false;
};

class ScriptEventManager : public BaseObject {
 public:
  ScriptEventManager();
  // Clears the list (so removal callbacks run) and forgets the instance.
  ~ScriptEventManager() override;

  uint32_t SizeOf() const override { return sizeof(ScriptEventManager); }

  // Queues a callback; the record stays valid until it fires or is removed.
  TimedEvent* AddTimedEvent(float delay, const Core::StrongPtr<CallbackBase>& callback, bool realTime,
                            bool callOnRemoval);
  // Runs a line of Lua at the next manage pass.
  void CallNextFrame(const String& luaSource);
  // A record not in the list (already fired, removed, or foreign) is ignored.
  void RemoveTimedEvent(const TimedEvent* event);
  // Drops every record; the callbacks marked to run on removal run after
  // all are gone, in list order.
  void ClearAllTimedEvents();
  void Clear() { ClearAllTimedEvents(); }
  int GetTimedEventCount() const { return m_iCount; }

  // Counts every record down and runs those that expired, in list order; the
  // first failing callback ends the run (the later ones of this frame are
  // dropped) and its result is returned.
  int OnManage(GameContext* context) override;

  // The Lua table "ScriptEventManager": AddTimedEvent, PopUp, PopUpPlayer,
  // ClearTimedEvents.
  static void BindLuaFunctions(lua_State* L);

  // Opens a message box for the Lua "PopUp" functions; installed by the
  // framework that owns message boxes. Null: the request is dropped.
  using PopUpFunction = void (*)(const String& identifier, uint8_t user, int first, int second,
                                 const Core::StrongPtr<CallbackBase>& firstCallback,
                                 const Core::StrongPtr<CallbackBase>& secondCallback);
  static void SetPopUpFunction(PopUpFunction function) { s_pfnPopUp = function; }
  static PopUpFunction GetPopUpFunction() { return s_pfnPopUp; }
  // The user whose GUI asks ("PopUp" without a user); installed with it.
  using CurrentUserFunction = uint8_t (*)();
  static void SetCurrentUserFunction(CurrentUserFunction function) { s_pfnCurrentUser = function; }
  static CurrentUserFunction GetCurrentUserFunction() { return s_pfnCurrentUser; }

 private:
  struct Node {
    Node* m_pPrev;
    Node* m_pNext;
    TimedEvent* m_pEvent;
  };
  // Unlinks and frees the node (not its record).
  void Unlink(Node* node);

  Node m_oSentinel;
  int m_iCount = 0;

  static inline PopUpFunction s_pfnPopUp = nullptr;
  static inline CurrentUserFunction s_pfnCurrentUser = nullptr;
};

// The one script event manager, from its construction to its destruction.
extern ScriptEventManager* g_pScriptEventManager;

}  // namespace Arvenne::Game
