#include "engine/gameservices/trigger_base.h"

#include <limits>
#include <mutex>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/game/game_context_debug.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/component_script_binding.h"
#include "engine/graphics/graph_node.h"
#include "engine/lua/lua_core.h"
#include "engine/lua/lua_script.h"
#include "engine/reflection/color_type_info.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::TriggerBase, "Arvenne::GameServices::TriggerBase",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::TriggerBase)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::TriggerAction, "Arvenne::GameServices::TriggerAction",
                          Arvenne::GameServices::Component)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::ScriptTriggerAction, "Arvenne::GameServices::ScriptTriggerAction",
                          Arvenne::GameServices::TriggerAction)
QV_ENGINE_COMPONENT(Arvenne::GameServices::ScriptTriggerAction)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::TriggeringType, "Arvenne::GameServices::TriggeringType",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::TriggeringType)

namespace Arvenne::GameServices {

namespace {

// Every live TriggeringType. Components made while a trigger walks the list
// wait in `aPending` until the walk ends; components destroyed during a walk
// leave a null hole, closed at its end. So a walk never sees an entry move
// and never visits a destroyed component.
struct TriggeringRegistry {
  std::mutex xLock;
  Array<TriggeringType*> aList;
  Array<TriggeringType*> aPending;
  int iWalks = 0;
  bool bHoles = false;
};

TriggeringRegistry& Registry() {
  static TriggeringRegistry s_oRegistry;
  return s_oRegistry;
}

// An actor's bit in a trigger's filter of the actors inside it.
uint64_t InsideFilterBit(const Actor* actor) {
  return uint64_t{1} << ((reinterpret_cast<uintptr_t>(actor) * 0x9E3779B97F4A7C15ull) >> 58);
}

// The rows of a trigger's inverse world matrix that test a point. A trigger
// without a volume holds nothing: no coordinate passes a NaN bound.
struct BoxRows {
  float r0, r1, r2, r3, r4, r5, r6, r7, r8, r9, r10, r11;
};

BoxRows LoadBoxRows(const Math::Matrix44& inverse, bool invertible) {
  const float* m = inverse.m;
  return BoxRows{m[0], m[1], m[2],  invertible ? m[3] : std::numeric_limits<float>::quiet_NaN(),
                 m[4], m[5], m[6],  m[7],
                 m[8], m[9], m[10], m[11]};
}

// Removes the entry: the last one takes its place.
void SwapRemove(Array<TriggeringType*>& list, int index) {
  list[index] = list.back();
  list.pop_back();
}

// The registry's entries for one walk (main thread).
class RegistryWalk {
 public:
  RegistryWalk() : m_oRegistry(Registry()) {
    std::lock_guard<std::mutex> lock(m_oRegistry.xLock);
    ++m_oRegistry.iWalks;
    m_iCount = m_oRegistry.aList.size();
  }
  ~RegistryWalk() {
    std::lock_guard<std::mutex> lock(m_oRegistry.xLock);
    if (--m_oRegistry.iWalks > 0) return;
    Array<TriggeringType*>& list = m_oRegistry.aList;
    if (m_oRegistry.bHoles) {
      for (int i = 0; i < list.size();) {
        if (list[i] == nullptr)
          SwapRemove(list, i);
        else
          ++i;
      }
      m_oRegistry.bHoles = false;
    }
    for (TriggeringType* pending : m_oRegistry.aPending) list.push_back(pending);
    m_oRegistry.aPending.clear();
  }
  RegistryWalk(const RegistryWalk&) = delete;
  RegistryWalk& operator=(const RegistryWalk&) = delete;

  int GetCount() const { return m_iCount; }
  // The entries: their storage stays put during a walk; an entry is null
  // for a component destroyed during it.
  TriggeringType* const* GetEntries() const { return m_oRegistry.aList.data(); }

 private:
  TriggeringRegistry& m_oRegistry;
  int m_iCount = 0;
};

}  // namespace

// ---- TriggerBase ------------------------------------------------------------------------------

void TriggerBase::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Enter", &TriggerBase::m_bEnter));
  map.Add(Core::MakeOffsetMember("Exit", &TriggerBase::m_bExit));
  map.Add(Core::MakeOffsetMember("Inside", &TriggerBase::m_bInside));
  map.Add(Core::MakeOffsetMember("Mask", &TriggerBase::m_uiMask));
  map.Add(Core::MakeOffsetMember("Counter", &TriggerBase::m_iCounter));
  map.Add(Core::MakeOffsetMember("Debug Color", &TriggerBase::m_oDebugColor));
}

