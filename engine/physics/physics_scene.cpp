#include "engine/physics/physics_scene.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/owner_node.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_engine.h"
#include "engine/physics/physics_joint.h"

namespace Arvenne::Physics {

// ---- contact pools ------------------------------------------------------------------------

bool ContactPairPool::s_bLogOverflow = true;

ContactPairPool::ContactPairPool(const ContactPairPool& other)
    : m_iPointCount(other.m_iPointCount), m_aPairs(other.m_aPairs) {
  Memory::Copy(m_aPoints, other.m_aPoints, sizeof(ContactPoint) * static_cast<uint64_t>(m_iPointCount));
  RebasePairs(other.m_aPoints);
}

ContactPairPool::ContactPairPool(ContactPairPool&& other) noexcept
    : m_iPointCount(other.m_iPointCount), m_aPairs(std::move(other.m_aPairs)) {
  Memory::Copy(m_aPoints, other.m_aPoints, sizeof(ContactPoint) * static_cast<uint64_t>(m_iPointCount));
  RebasePairs(other.m_aPoints);
  other.m_iPointCount = 0;
}

ContactPairPool& ContactPairPool::operator=(const ContactPairPool& other) {
  if (this == &other) return *this;
  m_iPointCount = other.m_iPointCount;
  Memory::Copy(m_aPoints, other.m_aPoints, sizeof(ContactPoint) * static_cast<uint64_t>(m_iPointCount));
  m_aPairs = other.m_aPairs;
  RebasePairs(other.m_aPoints);
  return *this;
}

ContactPairPool& ContactPairPool::operator=(ContactPairPool&& other) noexcept {
  if (this == &other) return *this;
  m_iPointCount = other.m_iPointCount;
  Memory::Copy(m_aPoints, other.m_aPoints, sizeof(ContactPoint) * static_cast<uint64_t>(m_iPointCount));
  m_aPairs = std::move(other.m_aPairs);
  RebasePairs(other.m_aPoints);
  other.m_iPointCount = 0;
  return *this;
}

void ContactPairPool::RebasePairs(const ContactPoint* oldPoints) {
  for (ContactPair& pair : m_aPairs) {
    if (pair.m_pPoints != nullptr) pair.m_pPoints = m_aPoints + (pair.m_pPoints - oldPoints);
  }
}

bool ContactPairPool::AddContactPoint(const ContactPoint& point) {
  if (m_iPointCount < c_iMaxContactPoints) {
    m_aPoints[m_iPointCount++] = point;
    return true;
  }
  if (s_bLogOverflow) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "ContactPairPool::AddContactPoint",
                 "Too many contact points, It could be very dangerous to ignore this");
  }
  return false;
}

// ---- scene --------------------------------------------------------------------------------

float Scene::s_fMaxSimulationTimeStepClampingValue = Scene::F_DEFAULT_MAX_SIMULATION_TIME_STEP_CLAMPING_VALUE;

Scene::Scene() = default;

Scene::Scene(const Scene& other)
    : m_aContactPools(other.m_aContactPools),
      m_iCurrentStep(other.m_iCurrentStep),
      m_uiFlags(other.m_uiFlags),
      m_aActors(other.m_aActors),
      m_aDynamicActors(other.m_aDynamicActors),
      m_aModifiedActors(other.m_aModifiedActors),
      m_aRemovedActors(other.m_aRemovedActors),
      m_xJoints(other.m_xJoints) {}

Scene::~Scene() = default;

void Scene::AddActors(ActorArray& actors, int first, int count) {
  const int begin = first == -1 ? 0 : std::max(first, 0);
  const int end = count == -1 ? actors.size() : std::min(actors.size(), begin + std::max(count, 0));
  for (int i = begin; i < end; ++i) {
    if (actors[i] != nullptr) actors[i]->AddToScene(*this);
  }
}

void Scene::RemoveActors(ActorArray& actors, int first, int count) {
  const int begin = first == -1 ? 0 : std::max(first, 0);
  const int end = count == -1 ? actors.size() : std::min(actors.size(), begin + std::max(count, 0));
  for (int i = begin; i < end; ++i) {
    if (actors[i] != nullptr) actors[i]->RemoveFromScene(*this);
  }
}

void Scene::RenderDebug(bool, const Math::Vector3&) {
  Engine* engine = GetEngine();
  if (engine != nullptr && engine->GetUpdateStats()) GetStats(engine->GetSceneStats());
}

namespace {

// The index of the first occurrence, or -1.
int FindFirst(const Scene::ActorArray& actors, const Actor* actor) {
  for (int i = 0; i < actors.size(); ++i)
    if (actors[i] == actor) return i;
  return -1;
}

}  // namespace

