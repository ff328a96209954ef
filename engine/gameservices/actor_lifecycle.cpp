// Initialisation, start, stop and readiness of an actor subtree's
// components. Each pass first collects the components of the subtree into a
// work list (sorted by priority when asked), then runs the list, so that the
// components of a whole subtree start in one priority order and stop in its
// reverse. A caller that supplies its own list gets the collection only and
// runs the list itself, spread over frames.
//
// The first failing hook ends a pass; its result is returned unchanged and
// the actors' flags already changed stay changed.
#include <optional>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/thread.h"
#include "engine/game/game_context.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component_work_list.h"
#include "engine/gameservices/object_factory.h"

namespace Arvenne::GameServices {

namespace {

// The context every component hook receives; a pass that has components to
// run and no context fails.
Game::GameContext* ContextFor(const Actor& actor, const char* function) {
  Game::GameContext* context = Game::GameContext::GetInstance();
  if (context == nullptr)
    QV_LOG_ERROR(Core::LOG_COMMON, function, "No game context to run the components of actor %s",
                 actor.GetName().c_str());
  return context;
}

// The list a pass collects into: the caller's, or one the factory lends for
// a pass that runs at once.
class PassList {
 public:
  explicit PassList(ComponentWorkList* given) : m_pList(given) {
    if (m_pList != nullptr) return;
    m_pFactory = ObjectFactory::GetInstance();
    m_pList = m_pFactory != nullptr ? m_pFactory->BorrowWorkList() : &m_oOwn.emplace();
  }
  ~PassList() {
    if (m_pFactory != nullptr) m_pFactory->ReturnWorkList(m_pList);
  }
  PassList(const PassList&) = delete;
  PassList& operator=(const PassList&) = delete;

  ComponentWorkList& operator*() const { return *m_pList; }

 private:
  ComponentWorkList* m_pList;
  ObjectFactory* m_pFactory = nullptr;
  std::optional<ComponentWorkList> m_oOwn;
};

}  // namespace

// The result of one readiness round over a subtree.
struct Actor::ReadinessRound {
  bool bReady = true;
  float fProgress = 1.0f;
  // Components that reported ready in this round.
  int iBecameReady = 0;
  // The not-ready component of smallest progress, first met among equals.
  Core::WeakPtr<Component> xLaggard;
  float fLaggardProgress = 0.0f;
};

void Actor::PostObjectInit(CreationDesc& desc) {
  const ComponentList components = m_oComponents;
  for (const Core::StrongPtr<Component>& component : components) {
    if (!component) continue;
    if (component->ComponentPostObjectInit(desc) != 0)
      QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::Actor::PostObjectInit",
                   "Error initialising component %s in actor %s", component->GetTypeInfo()->GetTypeName().c_str(),
                   m_sName.c_str());
  }
  UpdateLink();
  SetFlag(E_FLAG_INITIALIZED, true);
}

int Actor::Start() {
  const int result = InternalStart(false, nullptr, true);
  if (result != 0) return result;
  return UpdateTillReadyBlocking();
}

int Actor::Stop() { return InternalStop(nullptr, true); }

int Actor::StartRecursive(ComponentWorkList* list, bool sorted) { return InternalStart(false, list, sorted); }

int Actor::StopRecursive(ComponentWorkList* list, bool sorted) { return InternalStop(list, sorted); }

int Actor::UpdateTillReadyRecursive(ComponentWorkList* list, bool sorted) {
  return InternalUpdateTillReady(list, sorted);
}

void Actor::SetStarted(bool started) {
  SetFlag(E_FLAG_STARTED, started);
  for (const Core::StrongPtr<Component>& component : m_oComponents)
    if (component) component->m_bOwnerStarted = started;
}

int Actor::InternalStart(bool child, ComponentWorkList* list, bool sorted) {
  if (IsStarted()) return 0;
  SetStarted(true);
  const PassList pass(list);
  ComponentWorkList& work = *pass;
  {
    ComponentCollectScope collect(work, sorted);
    for (const Core::StrongPtr<Component>& component : m_oComponents) work.Add(component.Get());
    for (int i = 0; i < m_oChildren.size(); ++i) {
      Actor* actorChild = m_oChildren[i];
      if (actorChild->IsFrozen()) continue;
      const int result = actorChild->InternalStart(true, &work, sorted);
      if (result != 0) return result;
    }
  }
  if (list == nullptr && !work.empty()) {
    Game::GameContext* context = ContextFor(*this, "Arvenne::GameServices::Actor::InternalStart");
    if (context == nullptr) return c_iResultFail;
    for (int i = 0; i < work.size(); ++i) {
      Component* component = work[i];
      if (component == nullptr) continue;
      const int result = component->ComponentStart(*context);
      if (result != 0) return result;
    }
  }
  UpdateLink();
  return 0;
}

