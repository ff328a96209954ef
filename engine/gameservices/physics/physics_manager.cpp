#include "engine/gameservices/physics/physics_manager.h"

#include <cmath>

#include "engine/core/clock.h"
#include "engine/core/log.h"
#include "engine/cvar/menu_debug.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/physics/physics_world_pass.h"
#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/physics/owner_node.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_buffers.h"
#include "engine/physics/physics_character_controller.h"
#include "engine/physics/physics_factory.h"
#include "engine/physics/physics_material.h"

namespace Arvenne::GameServices {

std::atomic<bool> g_bUseMultiThreadAI{false};
std::atomic<bool> g_bUseMultiThreadVehiclePhysic{false};

namespace {

constexpr const char* c_szFile = "engine/gameservices/physics/physics_manager";
constexpr const char* c_pMenuDirectory = "Physics";

bool IsFiniteNonNegative(float value) { return std::isfinite(value) && value >= 0.0f; }

// The graph-node flag that tells physics the node was moved by the game.
constexpr uint16_t c_uiDirtyPhysicsFlag = Graphics::E_GRAPHNODE_FLAG_DIRTY_PHYSICS;

}  // namespace

const Math::Vector3 PhysicsManager::V_DEFAULT_GRAVITY{0.0f, 0.0f, -9.8f};
PhysicsManager* PhysicsManager::s_pSingletonInstance = nullptr;

PhysicsManagerDesc::PhysicsManagerDesc() { m_oSceneDesc.m_vGravity = PhysicsManager::V_DEFAULT_GRAVITY; }

// ---- the task chain --------------------------------------------------------------------------

struct PhysicsManager::Task final : enki::IJobSet {
  void ExecuteRange(enki::JobSetPartition, uint32_t) override {
    Task* next = nullptr;
    switch (eKind) {
      case E_TASK_A: next = pManager->RunTaskA(); break;
      case E_TASK_B: next = pManager->RunTaskB(iStep); break;
      case E_TASK_C: next = pManager->RunTaskC(iStep); break;
      case E_TASK_D: next = pManager->RunTaskD(iStep); break;
      case E_TASK_E: next = pManager->RunTaskE(); break;
      default: break;
    }
    if (next != nullptr) pManager->Queue(next);
  }

