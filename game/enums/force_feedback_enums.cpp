#include "game/enums/force_feedback_enums.h"

#include "game/enums/enum_rows.h"

using HylEnumRows::Counted;
using HylEnumRows::CountedWithData;

QV_DEFINE_NAME_TABLE(HylFFBSoftwareParameter, Counted({"SATSmoothFactor",
                                                       "SATNoiseDeadzone",
                                                       "SelfCenterGasFactor",
                                                       "SelfCenterBrakeFactor",
                                                       "SelfCenterLateralSlipFactor",
                                                       "SelfCenterStandstillForce",
                                                       "SelfCenterFade",
                                                       "TireLoadFactor",
                                                       "GroundSurfaceThreshold",
                                                       "GroundSurfaceIntensity",
                                                       "GroundSurfaceHighIntensity",
                                                       "TireSlipVibrationThreshold",
                                                       "TireSlipFrontTiresFactor",
                                                       "TireSlipRearTiresFactor",
                                                       "TireSlipDriveTiresFactor",
                                                       "TireSlipNonDriveTiresFactor",
                                                       "CollisionFlatTire",
                                                       "CollisionImpactVibrationMax",
                                                       "CollisionMaxImpactForce",
                                                       "CollisionMaxImpactMass",
                                                       "CollisionSlideVibrationMax",
                                                       "FadeOutDuration",
                                                       "FadeInDuration",
                                                       "EngineGearChangeVibration",
                                                       "EngineOverRevVibration",
                                                       "EngineRPMvibrationMaxStartRace",
                                                       "EngineRPMvibrationMaxInRace",
                                                       "EngineIdleDamageThreshold",
                                                       "EngineIdleDamageFactor",
                                                       "EngineSteeringDamageFactor",
                                                       "EngineTyreDamageFactor",
                                                       "CenterForceDuration",
                                                       "FrictionMin",
                                                       "FrictionMax",
                                                       "FrictionDefaultPower",
                                                       "RoadSmoothFactor",
                                                       "RoadSuspensionFactor"}))
QV_DEFINE_NAME_TABLE(HylFFBStrength, Counted({"OverallForce", "SATForce", "TireLoadForce", "SelfCenterForce",
                                              "CenterForce", "OverallVibration", "TireSlipVibration",
                                              "SuspensionVibration", "GroundSurfaceVibration", "EngineVibration",
                                              "CollisionVibration", "ThrottlePedalVibration", "BrakePedalVibration"}))
QV_DEFINE_NAME_TABLE(HylFFBHardwareParameter,
                     Counted({"ConstantForce", "SpringForce", "Damper", "VibrationLowFreq", "VibrationHighFreq",
                              "VibrationBrakePedal", "VibrationThrottlePedal"}))
QV_DEFINE_NAME_TABLE(
    HylVibrationMotor,
    CountedWithData({{"LowFrequency", 1}, {"HighFrequency", 2}, {"LeftTrigger", 3}, {"RightTrigger", 4}}))
QV_DEFINE_NAME_TABLE(HylVibrationEvent, Counted({"Drift", "Suspension", "Brake", "Acceleration", "Engine", "GearUp",
                                                 "GearDown", "Offroad", "Collision"}))
QV_DEFINE_NAME_TABLE(HylFFBTestItem, Counted({"eTestVibration", "eTestForces", "eWheelMaxAngle"}))
QV_DEFINE_NAME_TABLE(HylFFBForceItem,
                     Counted({"eOverallForces", "eSAT", "eTireLoad", "eRestoringTorque", "eCenterForce"}))
QV_DEFINE_NAME_TABLE(HylFFBVibrationItem, Counted({"eOverallVibration", "eTireSlips", "eSuspension", "eGroundSurface",
                                                   "eEngine", "eCollision", "eThrottlePedal", "eBrakePedal"}))
QV_DEFINE_NAME_TABLE(HylControlsSection, Counted({"eBindings", "eSettings"}))
