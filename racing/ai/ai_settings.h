// Tz5AISettings - every tuning value of an AI driver, as a data-only
// component. The AI manager's actor carries one, shared by the drivers of
// cars that have none of their own; a car's actor may carry its own. Drivers
// read the fields directly every step, and the driving-settings file
// overwrites a few of them per car and stage through the properties.
//
// Triples named PID feed Tz5Pid controllers; "PID Integral duration" is the
// integral window of every driver controller. Properties flagged 0x200 are
// the tuning values saved with the driving settings.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/gameservices/component.h"

namespace Arvenne::Racing {

// The member flag of the tuning properties.
constexpr uint32_t c_uiAISettingsSavedFlag = 0x200;

class Tz5AISettings : public GameServices::Component {
  QV_MEMBER_REGISTRY(Tz5AISettings);

 public:
  static constexpr int16_t c_iPriority = 3;

  Tz5AISettings(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~Tz5AISettings() override;

  // The engine-brake deceleration at a speed, from the curve of
  // "BrakeEngineSpeedRef" (ascending speeds) and "BrakeEngineDecel": the
  // first value below the first speed, the last at or above the last one,
  // linear in between. -1 when either list is empty (the caller has its own
  // fallback); lists of different lengths count only their common points.
  float GetEngineBrakeDecel(float speed) const;

  float m_fJammedSpeed = 3.0f;
  float m_fCollisionCheck = 0.5f;
  float m_fBigJamSpeed = 10.0f;
  float m_fBigJamCheck = 3.0f;
  float m_fAntiJammedStart = 0.5f;
  float m_fAntiBigJamStart = 15.0f;
  float m_fAntiBigJamSlidingStart = 4.0f;
  float m_fAntiReverseStart = 0.5f;
  float m_fAntiReverseDuration = 1.5f;
  float m_fAntiReverseReload = 2.2f;
  float m_fAntiJammedDuration = 1.5f;
  float m_fAntiBigJamDuration = 3.0f;
  float m_fAntiJammedReload = 2.2f;
  float m_fAntiBigJamReload = 0.0f;
  float m_fStartModeDelay = 1.0f;
  float m_fStartReverseModeAngle = 85.0f;
  float m_fStopReverseModeAngle = 75.0f;
  bool m_bDisplayDebugInfos = false;
  float m_fForecastTime = 0.55f;
  float m_fForecastTimeMin = 0.1f;
  float m_fForecastTimeMax = 1.0f;
  bool m_bUseSpeedForecastTime = true;
  bool m_bForecastFarthest = true;
  float m_fMinForecastDist = 15.0f;
  float m_fMaxForecastDist = 100.0f;
  float m_fSteeringP = 1.0f;
  float m_fSteeringI = 0.5f;
  float m_fSteeringD = 0.5f;
  float m_fPidIntegralDuration = 0.3f;
  float m_fAccelP = 1.0f;
  float m_fAccelI = 0.5f;
  float m_fAccelD = 0.5f;
  float m_fBrakeP = 1.0f;
  float m_fBrakeI = 0.5f;
  float m_fBrakeD = 0.5f;
  float m_fSpeedLimiterP = 4.0f;
  float m_fSpeedLimiterI = 10.0f;
  float m_fSpeedLimiterD = 0.0f;
  float m_fPredictBorderSteerP = 4.0f;
  float m_fPredictBorderSteerI = 0.5f;
  float m_fPredictBorderSteerD = 0.025f;
  float m_fPredictBorderBrakeP = 1.5f;
  float m_fPredictBorderBrakeI = 0.4f;
  float m_fPredictBorderBrakeD = 0.02f;
  float m_fPredictBorderForecastTime = 0.4f;
  float m_fPredictBorderMinimalSpeed = 45.0f;
  float m_fPredictBorderSpeedFactorMax = 2.5f;
  float m_fPredictBorderSpeedFactorMin = 0.25f;
  float m_fPredictBorderTargetOffsetLimitForBrakeAdjust = 12.0f;
  float m_fPredictBorderSteerLimitForBrakeAdjust = 0.95f;
  float m_fPredictBorderLateralPredictionOffset = 1.6f;
  float m_fPredictBorderLateralPredictionCoeff = 0.33f;
  bool m_bPredictBorderUseBrakeForLateral = false;
  int32_t m_iPredictBorderStart = 1;
  int32_t m_iPredictBorderEnd = 4;
  float m_fPredictColP = 1.0f;
  float m_fPredictColI = 0.5f;
  float m_fPredictColD = 0.5f;
  float m_fPredictStaticColSteerP = 2.75f;
  float m_fPredictStaticColSteerI = 1.5f;
  float m_fPredictStaticColSteerD = 0.5f;
  float m_fPredictStaticColBrakeP = 1.2f;
  float m_fPredictStaticColBrakeI = 0.75f;
  float m_fPredictStaticColBrakeD = 0.25f;
  float m_fPredictWallAvoidanceSteerP = 1.0f;
  float m_fPredictWallAvoidanceSteerI = 0.5f;
  float m_fPredictWallAvoidanceSteerD = 0.5f;
  float m_fPredictWallAvoidanceBrakeP = 1.0f;
  float m_fPredictWallAvoidanceBrakeI = 0.5f;
  float m_fPredictWallAvoidanceBrakeD = 0.5f;
  float m_fStopDistSteerP = 1.0f;
  float m_fStopDistSteerI = 0.5f;
  float m_fStopDistSteerD = 0.5f;
  float m_fStopDistSpeedP = 1.0f;
  float m_fStopDistSpeedI = 0.5f;
  float m_fStopDistSpeedD = 0.5f;
  bool m_bDisplayPath = false;
  bool m_bDisplayPidGraph = false;
  bool m_bDisplaySpeedControlGraph = false;
  bool m_bForceAMode = false;
  int32_t m_iForcedMode = 0;
  int32_t m_iRailModeDistance = 0;
  float m_fSpeedControlMinError = 1.0f;
  float m_fSpeedControlMaxError = 20.0f;
  float m_fSpeedControlMaxReduction = 0.2f;
  float m_fSpeedControlMinSpeed = 20.0f;
  bool m_bUseHigherTurnAnticipation = true;
  float m_fAddDistTurnAnticip = 15.0f;
  bool m_bDisplayTighTurnDeceleration = false;
  float m_fFactorSensitivityTurnCare = 0.5f;
  float m_fWeightPenetration = 2.0f;
  bool m_bForceNoBoostAtAll = false;
  Array<float> m_afBrakeEngineSpeedRef;
  Array<float> m_afBrakeEngineDecel;
  float m_fStabilizationSteeringP = 0.0f;
  float m_fStabilizationSteeringI = 0.0f;
  float m_fStabilizationSteeringD = 0.0f;
  float m_fStabilizationAccelP = 0.0f;
  float m_fStabilizationAccelI = 0.0f;
  float m_fStabilizationAccelD = 0.0f;
  float m_fStabilizationBrakeP = 0.0f;
  float m_fStabilizationBrakeI = 0.0f;
  float m_fStabilizationBrakeD = 0.0f;
};

}  // namespace Arvenne::Racing

QV_DECLARE_TYPE_INFO(Arvenne::Racing::Tz5AISettings)