  PhysicsManager* pManager = nullptr;
  TaskKind eKind = E_TASK_NONE;
  int iStep = 0;
};

// ---- singleton -------------------------------------------------------------------------------

int PhysicsManager::CreateInstance(const PhysicsManagerDesc& desc) {
  if (s_pSingletonInstance != nullptr) return c_iResultNoInstance;
  s_pSingletonInstance = QV_NEW(Memory::OT_PhysicsLib) PhysicsManager();
  return s_pSingletonInstance->Create(desc);
}

int PhysicsManager::DestroyInstance() {
  if (s_pSingletonInstance == nullptr) return c_iResultNoInstance;
  const int result = s_pSingletonInstance->Destroy();
  if (result != 0) return result;
  delete s_pSingletonInstance;
  s_pSingletonInstance = nullptr;
  return 0;
}

int PhysicsManager::ReplaceInstance(PhysicsManager* manager) {
  if (s_pSingletonInstance == nullptr) return c_iResultNoInstance;
  s_pSingletonInstance = manager;
  return 0;
}

PhysicsManager::PhysicsManager() : m_vGravity(V_DEFAULT_GRAVITY) {}

PhysicsManager::~PhysicsManager() {
  // A frame still in flight is finished before anything goes.
  m_xWaitGroup.Wait();
  FreeTasks();
  RemoveDebugEntries();
  if (m_pScene != nullptr) {
    m_pScene->SetTriggerCallback(nullptr);
    m_pScene->Destroy();
    delete m_pScene;
    m_pScene = nullptr;
  }
}

// ---- creation --------------------------------------------------------------------------------

int PhysicsManager::Create(const PhysicsManagerDesc& desc) {
  if (Physics::PhysicsReader::IsNull()) Physics::PhysicsReader::CreateInstance();
  m_bThreaded = desc.m_bThreaded;
  m_bPendingThreadingChange = false;
  m_bMultiThreadAI = m_bPendingMultiThreadAI = g_bUseMultiThreadAI.load();
  m_bMultiThreadVehicle = m_bPendingMultiThreadVehicle = g_bUseMultiThreadVehiclePhysic.load();
  // Shapes that name no material take the material manager's default; a
  // manager made here is destroyed with the physics.
  if (Physics::PhysicalMaterialManager::IsNull()) {
    if (const int result = Physics::PhysicalMaterialManager::CreateInstance(); result != 0) return result;
    m_bOwnsMaterialManager = true;
  }
  if (const int result = CreateEngine(desc.m_oEngineDesc); result != 0) return result;
  Physics::SceneDesc sceneDesc = desc.m_oSceneDesc;
  if (sceneDesc.m_uiThreaded == 0 && m_bThreaded) sceneDesc.m_uiThreaded = 1;
  if (const int result = CreateScene(sceneDesc); result != 0) return result;
  if (const int result = CreateControllerManager(); result != 0) return result;
  AddDebugEntries();
  return 0;
}

int PhysicsManager::CreateEngine(const Physics::EngineDesc& desc) {
  QV_LOG_INFO(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsManager::CreateEngine", "Engine Creation");
  return Physics::PhysicsFactory::CreateEngine(desc, m_xEngine);
}

int PhysicsManager::CreateScene(const Physics::SceneDesc& desc) {
  QV_LOG_INFO(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsManager::CreateScene", "Default scene creation");
  Physics::SceneDesc copy = desc;
  copy.m_xEngine = m_xEngine;
  m_pScene = Physics::PhysicsFactory::CreateScene(copy);
  if (m_pScene == nullptr) return 0x10000;
  m_vGravity = desc.m_vGravity;
  if (Physics::PhysicsReader* reader = Physics::PhysicsReader::GetInstance()) reader->SetDefaultScene(m_pScene);
  if (Physics::PhysicalMaterialManager* materials = Physics::PhysicalMaterialManager::GetInstance();
      materials != nullptr && materials->GetScene() == nullptr) {
    materials->SetScene(m_pScene);
  }
  m_pScene->SetTriggerCallback(&m_xTriggerCallback);
  return 0;
}

int PhysicsManager::CreateControllerManager() {
  Physics::ControllerCharacterManagerDesc desc;
  desc.m_pScene = m_pScene;
  return Physics::PhysicsFactory::CreateControllerManager(desc, m_xControllerManager);
}

int PhysicsManager::Destroy() {
  // Nothing may be stepping while the world goes.
  m_xWaitGroup.Wait();
  // Everything went with the first call, whatever it reported.
  if (m_bDestroyed) return 0;
  m_bDestroyed = true;
  m_bFrameStarted = false;
  int first = 0;
  if (!m_xControllerManager.IsNull()) {
    m_xControllerManager->Destroy();
    m_xControllerManager = nullptr;
  }
  // A missing reader is reported, but the scene still goes.
  if (const int result = Physics::PhysicsReader::DestroyInstance(); result != 0 && first == 0) first = result;
  Physics::PhysicsFactory::GetGlobals().m_xEngine = nullptr;
  if (m_pScene != nullptr) {
    if (Physics::PhysicalMaterialManager* materials = Physics::PhysicalMaterialManager::GetInstance();
        materials != nullptr && materials->GetScene() == m_pScene) {
      materials->SetScene(nullptr);
    }
    m_pScene->SetTriggerCallback(nullptr);
    if (const int result = m_pScene->Destroy(); result != 0 && first == 0) first = result;
    delete m_pScene;
    m_pScene = nullptr;
  }
  if (m_bOwnsMaterialManager) {
    m_bOwnsMaterialManager = false;
    if (!Physics::PhysicalMaterialManager::IsNull()) {
      if (const int result = Physics::PhysicalMaterialManager::DestroyInstance(); result != 0 && first == 0)
        first = result;
    }
  }
  RemoveDebugEntries();
  FreeTasks();
  m_xEngine = nullptr;
  return first;
}

void PhysicsManager::AddDebugEntries() {
  if (m_bDebugEntriesAdded || !Core::MenuDebug::IsInitialized() || !Core::MenuDebug::OpenDirectory(c_pMenuDirectory))
    return;
  m_bDebugEntriesAdded = true;
  Core::MenuDebug::AddBool("Threaded", &m_bThreaded);
  Core::MenuDebug::AddBool("Update only modified actors", &m_bUpdateOnlyModifiedActors);
  Core::MenuDebug::CloseDirectory();
}

void PhysicsManager::RemoveDebugEntries() {
  if (!m_bDebugEntriesAdded) return;
  m_bDebugEntriesAdded = false;
  if (!Core::MenuDebug::IsInitialized() || !Core::MenuDebug::DirectoryExists(c_pMenuDirectory) ||
      !Core::MenuDebug::OpenDirectory(c_pMenuDirectory))
    return;
  Core::MenuDebug::Remove("Threaded");
  Core::MenuDebug::Remove("Update only modified actors");
  const bool empty = Core::MenuDebug::GetChildCount() == 0;
  Core::MenuDebug::CloseDirectory();
  if (empty) Core::MenuDebug::Remove(c_pMenuDirectory);
}

// ---- settings --------------------------------------------------------------------------------

void PhysicsManager::SetGravity(const Math::Vector3& gravity) {
  m_vGravity = gravity;
  if (m_pScene != nullptr) m_pScene->SetGravity(gravity);
}

void PhysicsManager::ShiftOrigin(const Math::Vector3& shift) {
  if (m_pScene != nullptr) m_pScene->ShiftOrigin(shift);
}

void PhysicsManager::Use120HzUpdate(bool use) {
  m_bUse120Hz = use;
  m_fFixedStep = use ? c_f120HzStep : c_f100HzStep;
}

void PhysicsManager::SetFixedStep(float seconds) {
  if (!(std::isfinite(seconds) && seconds > 0.0f)) {
    QV_LOG_WARNING(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsManager::SetFixedStep",
                   "Refused physics fixed step %g", double(seconds));
    return;
  }
  m_fFixedStep = seconds;
}

void PhysicsManager::SetTimeFactor(float factor) {
  if (!IsFiniteNonNegative(factor)) {
    QV_LOG_WARNING(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsManager::SetTimeFactor",
                   "Refused physics time factor %g", double(factor));
    return;
  }
  m_fTimeFactor = factor;
}

void PhysicsManager::SetSimulationTimeRatio(float ratio) {
  if (!IsFiniteNonNegative(ratio)) {
    QV_LOG_WARNING(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsManager::SetSimulationTimeRatio",
                   "Refused simulation time ratio %g", double(ratio));
    return;
  }
  m_fSimulationTimeRatio = ratio;
}

bool PhysicsManager::IsStepOnFrequency(Frequency frequency) const {
  const int divisor = static_cast<int>(frequency);
  return divisor > 0 && m_iStepCounter % divisor == 0;
}

void PhysicsManager::OnUseMultiThreadAIChanged(bool use) {
  m_bPendingMultiThreadAI = use;
  m_bPendingThreadingChange = true;
}

void PhysicsManager::OnUseMultiThreadPhysicChanged(bool use) {
  m_bPendingMultiThreadVehicle = use;
  m_bPendingThreadingChange = true;
}

void PhysicsManager::ApplyPendingThreadingChange() {
  if (!m_bPendingThreadingChange) return;
  m_bPendingThreadingChange = false;
  m_bMultiThreadAI = m_bPendingMultiThreadAI;
  m_bMultiThreadVehicle = m_bPendingMultiThreadVehicle;
  g_bUseMultiThreadAI = m_bMultiThreadAI;
  g_bUseMultiThreadVehiclePhysic = m_bMultiThreadVehicle;
}

void PhysicsManager::OnBeginUnload(Game::LevelChunk* chunk) {
  if (m_pScene == nullptr) return;
  if (chunk == nullptr || IsMainChunk(chunk)) m_pScene->OnBeginLevelUnload();
}

int PhysicsManager::StartPhysicalSimulation() {
  if (m_bSimulationStarted || m_pScene == nullptr) return 0;
  if (const int result = m_pScene->StartPhysicalSimulationOfAllActors(); result != 0) return result;
  m_bSimulationStarted = true;
  return 0;
}

int PhysicsManager::StopPhysicalSimulation() {
  if (!m_bSimulationStarted || m_pScene == nullptr) return 0;
  if (const int result = m_pScene->StopPhysicalSimulationOfAllActors(); result != 0) return result;
  m_bSimulationStarted = false;
  return 0;
}

int PhysicsManager::TogglePhysicalSimulation() {
  return m_bSimulationStarted ? StopPhysicalSimulation() : StartPhysicalSimulation();
}

void PhysicsManager::Enable() {
  if (m_pScene != nullptr) m_pScene->Enable();
}

void PhysicsManager::Disable() {
  if (m_pScene != nullptr) m_pScene->Disable();
}

bool PhysicsManager::IsEnabled() const { return m_pScene != nullptr && m_pScene->IsEnabled(); }

Actor* PhysicsManager::GetGameActorFromPhysicActor(const Physics::Actor* actor) {
  return actor != nullptr ? static_cast<Actor*>(actor->GetUserData()) : nullptr;
}

// ---- the frame's arithmetic ----------------------------------------------------------------

float PhysicsManager::ComputeAverageDeltaTime(float dt) {
  m_afFrameTimes[m_iFrameTimeIndex] = dt;
  m_iFrameTimeIndex = (m_iFrameTimeIndex + 1) % c_iFrameHistory;
  float sum = 0.0f;
  for (float time : m_afFrameTimes) sum += time;
  return sum / float(c_iFrameHistory);
}

uint32_t PhysicsManager::ComputeStepCount(float dt) {
  // A broken clock reading counts as no time at all.
  const float usable = std::isfinite(dt) ? dt : 0.0f;
  const float average = ComputeAverageDeltaTime(usable);
  m_fStep = m_fFixedStep;
  if (!(usable > 0.0f)) {
    m_fFrameTime = 0.0f;
    m_uiStepCount = 0;
    return 0;
  }
  float t = usable + m_fRemainder;
  if (!(t > 0.0f) || !std::isfinite(t)) t = 0.0f;
  if (t > c_fMaxFrameTime) t = c_fMaxFrameTime;
  m_fFrameTime = t;
  uint32_t count = 0;
  if (m_bConstantSteps) {
    m_fStep = m_fFixedStep;
    count = static_cast<uint32_t>(std::floor(t / m_fStep));
    if (m_bCatchUp && count < m_uiMaxStepsPerFrame) {
      const float rest = t - float(count) * m_fStep;
      const uint32_t expected = static_cast<uint32_t>(std::floor((average + 0.001f) / m_fStep));
      if (rest > 0.7f * m_fStep && count != expected) ++count;
    }
  } else {
    count = static_cast<uint32_t>(std::ceil(t / m_fMaxVariableStep));
    m_fStep = count > 0 ? t / float(count) : m_fMaxVariableStep;
  }
  if (count > m_uiMaxStepsPerFrame) count = m_uiMaxStepsPerFrame;
  m_uiStepCount = count;
  return count;
}

float PhysicsManager::ScaledStep() const { return m_fStep * m_fTimeFactor * m_fSimulationTimeRatio; }

bool PhysicsManager::IsEditing(const Game::GameContext* context) const {
  return context != nullptr && context->IsEditor();
}

bool PhysicsManager::IsPaused(const Game::GameContext* context) const {
  return context != nullptr && context->IsScriptPause();
}

bool PhysicsManager::IsLoadingBlocked() const {
  const Game::GameEngine* engine = Game::GameEngine::GetInstance();
  return engine != nullptr && engine->GetMainState() == Game::GameEngine::E_STATE_LOADING && !m_bSimulateWhileLoading;
}

// ---- one frame -------------------------------------------------------------------------------

void PhysicsManager::BeforeSimulate(Game::GameContext* context) {
  if (m_pScene == nullptr) return;
  m_pScene->ClearRemovedActors();
  UpdatePhysicFromSceneGraph(IsEditing(context));
  if (!m_xControllerManager.IsNull()) m_xControllerManager->Manage();
  m_pScene->SetCurrentStep(0);
  const Core::Clock* clock = Core::GetClock();
  m_uiStepCount = ComputeStepCount(clock != nullptr ? clock->GetLastDeltaTime() : 0.0f);
  if (m_uiPipelineMaxSteps != 0 && m_uiStepCount > m_uiPipelineMaxSteps) m_uiStepCount = m_uiPipelineMaxSteps;
  m_pScene->SetContactPoolCount(static_cast<int>(m_uiStepCount));
}

void PhysicsManager::AfterSimulate() {
  const float remainder = m_fFrameTime - float(m_uiStepCount) * m_fStep;
  m_fRemainder = remainder > 0.0f ? remainder : 0.0f;
  if (m_pScene == nullptr) return;
  if (m_bUpdateOnlyModifiedActors)
    m_pScene->SortModifiedActorsByOwnerDepth();
  else
    m_pScene->SortActorByOwnerDepth();
}

int PhysicsManager::OnBeforePhysicsStep(Game::GameContext* context, int step) {
  m_iCurrentStep = step;
  ApplyPendingThreadingChange();
  Physics::PhysicsSceneLock lock(m_pScene, Physics::Write, false);
  if (!m_bMultiThreadAI && !m_bMultiThreadVehicle) lock.Lock();
  if (const int result = RunWorldPhysicsPass(context, true); result != 0) return result;
  lock.Lock();
  if (Game::GameEngine* engine = Game::GameEngine::GetInstance()) {
    if (const int result = engine->Process(Game::BaseObject::E_EVENT_BEFORE_PHYSICS_STEP, context, nullptr);
        result != 0)
      return result;
  }
  return 0;
}

int PhysicsManager::OnAfterPhysicsStep(Game::GameContext* context) {
  ApplyPendingThreadingChange();
  Physics::PhysicsSceneLock lock(m_pScene, Physics::Write, false);
  if (!m_bMultiThreadVehicle) lock.Lock();
  if (const int result = RunWorldPhysicsPass(context, false); result != 0) return result;
  lock.Lock();
  if (Game::GameEngine* engine = Game::GameEngine::GetInstance()) {
    if (const int result = engine->Process(Game::BaseObject::E_EVENT_AFTER_PHYSICS_STEP, context, nullptr);
        result != 0)
      return result;
  }
  m_iStepCounter = (m_iStepCounter + 1) % 4;
  m_uiSimulatedSteps.fetch_add(1, std::memory_order_relaxed);
  return 0;
}

template <class Call>
void PhysicsManager::ForEachComponent(Actor* actor, Call&& call) {
  if (actor == nullptr) return;
  // The components are taken weakly first: a hook may remove a component or
  // destroy the actor, and what went is not called again.
  const Core::WeakPtr<Actor> owner(actor);
  const int first = m_aDispatchComponents.size();
  for (const Core::StrongPtr<Component>& component : actor->GetComponents())
    m_aDispatchComponents.push_back(Core::WeakPtr<Component>(component.Get()));
  const int end = m_aDispatchComponents.size();
  for (int i = first; i < end; ++i) {
    if (owner.IsNull()) break;
    Core::StrongPtr<Component> component(m_aDispatchComponents[i].Get());
    if (component.IsNull() || component->GetComponentState() == Component::E_STATE_REMOVED) continue;
    call(*component);
  }
  m_aDispatchComponents.resize(first);
}

namespace {

// A pair's actor that a hook removed from the scene must not be read.
bool IsRemoved(Physics::Scene& scene, const Physics::Actor* actor) {
  Physics::Scene::ActorArray& removed = scene.GetRemovedActors();
  for (int i = removed.size() - 1; i >= 0; --i)
    if (removed[i] == actor) return true;
  return false;
}

CollisionInfo MakeCollisionInfo(const Physics::ContactPair& pair, bool sideA) {
  CollisionInfo info;
  const Math::Vector3& thisVelocity = sideA ? pair.m_vVelocityA : pair.m_vVelocityB;
  const Math::Vector3& otherVelocity = sideA ? pair.m_vVelocityB : pair.m_vVelocityA;
  info.m_pThisActor = sideA ? pair.m_pActorA : pair.m_pActorB;
  info.m_pThisShape = sideA ? pair.m_pShapeA : pair.m_pShapeB;
  info.m_pOtherActor = sideA ? pair.m_pActorB : pair.m_pActorA;
  info.m_pOtherShape = sideA ? pair.m_pShapeB : pair.m_pShapeA;
  info.m_pOtherGameActor = PhysicsManager::GetGameActorFromPhysicActor(info.m_pOtherActor);
  info.m_afThisVelocity[0] = thisVelocity.x;
  info.m_afThisVelocity[1] = thisVelocity.y;
  info.m_afThisVelocity[2] = thisVelocity.z;
  info.m_afOtherVelocity[0] = otherVelocity.x;
  info.m_afOtherVelocity[1] = otherVelocity.y;
  info.m_afOtherVelocity[2] = otherVelocity.z;
  info.m_pPoints = pair.m_pPoints;
  info.m_iPointCount = pair.m_iPointCount;
  info.m_uiOtherMaterial = sideA ? pair.m_uiMaterialB : pair.m_uiMaterialA;
  info.m_uiFlags = pair.m_uiFlags;
  info.m_bIsSideA = sideA;
  return info;
}

}  // namespace

void PhysicsManager::DispatchPhysicsContacts() {
  if (m_pScene == nullptr) return;
  if (Physics::ContactPairPool* pool = m_pScene->GetCurrentContactPool()) {
    // By index: a hook may record nothing here, but the array is not ours.
    for (int i = 0; i < pool->GetPairs().size(); ++i) {
      const Physics::ContactPair pair = pool->GetPairs()[i];
      for (const bool sideA : {true, false}) {
        const Physics::Actor* self = sideA ? pair.m_pActorA : pair.m_pActorB;
        const Physics::Actor* other = sideA ? pair.m_pActorB : pair.m_pActorA;
        if (self == nullptr || IsRemoved(*m_pScene, self) || IsRemoved(*m_pScene, other)) continue;
        const CollisionInfo info = MakeCollisionInfo(pair, sideA);
        ForEachComponent(GetGameActorFromPhysicActor(self),
                         [&info](Component& component) { component.OnCollisionPhysics(info); });
      }
    }
  }
  m_pScene->SetCurrentStep(m_pScene->GetCurrentStep() + 1);
}

void PhysicsManager::DispatchGameplayEvents() {
  if (m_pScene == nullptr) return;
  Physics::PhysicsSceneLock lock(m_pScene, Physics::Write);
  Physics::Scene::ContactPoolArray& pools = m_pScene->GetContactPools();
  for (int p = 0; p < pools.size(); ++p) {
    for (int i = 0; i < pools[p].GetPairs().size(); ++i) {
      const Physics::ContactPair pair = pools[p].GetPairs()[i];
      for (const bool sideA : {true, false}) {
        const Physics::Actor* self = sideA ? pair.m_pActorA : pair.m_pActorB;
        const Physics::Actor* other = sideA ? pair.m_pActorB : pair.m_pActorA;
        if (self == nullptr || IsRemoved(*m_pScene, self) || IsRemoved(*m_pScene, other)) continue;
        const CollisionInfo info = MakeCollisionInfo(pair, sideA);
        ForEachComponent(GetGameActorFromPhysicActor(self),
                         [&info](Component& component) { component.OnCollisionGameplay(info); });
      }
    }
    pools[p].Clear();
  }
  for (int i = 0; i < m_aTriggerInfos.size(); ++i) {
    const TriggerInfo info = m_aTriggerInfos[i];
    ForEachComponent(info.m_pTriggerActor, [&info](Component& component) { component.OnTriggerGameplay(info); });
  }
  m_aTriggerInfos.clear();
}

void PhysicsManager::RecordTrigger(const TriggerInfo& info) {
  if (m_aTriggerInfos.size() == m_aTriggerInfos.capacity())
    m_aTriggerInfos.reserve(m_aTriggerInfos.capacity() * 2 > 4 ? m_aTriggerInfos.capacity() * 2 : 4);
  m_aTriggerInfos.push_back(info);
}

void PhysicsManager::SceneTriggerCallback::OnTrigger(const Physics::TriggerPairReport* pairs, uint32_t count) {
  PhysicsManager* manager = PhysicsManager::GetInstance();
  if (manager == nullptr || pairs == nullptr) return;
  for (uint32_t i = 0; i < count; ++i) {
    const Physics::TriggerPairReport& report = pairs[i];
    Actor* triggerActor = GetGameActorFromPhysicActor(report.m_pTriggerActor);
    if (triggerActor == nullptr) continue;
    TriggerInfo info;
    info.m_pTriggerShape = report.m_pTriggerShape;
    info.m_pTriggerActor = triggerActor;
    info.m_pOtherShape = report.m_pOtherShape;
    info.m_pOtherActor = GetGameActorFromPhysicActor(report.m_pOtherActor);
    if ((report.m_uiEvents & Physics::ContactPair::E_TOUCH_FOUND) != 0) info.m_uiStatus |= TriggerInfo::E_TOUCH_FOUND;
    if ((report.m_uiEvents & Physics::ContactPair::E_TOUCH_PERSISTS) != 0)
      info.m_uiStatus |= TriggerInfo::E_TOUCH_PERSISTS;
    if ((report.m_uiEvents & Physics::ContactPair::E_TOUCH_LOST) != 0) info.m_uiStatus |= TriggerInfo::E_TOUCH_LOST;
    manager->ForEachComponent(triggerActor, [&info](Component& component) { component.OnTriggerPhysics(info); });
    manager->RecordTrigger(info);
  }
}

void PhysicsManager::UpdatePhysicFromSceneGraph(bool editing) {
  if (m_pScene == nullptr) return;
  Physics::PhysicsSceneLock lock(m_pScene, Physics::Write);
  if (editing) {
    for (Physics::Actor* actor : m_pScene->GetActors()) {
      Graphics::GraphNode* node = actor->GetOwner();
      if (node == nullptr || !node->GetFlag(c_uiDirtyPhysicsFlag)) continue;
      actor->SetWorldMatrixDirectly(Physics::OwnerWorldMatrix(*node), false);
      actor->ApplySleepRequest();
    }
    return;
  }
  for (Physics::Actor* actor : m_pScene->GetDynamicActors()) {
    Graphics::GraphNode* node = actor->GetOwner();
    if (node == nullptr || !node->GetFlag(c_uiDirtyPhysicsFlag)) continue;
    actor->SetWorldMatrixDirectly(Physics::OwnerWorldMatrix(*node), actor->IsKinematic());
  }
  for (Physics::Actor* actor : m_pScene->GetDynamicActors()) {
    if (actor->GetSleepFlag() != Physics::Actor::E_SLEEP_NONE) actor->ApplySleepRequest();
  }
}

void PhysicsManager::UpdateSceneGraphFromPhysic(bool editing) {
  if (m_pScene == nullptr || editing) return;
  Physics::Scene::ActorArray& list =
      m_bUpdateOnlyModifiedActors ? m_pScene->GetModifiedActors() : m_pScene->GetDynamicActors();
  const Physics::Actor* previous = nullptr;
  for (Physics::Actor* actor : list) {
    if (actor == previous) continue;
    previous = actor;
    if (IsRemoved(*m_pScene, actor) || actor->GetScene() == nullptr || actor->IsKinematic()) continue;
    if (!m_bUpdateOnlyModifiedActors && actor->IsSleeping()) continue;
    Graphics::GraphNode* node = actor->GetOwner();
    if (node == nullptr) continue;
    Physics::OwnerSetWorldMatrix(*node, actor->GetWorldMatrixDirectly());
    // Brought up to date now, so that the dirty-physics flags this raises
    // are cleared with the others after the write-back.
    Graphics::GraphNode::UpdateHierarchy(node);
  }
  m_pScene->ClearModifiedActors();
  m_pScene->ClearRemovedActors();
}

// ---- the three modes -------------------------------------------------------------------------

void PhysicsManager::StartSimulateFirstStep(Game::GameContext* context) {
  BeforeSimulate(context);
  m_bFrameStepsRun = true;
  if (m_uiStepCount == 0 || IsEditing(context)) return;
  if (const int result = OnBeforePhysicsStep(context, 0); result != 0) {
    m_iPipelineResult = result;
    return;
  }
  m_pScene->StartSimulate(ScaledStep(), nullptr);
}

int PhysicsManager::FinishSimulateSteps(Game::GameContext* context) {
  if (const int early = m_iPipelineResult.exchange(0); early != 0) return early;
  if (m_uiStepCount > 0 && !IsEditing(context)) {
    m_pScene->WaitEndSimulate();
    for (uint32_t i = 1; i <= m_uiStepCount; ++i) {
      DispatchPhysicsContacts();
      if (const int result = OnAfterPhysicsStep(context); result != 0) return result;
      if (i == m_uiStepCount) break;
      if (const int result = OnBeforePhysicsStep(context, static_cast<int>(i)); result != 0) return result;
      m_pScene->SimulateAConstantStep(ScaledStep());
    }
  }
  AfterSimulate();
  return 0;
}

void PhysicsManager::StartSimulateByConstantStep() {
  if (m_pScene == nullptr) return;
  Game::GameContext* context = Game::GameContext::GetInstance();
  if (m_bShowStepCount) {
    QV_LOG_INFO(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsManager::StartSimulateByConstantStep",
                "Physics step count per frame = %d", int(m_uiStepCount));
  }
  if (m_bFrameStarted) {
    QV_LOG_WARNING(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsManager::StartSimulateByConstantStep",
                   "The physics frame was started twice before its wait: the second start is ignored");
    return;
  }
  if (IsLoadingBlocked()) return;
  if (IsPaused(context)) {
    if (IsEditing(context)) UpdatePhysicFromSceneGraph(true);
    return;
  }
  m_iPipelineResult = 0;
  m_bFrameStepsRun = false;
  if (!m_bThreaded) {
    m_bFrameStarted = true;
    StartSimulateFirstStep(context);
    return;
  }
  if (!(m_fTimeFactor > 0.0f)) return;
  m_bFrameStarted = true;
  m_bFrameStepsRun = true;
  m_pPipelineContext = context;
  PrepareTasks(m_uiMaxStepsPerFrame);
  m_uiPipelineMaxSteps = m_uiTaskSteps;
  // The frame's own count keeps the group above 0 between the tasks, until E.
  m_xWaitGroup.Add();
  Queue(m_pTaskA, true);
}

int PhysicsManager::WaitSimulateByConstantStep() {
  if (m_pScene == nullptr) return 0;
  Game::GameContext* context = Game::GameContext::GetInstance();
  if (IsLoadingBlocked() || IsPaused(context)) return 0;
  if (!m_bFrameStarted) {
    // A threaded frame that did not start (time factor 0) has nothing to
    // wait for; any other wait without a start is a caller's mistake.
    if (!m_bThreaded || m_fTimeFactor > 0.0f) {
      QV_LOG_WARNING(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsManager::WaitSimulateByConstantStep",
                     "Waiting for a physics frame that was not started: ignored");
    }
    return 0;
  }
  m_bFrameStarted = false;
  int result = 0;
  if (m_bThreaded) {
    m_xWaitGroup.Wait();
    m_uiPipelineMaxSteps = 0;
    result = m_iPipelineResult.exchange(0);
  } else {
    result = FinishSimulateSteps(context);
  }
  if (result != 0) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsManager::WaitSimulateByConstantStep",
                 "A physics step hook failed (0x%X): the frame's remaining steps were not run", unsigned(result));
    return result;
  }
  DispatchGameplayEvents();
  {
    Physics::PhysicsSceneLock lock(m_pScene, Physics::Read);
    UpdateSceneGraphFromPhysic(IsEditing(context));
  }
  if (m_fTimeFactor > 0.0f) Graphics::GraphNodeChunkPool::GetInstance().ClearDirtyPhysicsFlag();
  return 0;
}

int PhysicsManager::SimulateByConstantStep() {
  if (m_pScene == nullptr) return 0;
  Game::GameContext* context = Game::GameContext::GetInstance();
  if (IsPaused(context) || !(m_fTimeFactor > 0.0f)) return 0;
  BeforeSimulate(context);
  if (!IsEditing(context)) {
    for (uint32_t i = 0; i < m_uiStepCount; ++i) {
      if (const int result = OnBeforePhysicsStep(context, static_cast<int>(i)); result != 0) return result;
      m_pScene->SimulateAConstantStep(ScaledStep());
      DispatchPhysicsContacts();
      if (const int result = OnAfterPhysicsStep(context); result != 0) return result;
    }
  }
  AfterSimulate();
  return 0;
}

// ---- the threaded chain ----------------------------------------------------------------------

void PhysicsManager::PrepareTasks(uint32_t maxSteps) {
  if (maxSteps == 0) maxSteps = 1;
  if (m_pTaskA == nullptr) {
    m_pTaskA = new Task();
    m_pTaskA->pManager = this;
    m_pTaskA->eKind = E_TASK_A;
    m_pTaskE = new Task();
    m_pTaskE->pManager = this;
    m_pTaskE->eKind = E_TASK_E;
  }
  if (m_uiTaskSteps < maxSteps) {
    delete[] m_pStepTasks;
    m_pStepTasks = new Task[size_t(maxSteps) * 3];
    m_uiTaskSteps = maxSteps;
    for (uint32_t i = 0; i < maxSteps; ++i) {
      for (int k = 0; k < 3; ++k) {
        Task& task = m_pStepTasks[i * 3 + k];
        task.pManager = this;
        task.eKind = static_cast<TaskKind>(E_TASK_B + k);
        task.iStep = static_cast<int>(i);
      }
    }
  }
}

void PhysicsManager::FreeTasks() {
  delete m_pTaskA;
  delete m_pTaskE;
  delete[] m_pStepTasks;
  m_pTaskA = m_pTaskE = m_pStepTasks = nullptr;
  m_uiTaskSteps = 0;
}

void PhysicsManager::Queue(Task* task, bool first) {
  enki::TaskScheduler* scheduler = enki::TaskScheduler::GetInstance();
  if (scheduler == nullptr) {
    // No scheduler: the chain runs here, one task after the other.
    while (task != nullptr) {
      Task* next = nullptr;
      switch (task->eKind) {
        case E_TASK_A: next = RunTaskA(); break;
        case E_TASK_B: next = RunTaskB(task->iStep); break;
        case E_TASK_C: next = RunTaskC(task->iStep); break;
        case E_TASK_D: next = RunTaskD(task->iStep); break;
        case E_TASK_E: next = RunTaskE(); break;
        default: break;
      }
      task = next;
    }
    return;
  }
  m_xWaitGroup.Attach(*task);
  if (first) {
    // The frame loop waits for the frame right after starting it: the chain
    // starts on its thread, and wakes a worker only when a step has work to
    // share, rather than to hand the whole chain over to it.
    scheduler->AddTaskSetToPipeForWait(task, enki::JobPriority_High);
  } else {
    scheduler->AddTaskSetToPipe(task, enki::JobPriority_High);
  }
}

PhysicsManager::Task* PhysicsManager::RunTaskA() {
  BeforeSimulate(m_pPipelineContext);
  if (m_uiStepCount == 0 || IsEditing(m_pPipelineContext)) return m_pTaskE;
  return &m_pStepTasks[0];
}

PhysicsManager::Task* PhysicsManager::RunTaskB(int step) {
  if (const int result = OnBeforePhysicsStep(m_pPipelineContext, step); result != 0) {
    m_iPipelineResult = result;
    return m_pTaskE;
  }
  return &m_pStepTasks[step * 3 + 1];
}

PhysicsManager::Task* PhysicsManager::RunTaskC(int step) {
  Task* d = &m_pStepTasks[step * 3 + 2];
  const float dt = ScaledStep();
  // The scene queues D once the step is simulated; a step the scene refuses
  // (disabled, or no time to simulate), or no scheduler to queue on, goes
  // straight on to D.
  if (!m_pScene->IsEnabled() || !(dt > 0.0f) || !std::isfinite(dt) || enki::TaskScheduler::GetInstance() == nullptr) {
    m_pScene->SimulateAConstantStep(dt);
    return d;
  }
  m_xWaitGroup.Attach(*d);
  m_pScene->StartSimulate(dt, d);
  return nullptr;
}

PhysicsManager::Task* PhysicsManager::RunTaskD(int step) {
  m_pScene->WaitEndSimulate();
  DispatchPhysicsContacts();
  if (const int result = OnAfterPhysicsStep(m_pPipelineContext); result != 0) {
    m_iPipelineResult = result;
    return m_pTaskE;
  }
  if (step + 1 < static_cast<int>(m_uiStepCount)) return &m_pStepTasks[(step + 1) * 3];
  return m_pTaskE;
}

PhysicsManager::Task* PhysicsManager::RunTaskE() {
  // After a hook error the frame ends as in the other modes: nothing more.
  if (m_iPipelineResult.load() == 0) AfterSimulate();
  m_xWaitGroup.Done();
  return nullptr;
}

}  // namespace Arvenne::GameServices
