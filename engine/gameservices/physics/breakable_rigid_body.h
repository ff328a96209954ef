// Arvenne::GameServices::BreakableRigidBody - a scenery object (a fence, a
// sign, a barrier) that stands as one intact physics actor until a contact
// pushes hard enough, then falls apart into pieces the scene simulates.
//
// The intact body and the pieces come from the physics resource of the
// actor's mesh; the suffix of each collision body's node name gives its
// role: "_OK" the intact body, "_BREAK" a piece released on breaking,
// "_DAMAGE" a piece released on breaking that stays kinematic (and makes the
// intact body kinematic), "_RIGID" an independent dynamic body, "_STATIC" a
// static one. A child node "Center_Mass" under a body's node moves its centre
// of mass. The object can keep its broken or moved state across a stop and a
// restart of its actor (scenery streamed out and in again).
//
// The mesh's root node and its physics buffers are found through the mesh
// collider's look-ups, which the graphics resources install.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/gameservices/component.h"
#include "engine/graphics/deserialize_physical_material.h"
#include "engine/math/matrix.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_buffers.h"

namespace Arvenne::Graphics {
class GraphNode;
}

namespace Arvenne::Physics {
class Actor;
class ActorGroup;
class Material;
}  // namespace Arvenne::Physics

namespace Arvenne::GameServices {

// The state of one physics actor kept across a stop and a start.
struct BreakableBodyState {
  bool m_bSleeping = false;
  bool m_bValid = false;
  Math::Vector3 m_vLinearVelocity{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vAngularVelocity{0.0f, 0.0f, 0.0f};
  Math::Matrix34 m_mWorld = Math::Matrix34(0.0f, 0.0f, 0.0f);
  String m_sName;

  // Takes the actor's state; a body slower than 1 in both squared speeds is
  // kept asleep, at rest.
  void Capture(const Physics::Actor& actor);
  // Not asleep, and faster than 0.1 in either squared speed.
  bool IsMoving() const;
};

class BreakableRigidBody : public Component {
  QV_MEMBER_REGISTRY(BreakableRigidBody);

 public:
  static constexpr int c_iCollisionGroup = 17;
  static constexpr int c_iInterCollisionGroup = 16;

  struct BreakActor {
    Physics::Actor* pActor = nullptr;
    Graphics::GraphNode* pNode = nullptr;
    bool bDamage = false;
    Graphics::GraphNode* pParent = nullptr;
  };
  struct NodeActor {
    Physics::Actor* pActor = nullptr;
    Graphics::GraphNode* pNode = nullptr;
  };

  BreakableRigidBody(Actor& owner, CreationDesc& desc);
  ~BreakableRigidBody() override;

  bool ShouldOwnerBeDynamic() const override { return true; }
  void OnCollisionGameplay(const CollisionInfo& info) override;
  int DrawGizmo(const Graphics::ViewContext& view) override;

  // Releases the pieces where the intact body stands.
  virtual void Break();
  // Puts the bodies that are in play to sleep, at rest.
  void Sleep();
  // Drops the kept state and restarts the actor (whole again).
  int Repair();
  // Drops the kept state; restarts the actor unless its intact body has not
  // moved (within √0.1 of where it was authored).
  int Reset();
  // Drops the kept state only.
  int ResetSave();
  void UpdateDebugRender(bool show);

