#include "racing/ai/ai_node_track_marker.h"

#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::GameServices::Tz5AINodeTrackMarker, "Tz5AINodeTrackMarker",
                          Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::GameServices::Tz5AINodeTrackMarker)

namespace Arvenne::GameServices {

void Tz5AINodeTrackMarker::DeclareMyMembers(Core::MemberMap& map) {
  using M = Tz5AINodeTrackMarker;
  map.Add(Core::MakeOffsetMember("Symmetric Max Lateral Offset", &M::m_bSymmetricMaxLateralOffset));
  map.Add(Core::MakeOffsetMember("Interpolate Max Lateral Offset", &M::m_bInterpolateMaxLateralOffset));
  map.Add(Core::MakeOffsetMember("Max Lateral Offset", &M::m_fMaxLateralOffset));
  map.Add(Core::MakeOffsetMember("Max Lateral Offset Left", &M::m_fMaxLateralOffsetLeft));
  map.Add(Core::MakeOffsetMember("Max Lateral Offset Right", &M::m_fMaxLateralOffsetRight));
  map.Add(Core::MakeOffsetMember("AI Can Overtake", &M::m_bAICanOvertake));
  map.Add(Core::MakeOffsetMember("AI use Wall avoidance", &M::m_bAIUseWallAvoidance));
  map.Add(Core::MakeOffsetMember("Ratio CurveSensitivity", &M::m_fRatioCurveSensitivity));
  map.Add(Core::MakeOffsetMember("Ratio Target Distance", &M::m_fRatioTargetDistance));
  map.Add(Core::MakeOffsetMember("Max Ratio Offset", &M::m_fMaxRatioOffset));
  map.Add(Core::MakeOffsetMember("Probability To Use OffsetRatio", &M::m_fProbabilityToUseOffsetRatio));
  // The name begins with a space, as the levels store it.
  map.Add(Core::MakeOffsetMember(" Remove all restrictions", &M::m_bRemoveAllRestrictions));
}

Tz5AINodeTrackMarker::Tz5AINodeTrackMarker(Actor& owner, CreationDesc& desc) : Component(owner, desc) {}

Tz5AINodeTrackMarker::~Tz5AINodeTrackMarker() = default;

}  // namespace Arvenne::GameServices
