#include "engine/game/level_chunk.h"

#include <algorithm>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/game/world.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/component_work_list.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node.h"

namespace Arvenne::Game {

using GameServices::Actor;
using GameServices::Component;
using GameServices::ComponentWorkList;
using GameServices::ObjectFactory;

namespace {

// The context the phases hand to the components; a phase with components
// to run and no context fails.
GameContext* PhaseContext(const char* function) {
  GameContext* context = GameContext::GetInstance();
  if (context == nullptr)
    QV_LOG_ERROR(Core::LOG_COMMON, function, "No game context to run the level chunk's components");
  return context;
}

ObjectFactory* Factory(const char* function) {
  ObjectFactory* factory = ObjectFactory::GetInstance();
  if (factory == nullptr) QV_LOG_ERROR(Core::LOG_COMMON, function, "No object factory");
  return factory;
}

}  // namespace

LevelChunk::LevelChunk(const LevelChunkData& data) : m_oData(data) {}

LevelChunk::~LevelChunk() {
  for (QacLogID* id : {&m_oImposterQacLogID, &m_oLevelQacLogID, &m_oRuntimeQacLogID, &m_oHighResQacLogID})
    if (id->IsValid()) AsyncLoader::ReleaseQacLog(*id);
  // A world never lists a chunk that is gone.
  if (m_pWorld != nullptr) m_pWorld->DetachLevelChunk(this);
}

// ---- Level file facts ---------------------------------------------------------------------------

void LevelChunk::SetBottomLeft(const Math::Vector3& bottomLeft) {
  m_oData.m_vBottomLeft = bottomLeft;
  if (m_pActor != nullptr) m_pActor->SetPos(bottomLeft);
}

String LevelChunk::GetCommonPath() const {
  const Core::VirtualPath& path = m_oData.m_oPath;
  String common("COMMON:/");
  common.append(path.GetParent().Subtract(path.GetDrive()));
  return common;
}

// ---- Actors -------------------------------------------------------------------------------------

int LevelChunk::AddActor(Actor* actor) {
  if (actor == nullptr) return c_iResultOk;
  m_aActors.push_back(actor);
  if (actor->IsLayer() && m_pActor != nullptr) {
    if (ObjectFactory* factory = Factory("Arvenne::Game::LevelChunk::AddActor")) {
      factory->LinkActorTo(actor, m_pActor, nullptr, false, false, true);
      Graphics::GraphNode::UpdateHierarchy(m_pActor->GetNode());
    }
  }
  if (m_eState == E_STATE_READY && m_pWorld != nullptr)
    for (const Core::StrongPtr<Component>& component : actor->GetComponents()) m_pWorld->RegisterCallbacks(component.Get());
  // A copy: a child that is a layer moves under the root actor.
  const Array<Actor*> children = actor->GetChildrenList();
  for (Actor* child : children)
    if (const int result = AddActor(child); result != c_iResultOk) return result;
  return c_iResultOk;
}

int LevelChunk::RemoveActor(Actor* actor, bool withChildren) {
  if (actor == nullptr) return c_iResultOk;
  if (const int result = _RemoveActor(actor, withChildren); result != c_iResultOk) return result;
  actor->SetParent(nullptr, true);
  return c_iResultOk;
}

int LevelChunk::_RemoveActor(Actor* actor, bool withChildren) {
  if (withChildren) {
    const Array<Actor*> children = actor->GetChildrenList();
    for (Actor* child : children)
      if (const int result = _RemoveActor(child, true); result != c_iResultOk) return result;
  }
  if (m_eState == E_STATE_READY) {
    if (const int result = actor->StopRecursive(nullptr, true); result != c_iResultOk) return result;
    if (m_pWorld != nullptr)
      for (const Core::StrongPtr<Component>& component : actor->GetComponents())
        m_pWorld->UnregisterCallbacks(component.Get());
  }
  for (int i = m_aActors.size() - 1; i >= 0; --i) {
    if (m_aActors[i] != actor) continue;
    m_aActors.RemoveAt(i);
    if (i < m_iCleanIndex) --m_iCleanIndex;
    break;
  }
  return c_iResultOk;
}

Actor* LevelChunk::GetActorByName(const String& name) const {
  for (Actor* actor : m_aActors)
    if (actor->GetName() == name) return actor;
  return nullptr;
}

const Array<Actor*>& LevelChunk::GetLayers() const {
  static const Array<Actor*> s_aNone;
  return m_pActor != nullptr ? m_pActor->GetChildrenList() : s_aNone;
}

void LevelChunk::CreateActor() {
  if (m_pActor != nullptr) return;
  ObjectFactory* factory = Factory("Arvenne::Game::LevelChunk::CreateActor");
  if (factory == nullptr) return;
  m_pActor = factory->CreateActor(m_oData.m_oPath.GetName(), nullptr, true, Actor::E_TYPE_LEVELCHUNK);
  if (m_pActor != nullptr) m_pActor->SetPos(m_oData.m_vBottomLeft);
}

void LevelChunk::DestroyActor() {
  if (m_pActor == nullptr) return;
  if (ObjectFactory* factory = Factory("Arvenne::Game::LevelChunk::DestroyActor")) factory->DestroyActor(m_pActor, false);
  m_pActor = nullptr;
}

// ---- The world's lists --------------------------------------------------------------------------

int LevelChunk::RegisterCallbacks() {
  if (m_pWorld == nullptr) return c_iResultOk;
  for (const Actor* actor : m_aActors)
    for (const Core::StrongPtr<Component>& component : actor->GetComponents()) m_pWorld->RegisterCallbacks(component.Get());
  return c_iResultOk;
}

int LevelChunk::UnregisterCallbacks() {
  if (m_pWorld == nullptr) return c_iResultOk;
  Array<Component*> components;
  for (const Actor* actor : m_aActors)
    for (const Core::StrongPtr<Component>& component : actor->GetComponents()) components.push_back(component.Get());
  m_pWorld->UnregisterCallbacks(components);
  return c_iResultOk;
}

// ---- Phases -------------------------------------------------------------------------------------

void LevelChunk::FillPhaseList(const ComponentWorkList& collected, bool descending) {
  Array<Component*> order;
  order.reserve(collected.size());
  for (int i = 0; i < collected.size(); ++i)
    if (Component* component = collected[i]) order.push_back(component);
  // By priority, the components of one class together; within a class the
  // actor tree's order stays.
  std::stable_sort(order.begin(), order.end(), [descending](const Component* a, const Component* b) {
    if (a->GetPriority() != b->GetPriority())
      return descending ? a->GetPriority() > b->GetPriority() : a->GetPriority() < b->GetPriority();
    return std::less<const TYPE_INFO*>()(a->GetTypeInfo(), b->GetTypeInfo());
  });
  m_aIterativeComponents.clear();
  m_aIterativeComponents.resize(order.size());
  for (int i = 0; i < order.size(); ++i) m_aIterativeComponents[i] = order[i];
  m_iIterativeIndex = 0;
}

void LevelChunk::EndPhase(float& progress, bool& done) {
  progress = 1.0f;
  done = true;
  m_bIterativePhase = true;
  m_aIterativeComponents.clear();
  m_iIterativeIndex = 0;
}

int LevelChunk::StartIterative(float& progress, bool& done) { return StepStartOrStop(false, progress, done); }

int LevelChunk::StopIterative(float& progress, bool& done) { return StepStartOrStop(true, progress, done); }

// Start and stop share one shape: the first call collects the chunk's components
// into the phase list, every later call advances one component until it reports done.
int LevelChunk::StepStartOrStop(bool stopping, float& progress, bool& done) {
  if (m_bIterativePhase) {
    ComponentWorkList collected;
    if (m_pActor != nullptr) {
      int result = c_iResultOk;
      if (!stopping && !m_pActor->IsFrozen())
        result = m_pActor->StartRecursive(&collected, false);
      else if (stopping && m_pActor->IsStarted())
        result = m_pActor->StopRecursive(&collected, false);
      if (result != c_iResultOk) return result;
    }
    FillPhaseList(collected, stopping);
    m_bIterativePhase = false;
    progress = 0.0f;
    done = false;
    return c_iResultOk;
  }
  const int count = m_aIterativeComponents.size();
  if (m_iIterativeIndex >= count) {
    EndPhase(progress, done);
    return c_iResultOk;
  }
  bool componentDone = true;
  if (Component* component = m_aIterativeComponents[m_iIterativeIndex].Get()) {
    GameContext* context = PhaseContext(stopping ? "Arvenne::Game::LevelChunk::StopIterative"
                                                 : "Arvenne::Game::LevelChunk::StartIterative");
    if (context == nullptr) return c_iResultFail;
    componentDone = false;
    const int result = stopping ? component->ComponentStopIterative(*context, componentDone)
                                : component->ComponentStartIterative(*context, componentDone);
    if (result != c_iResultOk) return result;
  }
  progress = float(m_iIterativeIndex) / float(count - 1 > 0 ? count - 1 : 1);
  done = false;
  if (componentDone) ++m_iIterativeIndex;
  return c_iResultOk;
}

int LevelChunk::UpdateTillReady(float& progress, bool& done) {
  progress = 0.0f;
  done = false;
  if (m_bIterativePhase) {
    ComponentWorkList collected;
    if (m_pActor != nullptr && !m_pActor->IsFrozen()) {
      if (const int result = m_pActor->UpdateTillReadyRecursive(&collected, false); result != c_iResultOk)
        return result;
    }
    FillPhaseList(collected, false);
    m_bIterativePhase = false;
    return c_iResultOk;
  }
  const int count = m_aIterativeComponents.size();
  bool allReady = true;
  GameContext* context = nullptr;
  for (int i = 0; i < count; ++i) {
    Component* component = m_aIterativeComponents[i].Get();
    if (component == nullptr || component->GetComponentState() != Component::E_STATE_STARTED) continue;
    if (context == nullptr) {
      context = PhaseContext("Arvenne::Game::LevelChunk::UpdateTillReady");
      if (context == nullptr) return c_iResultFail;
    }
    float componentProgress = 0.0f;
    bool ready = false;
    if (const int result = component->ComponentUpdateTillReady(*context, componentProgress, ready);
        result != c_iResultOk)
      return result;
    progress += componentProgress / float(count);
    if (!ready) allReady = false;
  }
  if (allReady) EndPhase(progress, done);
  return c_iResultOk;
}

int LevelChunk::CleanIterative(float& progress, bool& done) {
  if (!m_aActors.empty() && m_iCleanIndex < m_aActors.size()) {
    ObjectFactory* factory = Factory("Arvenne::Game::LevelChunk::CleanIterative");
    if (factory == nullptr) return c_iResultFail;
    // The children stay listed and are destroyed in their turn.
    factory->DestroyActor(m_aActors[m_iCleanIndex], false);
    ++m_iCleanIndex;
    done = false;
    return c_iResultOk;
  }
  m_iCleanIndex = 0;
  m_aActors.clear();
  progress = 1.0f;
  done = true;
  return c_iResultOk;
}

}  // namespace Arvenne::Game