  // ---- properties and state -------------------------------------------------------
  const Graphics::PhysicalMaterialWrapper& GetMaterial() const { return m_oMaterial; }
  void SetMaterial(const Graphics::PhysicalMaterialWrapper& material);
  bool GetDrawGizmo() const { return m_bDrawGizmo; }
  void SetDrawGizmo(const bool& draw) { m_bDrawGizmo = draw; }
  float GetLinearDamping() const { return m_fLinearDamping; }
  void SetLinearDamping(const float& damping);
  float GetAngularDamping() const { return m_fAngularDamping; }
  void SetAngularDamping(const float& damping);
  float GetMass() const { return m_fMass; }
  float GetChildMass() const { return m_fChildMass; }
  float GetBreakForce() const { return m_fBreakForce; }
  int GetCollisionGroup() const { return m_iCollisionGroup; }
  Physics::Actor* GetCleanActor() const { return m_pIntactActor; }
  const Array<BreakActor>& GetBreakActors() const { return m_aBreakActors; }
  const Array<NodeActor>& GetRigidBodyActors() const { return m_aRigidActors; }
  const Array<NodeActor>& GetStaticActors() const { return m_aStaticActors; }
  Physics::ActorGroup* GetActorGroup() const { return m_pActorGroup; }
  bool IsBroken() const { return m_bBroken; }
  bool IsAtom() const { return m_bAtom; }
  bool KeepState() const { return m_bKeepState; }
  bool ResetPending() const { return m_bResetPending; }
  bool RecordRestPoses() const { return m_bRecordRestPoses; }
  // Set by the spawner that owns the object (an atom of a road or an
  // instancer that keeps its instances' state); false otherwise.
  void SetAtom(bool atom, bool keepState) {
    m_bAtom = atom;
    m_bKeepState = keepState;
  }
  bool HasSavedState() const { return m_bSavedPresent; }
  bool IsSavedBroken() const { return m_bSavedBroken; }
  const BreakableBodyState& GetIntactState() const { return m_xIntactState; }
  const Array<BreakableBodyState>& GetBreakStates() const { return m_aBreakStates; }
  const Array<BreakableBodyState>& GetRigidStates() const { return m_aRigidStates; }

 protected:
  int PostObjectInit(CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;

  int CreatePhysicActors();
  void DestroyPhysics();
  int SetupPhysicActors();
  void InitializeActor(Physics::Actor& actor, bool isStatic);
  Physics::Material* GetMaterialPtr() const;
  bool IsSelected(const Actor* actor) const;

  Graphics::PhysicalMaterialWrapper m_oMaterial;
  bool m_bDrawGizmo = true;
  float m_fLinearDamping = -1.0f;
  float m_fAngularDamping = -1.0f;
  float m_fMass = 1.0f;
  float m_fChildMass = 0.0f;
  float m_fBreakForce = 0.0f;
  bool m_bUseInterCollision = false;
  String m_sSoundEvent;

 private:
  // The rest pose of the body at `index` of the group.
  Math::Matrix34& RestPose(int index);
  void RestoreBody(Physics::Actor& actor, Graphics::GraphNode* node, BreakableBodyState& state);
  void ClearSavedState();
  Physics::Scene* GetScene() const;

  Physics::FactoryBufferCreateDesc m_oFactoryDesc;
  Physics::ActorGroup* m_pActorGroup = nullptr;
  int m_iCollisionGroup = c_iCollisionGroup;
  bool m_bHasMesh = false;

  Physics::Actor* m_pIntactActor = nullptr;
  Graphics::GraphNode* m_pIntactNode = nullptr;
  Graphics::GraphNode* m_pIntactParent = nullptr;
  Math::Matrix34 m_mIntactRestPose = Math::Matrix34(0.0f, 0.0f, 0.0f);
  Math::Matrix34 m_mBreakPose = Math::Matrix34(0.0f, 0.0f, 0.0f);
  Array<BreakActor> m_aBreakActors;
  Array<NodeActor> m_aRigidActors;
  Array<NodeActor> m_aStaticActors;
  Array<Math::Matrix34> m_aRestPoses;

  bool m_bSavedPresent = false;
  bool m_bSavedBroken = false;
  BreakableBodyState m_xIntactState;
  Array<BreakableBodyState> m_aBreakStates;
  Array<BreakableBodyState> m_aRigidStates;

  bool m_bBroken = false;
  bool m_bAtom = false;
  bool m_bKeepState = false;
  bool m_bResetPending = false;
  bool m_bRecordRestPoses = true;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::BreakableRigidBody)
