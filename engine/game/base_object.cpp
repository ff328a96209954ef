#include "engine/game/base_object.h"

#include "engine/core/log.h"
#include "engine/core/result.h"

namespace Arvenne::Game {

namespace {

// Walk marks are handed out on the main thread, where the tree lives; 0 is
// never a mark, so a child whose mark is 0 is not due in any walk.
uint32_t s_uiLastWalkMark = 0;

uint32_t NextWalkMark() {
  if (++s_uiLastWalkMark == 0) ++s_uiLastWalkMark;
  return s_uiLastWalkMark;
}

}  // namespace

BaseObject::~BaseObject() {
  Destroy();
  // An object that dies while still listed (one that lives inside another
  // object or on the stack) leaves its parent's list, which must not keep
  // a dangling entry.
  if (m_pParent != nullptr) {
    BaseObject* parent = m_pParent;
    m_pParent = nullptr;
    parent->MarkRemainingChildren();
    parent->m_aChildren.Remove(this);
  }
  m_aChildren.Free();
}

int BaseObject::Create(BaseObject* parent, const Desc* desc) {
  if (desc == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Game::BaseObject::Create", "No description");
    return c_iResultFail;
  }
  m_eStackLevel = desc->m_eStackLevel;
  m_Name = desc->m_Name;
  if (m_Name.empty()) return c_iResultNoName;
  m_pParent = parent;
  if (parent != nullptr) parent->AddChild(this);
  return c_iResultOk;
}

int BaseObject::Destroy() {
  while (!m_aChildren.empty()) {
    BaseObject* child = m_aChildren.back();
    // Held across its Destroy, which may unlink it or change the list.
    child->AddRef();
    child->Destroy();
    for (int i = m_aChildren.size() - 1; i >= 0; --i) {
      if (m_aChildren[i] != child) continue;
      MarkRemainingChildren();
      m_aChildren.RemoveAt(i);
      ReleaseChild(child);
      break;
    }
    child->Release();
  }
  return c_iResultOk;
}

bool BaseObject::AddChild(BaseObject* child) {
  MarkRemainingChildren();
  child->m_uiWalkMark = 0;  // a child added during a walk is not due in it
  m_aChildren.push_back(child);
  child->AddRef();
  return true;
}

bool BaseObject::RemoveChild(BaseObject* child) {
  for (int i = 0; i < m_aChildren.size(); ++i) {
    if (m_aChildren[i] != child) continue;
    MarkRemainingChildren();
    m_aChildren.RemoveAt(i);
    // The list's reference keeps it alive through its Destroy.
    child->Destroy();
    ReleaseChild(child);
    break;
  }
  return true;
}

void BaseObject::ReleaseChild(BaseObject* child) {
  if (child->m_pParent == this) child->m_pParent = nullptr;
  child->m_uiWalkMark = 0;
  child->Release();
}

void BaseObject::Unlink() {
  if (m_pParent == nullptr) return;
  BaseObject* parent = m_pParent;
  m_pParent = nullptr;
  // May free this object: nothing of it is touched afterwards.
  parent->RemoveChild(this);
}

BaseObject* BaseObject::FindChild(StringId name) const {
  for (BaseObject* child : m_aChildren)
    if (child->m_Name == name) return child;
  return nullptr;
}

void BaseObject::MarkRemainingChildren() {
  if (m_iWalkCursor < 0 || m_bWalkMarked) return;
  for (int i = m_iWalkCursor + 1; i < m_aChildren.size(); ++i) m_aChildren[i]->m_uiWalkMark = m_uiWalkActiveMark;
  m_bWalkMarked = true;
}

inline int BaseObject::CallHook(Event event, GameContext* context, LevelChunk* chunk) {
  switch (event) {
    case E_EVENT_MANAGE: return OnManage(context);
    case E_EVENT_POST_MANAGE: return OnPostManage(context);
    case E_EVENT_UPDATE: return c_iResultOk;
    case E_EVENT_POST_UPDATE: return OnPostUpdate(context);
    case E_EVENT_BEFORE_PHYSICS_STEP: return OnBeforePhysicsStep(context);
    case E_EVENT_AFTER_PHYSICS_STEP: return OnAfterPhysicsStep(context);
    case E_EVENT_BEGIN_ACTOR_LOAD:
    case E_EVENT_CHUNK_BEGIN_ACTOR_LOAD: return OnBeginActorLoad(context, chunk);
    case E_EVENT_LOADED:
    case E_EVENT_CHUNK_LOADED: return OnLoaded(context, chunk);
    case E_EVENT_READY:
    case E_EVENT_CHUNK_READY: return OnReady(context, chunk);
    case E_EVENT_BEGIN_UNLOAD:
    case E_EVENT_CHUNK_BEGIN_UNLOAD: return OnBeginUnload(context, chunk);
    case E_EVENT_UNLOADED:
    case E_EVENT_CHUNK_UNLOADED: return OnUnLoaded(context, chunk);
  }
  return c_iResultOk;
}

template <class Visit>
int BaseObject::ForEachChild(Visit&& visit) {
  if (m_aChildren.empty()) return c_iResultOk;
  const uint32_t mark = NextWalkMark();
  // A walk of these children already under way (a hook walking its parent
  // again) marks every child due at once and follows the marks throughout.
  const bool nested = m_iWalkCursor >= 0;
  if (nested) {
    MarkRemainingChildren();
    for (BaseObject* child : m_aChildren) child->m_uiWalkMark = mark;
  }
  const int32_t outerCursor = m_iWalkCursor;
  const uint32_t outerMark = m_uiWalkActiveMark;
  const bool outerMarked = m_bWalkMarked;
  m_uiWalkActiveMark = mark;
  m_bWalkMarked = nested;
  int result = c_iResultOk;
  // While the list stays as it was, the walk goes by index; the first change
  // to it marks the children still due (MarkRemainingChildren) and the walk
  // follows the marks from then on. Every child before `from` is known not
  // to be due: visited, or added during the walk.
  int from = 0;
  for (;;) {
    int at = -1;
    if (!m_bWalkMarked) {
      if (from < m_aChildren.size()) at = from;
    } else {
      for (int i = from; i < m_aChildren.size(); ++i) {
        if (m_aChildren[i]->m_uiWalkMark == mark) {
          at = i;
          break;
        }
      }
    }
    if (at < 0) break;
    BaseObject* child = m_aChildren[at];
    // Only a marked walk reads the marks; an index walk never marks the
    // child it visits (MarkRemainingChildren marks those after it).
    if (m_bWalkMarked) child->m_uiWalkMark = 0;
    m_iWalkCursor = at;
    child->AddRef();
    result = visit(child);
    // Still in its place: what lies before it is still not due. Otherwise
    // the list changed around it and the search starts again from the top.
    from = at < m_aChildren.size() && m_aChildren[at] == child ? at + 1 : 0;
    child->Release();
    if (result != c_iResultOk) break;
  }
  m_iWalkCursor = outerCursor;
  m_uiWalkActiveMark = outerMark;
  m_bWalkMarked = outerMarked;
  return result;
}

template <int FixedEvent>
int BaseObject::ProcessEvent(Event event, GameContext* context, LevelChunk* chunk) {
  // The frame's events are fixed at compile time: the hook is chosen when
  // compiling, not once per object.
  auto hook = [event, context, chunk](BaseObject* object) {
    if constexpr (FixedEvent >= 0)
      return object->CallHook(static_cast<Event>(FixedEvent), context, chunk);
    else
      return object->CallHook(event, context, chunk);
  };
  if (m_bDisabled) return c_iResultOk;
  if (!m_aChildren.empty()) {
    // Most objects have no children: their hook is called straight from the
    // walk, without a walk of their own.
    const int result = ForEachChild([&](BaseObject* child) {
      if (child->m_bDisabled) return c_iResultOk;
      if (child->m_aChildren.empty()) return hook(child);
      return child->ProcessEvent<FixedEvent>(event, context, chunk);
    });
    if (result != c_iResultOk) return result;
  }
  return hook(this);
}

int BaseObject::Process(Event event, GameContext* context, LevelChunk* chunk) {
  switch (event) {
    case E_EVENT_MANAGE: return ProcessEvent<E_EVENT_MANAGE>(event, context, chunk);
    case E_EVENT_POST_MANAGE: return ProcessEvent<E_EVENT_POST_MANAGE>(event, context, chunk);
    case E_EVENT_UPDATE: return ProcessEvent<E_EVENT_UPDATE>(event, context, chunk);
    case E_EVENT_POST_UPDATE: return ProcessEvent<E_EVENT_POST_UPDATE>(event, context, chunk);
    case E_EVENT_BEFORE_PHYSICS_STEP: return ProcessEvent<E_EVENT_BEFORE_PHYSICS_STEP>(event, context, chunk);
    case E_EVENT_AFTER_PHYSICS_STEP: return ProcessEvent<E_EVENT_AFTER_PHYSICS_STEP>(event, context, chunk);
    default: return ProcessEvent<-1>(event, context, chunk);
  }
}

int BaseObject::OnUpdateTillReady(GameContext* context, LevelChunk* chunk, bool& ready) {
  if (m_bDisabled) return c_iResultOk;
  return ForEachChild([&](BaseObject* child) { return child->OnUpdateTillReady(context, chunk, ready); });
}

}  // namespace Arvenne::Game
