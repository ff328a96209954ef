// Tz5AINodeTrackMarker - local restrictions for the AI driver, placed on a
// control point of a track path: how far the driver may leave the path
// sideways, whether it may overtake or avoid walls there, and how strongly it
// may use an offset ratio. Data only: the code walking the control points
// reads it. Lateral offsets of -1 mean no limit.
#pragma once

#include "engine/gameservices/component.h"

namespace Arvenne::GameServices {

class Tz5AINodeTrackMarker : public Component {
  QV_MEMBER_REGISTRY(Tz5AINodeTrackMarker);

 public:
  // The value of a lateral offset that sets no limit.
  static constexpr float c_fNoLimit = -1.0f;

  Tz5AINodeTrackMarker(Actor& owner, CreationDesc& desc);
  ~Tz5AINodeTrackMarker() override;

  bool m_bSymmetricMaxLateralOffset = true;
  bool m_bInterpolateMaxLateralOffset = false;
  float m_fMaxLateralOffset = c_fNoLimit;
  float m_fMaxLateralOffsetLeft = c_fNoLimit;
  float m_fMaxLateralOffsetRight = c_fNoLimit;
  bool m_bAICanOvertake = true;
  bool m_bAIUseWallAvoidance = true;
  float m_fRatioCurveSensitivity = 1.0f;
  float m_fRatioTargetDistance = 1.0f;
  float m_fMaxRatioOffset = 0.25f;
  float m_fProbabilityToUseOffsetRatio = 0.5f;
  bool m_bRemoveAllRestrictions = false;
};

}  // namespace Arvenne::GameServices

QV_DECLARE_TYPE_INFO(Arvenne::GameServices::Tz5AINodeTrackMarker)
