#include "engine/game/world.h"

#include <algorithm>
#include <functional>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/core/tasks/task_scheduler.h"
#include "engine/game/game_context.h"
#include "engine/game/level_chunk.h"
#include "engine/gameservices/actor.h"

namespace Arvenne::Game {

using GameServices::Actor;
using GameServices::Component;

namespace {

// Below this many additions a list takes them one by one; above, it merges.
constexpr int c_iMergeThreshold = 8;

uint32_t OwnerUID(const Component* component) {
  const Actor* owner = component->GetOwner();
  return owner != nullptr ? owner->GetUID() : 0u;
}

// The group of a component in a list: priority, then class, then owner.
// Negative when a's group comes first, 0 when both share one.
int CompareGroup(const Component* a, const Component* b) {
  const int pa = a->GetPriority();
  const int pb = b->GetPriority();
  if (pa != pb) return pa < pb ? -1 : 1;
  const TYPE_INFO* ta = a->GetTypeInfo();
  const TYPE_INFO* tb = b->GetTypeInfo();
  if (ta != tb) return std::less<const TYPE_INFO*>()(ta, tb) ? -1 : 1;
  const uint32_t ua = OwnerUID(a);
  const uint32_t ub = OwnerUID(b);
  if (ua != ub) return ua < ub ? -1 : 1;
  return 0;
}

// The component's place among its owner's components; -1 once taken off.
int PlaceInOwner(const Component* component) {
  const Actor* owner = component->GetOwner();
  if (owner == nullptr) return -1;
  const Actor::ComponentList& components = owner->GetComponents();
  for (int i = 0; i < components.size(); ++i)
    if (components[i].Get() == component) return i;
  return -1;
}

// The order of every list. Within a group (components of one class on one
// actor) the owner's own order decides; only components without a place
// (taken off their actor) fall back to their addresses.
bool SortsBefore(const Component* a, const Component* b) {
  if (a == b) return false;
  const int group = CompareGroup(a, b);
  if (group != 0) return group < 0;
  if (a->GetOwner() == b->GetOwner()) {
    const int pa = PlaceInOwner(a);
    const int pb = PlaceInOwner(b);
    if (pa != pb) return pa < pb;
  }
  return std::less<const Component*>()(a, b);
}

// Called by a pass: the owner is started and the component ready. Both are
// read from the component, whose memory the call touches anyway: the
// owners lie elsewhere in memory, and reading each would cost a pass over
// many components a cache miss per component.
bool IsActive(const Component* component) {
  return component->IsOwnerStarted() && component->GetComponentState() == Component::E_STATE_READY;
}

bool SortedContains(const World::ComponentArray& sorted, const Component* component) {
  return std::binary_search(sorted.begin(), sorted.end(), component, std::less<const Component*>());
}

}  // namespace

// Marks a list as walked by a pass for the pass's duration. Entries removed
// meanwhile are left as holes, which the last walker of the list closes;
// orders applied while any pass is open wait for the outermost one to end.
class World::PassScope {
 public:
  PassScope(World& world, int type) : m_rWorld(world), m_iType(type) {
    ++m_rWorld.m_aiPassWalkers[type];
    ++m_rWorld.m_iPassDepth;
  }
  ~PassScope() {
    if (--m_rWorld.m_aiPassWalkers[m_iType] == 0 && m_rWorld.m_abListHoles[m_iType]) m_rWorld.CloseHoles(m_iType);
    if (--m_rWorld.m_iPassDepth == 0 && m_rWorld.m_bOrdersDeferred) m_rWorld.ProcessPendingCallbackOrders();
  }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  World& m_rWorld;
  int m_iType;
};

// ---- Construction -----------------------------------------------------------------------------

World::World() = default;

World::World(const World& other)
    : m_bLoading(other.m_bLoading),
      m_uiStopped(other.m_uiStopped),
      m_aLevelChunks(other.m_aLevelChunks),
      m_aSkippedDrawGizmoTypes(other.m_aSkippedDrawGizmoTypes),
      m_aPendingOrders(other.m_aPendingOrders) {
  for (int i = 0; i < c_iCallbackTypeCount; ++i) {
    m_aCallbackLists[i] = other.m_aCallbackLists[i];
    CloseHoles(i);
  }
}

World::World(World&& other) noexcept
    : m_bLoading(other.m_bLoading),
      m_uiStopped(other.m_uiStopped),
      m_aLevelChunks(std::move(other.m_aLevelChunks)),
      m_aSkippedDrawGizmoTypes(std::move(other.m_aSkippedDrawGizmoTypes)),
      m_aPendingOrders(std::move(other.m_aPendingOrders)) {
  for (int i = 0; i < c_iCallbackTypeCount; ++i) {
    m_aCallbackLists[i] = std::move(other.m_aCallbackLists[i]);
    CloseHoles(i);
  }
  for (LevelChunk* chunk : m_aLevelChunks)
    if (chunk != nullptr && chunk->GetWorld() == &other) chunk->SetWorld(this);
}

World& World::operator=(const World& other) {
  if (this == &other) return *this;
  m_bLoading = other.m_bLoading;
  m_uiStopped = other.m_uiStopped;
  m_aLevelChunks = other.m_aLevelChunks;
  for (int i = 0; i < c_iCallbackTypeCount; ++i) {
    m_aCallbackLists[i] = other.m_aCallbackLists[i];
    CloseHoles(i);
  }
  m_aSkippedDrawGizmoTypes = other.m_aSkippedDrawGizmoTypes;
  m_aPendingOrders = other.m_aPendingOrders;
  return *this;
}

World& World::operator=(World&& other) noexcept {
  if (this == &other) return *this;
  m_bLoading = other.m_bLoading;
  m_uiStopped = other.m_uiStopped;
  m_aLevelChunks = std::move(other.m_aLevelChunks);
  for (int i = 0; i < c_iCallbackTypeCount; ++i) {
    m_aCallbackLists[i] = std::move(other.m_aCallbackLists[i]);
    CloseHoles(i);
  }
  m_aSkippedDrawGizmoTypes = std::move(other.m_aSkippedDrawGizmoTypes);
  m_aPendingOrders = std::move(other.m_aPendingOrders);
  for (LevelChunk* chunk : m_aLevelChunks)
    if (chunk != nullptr && chunk->GetWorld() == &other) chunk->SetWorld(this);
  return *this;
}

World::~World() {
  // A chunk never keeps a world that is gone.
  for (LevelChunk* chunk : m_aLevelChunks)
    if (chunk != nullptr && chunk->GetWorld() == this) chunk->SetWorld(nullptr);
}

// ---- Level chunks -----------------------------------------------------------------------------

int World::AddLevelChunk(LevelChunk* chunk) {
  if (chunk == nullptr) return c_iResultOk;
  if (!m_aLevelChunks.Contains(chunk)) m_aLevelChunks.push_back(chunk);
  chunk->SetWorld(this);
  return c_iResultOk;
}

int World::RemoveLevelChunk(LevelChunk* chunk) {
  if (chunk == nullptr) return c_iResultOk;
  if (Actor* root = chunk->GetActor()) {
    if (const int result = root->StopRecursive(nullptr, true); result != c_iResultOk) return result;
  }
  if (chunk->GetWorld() == this) chunk->SetWorld(nullptr);
  const int position = m_aLevelChunks.Find(chunk);
  if (position >= 0) m_aLevelChunks.RemoveAt(position);
  return c_iResultOk;
}

void World::DetachLevelChunk(LevelChunk* chunk) {
  const int position = m_aLevelChunks.Find(chunk);
  if (position >= 0) m_aLevelChunks.RemoveAt(position);
}

// ---- Callback lists ---------------------------------------------------------------------------

void World::RegisterCallbacks(Component* component) {
  if (component == nullptr) return;
  const uint8_t mask = component->GetCallbacks();
  for (int type = 0; type < c_iCallbackTypeCount; ++type)
    if ((mask >> type) & 1u) m_aPendingOrders.push_back({type, component, true});
}

void World::UpdateCallbacks(Component* component) {
  if (component == nullptr) return;
  const uint8_t mask = component->GetCallbacks();
  for (int type = 0; type < c_iCallbackTypeCount; ++type) {
    if (((mask >> type) & 1u) == 0) continue;
    const bool pending = std::any_of(m_aPendingOrders.begin(), m_aPendingOrders.end(), [&](const auto& order) {
      return order.bAdd && order.iType == type && order.pComponent == component;
    });
    if (pending || FindInList(type, component) >= 0) continue;
    m_aPendingOrders.push_back({type, component, true});
  }
}

void World::UnregisterCallbacks(Component* component) {
  if (component == nullptr) return;
  RemovePendingOrders(component);
  const uint8_t mask = component->GetCallbacks();
  for (int type = 0; type < c_iCallbackTypeCount; ++type) {
    if (((mask >> type) & 1u) == 0) continue;
    if (const int position = FindInList(type, component); position >= 0) RemoveAt(type, position);
  }
  ProcessPendingCallbackOrders();
}

void World::UnregisterCallbacks(const Array<Component*>& components) {
  // The components as a sorted set of addresses: every list is then walked
  // once, whatever the number of components.
  ComponentArray leaving;
  leaving.reserve(components.size());
  uint8_t mask = 0;
  for (Component* component : components) {
    if (component == nullptr) continue;
    leaving.push_back(component);
    mask = uint8_t(mask | component->GetCallbacks());
  }
  std::sort(leaving.begin(), leaving.end(), std::less<const Component*>());

  if (!leaving.empty()) {
    int kept = 0;
    for (const PendingCallbackOrder& order : m_aPendingOrders)
      if (!SortedContains(leaving, order.pComponent)) m_aPendingOrders[kept++] = order;
    m_aPendingOrders.shrink(kept);

    for (int type = 0; type < c_iCallbackTypeCount; ++type) {
      if (((mask >> type) & 1u) == 0) continue;
      ComponentArray& list = m_aCallbackLists[type];
      const bool walked = m_aiPassWalkers[type] > 0;
      int write = 0;
      for (int read = 0; read < list.size(); ++read) {
        Component* component = list[read];
        if (component != nullptr && component->HasCallback(Component::CallbackType(type)) &&
            SortedContains(leaving, component)) {
          // A pass walking the list meets a hole instead.
          if (!walked) continue;
          component = nullptr;
          m_abListHoles[type] = true;
        }
        list[write++] = component;
      }
      list.shrink(write);
    }
  }
  ProcessPendingCallbackOrders();
}

void World::UnregisterCallbackType(Component* component, Component::CallbackType type) {
  if (component == nullptr || type < 0 || type >= c_iCallbackTypeCount || !component->HasCallback(type)) return;
  if (const int position = FindInList(type, component); position >= 0) RemoveAt(type, position);
  ProcessPendingCallbackOrders();
}

void World::ClearEventCallbacks() {
  for (int type = 0; type < c_iCallbackTypeCount; ++type) {
    // A pass walking the list ends with it.
    m_aCallbackLists[type].clear();
    m_abListHoles[type] = false;
  }
  m_aPendingOrders.clear();
  m_bOrdersDeferred = false;
}

void World::RemovePendingOrders(const Component* component) {
  int kept = 0;
  for (const PendingCallbackOrder& order : m_aPendingOrders)
    if (order.pComponent != component) m_aPendingOrders[kept++] = order;
  m_aPendingOrders.shrink(kept);
}

int World::FindInList(int type, const Component* component) const {
  if (component == nullptr || type < 0 || type >= c_iCallbackTypeCount) return -1;
  const ComponentArray& list = m_aCallbackLists[type];
  // Holes (during a pass) break the order: a plain search then.
  if (m_abListHoles[type]) return list.Find(const_cast<Component*>(component));
  Component* const* first = std::lower_bound(
      list.begin(), list.end(), component, [](const Component* a, const Component* b) { return CompareGroup(a, b) < 0; });
  for (Component* const* it = first; it != list.end() && CompareGroup(*it, component) == 0; ++it)
    if (*it == component) return list.IndexFromIt(it);
  return -1;
}

void World::RemoveAt(int type, int position) {
  if (m_aiPassWalkers[type] > 0) {
    m_aCallbackLists[type][position] = nullptr;
    m_abListHoles[type] = true;
  } else {
    m_aCallbackLists[type].RemoveAt(position);
  }
}

void World::CloseHoles(int type) {
  ComponentArray& list = m_aCallbackLists[type];
  int write = 0;
  for (Component* component : list)
    if (component != nullptr) list[write++] = component;
  list.shrink(write);
  m_abListHoles[type] = false;
}

void World::ProcessPendingCallbackOrders() {
  if (m_iPassDepth > 0) {
    // Never in the middle of a pass: the outermost pass applies them as it
    // ends.
    m_bOrdersDeferred = !m_aPendingOrders.empty();
    return;
  }
  m_bOrdersDeferred = false;
  if (m_aPendingOrders.empty()) return;
  for (int type = 0; type < c_iCallbackTypeCount; ++type) {
    m_aScratch.clear();
    for (const PendingCallbackOrder& order : m_aPendingOrders) {
      if (!order.bAdd || order.iType != type || order.pComponent == nullptr) continue;
      if (FindInList(type, order.pComponent) >= 0) continue;
      m_aScratch.push_back(order.pComponent);
    }
    if (m_aScratch.empty()) continue;
    std::sort(m_aScratch.begin(), m_aScratch.end(), SortsBefore);
    m_aScratch.shrink(int(std::unique(m_aScratch.begin(), m_aScratch.end()) - m_aScratch.begin()));
    MergeIntoList(type, m_aScratch);
  }
  m_aPendingOrders.clear();
}

void World::MergeIntoList(int type, ComponentArray& added) {
  ComponentArray& list = m_aCallbackLists[type];
  if (added.size() < c_iMergeThreshold) {
    for (Component* component : added)
      list.insert(std::lower_bound(list.begin(), list.end(), component, SortsBefore), component);
    return;
  }
  m_aMerged.clear();
  m_aMerged.reserve(list.size() + added.size());
  std::merge(list.begin(), list.end(), added.begin(), added.end(), std::back_inserter(m_aMerged), SortsBefore);
  list.swap(m_aMerged);
}

// ---- Passes -----------------------------------------------------------------------------------

template <int (Component::*Hook)(GameContext&)>
int World::CallOnComponents(int type, GameContext* context) {
  ComponentArray& list = m_aCallbackLists[type];
  if (list.empty()) return c_iResultOk;
  if (context == nullptr) {
    // A failure only when some component was to be called.
    for (const Component* component : list) {
      if (component == nullptr || !IsActive(component)) continue;
      QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Game::World::CallOnComponents", "No game context for the world's pass");
      return c_iResultFail;
    }
    return c_iResultOk;
  }
  PassScope scope(*this, type);
  // Removals during the walk leave holes: positions never move under it.
  for (int i = 0; i < list.size(); ++i) {
    Component* component = list[i];
    if (component == nullptr || !IsActive(component)) continue;
    if (type == Component::E_CALLBACK_BEFORE_PHYSICS_STEP) {
      if (const int end = SideBySideRunEnd(list, i); end - i > 1) {
        if (const int result = StepSideBySide(list, i, end, *context); result != c_iResultOk) return result;
        i = end - 1;
        continue;
      }
    }
    if (const int result = (component->*Hook)(*context); result != c_iResultOk) return result;
  }
  return c_iResultOk;
}

int World::SideBySideRunEnd(const ComponentArray& list, int first) const {
  const enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  if (scheduler == nullptr || scheduler->GetNumTaskThreads() < 2 || !list[first]->CanStepBesidePeers()) return first;
  const TYPE_INFO* type = list[first]->GetTypeInfo();
  int end = first + 1;
  while (end < list.size() && list[end] != nullptr && list[end]->GetTypeInfo() == type && IsActive(list[end]) &&
         list[end]->CanStepBesidePeers())
    ++end;
  return end;
}

namespace {

// The before-step hooks of a run of components, one item each.
class SideBySideSteps final : public enki::IJobSet {
 public:
  SideBySideSteps(Component* const* components, int* results, uint32_t count, GameContext& context)
      : enki::IJobSet(count), m_pComponents(components), m_pResults(results), m_rContext(context) {}
  void ExecuteRange(enki::JobSetPartition range, uint32_t) override {
    for (uint32_t i = range.start; i < range.end; ++i) m_pResults[i] = m_pComponents[i]->BeforePhysicsStep(m_rContext);
  }