TriggerBase::TriggerBase(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

TriggerBase::~TriggerBase() = default;

int TriggerBase::PostObjectInit(CreationDesc&) {
  RegisterCallback(E_CALLBACK_MANAGE);
  RegisterCallback(E_CALLBACK_DRAW_GIZMO);
  m_pAction = GetOwner() != nullptr ? GetOwner()->GetComponent<TriggerAction>() : nullptr;
  ComputeTriggerMatrix();
  return c_iResultOk;
}

int TriggerBase::Start(Game::GameContext&) {
  m_aInside.clear();
  m_iRemainingCount = m_iCounter;
  return c_iResultOk;
}

void TriggerBase::ComputeTriggerMatrix() {
  m_bInvertible = false;
  if (GetOwner() == nullptr) return;
  const Math::Matrix44 world(GetOwner()->GetWorldMatrix());
  Math::Matrix44 inverse;
  if (!world.Inverse(inverse)) return;
  for (int i = 0; i < 12; ++i)
    if (!std::isfinite(inverse.m[i])) return;
  m_oInverseWorld = inverse;
  m_bInvertible = true;
}

TriggerBase::Flag TriggerBase::ComputeFlags(Actor* actor) {
  const Graphics::GraphNode* node = actor != nullptr ? actor->GetNode() : nullptr;
  if (node == nullptr) return E_FLAG_NONE;
  const Math::Matrix34& world = node->GetWorldMatrix();
  const bool inside = IsInside(world.m[3], world.m[7], world.m[11]);
  if (inside) return UpdateInside(actor, true);
  // Most actors are outside and were not inside: a short look at the list.
  for (const InsideEntry& entry : m_aInside)
    if (entry.xActor.Get() == actor) return UpdateInside(actor, false);
  return E_FLAG_NONE;
}

TriggerBase::Flag TriggerBase::UpdateInside(Actor* actor, bool inside) {
  int found = -1;
  for (int i = m_aInside.size() - 1; i >= 0; --i) {
    if (m_aInside[i].xActor.Get() == actor) {
      found = i;
      break;
    }
  }
  // Tested already in this walk (through another TriggeringType).
  if (found >= 0 && m_bWalking && m_aInside[found].uiWalk == m_uiWalk) return E_FLAG_NONE;
  if (inside && found >= 0) {
    m_aInside[found].uiWalk = m_uiWalk;
    return E_FLAG_INSIDE;
  }
  if (inside) {
    m_aInside.push_back(InsideEntry{Core::WeakPtr<Actor>(actor), m_uiWalk});
    return E_FLAG_ENTER;
  }
  if (found >= 0) {
    m_aInside[found] = m_aInside.back();
    m_aInside.pop_back();
    return E_FLAG_EXIT;
  }
  return E_FLAG_NONE;
}

TriggerBase::Flag TriggerBase::GetFlags() const {
  return static_cast<Flag>((m_bEnter ? E_FLAG_ENTER : 0) | (m_bInside ? E_FLAG_INSIDE : 0) |
                           (m_bExit ? E_FLAG_EXIT : 0));
}

int TriggerBase::Manage(Game::GameContext& context) {
  const Game::GameContextDebug* debug = context.GetDebugContext();
  if (debug != nullptr && debug->m_bDisableTriggers) return c_iResultOk;
  ComputeTriggerMatrix();
  if (!context.IsEditor() && debug != nullptr && debug->m_bShowTriggers) DebugDisplay(false);
  // Actors gone since the last frame are forgotten without an exit.
  for (int i = 0; i < m_aInside.size();) {
    if (m_aInside[i].xActor.IsNull()) {
      m_aInside[i] = m_aInside.back();
      m_aInside.pop_back();
    } else {
      ++i;
    }
  }
  if (context.IsScriptPause() || m_pAction == nullptr) return c_iResultOk;
  if (m_iRemainingCount != -1 && m_iRemainingCount <= 0) return c_iResultOk;
  // An action may destroy actors, this trigger's own included: both stay
  // whole until the walk ends.
  const Core::StrongPtr<Component> self(this);
  const Core::StrongPtr<Component> action(m_pAction);
  if (!m_pAction->ManageTrigger()) return c_iResultOk;
  const int enabled = GetFlags();
  const uint32_t mask = m_uiMask;
  // 0 marks "no walk" in the inside entries.
  if (++m_uiWalk == 0) m_uiWalk = 1;
  m_bWalking = true;
  const RegistryWalk walk;
  TriggeringType* const* entries = walk.GetEntries();
  const int count = walk.GetCount();
  // The walk tests every triggering actor of the level each frame: classes
  // that keep the engine's tests have them inline, the box's rows held in
  // locals, and leave the loop only for actors inside or just gone out.
  if (typeid(*this) != typeid(TriggerBase)) {
    for (int i = 0; i < count; ++i) {
      TriggeringType* triggering = entries[i];
      if (triggering == nullptr || (triggering->GetTypeBits() & mask) == 0) continue;
      Actor* actor = triggering->GetOwner();
      const Flag flags = ComputeFlags(actor);
      if ((flags & enabled) == 0) continue;
      if (m_pAction->DoTrigger(actor, this, flags) && m_iRemainingCount > 0) --m_iRemainingCount;
    }
    m_bWalking = false;
    return c_iResultOk;
  }
  // Rows 0 to 2 of the inverse, held in registers.
  BoxRows box = LoadBoxRows(m_oInverseWorld, m_bInvertible);
  // A superset of the actors inside: most actors out of the volume were not
  // in it either, and one bit tells.
  uint64_t insideFilter = 0;
  for (const InsideEntry& entry : m_aInside) insideFilter |= InsideFilterBit(entry.xActor.Get());
  for (int i = 0; i < count; ++i) {
    TriggeringType* triggering = entries[i];
    if (triggering == nullptr || (triggering->GetTypeBits() & mask) == 0) continue;
    Actor* actor = triggering->GetOwner();
    const Graphics::GraphNode* node = actor != nullptr ? actor->GetNode() : nullptr;
    if (node == nullptr) continue;
    const Math::Matrix34& world = node->GetWorldMatrix();
    const float x = world.m[3], y = world.m[7], z = world.m[11];
    // Most actors miss a trigger along its first axis: one row decides.
    const float cx = box.r0 * x + box.r1 * y + box.r2 * z + box.r3;
    bool inside = false;
    if (cx >= -1.0f && cx <= 1.0f) [[unlikely]] {
      const float cy = box.r4 * x + box.r5 * y + box.r6 * z + box.r7;
      const float cz = box.r8 * x + box.r9 * y + box.r10 * z + box.r11;
      inside = (cy >= -1.0f) & (cy <= 1.0f) & (cz >= -1.0f) & (cz <= 1.0f);
    }
    Flag flags = E_FLAG_NONE;
    if (inside) {
      insideFilter |= InsideFilterBit(actor);
      flags = UpdateInside(actor, true);
    } else if ((insideFilter & InsideFilterBit(actor)) != 0) [[unlikely]] {
      for (const InsideEntry& entry : m_aInside) {
        if (entry.xActor.Get() == actor) {
          flags = UpdateInside(actor, false);
          break;
        }
      }
    }
    if ((flags & enabled) == 0) continue;
    if (m_pAction->DoTrigger(actor, this, flags) && m_iRemainingCount > 0) --m_iRemainingCount;
    // The action may have moved this trigger and recomputed its volume.
    box = LoadBoxRows(m_oInverseWorld, m_bInvertible);
  }
  m_bWalking = false;
  return c_iResultOk;
}

int TriggerBase::DrawGizmo(const Graphics::ViewContext&) {
  const Game::GameContext* context = Game::GameContext::GetInstance();
  const Game::GameContextDebug* debug = context != nullptr ? context->GetDebugContext() : nullptr;
  if ((GetOwner() != nullptr && GetOwner()->IsSelected()) || (debug != nullptr && debug->m_bShowTriggers))
    DebugDisplay(true);
  return c_iResultOk;
}

// ---- TriggerAction ------------------------------------------------------------------------------

void TriggerAction::DeclareMyMembers(Core::MemberMap&) {}

// ---- ScriptTriggerAction ------------------------------------------------------------------------

void ScriptTriggerAction::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Script Function", &ScriptTriggerAction::m_sScriptFunction));
}