int Actor::InternalStop(ComponentWorkList* list, bool sorted) {
  if (!IsStarted()) return 0;
  const PassList pass(list);
  ComponentWorkList& work = *pass;
  {
    ComponentCollectScope collect(work, sorted);
    for (const Core::StrongPtr<Component>& component : m_oComponents) work.Add(component.Get());
    for (int i = 0; i < m_oChildren.size(); ++i) {
      const int result = m_oChildren[i]->InternalStop(&work, sorted);
      if (result != 0) return result;
    }
  }
  if (list == nullptr && !work.empty()) {
    Game::GameContext* context = ContextFor(*this, "Arvenne::GameServices::Actor::InternalStop");
    if (context == nullptr) return c_iResultFail;
    for (int i = work.size() - 1; i >= 0; --i) {
      Component* component = work[i];
      if (component == nullptr) continue;
      const int result = component->ComponentStop(*context);
      if (result != 0) return result;
    }
  }
  SetStarted(false);
  UpdateLink();
  return 0;
}

int Actor::InternalUpdateTillReady(ComponentWorkList* list, bool sorted) {
  const PassList pass(list);
  ComponentWorkList& work = *pass;
  {
    ComponentCollectScope collect(work, sorted);
    for (const Core::StrongPtr<Component>& component : m_oComponents)
      if (component && component->GetComponentState() == Component::E_STATE_STARTED) work.Add(component.Get());
    for (int i = 0; i < m_oChildren.size(); ++i) {
      Actor* child = m_oChildren[i];
      if (child->IsFrozen() || !child->IsStarted()) continue;
      const int result = child->InternalUpdateTillReady(&work, sorted);
      if (result != 0) return result;
    }
  }
  if (list == nullptr && !work.empty()) {
    Game::GameContext* context = ContextFor(*this, "Arvenne::GameServices::Actor::InternalUpdateTillReady");
    if (context == nullptr) return c_iResultFail;
    for (int i = 0; i < work.size(); ++i) {
      Component* component = work[i];
      if (component == nullptr || component->GetComponentState() != Component::E_STATE_STARTED) continue;
      float progress = 1.0f;
      bool ready = false;
      const int result = component->ComponentUpdateTillReady(*context, progress, ready);
      if (result != 0) return result;
    }
  }
  UpdateLink();
  return 0;
}

int Actor::UpdateTillReady(Game::GameContext& context, float& progress, bool& ready) {
  ReadinessRound round;
  const int result = UpdateTillReadyRound(context, round);
  progress = round.fProgress;
  ready = round.bReady;
  return result;
}

int Actor::UpdateTillReadyRound(Game::GameContext& context, ReadinessRound& round) {
  // By index, holding the component across its hook: a hook may take
  // components off this actor.
  for (int i = 0; i < m_oComponents.size(); ++i) {
    const Core::StrongPtr<Component> component = m_oComponents[i];
    if (!component || component->GetComponentState() != Component::E_STATE_STARTED) continue;
    float progress = 1.0f;
    bool ready = false;
    const int result = component->ComponentUpdateTillReady(context, progress, ready);
    if (result != 0) return result;
    round.bReady = round.bReady && ready;
    if (progress < round.fProgress) round.fProgress = progress;
    if (ready) {
      ++round.iBecameReady;
    } else if (round.xLaggard.IsNull() || progress < round.fLaggardProgress) {
      round.xLaggard = component.Get();
      round.fLaggardProgress = progress;
    }
  }
  for (int i = 0; i < m_oChildren.size(); ++i) {
    const int result = m_oChildren[i]->UpdateTillReadyRound(context, round);
    if (result != 0) return result;
  }
  return 0;
}

int Actor::UpdateTillReadyBlocking() {
  Game::GameContext* context = nullptr;
  int roundsWithoutProgress = 0;
  float lastProgress = -1.0f;
  for (;;) {
    ReadinessRound round;
    if (context == nullptr) {
      // Only a subtree with started components needs the context.
      context = Game::GameContext::GetInstance();
      if (context == nullptr) {
        if (!HasStartedComponent()) return 0;
        ContextFor(*this, "Arvenne::GameServices::Actor::UpdateTillReadyBlocking");
        return c_iResultFail;
      }
    }
    const int result = UpdateTillReadyRound(*context, round);
    if (result != 0) return result;
    if (round.bReady) return 0;
    if (round.iBecameReady > 0 || round.fProgress != lastProgress) {
      roundsWithoutProgress = 0;
      lastProgress = round.fProgress;
    } else if (++roundsWithoutProgress >= c_iMaxRoundsWithoutProgress) {
      const Component* laggard = round.xLaggard.Get();
      QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::GameServices::Actor::UpdateTillReadyBlocking",
                   "Actor %s not ready: component %s made no progress", m_sName.c_str(),
                   laggard != nullptr ? laggard->GetTypeInfo()->GetTypeName().c_str() : "");
      return c_iResultActorNotReady;
    }
    // Readiness may wait on work done by other threads (streaming, jobs).
    Core::Thread::Sleep(0);
  }
}

bool Actor::HasStartedComponent() const {
  for (const Core::StrongPtr<Component>& component : m_oComponents)
    if (component && component->GetComponentState() == Component::E_STATE_STARTED) return true;
  for (const Actor* child : m_oChildren)
    if (child->HasStartedComponent()) return true;
  return false;
}

}  // namespace Arvenne::GameServices
