// Arvenne::Physics::BtActorWrapper - the engine actor over one Bullet rigid
// body.
//
// What Bullet does differently, and how the actor makes up for it:
// - Bullet's body frame is the centre of mass on the principal axes. The
//   actor keeps its own pose apart: body = actor pose × centre-of-mass frame,
//   and its shapes sit in the body through a compound whose children are
//   placed by the inverse of that frame. An actor with one shape at the centre
//   of mass uses the shape directly.
// - Mass and inertia come from the exact mass properties of the shapes (see
//   mass_properties.h), about the centre of mass the actor is given.
// - Damping is v × 1 / (1 + dt × c) per step (c may exceed 1), and the
//   angular speed is clamped per body; both are applied by the scene's step.
// - Shapes flagged as triggers live in a second collision object that
//   follows the body and never collides; their overlaps are reported.
// - Kinematic moves reach their target during the next step.
#pragma once

#include <cstdint>

#include "engine/math/quaternion.h"
#include "engine/physics/physics_actor.h"

class btCollisionObject;
class btCollisionShape;
class btCompoundShape;
class btEmptyShape;
class btRigidBody;

namespace Arvenne::Physics {

class BtSceneWrapper;
class BtShapeWrapper;

// What a Bullet collision object's user pointer leads to.
struct BtActorUserData {
  Actor* m_pActor = nullptr;
  void* m_pGameActor = nullptr;

  // The engine actor's user data when there is an engine actor, else the
  // direct pointer.
  void* GetGameActor() const { return m_pActor != nullptr ? m_pActor->GetUserData() : m_pGameActor; }
};

class BtActorWrapper : public Actor {
 public:
  // User index of the two collision objects of an actor.
  enum ObjectRole : int { E_BODY_OBJECT = 1, E_TRIGGER_OBJECT = 2 };
  static constexpr float c_fDefaultLinearDamping = 0.0f;
  static constexpr float c_fDefaultAngularDamping = 0.05f;
  static constexpr float c_fDefaultMaxAngularVelocity = 7.0f;
  static constexpr uint32_t c_uiDefaultPositionIterations = 4;
  static constexpr uint32_t c_uiDefaultVelocityIterations = 1;
  static constexpr int c_iMaxShapeCount = 65535;

  BtActorWrapper();
  ~BtActorWrapper() override;

  int Create(const ActorDesc* desc) override;
  int CreateShapes(const Array<ShapeDesc*, 0, Memory::OT_PhysicsLib>& descs) override;
  int CreateShape(const ShapeDesc* desc) override;
  int Destroy() override;
  // The owner node's name; "" without owner.
  const char* GetName() const override;

  void SetActorFlag(int32_t flag, bool value) override;
  void SetBodyFlag(uint32_t flag, bool value) override;

  float GetMass() const override { return m_fMass; }
  bool SetMass(float mass) override;
  bool SetCenterOfMassOffset(const Math::Vector3& offset) override;
  Math::Vector3 GetCenterOfMassOffset() const override { return m_vComPosition; }
  Math::Vector3 GetWorldCenterOfMass() const override;
  Math::Quaternion GetCenterOfMassOrientation() const override { return m_qComRotation; }
  bool SetCenterOfMassOrientation(const Math::Quaternion& rotation) override;
  Math::Vector3 GetInertiaTensor() const override { return m_vInertia; }
  bool SetInertiaTensor(const Math::Vector3& inertia) override;

  void AddForce(const Math::Vector3& force, ForceMode mode) override;
  void AddLocalForce(const Math::Vector3& force, ForceMode mode) override;
  void AddForceAtPos(const Math::Vector3& force, const Math::Vector3& position, ForceMode mode) override;
  void AddForceAtLocalPos(const Math::Vector3& force, const Math::Vector3& position, ForceMode mode) override;
  void AddLocalForceAtLocalPos(const Math::Vector3& force, const Math::Vector3& position, ForceMode mode) override;
  void AddLocalForceAtPos(const Math::Vector3& force, const Math::Vector3& position, ForceMode mode) override;
  void AddTorque(const Math::Vector3& torque, ForceMode mode) override;
  void ClearForces() override;

  Math::Vector3 GetLinearVelocity() const override;
  Math::Vector3 GetAngularVelocity() const override;
  bool SetLinearVelocity(const Math::Vector3& velocity) override;
  bool SetAngularVelocity(const Math::Vector3& velocity) override;
  float GetMaxAngularVelocity() const override { return m_fMaxAngularVelocity; }
  void SetMaxAngularVelocity(float velocity) override;
  void SetSleepThreshold(float threshold) override;
  float GetSleepThreshold() const override;
  void SetLinearDamping(float damping) override;
  void SetAngularDamping(float damping) override;
  float GetLinearDamping() const override { return m_fLinearDamping; }
  float GetAngularDamping() const override { return m_fAngularDamping; }
  Math::Vector3 GetPointVelocity(const Math::Vector3& position) const override;
  Math::Vector3 GetLocalPointVelocity(const Math::Vector3& position) const override;

  bool IsSleeping() const override;
  void ApplySleepRequest() override;

  void SetContactReportFlags(uint32_t flags) override;
  uint32_t GetContactReportFlags() const override;
  void SetCollisionGroup(int group) override;
  void SetMaterialMask(uint32_t mask) override;
  void SetMaterial(Material* material) override;
  void SetShapesFilterFlags(uint32_t bits, bool value) override;
  bool Raycast(RaycastHit& hit, const Math::Ray& ray) const override;

