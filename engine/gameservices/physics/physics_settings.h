// Arvenne::GameServices::PhysicsSettings - the component a level carries to
// set the physics world's gravity and the simulation time ratio (how much
// simulated time one second of game time is).
#pragma once

#include "engine/core/string.h"
#include "engine/gameservices/component.h"
#include "engine/math/vector.h"

namespace Arvenne::GameServices {

class PhysicsManager;

class PhysicsSettings : public Component {
  QV_MEMBER_REGISTRY(PhysicsSettings);

 public:
  PhysicsSettings(Actor& owner, CreationDesc& desc);

  const String& GetCollisionGroupPair() const { return m_sCollisionGroupPair; }
  void SetCollisionGroupPair(const String& pairs) { m_sCollisionGroupPair = pairs; }
  const Math::Vector3& GetGravity() const { return m_vGravity; }
  // Reaches the scene at once once the settings are initialised.
  void SetGravity(const Math::Vector3& gravity);
  float GetSimulationTimeRatio() const { return m_fSimulationTimeRatio; }
  void SetSimulationTimeRatio(const float& ratio);

 protected:
  // 0x10000 without a physics manager; otherwise gravity and ratio go to it.
  int PostObjectInit(CreationDesc& desc) override;

 private:
  String m_sCollisionGroupPair;
  Math::Vector3 m_vGravity{0.0f, 0.0f, -9.81f};
  float m_fSimulationTimeRatio = 1.0f;
  PhysicsManager* m_pManager = nullptr;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::PhysicsSettings)
