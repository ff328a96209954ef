// Character controllers: an upright capsule that walks through the scene
// instead of a rigid body, moved by displacements, and the manager the
// simulation keeps for them.
//
// The classes here only state the interface; the back end's classes
// (BtCharacterControllerWrapper, BtControllerManagerWrapper) implement it and
// PhysicsFactory makes them. The back end's controller does not collide yet:
// it keeps a position and moves it in the horizontal plane.
#pragma once

#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/math/vector.h"
#include "engine/physics/physics_engine.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Graphics {
class GraphNode;
}

namespace Arvenne::Physics {

class Actor;
class Engine;
class Scene;

// What a character controller is made from.
struct CapsuleControllerDesc {
  Scene* m_pScene = nullptr;
  Graphics::GraphNode* m_pOwner = nullptr;
  Core::StrongPtr<Engine> m_xEngine;
  Math::Vector3 m_vPosition{0.0f, 0.0f, 0.0f};
  // Cosine of the steepest slope the character climbs.
  float m_fSlopeLimit = 0.707f;
  float m_fStepOffset = 0.5f;
  int32_t m_iCollisionGroup = 0;
  float m_fRadius = 0.5f;
  // Height of the cylindrical part (the caps not included).
  float m_fHeight = 1.0f;
};

struct ControllerCharacterManagerDesc {
  Scene* m_pScene = nullptr;
};

// Receives the dynamic bodies a controller pushes.
using ControllerContactCallback = void (*)(Actor* other, void* userData);

class CharacterController : public Core::Intrusive {
 public:
  // Bits of Move's collision flags.
  enum CollisionFlag : uint32_t { E_COLLISION_SIDES = 1, E_COLLISION_UP = 2, E_COLLISION_DOWN = 4 };

  CharacterController() = default;
  CharacterController(const CharacterController&) = delete;
  CharacterController& operator=(const CharacterController&) = delete;
  // Deletes the character actor when one is set.
  ~CharacterController() override;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(CharacterController); }

  virtual int Create(const CapsuleControllerDesc& desc) = 0;
  virtual void Move(const Math::Vector3& displacement, uint32_t& collisionFlags) = 0;
  // True when the controller was placed there.
  virtual bool SetPosition(const Math::Vector3& position) = 0;
  virtual void GetPosition(Math::Vector3& position) const = 0;
  virtual void SetCollision(bool enable) = 0;
  virtual void SetCollisionGroups(uint32_t groups) = 0;
  // The physics actor touched by the last move; null when none.
  virtual Actor* GetCollideActor() const = 0;
  virtual void SetDynamicContactCallback(ControllerContactCallback callback, void* userData) = 0;

  // A disabled controller ignores moves (its character stands still, as a
  // ragdoll or a script takes over).
  virtual void SetEnabled(bool enabled) { m_bEnabled = enabled; }
  bool IsEnabled() const { return m_bEnabled; }
  // The controller's own physics actor (owned); null until one is made.
  Actor* GetCharacterActor() const { return m_pCharacterActor; }

 protected:
  Actor* m_pCharacterActor = nullptr;
  bool m_bEnabled = true;
};

class ControllerCharacterManager : public Core::Intrusive {
 public:
  ControllerCharacterManager() = default;
  ControllerCharacterManager(const ControllerCharacterManager&) = delete;
  ControllerCharacterManager& operator=(const ControllerCharacterManager&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(ControllerCharacterManager); }

  virtual int Create(const ControllerCharacterManagerDesc& desc) = 0;
  virtual void Destroy() = 0;
  // Once per frame, before the steps.
  virtual void Manage() = 0;
};

}  // namespace Arvenne::Physics

QV_DECLARE_TYPE_INFO(Arvenne::Physics::CharacterController)
QV_DECLARE_TYPE_INFO(Arvenne::Physics::ControllerCharacterManager)