bool Scene::_AddActor(Actor& actor) {
  if (actor._IsRegistered()) {
    QV_LOG_WARNING(Core::LOG_PHYSIC, "Arvenne::Physics::Scene::_AddActor",
                   "The physics actor %s is already in a scene: not added again", actor.GetName());
    return false;
  }
  actor._SetRegistered(true);
  m_aActors.push_back(&actor);
  if (actor.IsDynamic()) m_aDynamicActors.push_back(&actor);
  for (int i = m_aRemovedActors.size() - 1; i >= 0; --i)
    if (m_aRemovedActors[i] == &actor) m_aRemovedActors.RemoveAt(i);
  return true;
}

void Scene::_RemoveActor(Actor& actor) {
  actor._SetRegistered(false);
  const int index = FindFirst(m_aActors, &actor);
  if (index >= 0) m_aActors.RemoveAt(index);
  if (actor.IsDynamic()) {
    const int dynamicIndex = FindFirst(m_aDynamicActors, &actor);
    if (dynamicIndex >= 0) m_aDynamicActors.RemoveAt(dynamicIndex);
  }
  // An actor leaving mid-frame must not be written back from the poses of
  // the steps it no longer takes part in.
  for (int i = m_aModifiedActors.size() - 1; i >= 0; --i)
    if (m_aModifiedActors[i] == &actor) m_aModifiedActors.RemoveAt(i);
  m_aRemovedActors.push_back(&actor);
}

void Scene::_AddJoint(Joint& joint) { m_xJoints.push_back(Core::WeakPtr<Joint>(&joint)); }

void Scene::_RemoveJoint(Joint& joint) {
  for (auto it = m_xJoints.begin(); it != m_xJoints.end();) {
    if (it->Get() == &joint)
      it = m_xJoints.erase(it);
    else
      ++it;
  }
}

void Scene::Disable() {
  if (!IsEnabled()) return;
  WaitWriteable(false);
  for (Actor* actor : m_aActors) {
    if (Graphics::GraphNode* owner = actor->GetOwner()) OwnerMarkHierarchyChanged(*owner);
  }
  SetSceneFlag(Disabled, true);
}

namespace {

// Shallow owners first, actors without owner after them; ties by creation.
bool OwnerDepthLess(const Actor* a, const Actor* b) {
  const uint32_t depthA = a->GetOwnerDepth(), depthB = b->GetOwnerDepth();
  if (depthA != depthB) return depthA < depthB;
  return a->GetSerial() < b->GetSerial();
}

}  // namespace

void Scene::SortActorByOwnerDepth() { std::stable_sort(m_aActors.begin(), m_aActors.end(), &OwnerDepthLess); }

void Scene::SortModifiedActorsByOwnerDepth() {
  std::stable_sort(m_aModifiedActors.begin(), m_aModifiedActors.end(), &OwnerDepthLess);
}

int Scene::StartPhysicalSimulationOfAllActors() {
  for (Actor* actor : m_aActors) actor->Enable();
  return 0;
}

int Scene::StopPhysicalSimulationOfAllActors() {
  for (Actor* actor : m_aActors) actor->Disable(false);
  return 0;
}

void Scene::SetContactPoolCount(int count) {
  if (count < 0) count = 0;
  if (count < m_aContactPools.size())
    m_aContactPools.resize(count);
  else
    m_aContactPools.expand(count);
}

ContactPairPool* Scene::GetCurrentContactPool() {
  if (m_iCurrentStep < 0 || m_iCurrentStep >= m_aContactPools.size()) return nullptr;
  return &m_aContactPools[m_iCurrentStep];
}

// ---- lock ---------------------------------------------------------------------------------

PhysicsSceneLock::PhysicsSceneLock(Scene* scene, PhysicsSceneLockType type, bool lockNow)
    : m_pScene(scene), m_eType(type) {
  if (lockNow) Lock();
}

PhysicsSceneLock::~PhysicsSceneLock() { Unlock(); }

void PhysicsSceneLock::Lock() {
  if (m_bLocked || m_pScene == nullptr) return;
  if (IsWrite())
    m_pScene->LockWrite(nullptr, 0);
  else
    m_pScene->LockRead(nullptr, 0);
  m_bLocked = true;
}

void PhysicsSceneLock::Unlock() {
  if (!m_bLocked) return;
  if (IsWrite())
    m_pScene->UnlockWrite();
  else
    m_pScene->UnlockRead();
  m_bLocked = false;
}

}  // namespace Arvenne::Physics
