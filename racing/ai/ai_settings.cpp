#include "racing/ai/ai_settings.h"

#include "engine/reflection/member_makers.h"
#include "racing/registration/racing_components.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::Tz5AISettings, "Tz5AISettings", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::Tz5AISettings)

namespace Arvenne::Racing {

void Tz5AISettings::DeclareMyMembers(Core::MemberMap& map) {
  using S = Tz5AISettings;
  map.Add(Core::MakeOffsetMember("Jammed speed", &S::m_fJammedSpeed));
  map.Add(Core::MakeOffsetMember("Collision check", &S::m_fCollisionCheck));
  map.Add(Core::MakeOffsetMember("Big Jam speed", &S::m_fBigJamSpeed));
  map.Add(Core::MakeOffsetMember("Big Jam check", &S::m_fBigJamCheck));
  map.Add(Core::MakeOffsetMember("Anti jammed start", &S::m_fAntiJammedStart));
  map.Add(Core::MakeOffsetMember("Anti big jam start", &S::m_fAntiBigJamStart));
  map.Add(Core::MakeOffsetMember("Anti big jam sliding start", &S::m_fAntiBigJamSlidingStart));
  map.Add(Core::MakeOffsetMember("Anti reverse start", &S::m_fAntiReverseStart));
  map.Add(Core::MakeOffsetMember("Anti reverse duration", &S::m_fAntiReverseDuration));
  map.Add(Core::MakeOffsetMember("Anti reverse reload", &S::m_fAntiReverseReload));
  map.Add(Core::MakeOffsetMember("Anti jammed duration", &S::m_fAntiJammedDuration));
  map.Add(Core::MakeOffsetMember("Anti big jam duration", &S::m_fAntiBigJamDuration));
  map.Add(Core::MakeOffsetMember("Anti jammed reload", &S::m_fAntiJammedReload));
  map.Add(Core::MakeOffsetMember("Anti big jam reload", &S::m_fAntiBigJamReload));
  map.Add(Core::MakeOffsetMember("Start mode delay", &S::m_fStartModeDelay));
  map.Add(Core::MakeOffsetMember("Start reverse mode angle", &S::m_fStartReverseModeAngle));
  map.Add(Core::MakeOffsetMember("Stop reverse mode angle", &S::m_fStopReverseModeAngle));
  map.Add(Core::MakeOffsetMember("Display debug infos", &S::m_bDisplayDebugInfos, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Forecast time", &S::m_fForecastTime, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Forecast time min", &S::m_fForecastTimeMin, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Forecast time max", &S::m_fForecastTimeMax, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Use speed forecast time", &S::m_bUseSpeedForecastTime, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Forecast farthest", &S::m_bForecastFarthest, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Min forecast dist", &S::m_fMinForecastDist, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Max forecast dist", &S::m_fMaxForecastDist, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Steering PID Proportionnal", &S::m_fSteeringP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Steering PID Integral", &S::m_fSteeringI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Steering PID Derivate", &S::m_fSteeringD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PID Integral duration", &S::m_fPidIntegralDuration, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Accel PID Proportionnal", &S::m_fAccelP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Accel PID Integral", &S::m_fAccelI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Accel PID Derivate", &S::m_fAccelD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Brake PID Proportionnal", &S::m_fBrakeP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Brake PID Integral", &S::m_fBrakeI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Brake PID Derivate", &S::m_fBrakeD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Speed Limiter PID Proportionnal", &S::m_fSpeedLimiterP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Speed Limiter PID Integral", &S::m_fSpeedLimiterI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Speed Limiter PID Derivate", &S::m_fSpeedLimiterD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Steer PID Proportionnal", &S::m_fPredictBorderSteerP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Steer PID Integral", &S::m_fPredictBorderSteerI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Steer PID Derivate", &S::m_fPredictBorderSteerD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Brake PID Proportionnal", &S::m_fPredictBorderBrakeP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Brake PID Integral", &S::m_fPredictBorderBrakeI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Brake PID Derivate", &S::m_fPredictBorderBrakeD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Forecast Time", &S::m_fPredictBorderForecastTime, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Minimal Speed", &S::m_fPredictBorderMinimalSpeed, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Speed Factor Max", &S::m_fPredictBorderSpeedFactorMax, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Speed Factor Min", &S::m_fPredictBorderSpeedFactorMin, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder TargetOffset Limit For Brake Adjust", &S::m_fPredictBorderTargetOffsetLimitForBrakeAdjust, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Steer Limit For Brake Adjust", &S::m_fPredictBorderSteerLimitForBrakeAdjust, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Lateral Prediction Offset", &S::m_fPredictBorderLateralPredictionOffset, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Lateral Prediction Coeff", &S::m_fPredictBorderLateralPredictionCoeff, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Use Brake For Lateral", &S::m_bPredictBorderUseBrakeForLateral, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder Start", &S::m_iPredictBorderStart, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictBorder End", &S::m_iPredictBorderEnd, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictCol PID Proportionnal", &S::m_fPredictColP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictCol PID Integral", &S::m_fPredictColI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictCol PID Derivate", &S::m_fPredictColD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictStaticCol PID Proportionnal Steer", &S::m_fPredictStaticColSteerP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictStaticCol PID Integral Steer", &S::m_fPredictStaticColSteerI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictStaticCol PID Derivate Steer", &S::m_fPredictStaticColSteerD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictStaticCol PID Proportionnal Brake", &S::m_fPredictStaticColBrakeP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictStaticCol PID Integral Brake", &S::m_fPredictStaticColBrakeI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictStaticCol PID Derivate Brake", &S::m_fPredictStaticColBrakeD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictWallAvoidance PID Proportionnal Steer", &S::m_fPredictWallAvoidanceSteerP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictWallAvoidance PID Integral Steer", &S::m_fPredictWallAvoidanceSteerI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictWallAvoidance PID Derivate Steer", &S::m_fPredictWallAvoidanceSteerD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictWallAvoidance PID Proportionnal Brake", &S::m_fPredictWallAvoidanceBrakeP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictWallAvoidance PID Integral Brake", &S::m_fPredictWallAvoidanceBrakeI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("PredictWallAvoidance PID Derivate Brake", &S::m_fPredictWallAvoidanceBrakeD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("StopDist Steer PID Proportionnal", &S::m_fStopDistSteerP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("StopDist Steer PID Integral", &S::m_fStopDistSteerI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("StopDist Steer PID Derivate", &S::m_fStopDistSteerD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("StopDist Speed PID Proportionnal", &S::m_fStopDistSpeedP, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("StopDist Speed PID Integral", &S::m_fStopDistSpeedI, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("StopDist Speed PID Derivate", &S::m_fStopDistSpeedD, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Display path", &S::m_bDisplayPath, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Display PID graph", &S::m_bDisplayPidGraph, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Display speed control graph", &S::m_bDisplaySpeedControlGraph, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Force a mode", &S::m_bForceAMode));
  map.Add(Core::MakeOffsetMember("Forced mode", &S::m_iForcedMode));
  map.Add(Core::MakeOffsetMember("Rail mode distance", &S::m_iRailModeDistance));
  map.Add(Core::MakeOffsetMember("Speed control min error", &S::m_fSpeedControlMinError));
  map.Add(Core::MakeOffsetMember("Speed control max error", &S::m_fSpeedControlMaxError));
  map.Add(Core::MakeOffsetMember("Speed control max reduction", &S::m_fSpeedControlMaxReduction));
  map.Add(Core::MakeOffsetMember("Speed control min speed", &S::m_fSpeedControlMinSpeed));
  map.Add(Core::MakeOffsetMember("UseHigherTurnAnticipation", &S::m_bUseHigherTurnAnticipation));
  map.Add(Core::MakeOffsetMember("AddDistTurnAnticip", &S::m_fAddDistTurnAnticip));
  map.Add(Core::MakeOffsetMember("DisplayTighTurnDeceleration", &S::m_bDisplayTighTurnDeceleration));
  map.Add(Core::MakeOffsetMember("FactorSensitivityTurnCare", &S::m_fFactorSensitivityTurnCare, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("WeightPenetration", &S::m_fWeightPenetration));
  map.Add(Core::MakeOffsetMember("ForceNoBoostAtAll", &S::m_bForceNoBoostAtAll));
  map.Add(Core::MakeOffsetMember("BrakeEngineSpeedRef", &S::m_afBrakeEngineSpeedRef, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("BrakeEngineDecel", &S::m_afBrakeEngineDecel, c_uiAISettingsSavedFlag));
  map.Add(Core::MakeOffsetMember("Stabilization Steering P", &S::m_fStabilizationSteeringP));
  map.Add(Core::MakeOffsetMember("Stabilization Steering I", &S::m_fStabilizationSteeringI));
  map.Add(Core::MakeOffsetMember("Stabilization Steering D", &S::m_fStabilizationSteeringD));
  map.Add(Core::MakeOffsetMember("Stabilization Accel P", &S::m_fStabilizationAccelP));
  map.Add(Core::MakeOffsetMember("Stabilization Accel I", &S::m_fStabilizationAccelI));
  map.Add(Core::MakeOffsetMember("Stabilization Accel D", &S::m_fStabilizationAccelD));
  map.Add(Core::MakeOffsetMember("Stabilization Brake P", &S::m_fStabilizationBrakeP));
  map.Add(Core::MakeOffsetMember("Stabilization Brake I", &S::m_fStabilizationBrakeI));
  map.Add(Core::MakeOffsetMember("Stabilization Brake D", &S::m_fStabilizationBrakeD));
}

Tz5AISettings::Tz5AISettings(GameServices::Actor& owner, GameServices::CreationDesc& desc)
    : Component(owner, desc) {
  m_iPriority = c_iPriority;
}

Tz5AISettings::~Tz5AISettings() = default;

float Tz5AISettings::GetEngineBrakeDecel(float speed) const {
  const int count = m_afBrakeEngineSpeedRef.size() < m_afBrakeEngineDecel.size() ? m_afBrakeEngineSpeedRef.size()
                                                                                  : m_afBrakeEngineDecel.size();
  if (count <= 0) return -1.0f;
  const Array<float>& x = m_afBrakeEngineSpeedRef;
  const Array<float>& y = m_afBrakeEngineDecel;
  if (speed < x[0]) return y[0];
  if (speed >= x[count - 1]) return y[count - 1];
  int i = 1;
  while (i < count - 1 && !(speed < x[i])) ++i;
  const float span = x[i] - x[i - 1];
  const float t = span > 0.0f ? (speed - x[i - 1]) / span : 1.0f;
  float value = y[i - 1] + (y[i] - y[i - 1]) * t;
  const float low = y[i - 1] < y[i] ? y[i - 1] : y[i];
  const float high = y[i - 1] < y[i] ? y[i] : y[i - 1];
  if (!(value >= low)) value = low;
  if (value > high) value = high;
  return value;
}

}  // namespace Arvenne::Racing