  Math::Matrix34 GetWorldMatrixDirectly() const override;
  bool SetWorldMatrixDirectly(const Math::Matrix34& world, bool wake) override;
  Math::Vector3 GetWorldPositionDirectly() const override;
  bool SetWorldPositionDirectly(const Math::Vector3& position, bool wake) override;
  Math::Quaternion GetWorldOrientationDirectly() const override;
  bool SetWorldOrientationDirectly(const Math::Quaternion& rotation, bool wake) override;
  bool SetWorldTRSDirectly(const Math::Vector3& position, const Math::Quaternion& rotation, const Math::Vector3& scale,
                           bool wake) override;
  void MoveWorldMatrix(const Math::Matrix34& world, bool directly) override;
  void MoveWorldPosition(const Math::Vector3& position, bool directly) override;
  void MoveWorldOrientation(const Math::Quaternion& rotation, bool directly) override;
  void MoveWorldTRS(const Math::Vector3& position, const Math::Quaternion& rotation, const Math::Vector3& scale,
                    bool directly) override;

  void GetSolverIterationCount(uint32_t& position, uint32_t& velocity) const override;
  void SetSolverIterationCount(uint32_t position, uint32_t velocity) override;

  int AddToScene(Scene& scene) override;
  int RemoveFromScene(Scene& scene) override;

  // ---- for the rest of the back end ----------------------------------------------
  btRigidBody* GetBody() const { return m_pBody; }
  btCollisionObject* GetTriggerObject() const { return m_pTriggerObject; }
  BtSceneWrapper* GetBtScene() const;
  // The scene the actor is in, or the one it was created for.
  BtSceneWrapper* GetTargetScene() const;
  const BtActorUserData& GetBtUserData() const { return m_xUserData; }
  void SetGameActor(void* gameActor) { m_xUserData.m_pGameActor = gameActor; }
  const Math::Vector3& GetScale() const { return m_vScale; }
  // The actor's pose (no scale).
  void GetPose(Math::Quaternion& rotation, Math::Vector3& position) const;
  // Collision groups (bits) of the shapes that simulate; 0 while collision
  // is off.
  uint32_t GetSimulationGroups() const { return m_uiSimulationGroups; }
  // Dynamic, not kinematic and simulating: moved by the solver.
  bool IsSimulatedDynamic() const;
  // The shapes changed (added, removed, reshaped, moved or reflagged): the
  // body and trigger object are rebuilt.
  void OnShapesChanged();
  // A shape's group or simulation flag changed: the pair filters follow.
  void OnShapeFiltersChanged();
  // Before a step: damping of this step, then the pending kinematic target.
  void ApplyDamping(float dt);
  void ApplyKinematicTarget();
  bool HasKinematicTarget() const { return m_bHasKinematicTarget; }
  // After a step: the trigger object follows the body.
  void SyncTriggerObject();
  // The body, its trigger object and its pending kinematic target move by
  // -shift (bt_scene_shift.cpp); velocities and sleep state stay.
  void ShiftOrigin(const Math::Vector3& shift);

 private:
  // The actor's pose as a body transform (through the centre-of-mass frame).
  void SetPoseInternal(const Math::Quaternion& rotation, const Math::Vector3& position, bool wake);
  bool ChangeWorldScale(const Math::Vector3& scale);
  // Mass properties of the simulation shapes about `center`.
  bool ComputeMass(float mass, const Math::Vector3& center);
  void ApplyMassToBody();
  void RebuildCollision();
  void RefreshSimulationGroups();
  void ApplyKinematicState();
  void ApplyGravityState();
  bool CanTakeForce() const;
  void Wake();
  void ForEachShape(void (*fn)(BtShapeWrapper&, uint32_t, bool), uint32_t value, bool flag);

  btRigidBody* m_pBody = nullptr;
  btCompoundShape* m_pCompound = nullptr;
  btEmptyShape* m_pEmptyShape = nullptr;
  btCollisionObject* m_pTriggerObject = nullptr;
  btCompoundShape* m_pTriggerCompound = nullptr;
  BtActorUserData m_xUserData;

  Math::Vector3 m_vScale{1.0f, 1.0f, 1.0f};
  // Centre-of-mass frame in the actor's frame.
  Math::Quaternion m_qComRotation{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Vector3 m_vComPosition{0.0f, 0.0f, 0.0f};
  float m_fMass = 0.0f;
  Math::Vector3 m_vInertia{0.0f, 0.0f, 0.0f};
  float m_fLinearDamping = c_fDefaultLinearDamping;
  float m_fAngularDamping = c_fDefaultAngularDamping;
  float m_fMaxAngularVelocity = c_fDefaultMaxAngularVelocity;
  uint32_t m_uiPositionIterations = c_uiDefaultPositionIterations;
  uint32_t m_uiVelocityIterations = c_uiDefaultVelocityIterations;
  uint32_t m_uiSimulationGroups = 0;
  bool m_bHasKinematicTarget = false;
  Math::Quaternion m_qKinematicRotation{0.0f, 0.0f, 0.0f, 1.0f};
  Math::Vector3 m_vKinematicPosition{0.0f, 0.0f, 0.0f};
  // Rebuilds wait while the actor makes or destroys its shapes.
  bool m_bCreating = false;
  bool m_bDestroying = false;
};

}  // namespace Arvenne::Physics