namespace {

struct ScriptTriggerCall {
  const char* pName;
  Actor* pOwn;
  Actor* pOther;
  int iFlags;
  bool bFound;
  int iStatus;
};

// Runs inside a protected call: a "Level" that cannot be indexed is a
// logged error, not a panic. Leaves one value: the function's error, or nil.
int RunScriptTrigger(lua_State* L, void* context) {
  auto* call = static_cast<ScriptTriggerCall*>(context);
  lua_getglobal(L, "Level");
  lua_getfield(L, -1, call->pName);
  if (!lua_isfunction(L, -1)) {
    lua_pop(L, 2);
    lua_pushnil(L);
    return 1;
  }
  call->bFound = true;
  LuaBinding::PushActorInstances(L, call->pOwn, call->pOther, 2);
  lua_pushinteger(L, call->iFlags);
  call->iStatus = lua_pcall(L, 3, 0, 0);
  if (call->iStatus == 0) lua_pushnil(L);
  lua_remove(L, -2);
  return 1;
}

}  // namespace

bool ScriptTriggerAction::DoTrigger(Actor* triggeringActor, TriggerBase*, TriggerBase::Flag flags) {
  const String& name = !m_sScriptFunction.empty() || GetOwner() == nullptr ? m_sScriptFunction : GetOwner()->GetName();
  if (name.empty()) return true;
  Core::LuaScript* host = Core::LuaScript::GetInstance();
  lua_State* L = host != nullptr ? host->GetLuaState() : nullptr;
  ScriptTriggerCall call{name.c_str(), GetOwner(), triggeringActor, static_cast<int>(flags), false, 0};
  if (L != nullptr && lua_checkstack(L, 24)) {
    // "Level" and its field are read raw, which cannot raise: the call needs
    // no protection of its own. A field a metatable may give, or a "Level"
    // that is no table, goes the protected way. The actor tables' shared
    // lookups sit below the call and go with it.
    LuaBinding::ActorTablePusher pusher(L);
    pusher.PushRawLevel();
    const int levelType = lua_type(L, -1);
    // A missing "Level": the function is unknown.
    bool protectedWay = levelType != LUA_TTABLE && levelType != LUA_TNIL;
    if (levelType == LUA_TTABLE) {
      lua_pushlstring(L, name.data(), name.size());
      lua_rawget(L, -2);
      const int functionType = lua_type(L, -1);
      if (functionType == LUA_TFUNCTION) {
        call.bFound = true;
        pusher.Push(call.pOwn);
        pusher.Push(call.pOther);
        lua_pushinteger(L, call.iFlags);
        call.iStatus = lua_pcall(L, 3, 0, 0);
        if (call.iStatus != 0) host->CheckError(call.iStatus);
      } else if (functionType == LUA_TNIL && lua_getmetatable(L, -2)) {
        protectedWay = true;
      }
    }
    lua_settop(L, pusher.GetBase());
    if (protectedWay) {
      if (LuaPlus::detail::ProtectedCall(L, "Arvenne::GameServices::ScriptTriggerAction::DoTrigger", 0, 1,
                                         &RunScriptTrigger, &call) != 0)
        return false;
      if (call.iStatus != 0)
        host->CheckError(call.iStatus);
      else
        lua_pop(L, 1);
    }
  }
  if (call.bFound) return true;
  QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::ScriptTriggerAction::DoTrigger", "Unknown trigger function %s",
               name.c_str());
  return false;
}

