// Arvenne::GameServices::PhysicsCharacterController - moves a walking
// character through the physics scene as an upright capsule instead of a
// rigid body.
//
// The animation code drives it through Move and TeleportTo; the component
// keeps its actor's graph node where the physics controller arrives, reports
// whether the character stands on the ground and what it last touched, and
// gives the collision code a push strength from the character's mass. The
// ragdoll switches it off while it simulates.
#pragma once

#include <cstdint>

#include "engine/core/reference.h"
#include "engine/gameservices/component.h"
#include "engine/math/vector.h"

namespace Arvenne::Graphics {
class GraphNode;
}

namespace Arvenne::Physics {
class Actor;
class CharacterController;
}  // namespace Arvenne::Physics

namespace Arvenne::GameServices {

class PhysicsCharacterController : public Component {
  QV_MEMBER_REGISTRY(PhysicsCharacterController);

 public:
  PhysicsCharacterController(Actor& owner, CreationDesc& desc);
  ~PhysicsCharacterController() override;

  // Restitution of character impacts, in the push strength.
  static float F_COLLISION_RESTITUTION;
  static void SetImpactRestitutionCoef(float coefficient) { F_COLLISION_RESTITUTION = coefficient; }

  int Enable();
  int Disable();
  // Moves the character by `displacement` (plus gravity over the frame) for
  // this frame; the owner's node follows where the controller gets to.
  void Move(const Math::Vector3& displacement);
  void TeleportTo(const Math::Vector3& position);
  // Moves the collision actor to `position` ahead of the world's collisions
  // and measures the speed that took.
  void UpdateCharacterPositionBeforeCollidingWithTheWorld(const Math::Vector3& position, float deltaTime);

  void OnTeleport(const Math::Matrix34& matrix) override;
  bool ShouldOwnerBeDynamic() const override { return true; }
  void ResetCharacterMotion() {}
  // The root node of the owner's mesh; null while meshes do not exist.
  virtual Graphics::GraphNode* GetRootNode() const;

  // ---- properties and state -------------------------------------------------------
  float GetCapsuleHeight() const { return m_fCapsuleHeight; }
  float GetCapsuleRadius() const { return m_fCapsuleRadius; }
  float GetCapsuleVerticalOffset() const { return m_fCapsuleVerticalOffset; }
  float GetMass() const { return m_fMass; }
  float GetPushMultiplier() const { return m_fPushMultiplier; }
  float GetSlopeTolerance() const { return m_fSlopeTolerance; }
  float GetSlopeOffset() const { return m_fSlopeOffset; }
  const Math::Vector3& GetGravity() const { return m_vGravity; }
  void SetGravity(const Math::Vector3& gravity) { m_vGravity = gravity; }
  int GetCollisionGroup() const { return m_iCollisionGroup; }
  void SetCollisionGroup(const int& group);
  Physics::Actor* GetCollisionActor() const { return m_pCollisionActor; }
  float GetFinalPushMultiplier() const { return m_fFinalPushMultiplier; }
  const Math::Vector3& GetLastTranslation() const { return m_vLastTranslation; }
  bool IsDisabled() const { return m_bDisabled; }
  bool IsOnGround() const { return m_bOnGround; }
  void SetIsOnGround(bool onGround) { m_bOnGround = onGround; }
  Actor* GetCollideActor() const { return m_pCollideActor; }
  void SetCollideActor(Actor* actor) { m_pCollideActor = actor; }
  Physics::CharacterController* GetPhysicCharacterController() const;

 protected:
  int PostObjectInit(CreationDesc& desc) override;
  int Start(Game::GameContext& context) override;
  int Stop(Game::GameContext& context) override;
  int Manage(Game::GameContext& context) override;
  int PostUpdate(Game::GameContext& context) override;
  int RenderDebug(Game::GameContext& context) override;
  // Asks the controller to go from `start` by `displacement`; true when it
  // ended somewhere else than `start` (in `end`).
  bool ComputeMove(const Math::Vector3& start, const Math::Vector3& displacement, Math::Vector3& end);

  float m_fCapsuleHeight = 100.0f;
  float m_fCapsuleRadius = 15.0f;
  float m_fCapsuleVerticalOffset = 0.0f;
  float m_fMass = 70.0f;
  float m_fPushMultiplier = 1.0f;
  float m_fSlopeTolerance = 3.0f;
  float m_fSlopeOffset = 55.0f;
  Math::Vector3 m_vGravity{0.0f, 0.0f, 0.0f};
  int m_iCollisionGroup = 0;

  Physics::Actor* m_pCollisionActor = nullptr;
  float m_fFinalPushMultiplier = 0.0f;
  Math::Vector3 m_vLastTranslation{0.0f, 0.0f, 0.0f};
  bool m_bDisabled = false;
  bool m_bOnGround = false;
  Actor* m_pCollideActor = nullptr;
  Core::StrongPtr<Physics::CharacterController> m_xController;
  Game::GameContext* m_pLastContext = nullptr;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::PhysicsCharacterController)
