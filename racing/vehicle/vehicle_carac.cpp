#include "racing/vehicle/vehicle_carac.h"

#include <cmath>

#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5VehicleCarac, "Tz5VehicleCarac", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5VehicleCarac)

namespace Arvenne::Racing {

namespace {
constexpr float c_fKmhPerMs = 3.6f;
}  // namespace

void Tz5VehicleCarac::DeclareMyMembers(Core::MemberMap& map) {
  using C = Tz5VehicleCarac;
  map.Add(Core::MakePropertyMember("Braking time from top speed", &C::GetBrakingTime, &C::SetBrakingTime));
  map.Add(Core::MakePropertyMember("Deceleration time from top speed", &C::GetDecelerationTime,
                                   &C::SetDecelerationTime));
  map.Add(Core::MakePropertyMember("TimeToMaxSteering", &C::GetTimeToMaxSteering, &C::SetTimeToMaxSteering));
  map.Add(Core::MakePropertyMember("TimeToResetSteering", &C::GetTimeToResetSteering, &C::SetTimeToResetSteering));
  map.Add(Core::MakePropertyMember("SpeedRef", &C::GetSpeedRefs, &C::SetSpeedRefs));
  map.Add(Core::MakePropertyMember("TurningRadius", &C::GetTurningRadii, &C::SetTurningRadii));
}

Tz5VehicleCarac::Tz5VehicleCarac(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {}

Tz5VehicleCarac::~Tz5VehicleCarac() = default;

float Tz5VehicleCarac::GetTopSpeed() const {
  return m_aSpeedRefs.empty() ? 0.0f : m_aSpeedRefs[m_aSpeedRefs.size() - 1] / c_fKmhPerMs;
}

float Tz5VehicleCarac::DecelerationFrom(float topSpeed, float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) return 0.0f;
  return topSpeed / seconds;
}

void Tz5VehicleCarac::SetBrakingTime(float seconds) {
  if (!(seconds > 0.0f) || !std::isfinite(seconds)) {
    m_fBrakingDeceleration = 0.0f;
  } else if (m_fBrakingTime > 0.0f && std::isfinite(m_fBrakingTime)) {
    m_fBrakingDeceleration = m_fBrakingTime * m_fBrakingDeceleration / seconds;
  } else {
    m_fBrakingDeceleration = DecelerationFrom(GetTopSpeed(), seconds);
  }
  m_fBrakingTime = seconds;
}

int Tz5VehicleCarac::Start(Game::GameContext& context) {
  if (const int result = Component::Start(context); result != 0) return result;
  const float top = GetTopSpeed();
  m_fBrakingDeceleration = DecelerationFrom(top, m_fBrakingTime);
  m_fDeceleration = DecelerationFrom(top, m_fDecelerationTime);
  return 0;
}

Tz5VehicleCarac::Evaluation Tz5VehicleCarac::EvaluateAtSpeed(float speed) const {
  Evaluation out;
  const float x = speed > 0.0f ? speed : 0.0f;
  out.m_fSpeed = x;
  out.m_fTimeToMaxSteering = m_fTimeToMaxSteering;
  out.m_fBrakingDeceleration = m_fBrakingDeceleration;
  out.m_fDeceleration = m_fDeceleration;
  out.m_fTimeToResetSteering = m_fTimeToResetSteering;

  // Only the pairs both tables hold count.
  const int count = m_aSpeedRefs.size() < m_aTurningRadii.size() ? m_aSpeedRefs.size() : m_aTurningRadii.size();
  if (count == 0) return out;
  int below = 0;
  while (below < count && x >= m_aSpeedRefs[below] / c_fKmhPerMs) ++below;
  if (count == 1 || below >= count) {
    out.m_fTurningRadius = m_aTurningRadii[count - 1];
    return out;
  }
  const int first = below <= 1 ? 0 : below - 1;
  const float v0 = m_aSpeedRefs[first] / c_fKmhPerMs;
  const float v1 = m_aSpeedRefs[first + 1] / c_fKmhPerMs;
  const float r0 = m_aTurningRadii[first];
  const float r1 = m_aTurningRadii[first + 1];
  // Equal reference speeds make no interval: the lower radius holds.
  out.m_fTurningRadius = v1 != v0 ? r0 + (r1 - r0) * (x - v0) / (v1 - v0) : r0;
  return out;
}

}  // namespace Arvenne::Racing
