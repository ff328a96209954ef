// Arvenne::GameServices::RigidBody - the component that gives its actor a
// body in the physics scene.
//
// The body builds its physics actors from the shape colliders found on its
// actor and on the actor's children (down to, not into, a child with a rigid
// body of its own), keeps their simulation settings in line with its
// properties, and hands them to whoever needs them (vehicles, breakables,
// cameras, AI) through GetPhysicActor and GetPhysicShape. Each physics actor
// carries the actor's graph node as owner and the actor as user data: the
// physics manager moves the dynamic actors whose node the game moved and
// writes the simulated poses back to the nodes.
//
// In the game the physics actors exist between Start and Stop; in the editor
// they exist from initialisation on and are rebuilt whenever a collider
// changes.
#pragma once

#include <cstdint>

#include "engine/core/string_enumeration.h"
#include "engine/gameservices/component.h"
#include "engine/gameservices/gameservices_enums.h"
#include "engine/graphics/deserialize_physical_material.h"
#include "engine/math/matrix.h"
#include "engine/physics/physics_buffers.h"

namespace Arvenne::Physics {
class Actor;
class ActorGroup;
class Material;
class Shape;
struct ActorDesc;
}  // namespace Arvenne::Physics

namespace Arvenne::GameServices {

class PhysicsManager;
class ShapeCollider;

class RigidBody : public Component {
  QV_MEMBER_REGISTRY(RigidBody);

 public:
  // RigidBodyType values.
  enum Type : int32_t { E_TYPE_STATIC = 0, E_TYPE_DYNAMIC = 1, E_TYPE_KINEMATIC = 2 };

  RigidBody(Actor& owner, CreationDesc& desc);
  ~RigidBody() override;

  // Publishes "RigidBodyType" and "FrictionCombinedMode" to scripts and the
  // physical-material property handlers. 0.
  static int RegisterSubTypes(bool);

  void LoadResources(CreationDesc& desc, Core::SerializationContext& context) override;
  bool ShouldOwnerBeDynamic() const override;
  int DrawGizmo(const Graphics::ViewContext& view) override;

  // Virtual operations of the body.
  virtual void SetCollisionGroup(const int& group);
  // Collects the colliders of `actor`'s children, depth first, skipping any
  // child with a rigid body of its own (and its subtree).
  virtual int FillShapeDesc(Actor* actor, Physics::ActorDesc& desc);

  // (Re)builds the physics actors: 0, 0x10000 when the actor cannot be made,
  // or a collider's failure. Nothing before PostObjectInit.
  int InstanciatePhysicActor();
  // Destroys the actors; the settings stay for the next build.
  void DestroyPhysicActor();

  // Null outside 0 to GetPhysicActorCount() - 1.
  Physics::Actor* GetPhysicActor(int index) const;
  int GetPhysicActorCount() const;
  // Null when either index lies outside.
  Physics::Shape* GetPhysicShape(int actorIndex, int shapeIndex) const;
  Physics::FactoryBufferCreateDesc& GetFactoryDesc() { return m_oFactoryDesc; }
  Physics::ActorGroup* GetActorGroup() const { return m_pActorGroup; }
  // The material the "Physics Material" resource holds; null when none.
  Physics::Material* GetMaterialPtr() const;
  PhysicsManager* GetPhysicsManager() const { return m_pPhysicsManager; }
  bool IsInitialised() const { return m_bInitialised; }

  // ---- properties -------------------------------------------------------------------------
  float GetMass() const { return m_fMass; }
  void SetMass(const float& mass);
  float GetLinearDamping() const { return m_fLinearDamping; }
  void SetLinearDamping(const float& damping);
  float GetAngularDamping() const { return m_fAngularDamping; }
  void SetAngularDamping(const float& damping);
  int GetSolverPositionIterationCount() const { return m_iPositionIterationCount; }
  void SetSolverPositionIterationCount(const int& count);
  int GetSolverVelocityIterationCount() const { return m_iVelocityIterationCount; }
  void SetSolverVelocityIterationCount(const int& count);
  float GetMaxAngularVelocity() const { return m_fMaxAngularVelocity; }
  void SetMaxAngularVelocity(const float& velocity);
  float GetSleepLinearVelocity() const { return m_fSleepLinearVelocity; }
  void SetSleepLinearVelocity(const float& velocity);
  float GetSleepAngularVelocity() const { return m_fSleepAngularVelocity; }
  void SetSleepAngularVelocity(const float& velocity);
  Core::GenericStringEnum GetType() const { return m_oType; }
  void SetType(const Core::GenericStringEnum& type);
  int GetTypeValue() const;
  int GetCollisionGroup() const { return m_iCollisionGroup; }
  bool GetDisableCollision() const { return m_bDisableCollision; }
  void SetDisableCollision(const bool& disable);
  bool GetDisableGravity() const { return m_bDisableGravity; }
  void SetDisableGravity(const bool& disable);
  bool GetDisableSimulation() const { return m_bDisableSimulation; }
  void SetDisableSimulation(const bool& disable);
  bool GetDrawGizmo() const { return m_bDrawGizmo; }
  void SetDrawGizmo(const bool& draw) { m_bDrawGizmo = draw; }
  void ForceDrawGizmo(bool force) { m_bForceDrawGizmo = force; }
  Math::Vector3 GetCenterOfMassOffset() const { return m_vCenterOfMassOffset; }
  void SetCenterOfMassOffset(const Math::Vector3& offset);
  const Graphics::PhysicalMaterialWrapper& GetMaterial() const { return m_oMaterial; }
  void SetMaterial(const Graphics::PhysicalMaterialWrapper& material);
  bool GetStartSleep() const { return m_bStartSleep; }
  bool GetExcludeFromPathfind() const { return m_bExcludeFromPathfind; }

  // Every actor: debug drawing on or off (the editor's selection decides
  // when the actor has a render entity).
  void UpdateDebugRender(bool show);

 protected:
  int PostObjectInit(CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;

  // Pushes the properties to every actor (non-positive values skipped).
  void UpdatePhysicActorValues();
  bool IsStatic() const { return GetTypeValue() == E_TYPE_STATIC; }
  bool HasRagDoll() const { return !m_oFactoryDesc.m_xRagDoll.IsNull(); }
  void CleanAfterActorCreation(Actor* actor);
  bool IsSelected(const Actor* actor) const;
  // The collider on `actor`; null when none.
  static ShapeCollider* FindCollider(const Actor* actor);

  float m_fMass = 1.0f;
  float m_fLinearDamping = 0.0f;
  float m_fAngularDamping = 0.0f;
  int m_iPositionIterationCount = -1;
  int m_iVelocityIterationCount = -1;
  float m_fMaxAngularVelocity = -1.0f;
  float m_fSleepLinearVelocity = -1.0f;
  float m_fSleepAngularVelocity = -1.0f;
  int m_iCollisionGroup = 0;
  bool m_bDisableCollision = false;
  bool m_bDisableGravity = false;
  bool m_bDrawGizmo = true;
  Math::Vector3 m_vCenterOfMassOffset{0.0f, 0.0f, 0.0f};
  bool m_bStartSleep = true;
  bool m_bExcludeFromPathfind = false;

  PhysicsManager* m_pPhysicsManager = nullptr;
  Physics::FactoryBufferCreateDesc m_oFactoryDesc;
  Physics::ActorGroup* m_pActorGroup = nullptr;
  bool m_bDisableSimulation = false;
  bool m_bForceDrawGizmo = false;
  Core::GenericStringEnum m_oType;
  Graphics::PhysicalMaterialWrapper m_oMaterial;
  bool m_bInitialised = false;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::RigidBody)