 private:
  Component* const* m_pComponents;
  int* m_pResults;
  GameContext& m_rContext;
};

}  // namespace

int World::StepSideBySide(const ComponentArray& list, int first, int end, GameContext& context) {
  const int count = end - first;
  m_aSideBySideResults.resize(count);
  SideBySideSteps steps(list.data() + first, m_aSideBySideResults.data(), uint32_t(count), context);
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  scheduler->AddTaskSetToPipe(&steps, enki::JobPriority_High);
  scheduler->WaitforTaskSet(&steps);
  // Every hook of the run ran; the first failure in the pass's order counts.
  for (int i = 0; i < count; ++i)
    if (m_aSideBySideResults[i] != c_iResultOk) return m_aSideBySideResults[i];
  return c_iResultOk;
}

int World::OnManage(GameContext* context) {
  if (IsStopped() || m_bLoading) return c_iResultOk;
  ProcessPendingCallbackOrders();
  return CallOnComponents<&Component::Manage>(Component::E_CALLBACK_MANAGE, context);
}

int World::OnPostManage(GameContext* context) {
  if (IsStopped() || m_bLoading) return c_iResultOk;
  return CallOnComponents<&Component::PostManage>(Component::E_CALLBACK_POST_MANAGE, context);
}

int World::OnPostUpdate(GameContext* context) {
  if (IsStopped() || m_bLoading) return c_iResultOk;
  if (const int result = CallOnComponents<&Component::PostUpdate>(Component::E_CALLBACK_POST_UPDATE, context);
      result != c_iResultOk)
    return result;
  return CallOnComponents<&Component::RenderDebug>(Component::E_CALLBACK_RENDER_DEBUG, context);
}

int World::OnBeforePhysicsStep(GameContext* context) {
  if (IsStopped()) return c_iResultOk;
  const bool whileLoading = IsPhysicsSimulatedWhileLoading();
  if (m_bLoading && !whileLoading) return c_iResultOk;
  if (whileLoading) ProcessPendingCallbackOrders();
  return CallOnComponents<&Component::BeforePhysicsStep>(Component::E_CALLBACK_BEFORE_PHYSICS_STEP, context);
}

int World::OnAfterPhysicsStep(GameContext* context) {
  if (IsStopped()) return c_iResultOk;
  if (m_bLoading && !IsPhysicsSimulatedWhileLoading()) return c_iResultOk;
  return CallOnComponents<&Component::AfterPhysicsStep>(Component::E_CALLBACK_AFTER_PHYSICS_STEP, context);
}

int World::OnShift(GameContext* context, const Math::Vector3& shift) {
  if (IsStopped() || m_bLoading) return c_iResultOk;
  ComponentArray& list = m_aCallbackLists[Component::E_CALLBACK_SHIFT];
  if (list.empty()) return c_iResultOk;
  if (context == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "Arvenne::Game::World::OnShift", "No game context for the world's pass");
    return c_iResultFail;
  }
  // In edit mode every ready component moves, its actor started or not.
  const bool everyActor = context->IsEditorFeatures();
  PassScope scope(*this, Component::E_CALLBACK_SHIFT);
  for (int i = 0; i < list.size(); ++i) {
    Component* component = list[i];
    if (component == nullptr || component->GetComponentState() != Component::E_STATE_READY) continue;
    if (!everyActor && !component->IsOwnerStarted()) continue;
    if (const int result = component->OnShift(*context, shift); result != c_iResultOk) return result;
  }
  return c_iResultOk;
}

