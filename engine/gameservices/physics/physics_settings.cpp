#include "engine/gameservices/physics/physics_settings.h"

#include "engine/core/log.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/gameservices/physics/physics_manager.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::PhysicsSettings, "Arvenne::GameServices::PhysicsSettings",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::PhysicsSettings)

namespace Arvenne::GameServices {

void PhysicsSettings::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakePropertyMember("CollisionGroupPair", &PhysicsSettings::GetCollisionGroupPair,
                                   &PhysicsSettings::SetCollisionGroupPair));
  map.Add(Core::MakePropertyMember("Gravity", &PhysicsSettings::GetGravity, &PhysicsSettings::SetGravity));
  map.Add(Core::MakePropertyMember("Simulation time ratio", &PhysicsSettings::GetSimulationTimeRatio,
                                   &PhysicsSettings::SetSimulationTimeRatio));
}

PhysicsSettings::PhysicsSettings(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

int PhysicsSettings::PostObjectInit(CreationDesc& desc) {
  m_pManager = desc.m_pPhysicsManager;
  if (m_pManager == nullptr) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "Arvenne::GameServices::PhysicsSettings::PostObjectInit",
                 "No physics manager: the physics settings cannot apply");
    return 0x10000;
  }
  if (m_pManager->GetScene() != nullptr) m_pManager->SetGravity(m_vGravity);
  m_pManager->SetSimulationTimeRatio(m_fSimulationTimeRatio);
  return 0;
}

void PhysicsSettings::SetGravity(const Math::Vector3& gravity) {
  m_vGravity = gravity;
  if (m_pManager != nullptr && m_pManager->GetScene() != nullptr) m_pManager->SetGravity(gravity);
}

void PhysicsSettings::SetSimulationTimeRatio(const float& ratio) {
  m_fSimulationTimeRatio = ratio;
  if (m_pManager != nullptr) m_pManager->SetSimulationTimeRatio(ratio);
}

}  // namespace Arvenne::GameServices
