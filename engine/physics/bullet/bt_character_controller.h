// The back end's character controller and controller manager. The controller
// does not resolve collisions: it keeps a position and moves it by the
// horizontal part of each displacement (the vertical part is dropped, so a
// character never falls through the ground it cannot see). Made for a scene,
// it carries an upright kinematic capsule there that follows its position,
// so the character pushes bodies and queries see it; the manager has nothing
// to do.
#pragma once

#include "engine/physics/physics_character_controller.h"

namespace Arvenne::Physics {

class BtCharacterControllerWrapper final : public CharacterController {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(BtCharacterControllerWrapper); }

  // Places the controller; with a scene, makes its capsule actor there
  // (0x10000 when that fails).
  int Create(const CapsuleControllerDesc& desc) override;
  // position += (dx, dy, 0) while enabled; the flags stay as they are.
  void Move(const Math::Vector3& displacement, uint32_t& collisionFlags) override;
  // Stores the position; false, since no simulator controller was placed.
  bool SetPosition(const Math::Vector3& position) override;
  void GetPosition(Math::Vector3& position) const override { position = m_vPosition; }
  void SetCollision(bool) override {}
  void SetCollisionGroups(uint32_t) override {}
  Actor* GetCollideActor() const override { return nullptr; }
  void SetDynamicContactCallback(ControllerContactCallback, void*) override {}
  // What the controller was made from.
  const CapsuleControllerDesc& GetDesc() const { return m_xDesc; }

 private:
  CapsuleControllerDesc m_xDesc;
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
};

class BtControllerManagerWrapper final : public ControllerCharacterManager {
 public:
  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(BtControllerManagerWrapper); }

  int Create(const ControllerCharacterManagerDesc&) override { return 0; }
  void Destroy() override {}
  void Manage() override {}
};

}  // namespace Arvenne::Physics

QV_DECLARE_TYPE_INFO(Arvenne::Physics::BtCharacterControllerWrapper)
QV_DECLARE_TYPE_INFO(Arvenne::Physics::BtControllerManagerWrapper)