int World::DrawGizmos(const Graphics::ViewContext& view, bool draw) {
  if (!draw) return c_iResultOk;
  ComponentArray& list = m_aCallbackLists[Component::E_CALLBACK_DRAW_GIZMO];
  if (list.empty()) return c_iResultOk;
  PassScope scope(*this, Component::E_CALLBACK_DRAW_GIZMO);
  for (int i = 0; i < list.size(); ++i) {
    Component* component = list[i];
    if (component == nullptr || !component->IsOwnerStarted()) continue;
    if (std::binary_search(m_aSkippedDrawGizmoTypes.begin(), m_aSkippedDrawGizmoTypes.end(), component->GetTypeInfo(),
                           std::less<const TYPE_INFO*>()))
      continue;
    if (const int result = component->DrawGizmo(view); result != c_iResultOk) return result;
  }
  return c_iResultOk;
}

void World::SetDrawGizmoTypeSkipped(const TYPE_INFO* type, bool skipped) {
  if (type == nullptr) return;
  const TYPE_INFO** position = std::lower_bound(m_aSkippedDrawGizmoTypes.begin(), m_aSkippedDrawGizmoTypes.end(), type,
                                                std::less<const TYPE_INFO*>());
  const bool present = position != m_aSkippedDrawGizmoTypes.end() && *position == type;
  if (skipped && !present)
    m_aSkippedDrawGizmoTypes.insert(position, type);
  else if (!skipped && present)
    m_aSkippedDrawGizmoTypes.erase(position);
}

}  // namespace Arvenne::Game
