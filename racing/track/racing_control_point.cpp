#include "racing/track/racing_control_point.h"

#include "engine/reflection/class_registry.h"
#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5RacingCPData, "Tz5RacingCPData",
                          Arvenne::GameServices::BaseCPData)
QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5RacingControlPoint, "Tz5RacingControlPoint",
                          Arvenne::GameServices::SplineControlPoint)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5RacingControlPoint)

namespace Arvenne::Racing {

namespace {

GameServices::BaseCPData* NewRacingCPData() { return QV_NEW(Memory::OT_RacingLib) Tz5RacingCPData(); }

float BlendedValue(float value) {
  return value < 1.0f ? Tz5RacingCPData::c_fDefaultRespawnDistance : value;
}

}  // namespace

void Tz5RacingCPData::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakeOffsetMember("Respawn Distance", &Tz5RacingCPData::m_fRespawnDistance));
}

void Tz5RacingCPData::Interpolate(GameServices::BaseCPData& out, const GameServices::BaseCPData& a,
                                  const GameServices::BaseCPData& b, float t) const {
  const float va = BlendedValue(static_cast<const Tz5RacingCPData&>(a).m_fRespawnDistance);
  const float vb = BlendedValue(static_cast<const Tz5RacingCPData&>(b).m_fRespawnDistance);
  static_cast<Tz5RacingCPData&>(out).m_fRespawnDistance = (vb - va) * t + va;
}

void Tz5RacingControlPoint::DeclareMyMembers(Core::MemberMap& map) {
  map.Add(Core::MakePropertyMember("Respawn Distance", &Tz5RacingControlPoint::GetRespawnDistance,
                                   &Tz5RacingControlPoint::SetRespawnDistance));
}

Tz5RacingControlPoint::Tz5RacingControlPoint(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : GameServices::SplineControlPoint(owner, desc) {}

Tz5RacingControlPoint::~Tz5RacingControlPoint() = default;

int Tz5RacingControlPoint::RegisterSubTypes(bool registering) {
  Core::ClassRegistry* registry = Core::ClassRegistry::GetInstance();
  if (registry == nullptr) return 0x10000;
  const TYPE_INFO* record = Core::TypeInfoTraits<Tz5RacingCPData>::GetTypeInfo();
  const int result = registering ? registry->Register(record) : registry->Unregister(record);
  if (result != 0 && result != Core::ClassRegistry::c_iResultAlreadyRegistered) return result;
  GameServices::BaseCPData::SetDataCreator(record, &NewRacingCPData);
  return 0;
}

}  // namespace Arvenne::Racing
