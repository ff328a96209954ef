#include "engine/physics/physics_actor.h"

#include <atomic>

#include "engine/physics/owner_node.h"
#include "engine/physics/physics_joint.h"
#include "engine/physics/physics_scene.h"

namespace Arvenne::Physics {

namespace {

std::atomic<uint64_t> g_uiNextActorSerial{1};

// Depth given to actors without owner: below every node of an 8-bit depth.
constexpr uint32_t c_uiNoOwnerDepth = 0x100;

}  // namespace

Actor::Actor() : m_uiSerial(g_uiNextActorSerial.fetch_add(1, std::memory_order_relaxed)) {}

Actor::~Actor() {
  while (!m_aShapes.empty()) m_aShapes[0]->Destroy();
  ReleaseJoints();
  m_xOwner.Set(nullptr);
}

int Actor::Create(const ActorDesc* desc) {
  if (desc == nullptr) return 0x10000;
  m_pCreationScene = desc->m_pScene;
  if (m_pCreationScene != nullptr) m_pCreationScene->WaitWriteable(false);
  m_xOwner.Set(desc->m_pOwner);
  m_iActorFlags = desc->m_iActorFlags;
  m_bExcluded = desc->m_bExclude;
  m_pUserData = desc->m_pUserData;
  return 0;
}

int Actor::Destroy() {
  while (!m_aShapes.empty()) m_aShapes[0]->Destroy();
  return 0;
}

void Actor::SetActorFlag(int32_t flag, bool value) { ChangeActorFlags(flag, value); }

void Actor::SetBodyFlag(uint32_t flag, bool value) { ChangeBodyFlags(flag, value); }

void Actor::SetShapesFlag(Shape::Flag flag, bool value) {
  for (Shape* shape : m_aShapes) shape->SetFlag(flag, value);
}

void Actor::RequestSleep(bool sleep) {
  if (GetBodyFlag(Body::E_KINEMATIC | Body::E_DISABLE_SIMULATION)) return;
  m_eSleepRequest = sleep ? E_SLEEP : E_WAKE_UP;
}

Engine* Actor::GetEngine() const { return m_pScene != nullptr ? m_pScene->GetEngine() : nullptr; }

void Actor::_RemoveShape(Shape& shape) {
  for (int i = 0; i < m_aShapes.size(); ++i) {
    if (m_aShapes[i] == &shape) {
      m_aShapes.RemoveAt(i);
      Core::StrongPtr_Release(&shape);
      return;
    }
  }
}

Graphics::GraphNode* Actor::GetOwner() const { return m_xOwner.Get(); }

uint32_t Actor::GetOwnerDepth() const {
  const Graphics::GraphNode* owner = m_xOwner.Get();
  return owner != nullptr ? OwnerDepth(*owner) : c_uiNoOwnerDepth;
}

// ---- joints ---------------------------------------------------------------------------------

namespace {

uint64_t JointKey(const Actor* other) { return other != nullptr ? other->GetSerial() : 0; }

}  // namespace

void Actor::AddJoint(Actor* other, Joint* joint) {
  if (joint == nullptr) return;
  m_xJoints.emplace(JointKey(other), JointEntry{other, Core::StrongPtr<Joint>(joint)});
}

void Actor::RemoveJoint(const Joint& joint) {
  for (auto it = m_xJoints.begin(); it != m_xJoints.end(); ++it) {
    if (it->second.xJoint.Get() == &joint) {
      m_xJoints.erase(it);
      return;
    }
  }
}

void Actor::RemoveJointsFromOtherActor(const Actor& other) {
  const auto range = m_xJoints.equal_range(JointKey(&other));
  for (auto it = range.first; it != range.second; ++it) {
    if (it->second.pOther == &other) {
      m_xJoints.erase(it);
      return;
    }
  }
}

void Actor::RemoteJoint(Actor& other) {
  for (auto it = m_xJoints.begin(); it != m_xJoints.end();) {
    if (it->second.pOther == &other)
      it = m_xJoints.erase(it);
    else
      ++it;
  }
  for (auto it = other.m_xJoints.begin(); it != other.m_xJoints.end();) {
    if (it->second.pOther == this)
      it = other.m_xJoints.erase(it);
    else
      ++it;
  }
}

void Actor::ReleaseJoints() {
  while (!m_xJoints.empty()) {
    auto it = m_xJoints.begin();
    // Released only once both entries are gone: dropping the last reference
    // lets the joint leave the maps itself.
    Core::StrongPtr<Joint> joint = std::move(it->second.xJoint);
    Actor* other = it->second.pOther;
    m_xJoints.erase(it);
    if (other != nullptr && other != this && joint) other->RemoveJoint(*joint);
    // The joint lets go of both bodies (its simulator constraint goes) even
    // when someone else still holds the joint.
    if (joint) joint->Destroy();
  }
}

// ---- owner node ----------------------------------------------------------------------------

void Actor::UpdateOwnerWorldMatrixFromActor() {
  if (Graphics::GraphNode* owner = m_xOwner.Get()) OwnerSetWorldMatrix(*owner, GetWorldMatrixDirectly());
}

void Actor::UpdateWorldMatrixFromOwner() {
  const Graphics::GraphNode* owner = m_xOwner.Get();
  SetWorldMatrixDirectly(owner != nullptr ? OwnerWorldMatrix(*owner) : Math::M_MATRIX34_IDENTITY, false);
}

}  // namespace Arvenne::Physics
