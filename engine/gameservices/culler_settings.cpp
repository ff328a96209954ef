#include "engine/gameservices/culler_settings.h"

#include "engine/core/events/core_event_manager.h"
#include "engine/gameservices/component_catalogue.h"
#include "engine/reflection/member_makers.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::CullerSettings, "Arvenne::GameServices::CullerSettings",
                          Arvenne::GameServices::Component)
QV_ENGINE_COMPONENT(Arvenne::GameServices::CullerSettings)

namespace Arvenne::GameServices {

void CullerSettings::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Minimum Culling Distance", &CullerSettings::m_fMinimumCullingDistance));
  map.Add(Core::MakeOffsetMember("Maximum Animation Distance Factor",
                                 &CullerSettings::m_fMaximumAnimationDistanceFactor));
  map.Add(Core::MakeOffsetMember("SplineSpawn Cull Distance", &CullerSettings::m_fSplineSpawnCullDistance));
}

CullerSettings::CullerSettings(Actor& owner, CreationDesc& desc) : Component(owner, desc) { s_pInstance = this; }

CullerSettings::~CullerSettings() {
  // An older instance going must not forget a newer one.
  if (s_pInstance == this) s_pInstance = nullptr;
}

float CullerSettings::GetSplineSpawnCullDistance() {
  return s_pInstance != nullptr ? s_pInstance->m_fSplineSpawnCullDistance : c_fDefaultSplineSpawnCullDistance;
}

const Core::EventDef& CullerSettings::GetAnimationDistFactorEvent() {
  static const Core::EventDef s_evAnimationDistFactor("AnimationDistFactor");
  return s_evAnimationDistFactor;
}

int CullerSettings::Start(Game::GameContext&) {
  ApplyCullingDistance();
  return 0;
}

void CullerSettings::OnPropertyModified(const StringId& name, bool) {
  static const StringId s_sMinimumCullingDistance("Minimum Culling Distance", StringId::ST_Static);
  static const StringId s_sDistanceCullingFactor("Distance Culling Factor", StringId::ST_Static);
  static const StringId s_sMaximumAnimationDistanceFactor("Maximum Animation Distance Factor", StringId::ST_Static);
  if (name == s_sMinimumCullingDistance || name == s_sDistanceCullingFactor) {
    ApplyCullingDistance();
  } else if (name == s_sMaximumAnimationDistanceFactor) {
    if (Core::CoreEventManager* events = Core::CoreEventManager::GetInstance()) {
      const Core::Event event(&GetAnimationDistFactorEvent());
      events->Send(event, Core::EventChannelID(Core::EventChannelID::evChannelDefault));
    }
  }
}

void CullerSettings::ApplyCullingDistance() {}

}  // namespace Arvenne::GameServices
