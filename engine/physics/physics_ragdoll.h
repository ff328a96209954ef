// Arvenne::Physics::RagDoll - the joints and bodies of a skeleton, switched
// between animation and simulation together. The physics data reader fills it
// with the joints flagged for the ragdoll; the ragdoll component decides when
// it runs.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/reference.h"

namespace Arvenne::Physics {

class Actor;
class Joint;

class RagDoll : public Core::Reference {
 public:
  enum RagDollState : int32_t { E_STOPPED = 0, E_STARTED = 2 };
  using StateCallback = void (*)(RagDollState previous, RagDollState next);
  using JointArray = Array<Joint*, 0, Memory::OT_PhysicsLib>;
  using ActorArray = Array<Actor*, 0, Memory::OT_PhysicsLib>;

  uint32_t SizeOf() const override { return sizeof(RagDoll); }

  const JointArray& GetJointVector() const { return m_aJoints; }
  // Every actor a joint of the ragdoll touches, each once.
  const ActorArray& GetActors() const { return m_aActors; }
  RagDollState GetState() const { return m_eState; }
  bool IsSimulationStarted() const { return (m_eState & E_STARTED) != 0; }
  float GetDriveSpring() const { return m_fDriveSpring; }
  float GetDriveDamping() const { return m_fDriveDamping; }

  static float GetMaxDrive() { return s_fMaxDrive; }
  static void SetMaxDrive(float drive) { s_fMaxDrive = drive; }
  static uint32_t GetDefaultPositionIterationCount() { return s_uiDefaultSolverPositionIterationCount; }
  static void SetDefaultPositionIterationCount(uint32_t count) { s_uiDefaultSolverPositionIterationCount = count; }
  static uint32_t GetDefaultVelocityIterationCount() { return s_uiDefaultSolverVelocityIterationCount; }
  static void SetDefaultVelocityIterationCount(uint32_t count) { s_uiDefaultSolverVelocityIterationCount = count; }

 protected:
  JointArray m_aJoints;
  ActorArray m_aActors;
  RagDollState m_eState = E_STOPPED;
  float m_fDriveSpring = s_fMaxDrive;
  float m_fDriveDamping = 0.1f;
  StateCallback m_pfnStateCallback = nullptr;

  static float s_fMaxDrive;
  static uint32_t s_uiDefaultSolverPositionIterationCount;
  static uint32_t s_uiDefaultSolverVelocityIterationCount;
};

}  // namespace Arvenne::Physics
