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

  // Adds a joint: its actors get the default solver iteration counts, enter
  // the actor list once each and are switched off; the joint is told it
  // joined a ragdoll. Returns 0.
  int _AddJoint(Joint& joint);
  // Only while stopped: keeps the spring and the callback, and starts.
  void Start(float driveSpring, StateCallback callback);
  // Stops, and switches every actor off.
  void Stop();
  // While started with a spring: the drives follow the animated pose.
  void Update(float dt);
  // Each joint with a second actor drives towards the rotation of that
  // actor's owner node (its local matrix in the joint's space).
  void ReInit();
  // Stores both when either differs from the stored one, or when forced.
  void SetDriveParameters(float spring, float damping, bool force);
  // Empties the joint and actor lists (nothing is destroyed).
  void ClearActors();
  bool Contains(const Actor& actor) const { return m_aActors.Contains(const_cast<Actor*>(&actor)); }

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
  void OnStateChanged(RagDollState previous, RagDollState next);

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
