#include "engine/physics/physics_ragdoll.h"

#include "engine/math/transform.h"
#include "engine/physics/owner_node.h"
#include "engine/physics/physics_actor.h"
#include "engine/physics/physics_joint.h"

namespace Arvenne::Physics {

float RagDoll::s_fMaxDrive = 50000.0f;
uint32_t RagDoll::s_uiDefaultSolverPositionIterationCount = 8;
uint32_t RagDoll::s_uiDefaultSolverVelocityIterationCount = 4;

int RagDoll::_AddJoint(Joint& joint) {
  m_aJoints.push_back(&joint);
  Actor* actors[2] = {nullptr, nullptr};
  joint.GetActors(&actors[0], &actors[1]);
  for (Actor* actor : actors) {
    if (actor == nullptr) continue;
    actor->SetSolverIterationCount(s_uiDefaultSolverPositionIterationCount, s_uiDefaultSolverVelocityIterationCount);
    if (!m_aActors.Contains(actor)) {
      m_aActors.push_back(actor);
      actor->Disable(false);
    }
  }
  joint.SetRagdollJoint(true);
  return 0;
}

void RagDoll::Start(float driveSpring, StateCallback callback) {
  if (m_eState != E_STOPPED) return;
  m_fDriveSpring = driveSpring;
  m_pfnStateCallback = callback;
  m_eState = E_STARTED;
  OnStateChanged(E_STOPPED, E_STARTED);
}

void RagDoll::Stop() {
  const RagDollState previous = m_eState;
  m_eState = E_STOPPED;
  for (Actor* actor : m_aActors) actor->Disable(false);
  if (previous != E_STOPPED) OnStateChanged(previous, E_STOPPED);
}

void RagDoll::Update(float) {
  if (IsSimulationStarted() && m_fDriveSpring != 0.0f) ReInit();
}

void RagDoll::ReInit() {
  for (Joint* joint : m_aJoints) {
    Actor* second = nullptr;
    joint->GetActors(nullptr, &second);
    if (second == nullptr) continue;
    const Graphics::GraphNode* owner = second->GetOwner();
    const Math::Matrix44 local(owner != nullptr ? OwnerLocalMatrix(*owner) : Math::M_MATRIX34_IDENTITY);
    const Math::Matrix44 target = local * joint->GetTransformToJointSpace();
    Math::Quaternion rotation;
    Math::QuaternionRotationMatrix(&rotation, &target);
    joint->SetDriveTargetOrientation(rotation);
  }
}

void RagDoll::SetDriveParameters(float spring, float damping, bool force) {
  if (!force && spring == m_fDriveSpring && damping == m_fDriveDamping) return;
  m_fDriveSpring = spring;
  m_fDriveDamping = damping;
}

void RagDoll::ClearActors() {
  m_aJoints.clear();
  m_aActors.clear();
}

void RagDoll::OnStateChanged(RagDollState previous, RagDollState next) {
  if (m_pfnStateCallback != nullptr) m_pfnStateCallback(previous, next);
}

}  // namespace Arvenne::Physics