// ---- TriggeringType ------------------------------------------------------------------------------

void TriggeringType::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Type", &TriggeringType::m_uiType));
}

TriggeringType::TriggeringType(Actor& owner, CreationDesc& desc) : Component(owner, desc) {
  TriggeringRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.xLock);
  if (registry.iWalks > 0)
    registry.aPending.push_back(this);
  else
    registry.aList.push_back(this);
}

TriggeringType::~TriggeringType() {
  TriggeringRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.xLock);
  for (int i = registry.aPending.size() - 1; i >= 0; --i) {
    if (registry.aPending[i] == this) {
      SwapRemove(registry.aPending, i);
      return;
    }
  }
  for (int i = registry.aList.size() - 1; i >= 0; --i) {
    if (registry.aList[i] != this) continue;
    if (registry.iWalks > 0) {
      registry.aList[i] = nullptr;
      registry.bHoles = true;
    } else {
      SwapRemove(registry.aList, i);
    }
    return;
  }
}

int TriggeringType::GetRegisteredCount() {
  TriggeringRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.xLock);
  return registry.aList.size();
}

TriggeringType* TriggeringType::GetRegistered(int index) {
  TriggeringRegistry& registry = Registry();
  std::lock_guard<std::mutex> lock(registry.xLock);
  return index >= 0 && index < registry.aList.size() ? registry.aList[index] : nullptr;
}

}  // namespace Arvenne::GameServices
