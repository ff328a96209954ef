// Joints: constraints linking two actors, or one actor and the world.
//
// This header holds what every joint shares: the description's base record
// and the joint's bookkeeping (its two actors, its scene, its entries in both
// actors' joint maps and in the scene's joint list). The joint kinds and their
// simulator constraints derive from these classes.
#pragma once

#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/math/vector.h"

namespace Arvenne::Physics {

class Actor;
class Scene;

class JointDesc : public Core::Intrusive {
 public:
  enum Type : int32_t {
    E_TYPE_NONE = 0,
    E_REVOLUTE = 1,
    E_SPHERICAL = 2,
    E_PRISMATIC = 3,
    E_CYLINDRICAL = 4,
    E_D6 = 6,
  };
  enum Flag : uint32_t {
    // The two jointed actors collide with each other.
    E_COLLISION_ENABLED = 1u << 0,
    E_RAGDOLL = 1u << 1,
  };

  JointDesc() = default;
  JointDesc(const JointDesc& other);
  JointDesc& operator=(const JointDesc& other);
  ~JointDesc() override = default;

  uint32_t SizeOf() const override { return sizeof(JointDesc); }
  // 0x10000 when a given actor is not dynamic or when both are null.
  virtual int Validate() const;
  // A new description of the same kind with the same values.
  virtual JointDesc* Clone() const;

  int32_t m_iType = E_TYPE_NONE;
  Scene* m_pScene = nullptr;
  // Null stands for the world.
  Actor* m_apActors[2] = {nullptr, nullptr};
  // Per side, in that actor's frame.
  Math::Vector3 m_avLocalAnchor[2] = {{0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 0.0f}};
  Math::Vector3 m_avLocalAxis[2] = {{1.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}};
  Math::Vector3 m_avLocalNormal[2] = {{0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
  uint32_t m_uiFlags = 0;
  String m_sName;
};

class Joint : public Core::Intrusive {
 public:
  Joint() = default;
  Joint(const Joint&) = delete;
  Joint& operator=(const Joint&) = delete;
  // Leaves both actors' maps and the scene's list.
  ~Joint() override;

  uint32_t SizeOf() const override { return sizeof(Joint); }

  // Validates the description, keeps its actors and scene, and enters the
  // joint in both actors' maps and in the scene's list. 0 or the failure.
  virtual int Create(const JointDesc* desc);
  // Undoes Create's bookkeeping; 0.
  virtual int Destroy();
  virtual int LoadFromDesc(const JointDesc&) { return 0; }
  virtual int SaveToDesc(JointDesc&) const { return 0; }
  virtual Scene* GetScene() const { return m_pScene; }
  virtual void GetActors(Actor** first, Actor** second) const {
    if (first != nullptr) *first = m_apActors[0];
    if (second != nullptr) *second = m_apActors[1];
  }
  virtual void SetJointLimitation(float) {}
  // True once the simulator broke the constraint.
  virtual bool IsBroken() const { return false; }

 protected:
  Actor* m_apActors[2] = {nullptr, nullptr};
  Scene* m_pScene = nullptr;
  bool m_bRegistered = false;
};

}  // namespace Arvenne::Physics
