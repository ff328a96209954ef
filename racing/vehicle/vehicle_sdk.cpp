#include "racing/vehicle/vehicle_sdk.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/value_tracker.h"
#include "engine/gameservices/actor.h"
#include "engine/gameservices/physics/rigid_body.h"
#include "engine/reflection/member_makers.h"
#include "racing/controls/driving_aids.h"
#include "racing/controls/input_filter.h"
#include "racing/registration/racing_components.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/tuning_members.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_drive_binding.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_friction.h"

QV_DEFINE_MEMBER_REGISTRY(Arvenne::Racing::TZ5VehicleSDK, "TZ5VehicleSDK", Arvenne::GameServices::Component)
QV_RACING_COMPONENT(Arvenne::Racing::TZ5VehicleSDK)

namespace Arvenne::Racing {

namespace {

using S = TZ5VehicleSDK;
using Core::MakePropertyMember;
using Core::MakeCallbackMember;

template <class T>
Core::MemberTraitsInterface* Tuning(const char* name, T* (*locate)(S&), TuningClamp clamp, int followUp,
                                    uint32_t flags = c_uiTuningMemberFlag) {
  return MakeTuningMember<S, T>(name, locate, clamp, followUp, flags);
}

Core::MemberTraitsInterface* Word(const char* name, uint32_t* (*locate)(S&), int followUp) {
  return MakeTuningWordMember<S>(name, locate, followUp);
}

constexpr TuningClamp c_oAsIs = TuningClamp::AsIs();
constexpr TuningClamp c_oPositive = TuningClamp::AtLeast(0.0f);
constexpr TuningClamp c_oUnit = TuningClamp::Range(0.0f, 1.0f);

const char* const c_apWheelNames[4] = {"front_left_wheel", "front_right_wheel", "rear_left_wheel",
                                       "rear_right_wheel"};

// Five points of a shift curve as a point list.
template <class Table>
Array<Math::Vector2> CurvePoints(const Table& table) {
  Array<Math::Vector2> points;
  for (uint32_t i = 0; i < table.getNbDataPairs(); ++i) points.push_back(Math::Vector2(table.getX(i), table.getY(i)));
  return points;
}

float ClampUnit(float v) {
  float out;
  c_oUnit.Apply(v, out);
  return out;
}

// "Engine torque curve P<n>": point n - 1 of the curve.
class TorquePointTraits final : public Core::TypedMemberTraits<Math::Vector2> {
 public:
  TorquePointTraits(StringId name, uint32_t flags, int index)
      : Core::TypedMemberTraits<Math::Vector2>(name, flags), m_iIndex(index) {}
  void* GetValuePtr(Core::MemberRegistry*) const override { return nullptr; }

 protected:
  Math::Vector2 Load(const Core::MemberRegistry* object) const override {
    return static_cast<const S*>(object)->GetTorquePoint(m_iIndex);
  }
  void Store(Core::MemberRegistry* object, const Math::Vector2& value) override {
    static_cast<S*>(object)->SetTorquePoint(m_iIndex, value);
  }

 private:
  int m_iIndex;
};

}  // namespace

void TZ5VehicleSDK::DeclareMyMembers(Core::MemberMap& map) {
  const uint32_t tuning = c_uiTuningMemberFlag;
  // Identity and references.
  map.Add(Tuning<String>("Physic settings path", [](S& s) { return &s.m_sPhysicSettingsPath; }, c_oAsIs, E_NONE));
  map.Add(Tuning<String>("AI Driving Setting Ref", [](S& s) { return &s.m_sAIDrivingSetting; }, c_oAsIs, E_NONE));
  map.Add(MakePropertyMember("Vehicle class", &S::GetVehicleClassProperty, &S::SetVehicleClassProperty, tuning));
  // Gearbox and automatic gearbox.
  map.Add(Tuning<float>("Gearbox switch time", [](S& s) { return &s.m_oGears.m_fUpSwitchTime; }, c_oAsIs, E_GEARBOX));
  map.Add(Tuning<float>("Gearbox down switch time", [](S& s) { return &s.m_oGears.m_fDownSwitchTime; }, c_oAsIs,
                        E_GEARBOX));
  map.Add(Tuning<float>("Manual Gearbox clutched penalty time", [](S& s) { return &s.m_fClutchedPenaltyTime; },
                        c_oPositive, E_NONE));
  map.Add(Tuning<float>("Auto Gearbox Latency Time", [](S& s) { return &s.m_oAutoBox.m_afDownRatios[0]; }, c_oPositive,
                        E_REBUILD));
  map.Add(Tuning<bool>("Auto box Allow Multiple ShiftDown", [](S& s) { return &s.m_bAllowMultipleShiftDown; }, c_oAsIs,
                       E_AUTOBOX));
  map.Add(Tuning<float>("Semi AutoBox Gear Forced Latency", [](S& s) { return &s.m_fSemiAutoLatency; }, c_oAsIs,
                        E_NONE));
  map.Add(Tuning<float>("Gearbox final ratio", [](S& s) { return &s.m_oGears.m_fFinalRatio; }, c_oAsIs, E_GEARBOX));
  map.Add(MakePropertyMember("Gearbox reverse ratio", &S::GetReverseRatio, &S::SetReverseRatio, tuning));
  map.Add(MakePropertyMember("Gearbox ratios", &S::GetGearRatiosProperty, &S::SetGearRatios, tuning));
  map.Add(MakePropertyMember("Gearbox ratios ", &S::GetGearRatiosCurve, &S::SetGearRatiosCurve, tuning));
  map.Add(Tuning<float>("Gearbox gear change time ratio", [](S& s) { return &s.m_oGears.m_fEngageRatio; }, c_oAsIs,
                        E_GEARBOX));
  map.Add(MakePropertyMember("Gearbox Clutch curve", &S::GetClutchCurve, &S::SetClutchCurve, tuning));
  map.Add(MakePropertyMember("Gearbox Accel  curve", &S::GetAccelCurve, &S::SetAccelCurve, tuning));
  map.Add(MakePropertyMember("Auto Gearbox Up ratios", &S::GetAutoUpRatios, &S::SetAutoUpRatios, tuning));
  map.Add(MakePropertyMember("Auto Gearbox Down ratios", &S::GetAutoDownRatios, &S::SetAutoDownRatios, tuning));
  map.Add(MakePropertyMember("Auto Gearbox Slip Allowed Pct", &S::GetAutoSlipPct, &S::SetAutoSlipPct, tuning));
  map.Add(Tuning<float>("Auto Gearbox Min compression ratio to Allow shift",
                        [](S& s) { return &s.m_oAutoBox.m_fMinCompressionToShift; }, c_oAsIs, E_REBUILD));
  map.Add(Tuning<float>("Auto Gearbox Max slip allowed up/down Pct", [](S& s) { return &s.m_fAutoMaxSlipPct; },
                        TuningClamp::Range(0.0f, 100.0f), E_REBUILD));
  map.Add(Tuning<float>("AutoBoxAccelRPMScaleBias", [](S& s) { return &s.m_oAutoBox.m_fThrottleScaleBias; }, c_oUnit,
                        E_AUTOBOX));
  // Clutch and differential.
  map.Add(Tuning<float>("Clutch strength", [](S& s) { return &s.m_oClutch.m_fStrength; }, c_oPositive, E_CLUTCH));
  map.Add(Tuning<bool>("Allow progressive clutch", [](S& s) { return &s.m_bProgressiveClutch; }, c_oAsIs, E_NONE));
  map.Add(Tuning<bool>("Progressive clutch only on first gear", [](S& s) { return &s.m_bProgressiveClutchFirstOnly; },
                       c_oAsIs, E_NONE));
  map.Add(MakePropertyMember("Differential type", &S::GetDifferentialTypeProperty, &S::SetDifferentialTypeProperty,
                             tuning));
  map.Add(Tuning<float>("Sharpness", [](S& s) { return &s.m_oDiff.m_fSharpness; }, c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Differential FrontRearSplit", [](S& s) { return &s.m_oDiff.m_fFrontRearSplit; }, c_oUnit,
                        E_DIFFERENTIAL));
  map.Add(Tuning<float>("Differential FrontLeftRightSplit", [](S& s) { return &s.m_oDiff.m_fFrontLeftRightSplit; },
                        c_oUnit, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Differential RearLeftRightSplit", [](S& s) { return &s.m_oDiff.m_fRearLeftRightSplit; },
                        c_oUnit, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Front Max Torque Accel", [](S& s) { return &s.m_oDiff.m_front.m_fMaxTorqueAccel; },
                        c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Central Max Torque Accel", [](S& s) { return &s.m_oDiff.m_central.m_fMaxTorqueAccel; },
                        c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Rear Max Torque Accel", [](S& s) { return &s.m_oDiff.m_rear.m_fMaxTorqueAccel; },
                        c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Front Max Torque Release", [](S& s) { return &s.m_oDiff.m_front.m_fMaxTorqueRelease; },
                        c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Central Max Torque Release", [](S& s) { return &s.m_oDiff.m_central.m_fMaxTorqueRelease; },
                        c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Rear Max Torque Release", [](S& s) { return &s.m_oDiff.m_rear.m_fMaxTorqueRelease; },
                        c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Front Max Torque Brake", [](S& s) { return &s.m_oDiff.m_front.m_fMaxTorqueBrake; },
                        c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Central Max Torque Brake", [](S& s) { return &s.m_oDiff.m_central.m_fMaxTorqueBrake; },
                        c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Rear Max Torque Brake", [](S& s) { return &s.m_oDiff.m_rear.m_fMaxTorqueBrake; },
                        c_oPositive, E_DIFFERENTIAL));
  map.Add(Tuning<float>("Front slip Bias", [](S& s) { return &s.m_oDiff.m_front.m_fSlipBias; }, c_oPositive,
                        E_DIFFERENTIAL));
  map.Add(Tuning<float>("Central slip Bias", [](S& s) { return &s.m_oDiff.m_central.m_fSlipBias; }, c_oPositive,
                        E_DIFFERENTIAL));
  map.Add(Tuning<float>("Rear slip Bias", [](S& s) { return &s.m_oDiff.m_rear.m_fSlipBias; }, c_oPositive,
                        E_DIFFERENTIAL));
  // Engine, fuel and turbo.
  map.Add(Tuning<float>("Engine ignition time", [](S& s) { return &s.m_oEngine.m_fIgnitionTime; }, c_oPositive,
                        E_ENGINE));
  map.Add(Tuning<float>("Engine Moment of inertia", [](S& s) { return &s.m_oEngine.m_fMOI; }, c_oPositive, E_ENGINE));
  map.Add(Tuning<float>("Engine Peak torque", [](S& s) { return &s.m_oEngine.m_fPeakTorque; }, c_oAsIs, E_ENGINE));
  map.Add(Tuning<float>("Engine Max Omega (rad/s)", [](S& s) { return &s.m_oEngine.m_fMaxOmega; }, c_oPositive,
                        E_ENGINE));
  map.Add(Tuning<float>("Engine idling Omega(rad/s) ", [](S& s) { return &s.m_oEngine.m_fIdleOmega; }, c_oPositive,
                        E_ENGINE));
  const TuningClamp damping = TuningClamp::Range(0.001f, 3.0f);
  map.Add(Tuning<float>("EngineDampingRateFullThrottle", [](S& s) { return &s.m_oEngine.m_fDampingRateFullThrottle; },
                        damping, E_ENGINE));
  map.Add(Tuning<float>("EngineDampingRateZeroThrottleClutchEngaged ",
                        [](S& s) { return &s.m_oEngine.m_fDampingRateZeroThrottleClutchEngaged; }, damping, E_ENGINE));
  map.Add(Tuning<float>("EngineDampingRateZeroThrottleClutchDisengaged ",
                        [](S& s) { return &s.m_oEngine.m_fDampingRateZeroThrottleClutchDisengaged; }, damping,
                        E_ENGINE));
  map.Add(MakePropertyMember("Engine torque curve length", &S::GetTorqueCurveLength, &S::SetTorqueCurveLength,
                             tuning));
  static const char* const s_apPointNames[c_iMaxTorquePoints] = {
      "Engine torque curve P1",  "Engine torque curve P2",  "Engine torque curve P3",  "Engine torque curve P4",
      "Engine torque curve P5",  "Engine torque curve P6",  "Engine torque curve P7",  "Engine torque curve P8",
      "Engine torque curve P9",  "Engine torque curve P10", "Engine torque curve P11", "Engine torque curve P12",
      "Engine torque curve P13", "Engine torque curve P14", "Engine torque curve P15", "Engine torque curve P16",
      "Engine torque curve P17", "Engine torque curve P18", "Engine torque curve P19", "Engine torque curve P20"};
  for (int i = 0; i < c_iMaxTorquePoints; ++i)
    map.Add(QV_NEW(Core::c_uiMemberTraitsTag) TorquePointTraits(StringId(s_apPointNames[i]), tuning, i));
  map.Add(MakePropertyMember("Engine torque curve", &S::GetTorqueCurve, &S::SetTorqueCurve, tuning));
  map.Add(Tuning<bool>("FuelConsumptionEnabled", [](S& s) { return &s.m_bFuelConsumption; }, c_oAsIs, E_NONE));
  map.Add(Tuning<bool>("Allow fuel consumption", [](S& s) { return &s.m_bFuelConsumption; }, c_oAsIs, E_NONE));
  map.Add(Tuning<float>("FuelTankCapacityInKG", [](S& s) { return &s.m_fFuelTank; }, c_oAsIs, E_FUEL_TANK));
  map.Add(Tuning<float>("EngineEfficiency", [](S& s) { return &s.m_fEngineEfficiency; }, c_oAsIs, E_NONE));
  map.Add(Tuning<float>("Turbo Max RPM", [](S& s) { return &s.m_oTurbo.m_fMaxTurboSpeed; }, c_oPositive, E_TURBO));
  map.Add(Tuning<float>("Turbo Inertia", [](S& s) { return &s.m_oTurbo.m_fTurboInertia; }, c_oPositive, E_TURBO));
  map.Add(Tuning<float>("Turbo Load Damping", [](S& s) { return &s.m_oTurbo.m_fLoadDamping; }, c_oPositive, E_TURBO));
  map.Add(Tuning<float>("Turbo UnLoad Damping", [](S& s) { return &s.m_oTurbo.m_fUnloadDamping; }, c_oPositive,
                        E_TURBO));
  map.Add(Tuning<float>("Turbo max Pressure", [](S& s) { return &s.m_oTurbo.m_fMaxPressure; }, c_oPositive, E_TURBO));
  map.Add(Tuning<float>("Turbo dumpvalve open min turbo RPM", [](S& s) { return &s.m_oTurbo.m_fDumpValveOpenSpeed; },
                        c_oPositive, E_TURBO));
  map.Add(Tuning<float>("Turbo Antilag min turbo RPM", [](S& s) { return &s.m_oTurbo.m_fAntiLagSpeed; }, c_oPositive,
                        E_TURBO));
  map.Add(Word("Turbo Activated", [](S& s) { return &s.m_oTurbo.m_uiActivated; }, E_TURBO));
  // Chassis, aerodynamics, gravity and grip.
  map.Add(Tuning<Math::Vector3>("Chassis inertia tensor", [](S& s) { return &s.m_vChassisInertia; }, c_oPositive,
                                E_REBUILD));
  map.Add(Tuning<float>("Chasssis Stabilisation Strength when flying",
                        [](S& s) { return &s.m_oExtended.m_fAirborneStabilisation; }, c_oPositive, E_EXTENDED));
  map.Add(Tuning<Math::Vector3>(
      "Chasssis Stabilisation Strength by axes",
      [](S& s) { return reinterpret_cast<Math::Vector3*>(s.m_oExtended.m_afStabilisationStrength); }, c_oAsIs,
      E_EXTENDED));
  map.Add(Tuning<Math::Vector3>(
      "Chasssis Stabilisation Damping by axes",
      [](S& s) { return reinterpret_cast<Math::Vector3*>(s.m_oExtended.m_afStabilisationDamping); }, c_oAsIs,
      E_EXTENDED));
  map.Add(Word("Chassis Stabilisation Always active", [](S& s) { return &s.m_oExtended.m_uiStabilisationAlwaysActive; },
               E_EXTENDED));
  map.Add(Tuning<float>("Front Anti-Roll bar strength ", [](S& s) { return &s.m_fFrontAntiRoll; }, c_oPositive,
                        E_REBUILD));
  map.Add(Tuning<float>("Rear Anti-Roll bar strength", [](S& s) { return &s.m_fRearAntiRoll; }, c_oPositive,
                        E_REBUILD));
  map.Add(Tuning<float>("ChassisToRoadFrictionCoef", [](S& s) { return &s.m_fChassisToRoadFriction; }, c_oAsIs,
                        E_REBUILD));
  map.Add(Tuning<float>("Aero saturation speed KMH", [](S& s) { return &s.m_fAeroSaturationKmh; },
                        TuningClamp::AtLeast(1.0f), E_REBUILD));
  map.Add(MakePropertyMember("Drag Aero saturation speed KMH", &S::GetDragSaturationKmh, &S::SetDragSaturationKmh,
                             tuning));
  map.Add(Tuning<float>("Front Aero Downforce(kg) at saturation speed", [](S& s) { return &s.m_fFrontDownforceKg; },
                        c_oAsIs, E_DOWNFORCE));
  map.Add(Tuning<float>("Rear Aero Downforce(kg) at saturation speed", [](S& s) { return &s.m_fRearDownforceKg; },
                        c_oPositive, E_DOWNFORCE));
  map.Add(Tuning<float>("Aero Drag force(N) at saturation speed", [](S& s) { return &s.m_oExtended.m_fDragForce; },
                        c_oAsIs, E_EXTENDED));
  map.Add(Tuning<float>("Additional Drag Force Throttle OFF",
                        [](S& s) { return &s.m_oExtended.m_fAdditionalDragThrottleOff; }, c_oAsIs, E_EXTENDED));
  map.Add(Tuning<bool>("UseNewAero", [](S& s) { return &s.m_bUseNewAero; }, c_oAsIs, E_NONE));
  static const char* const s_apAeroNames[10] = {
      "AeroTopBottomSurface",          "AeroSideSurface", "AeroFrontWingSurface", "AeroRearWingSurface",
      "AeroFrontWingCx",               "AeroRearWingCx",  "AeroFrontWingCz",      "AeroRearWingCz",
      "AeroFrontWingRelativePosition", "AeroRearWingRelativePosition"};
  static float* (*const s_apAero[10])(S&) = {
      [](S& s) { return &s.m_oExtended.m_afAlternativeAero[0]; }, [](S& s) { return &s.m_oExtended.m_afAlternativeAero[1]; },
      [](S& s) { return &s.m_oExtended.m_afAlternativeAero[2]; }, [](S& s) { return &s.m_oExtended.m_afAlternativeAero[3]; },
      [](S& s) { return &s.m_oExtended.m_afAlternativeAero[4]; }, [](S& s) { return &s.m_oExtended.m_afAlternativeAero[5]; },
      [](S& s) { return &s.m_oExtended.m_afAlternativeAero[6]; }, [](S& s) { return &s.m_oExtended.m_afAlternativeAero[7]; },
      [](S& s) { return &s.m_oExtended.m_afAlternativeAero[8]; }, [](S& s) { return &s.m_oExtended.m_afAlternativeAero[9]; }};
  for (int i = 0; i < 10; ++i) {
    const TuningClamp clamp = i == 4 || i == 5   ? c_oUnit
                              : i == 6 || i == 7 ? TuningClamp::Range(0.0f, 3.0f)
                                                 : c_oAsIs;
    map.Add(Tuning<float>(s_apAeroNames[i], s_apAero[i], clamp, E_EXTENDED));
  }
  map.Add(Tuning<float>("Torque factor", [](S& s) { return &s.m_fTorqueFactor; }, c_oPositive, E_NONE));
  map.Add(Tuning<float>("Extra grip on brake", [](S& s) { return &s.m_fExtraGripOnBrake; },
                        TuningClamp::AtLeast(-0.99f), E_NONE));
  map.Add(Word("Use new ExtraGripOnBrake", [](S& s) { return &s.m_oExtended.m_uiBrakeAsGripOnBrake; }, E_EXTENDED));
  map.Add(Tuning<float>("Tire friction multiplier", [](S& s) { return &s.m_fTireFrictionMultiplier; }, c_oPositive,
                        E_NONE));
  map.Add(Tuning<Math::Vector3>("Tires torque ratios",
                                [](S& s) { return reinterpret_cast<Math::Vector3*>(s.m_oExtended.m_afTyreTorqueRatios); },
                                c_oAsIs, E_EXTENDED));
  map.Add(Tuning<float>("TorqueFactor Speed Bias", [](S& s) { return &s.m_fTorqueFactorSpeedBias; }, c_oPositive,
                        E_NONE));
  map.Add(Tuning<float>("TorqueFactor Speed Full", [](S& s) { return &s.m_fTorqueFactorSpeedFull; }, c_oPositive,
                        E_NONE));
  map.Add(Tuning<float>("TorqueFactor Speed Decline", [](S& s) { return &s.m_fTorqueFactorSpeedDecline; },
                        c_oPositive, E_NONE));
  map.Add(Tuning<float>("TorqueFactor Speed Off", [](S& s) { return &s.m_fTorqueFactorSpeedOff; }, c_oPositive,
                        E_NONE));
  map.Add(Tuning<float>("Vehicle gravity (m/s2)", [](S& s) { return &s.m_fGravity; }, TuningClamp::AtLeast(0.1f),
                        E_REBUILD));
  map.Add(Tuning<float>("Vehicle extra gravity (m/s2)", [](S& s) { return &s.m_fExtraGravity; },
                        TuningClamp::AtLeast(0.1f), E_REBUILD));
  map.Add(Tuning<float>("Boost power", [](S& s) { return &s.m_fBoostPower; }, c_oAsIs, E_NONE));
  map.Add(Tuning<float>("Boost max speed KMH", [](S& s) { return &s.m_fBoostMaxSpeedKmh; }, c_oAsIs, E_BOOST_SPEED));
  map.Add(Tuning<float>("Full aquaplaning speed KMH", [](S& s) { return &s.m_fAquaplaningKmh; }, c_oAsIs, E_NONE));
  map.Add(MakePropertyMember("Allow soft tires", &S::GetAllowSoftTires, &S::SetAllowSoftTires, tuning));
  map.Add(MakePropertyMember("Allow soft tires visual", &S::GetAllowSoftTiresVisual, &S::SetAllowSoftTiresVisual,
                             tuning | c_uiHiddenMemberFlag));
  // Suspension and feature switches.
  map.Add(Tuning<float>("SuspSpeedSmoothFactor", [](S& s) { return &s.m_fSuspSpeedSmooth; }, c_oUnit, E_REBUILD));
  map.Add(Tuning<float>("SuspDampingMaxForce", [](S& s) { return &s.m_fSuspDampingMaxForce; }, c_oPositive,
                        E_REBUILD));
  map.Add(Word("EnableShockAbsorberConstraint", [](S& s) { return &s.m_oExtended.m_uiSuspensionLimitByConstraint; },
               E_EXTENDED));
  map.Add(Word("EnableShockAbsorberPxConstraintPostHack",
               [](S& s) { return &s.m_oExtended.m_uiClampAngularVelocityOnLimit; }, E_EXTENDED));
  map.Add(Word("ShockAbsorberPxConstraintUseSpring", [](S& s) { return &s.m_oExtended.m_uiSuspensionLimitSpring; },
               E_EXTENDED));
  map.Add(Tuning<float>("ShockAbsorberPxConstraintSpringStiffness",
                        [](S& s) { return &s.m_oExtended.m_fSuspensionLimitStiffness; }, c_oAsIs, E_EXTENDED));
  map.Add(Tuning<float>("ShockAbsorberPxConstraintSpringDamping",
                        [](S& s) { return &s.m_oExtended.m_fSuspensionLimitDamping; }, c_oAsIs, E_EXTENDED));
  map.Add(Tuning<bool>("Allow tire heating", [](S& s) { return &s.m_bTireHeating; }, c_oAsIs, E_NONE));
  map.Add(Tuning<bool>("Allow brakes heating", [](S& s) { return &s.m_bBrakeHeating; }, c_oAsIs, E_NONE));
  map.Add(Tuning<bool>("Allow engine heating", [](S& s) { return &s.m_bEngineHeating; }, c_oAsIs, E_NONE));
  map.Add(Tuning<bool>("Enable Flying  Test ", [](S& s) { return &s.m_bFlyingTest; }, c_oAsIs, E_NONE));
  map.Add(Tuning<bool>("Move wheels with deformation", [](S& s) { return &s.m_bMoveWheelsWithDeformation; }, c_oAsIs,
                       E_NONE));
  // Steering filter overrides.
  const uint32_t curve = tuning | c_uiHiddenMemberFlag;
  map.Add(Tuning<bool>("Override Steer curve for filtering", [](S& s) { return &s.m_bOverrideSteerCurve; }, c_oAsIs,
                       E_NONE));
  map.Add(MakePropertyMember("Steer curve Override for filtering", &S::GetSteerCurveProperty,
                             &S::SetSteerCurveProperty, curve));
  map.Add(MakeCallbackMember("Reset Steer curve to default", &S::ResetSteerCurve));
  map.Add(MakeCallbackMember("Show Steer curve data", &S::EditorSteerCurveAction));
  map.Add(MakeCallbackMember("Gui Steer filter vector", &S::EditorSteerCurveAction));
  map.Add(MakeCallbackMember("Gui Steer filter curve", &S::EditorSteerCurveAction));
  map.Add(Tuning<bool>("Override Steer speed curve for filtering", [](S& s) { return &s.m_bOverrideSteerSpeedCurve; },
                       c_oAsIs, E_NONE));
  map.Add(MakePropertyMember("Steer speed curve Override for filtering", &S::GetSteerSpeedCurveProperty,
                             &S::SetSteerSpeedCurveProperty, curve));
  map.Add(MakeCallbackMember("Reset Steer speed curve to default", &S::ResetSteerSpeedCurve));
  map.Add(MakeCallbackMember("Show Steer speed curve data", &S::EditorSteerCurveAction));
  map.Add(MakeCallbackMember("Gui Steer speed filter vector", &S::EditorSteerCurveAction));
  map.Add(MakeCallbackMember("Gui Steer speed filter curve", &S::EditorSteerCurveAction));
  map.Add(Tuning<float>("Max Speed Override for filtering KMH", [](S& s) { return &s.m_fMaxSpeedOverrideKmh; },
                        c_oAsIs, E_NONE));
  map.Add(Tuning<float>("SteerSpeedLimitIncrease Override for filtering",
                        [](S& s) { return &s.m_fSteerSpeedLimitIncrease; }, c_oAsIs, E_NONE));
  map.Add(Tuning<float>("SteerSpeedLimitDecrease Override for filtering",
                        [](S& s) { return &s.m_fSteerSpeedLimitDecrease; }, c_oAsIs, E_NONE));
  map.Add(Tuning<float>("CounterSteerSpeedLimit  Override for filtering",
                        [](S& s) { return &s.m_fCounterSteerSpeedLimit; }, c_oAsIs, E_NONE));
  // ABS, traction control, handbrake.
  map.Add(Tuning<float>("ABS Front Bias", [](S& s) { return &s.m_fAbsFrontBias; }, c_oUnit, E_ABS_FRONT_BIAS));
  map.Add(Tuning<float>("ABS Rear Bias", [](S& s) { return &s.m_fAbsRearBias; }, c_oUnit, E_ABS_REAR_BIAS));
  map.Add(Tuning<float>("ABS Front Sharpness", [](S& s) { return &s.m_fAbsFrontSharpness; }, c_oPositive,
                        E_ABS_FRONT_SHARPNESS));
  map.Add(Tuning<float>("ABS Rear Sharpness", [](S& s) { return &s.m_fAbsRearSharpness; }, c_oPositive,
                        E_ABS_REAR_SHARPNESS));
  map.Add(Word("ABS Enable", [](S& s) { return &s.m_oExtended.m_uiAbs; }, E_EXTENDED));
  map.Add(Word("ABS AntiStoppie Enable", [](S& s) { return &s.m_oExtended.m_uiAntiStoppie; }, E_EXTENDED));
  map.Add(Tuning<float>("ABS AntiStoppie Bias", [](S& s) { return &s.m_oExtended.m_fAntiStoppieBias; }, c_oPositive,
                        E_EXTENDED));
  map.Add(Tuning<float>("ABS AntiStoppie Sharpness", [](S& s) { return &s.m_oExtended.m_fAntiStoppieSharpness; },
                        c_oPositive, E_EXTENDED));
  map.Add(Tuning<float>("Traction Control Bias", [](S& s) { return &s.m_oExtended.m_fTractionSlipBias; }, c_oUnit,
                        E_EXTENDED));
  map.Add(Tuning<float>("Traction Control Sharpness", [](S& s) { return &s.m_oExtended.m_fTractionSharpness; },
                        c_oPositive, E_EXTENDED));
  map.Add(MakePropertyMember("Traction Control Min Speed KMH", &S::GetTractionMinKmh, &S::SetTractionMinKmh, tuning));
  map.Add(MakePropertyMember("Traction Control Max interpolation Speed KMH", &S::GetTractionFullKmh,
                             &S::SetTractionFullKmh, tuning));
  map.Add(Word("Traction Control Enable", [](S& s) { return &s.m_oExtended.m_uiTractionControl; }, E_EXTENDED));
  map.Add(Word("Traction Control AntiWheeling Enable", [](S& s) { return &s.m_oExtended.m_uiAntiWheelie; },
               E_EXTENDED));
  map.Add(Tuning<float>("Traction Control AntiWheeling Bias", [](S& s) { return &s.m_oExtended.m_fAntiWheelieBias; },
                        c_oPositive, E_EXTENDED));
  map.Add(Tuning<float>("Traction Control AntiWheeling Sharpness",
                        [](S& s) { return &s.m_oExtended.m_fAntiWheelieSharpness; }, c_oPositive, E_EXTENDED));
  map.Add(Tuning<float>("Handbrake Delay To Lock", [](S& s) { return &s.m_oExtended.m_fHandbrakeDelay; }, c_oPositive,
                        E_EXTENDED));
}

// ---- construction ---------------------------------------------------------------------

TZ5VehicleSDK::TZ5VehicleSDK(GameServices::Actor& owner, GameServices::CreationDesc& desc) : Component(owner, desc) {
  m_iPriority = 6;
  // Gearbox: reverse 4.0 (held negative), neutral, then 4.0, 2.0, 1.5, 1.1, 1.0.
  m_oGears = PxVehicleGearsData();
  m_oGears.m_afRatios[PxVehicleGearsData::eREVERSE] = -4.0f;
  m_oGears.m_afRatios[PxVehicleGearsData::eNEUTRAL] = 0.0f;
  const float forward[5] = {4.0f, 2.0f, 1.5f, 1.1f, 1.0f};
  for (int i = 0; i < 5; ++i) m_oGears.m_afRatios[2 + i] = forward[i];
  m_oGears.m_uiNbRatios = 7;
  m_oGears.m_fFinalRatio = 4.0f;
  m_oGears.m_fUpSwitchTime = m_oGears.m_fDownSwitchTime = 0.16f;
  m_oGears.m_fEngageRatio = 0.5f;
  m_oGears.m_clutchShiftCurve.clear();
  for (const auto& p : {Math::Vector2(0.0f, 0.0f), Math::Vector2(0.25f, 0.5f), Math::Vector2(0.5f, 1.0f),
                        Math::Vector2(0.75f, 0.5f), Math::Vector2(1.0f, 0.0f)})
    m_oGears.m_clutchShiftCurve.addPair(p.x, p.y);
  m_oGears.m_throttleShiftCurve.clear();
  for (const auto& p : {Math::Vector2(0.0f, 1.0f), Math::Vector2(0.01f, 0.0f), Math::Vector2(0.5f, 0.0f),
                        Math::Vector2(0.51f, 1.0f), Math::Vector2(1.0f, 1.0f)})
    m_oGears.m_throttleShiftCurve.addPair(p.x, p.y);
  for (uint32_t g = 0; g < PxVehicleGearsData::eGEARSRATIO_COUNT; ++g) {
    m_oAutoBox.m_afUpRatios[g] = g == PxVehicleGearsData::eNEUTRAL ? 0.15f : 0.65f;
    m_oAutoBox.m_afDownRatios[g] = 0.5f;
  }
  m_oAutoBox.setLatency(2.0f);
  m_oAutoBox.m_uiAllowSeveralDownShifts = 1;
  m_oAutoBox.m_fMinCompressionToShift = 0.05f;
  m_oAutoBox.m_fThrottleScaleBias = 1.0f;
  m_oDiff = PxVehicleDifferential4WData();
  m_oDiff.m_fFrontRearSplit = 0.5f;
  m_oClutch.m_fStrength = 10.0f;
  m_oClutch.m_uiEstimateIterations = 5;
  m_oEngine.m_torqueCurve.clear();
  for (const auto& p : {Math::Vector2(0.0f, 0.8f), Math::Vector2(0.33f, 1.0f), Math::Vector2(0.99f, 1.0f),
                        Math::Vector2(0.995f, 1.0f), Math::Vector2(1.0f, 1.0f)})
    m_oEngine.m_torqueCurve.addPair(p.x, p.y);
  m_oEngine.m_fEngineBrakeTorqueLimit = -1.0f;
  m_oExtended.m_fDragSaturationSpeed = 360.0f / c_fKmh;
  for (int w = 0; w < 4; ++w) {
    m_oExtended.m_afAbsBias[w] = 0.3f;
    m_oExtended.m_afAbsSharpness[w] = 2.0f;
  }
  m_fFuel = m_fFuelTank;
  // The forward-ratio list mirrors the block.
  for (uint32_t g = 2; g < m_oGears.m_uiNbRatios; ++g) m_aGearRatios.push_back(m_oGears.m_afRatios[g]);
  m_xDrivingAids = TZ5VehicleDrivingAids::Create();
  m_xDrivingAids->SetOwner(this);
  m_xDrivingAids->SetStabilityHelp(0, 0);
}

TZ5VehicleSDK::~TZ5VehicleSDK() {
  // A car freed without being stopped leaves the tracker no channel into it.
  if (m_iTelemetryMode == 2 && Core::ValueTracker::GetInstance() != nullptr) UnregisterTelemetry();
  // The aids may outlive the component in another holder's hands.
  if (m_xDrivingAids) m_xDrivingAids->SetOwner(nullptr);
  // The filter outlives the car: it must not keep pointing at it.
  if (m_pController != nullptr) {
    if (m_iTelemetryMode == 2) SwitchControllerTelemetry(m_pController, false);
    m_pController->ClearTarget(this);
  }
}

void TZ5VehicleSDK::SetDrivingAids(TZ5VehicleDrivingAids* aids) {
  if (aids == nullptr || aids == m_xDrivingAids.Get()) return;
  m_xDrivingAids->SetOwner(nullptr);
  m_xDrivingAids = aids;
  aids->SetOwner(this);
}

Tz5Vehicle* TZ5VehicleSDK::GetRacingVehicle() const { return dynamic_cast<Tz5Vehicle*>(m_pVehicle); }

void TZ5VehicleSDK::SetUseShiftTime(bool use) {
  m_oGears.m_uiUseSwitchTime = use ? 1u : 0u;
  ApplyGearboxData();
}

void TZ5VehicleSDK::SetController(Tz5InputFilter* controller) {
  if (m_iTelemetryMode == 2) {
    if (m_pController != nullptr) SwitchControllerTelemetry(m_pController, false);
    if (controller != nullptr) SwitchControllerTelemetry(controller, true);
  }
  if (controller != nullptr) {
    if (const Tz5Vehicle* vehicle = dynamic_cast<const Tz5Vehicle*>(m_pVehicle)) {
      // A network session would bind player 0 (each machine drives its one
      // car); sessions do not exist in this build.
      controller->SetTarget(this, vehicle->GetLocalPlayerIndex());
    }
  }
  m_pController = controller;
}

const char* TZ5VehicleSDK::GetWheelName(int index) {
  return index >= 0 && index < 4 ? c_apWheelNames[index] : nullptr;
}

// Components are registered under their class names (the engine's with
// their namespaces): look them up by those, so derived classes match too.
StringId TZ5VehicleSDK::GetRigidBodyTypeName() {
  return Core::TypeInfoTraits<GameServices::RigidBody>::GetTypeInfo()->GetTypeName();
}
StringId TZ5VehicleSDK::GetVehicleTypeName() { return Core::TypeInfoTraits<Tz5Vehicle>::GetTypeInfo()->GetTypeName(); }

int TZ5VehicleSDK::PostObjectInit(GameServices::CreationDesc& desc) {
  const int result = Component::PostObjectInit(desc);
  if (result != 0) return result;
  m_pRigidBody = GetOwner()->GetComponent(GetRigidBodyTypeName());
  m_pVehicle = GetOwner()->GetComponent(GetVehicleTypeName());
  if (m_pRigidBody == nullptr || m_pVehicle == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, "TZ5VehicleSDK::PostObjectInit", "Actor %s has no %s", GetOwner()->GetName().c_str(),
                 m_pRigidBody == nullptr ? "RigidBody" : "Tz5Vehicle");
    return 0x10000;
  }
  return 0;
}

void TZ5VehicleSDK::LoadResources(GameServices::CreationDesc& desc, Core::SerializationContext& context) {
  if (Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance()) editor->OnVehicleLoaded(*GetOwner());
  Component::LoadResources(desc, context);
}

int TZ5VehicleSDK::OnShift(Game::GameContext&, const Math::Vector3& shift) {
  if (m_pDrive != nullptr) {
    PxVehicleDrive4W* vehicles[1] = {m_pDrive};
    shiftVehicleOrigin(shift, 1, vehicles);
  }
  return 0;
}

// ---- tuning ---------------------------------------------------------------------------

namespace {

bool EditedLive(const TZ5VehicleSDK& sdk) {
  const Tz5VehiclePhysicEditor* editor = Tz5VehiclePhysicEditor::GetInstance();
  return editor != nullptr && editor->IsEditingVehicle(sdk);
}

}  // namespace

template <class T>
void TZ5VehicleSDK::StoreTuning(T* field, const T& value, int followUp) {
  *field = value;
  switch (followUp) {
    case E_REBUILD:
      if (EditedLive(*this)) RebuildVehicle();
      break;
    case E_EXTENDED:
      ApplyExtendedDriveData();
      break;
    case E_GEARBOX:
      ApplyGearboxData();
      break;
    case E_ENGINE:
      ApplyEngineData();
      break;
    case E_DIFFERENTIAL:
      ApplyDifferentialData();
      break;
    case E_TURBO:
      ApplyTurboData();
      break;
    case E_CLUTCH:
      ApplyClutchData();
      break;
    case E_AUTOBOX:
      ApplyAutoBoxData();
      break;
    case E_DOWNFORCE:
      DerivedDownforce();
      break;
    case E_BOOST_SPEED:
      if (EditedLive(*this)) UpdateMaxSpeed();
      break;
    case E_FUEL_TANK:
      m_fFuel = m_fFuelTank;
      break;
    case E_ABS_FRONT_BIAS:
      m_oExtended.m_afAbsBias[0] = m_oExtended.m_afAbsBias[1] = m_fAbsFrontBias;
      ApplyExtendedDriveData();
      break;
    case E_ABS_REAR_BIAS:
      m_oExtended.m_afAbsBias[2] = m_oExtended.m_afAbsBias[3] = m_fAbsRearBias;
      ApplyExtendedDriveData();
      break;
    case E_ABS_FRONT_SHARPNESS:
      m_oExtended.m_afAbsSharpness[0] = m_oExtended.m_afAbsSharpness[1] = m_fAbsFrontSharpness;
      ApplyExtendedDriveData();
      break;
    case E_ABS_REAR_SHARPNESS:
      m_oExtended.m_afAbsSharpness[2] = m_oExtended.m_afAbsSharpness[3] = m_fAbsRearSharpness;
      ApplyExtendedDriveData();
      break;
    default:
      break;
  }
}

template void TZ5VehicleSDK::StoreTuning<float>(float*, const float&, int);
template void TZ5VehicleSDK::StoreTuning<bool>(bool*, const bool&, int);
template void TZ5VehicleSDK::StoreTuning<uint32_t>(uint32_t*, const uint32_t&, int);
template void TZ5VehicleSDK::StoreTuning<Math::Vector3>(Math::Vector3*, const Math::Vector3&, int);
template void TZ5VehicleSDK::StoreTuning<String>(String*, const String&, int);

void TZ5VehicleSDK::DerivedDownforce() {
  if (m_pDrive == nullptr) return;
  const float s = m_oExtended.m_fAeroSaturationSpeed;
  const float g = m_fGravity + m_fExtraGravity;
  if (s > 0.0f) {
    m_oExtended.m_fFrontDownforce = g * m_fFrontDownforceKg / (s * s);
    m_oExtended.m_fRearDownforce = g * m_fRearDownforceKg / (s * s);
  }
  m_pDrive->m_driveSimData.setExtendedSettings(m_oExtended);
}

void TZ5VehicleSDK::SetReverseRatio(float ratio) {
  float stored;
  c_oPositive.Apply(ratio, stored);
  m_oGears.m_afRatios[PxVehicleGearsData::eREVERSE] = -stored;
  ApplyGearboxData();
}

void TZ5VehicleSDK::SetGearRatios(const Array<float>& ratios) {
  m_aGearRatios.clear();
  for (int i = 0; i < ratios.size(); ++i) {
    if (m_aGearRatios.size() == c_iMaxForwardRatios) {
      QV_LOG_WARNING(Core::LOG_COMMON, "TZ5VehicleSDK::SetGearRatios",
                     "%d forward ratios: the gearbox holds %d; the rest are dropped", ratios.size(),
                     c_iMaxForwardRatios);
      break;
    }
    m_aGearRatios.push_back(ratios[i] >= 0.1f ? ratios[i] : 0.1f);
  }
  m_oGears.m_afRatios[PxVehicleGearsData::eNEUTRAL] = 0.0f;
  for (int i = 0; i < m_aGearRatios.size(); ++i) m_oGears.m_afRatios[2 + i] = m_aGearRatios[i];
  m_oGears.m_uiNbRatios = static_cast<uint32_t>(m_aGearRatios.size() + 2);
  ApplyGearboxData();
}

Array<Math::Vector2> TZ5VehicleSDK::GetGearRatiosCurve() const {
  Array<Math::Vector2> points;
  for (int i = 0; i < m_aGearRatios.size(); ++i) points.push_back(Math::Vector2(static_cast<float>(i), m_aGearRatios[i]));
  return points;
}

void TZ5VehicleSDK::SetGearRatiosCurve(const Array<Math::Vector2>& points) {
  Array<float> ratios;
  for (const Math::Vector2& p : points) ratios.push_back(p.y);
  SetGearRatios(ratios);
}

Array<Math::Vector2> TZ5VehicleSDK::GetAccelCurve() const { return CurvePoints(m_oGears.m_throttleShiftCurve); }
Array<Math::Vector2> TZ5VehicleSDK::GetClutchCurve() const { return CurvePoints(m_oGears.m_clutchShiftCurve); }

namespace {

template <class Table>
void SetCurvePoints(Table& table, const Array<Math::Vector2>& points) {
  // Five points kept; a shorter curve sets the points it has.
  float xy[5][2];
  const uint32_t count = table.getNbDataPairs();
  for (uint32_t i = 0; i < 5; ++i) {
    xy[i][0] = i < count ? table.getX(i) : 0.0f;
    xy[i][1] = i < count ? table.getY(i) : 0.0f;
  }
  for (int i = 0; i < 5 && i < points.size(); ++i) {
    xy[i][0] = ClampUnit(points[i].x);
    xy[i][1] = ClampUnit(points[i].y);
  }
  table.clear();
  for (int i = 0; i < 5; ++i) table.addPair(xy[i][0], xy[i][1]);
}

}  // namespace

void TZ5VehicleSDK::SetAccelCurve(const Array<Math::Vector2>& points) {
  SetCurvePoints(m_oGears.m_throttleShiftCurve, points);
  ApplyGearboxData();
}

void TZ5VehicleSDK::SetClutchCurve(const Array<Math::Vector2>& points) {
  SetCurvePoints(m_oGears.m_clutchShiftCurve, points);
  ApplyGearboxData();
}

namespace {

void CopyAtLeastZero(Array<float>& to, const Array<float>& from) {
  to.clear();
  for (const float v : from) to.push_back(v >= 0.0f ? v : 0.0f);
}

}  // namespace

void TZ5VehicleSDK::SetAutoUpRatios(const Array<float>& values) {
  CopyAtLeastZero(m_aAutoUpRatios, values);
  if (EditedLive(*this)) RebuildVehicle();
}

void TZ5VehicleSDK::SetAutoDownRatios(const Array<float>& values) {
  CopyAtLeastZero(m_aAutoDownRatios, values);
  if (EditedLive(*this)) RebuildVehicle();
}

void TZ5VehicleSDK::SetAutoSlipPct(const Array<float>& values) {
  CopyAtLeastZero(m_aAutoSlipPct, values);
  if (EditedLive(*this)) RebuildVehicle();
}

Core::GenericStringEnum TZ5VehicleSDK::GetVehicleClassProperty() const {
  return Core::GenericStringEnum(Tz5VehicleClass::GetStart(), Tz5VehicleClass::GetCount(),
                                 static_cast<uint32_t>(m_iVehicleClass));
}

void TZ5VehicleSDK::SetVehicleClassProperty(const Core::GenericStringEnum& value) {
  m_iVehicleClass = value.GetIntValue();
  if (EditedLive(*this)) RebuildVehicle();
}

Core::GenericStringEnum TZ5VehicleSDK::GetDifferentialTypeProperty() const {
  return Core::GenericStringEnum(Tz5DifferentialType::GetStart(), Tz5DifferentialType::GetCount(), m_oDiff.m_uiType);
}

void TZ5VehicleSDK::SetDifferentialTypeProperty(const Core::GenericStringEnum& value) {
  m_oDiff.m_uiType = static_cast<uint32_t>(value.GetIntValue());
  if (EditedLive(*this)) RebuildVehicle();
}

// ---- torque curve --------------------------------------------------------------------------

void TZ5VehicleSDK::SetTorqueCurveLength(int length) {
  const int count = GetTorqueCurveLength();
  if (length == count) return;
  const int m = length < 4 ? 3 : std::min(length, c_iMaxTorquePoints);
  float y[c_iMaxTorquePoints];
  for (int i = 0; i < m; ++i) {
    const float x = i == m - 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(m - 1);
    y[i] = m_oEngine.m_torqueCurve.getYVal(x);
  }
  m_oEngine.m_torqueCurve.clear();
  for (int i = 0; i < m; ++i)
    m_oEngine.m_torqueCurve.addPair(i == m - 1 ? 1.0f : static_cast<float>(i) / static_cast<float>(m - 1), y[i]);
  ApplyEngineData();
}

Array<Math::Vector2> TZ5VehicleSDK::GetTorqueCurve() const { return CurvePoints(m_oEngine.m_torqueCurve); }

void TZ5VehicleSDK::SetTorqueCurve(const Array<Math::Vector2>& points) {
  const uint32_t count = m_oEngine.m_torqueCurve.getNbDataPairs();
  float xy[c_iMaxTorquePoints][2];
  for (uint32_t i = 0; i < count; ++i) {
    xy[i][0] = m_oEngine.m_torqueCurve.getX(i);
    xy[i][1] = m_oEngine.m_torqueCurve.getY(i);
  }
  for (uint32_t i = 0; i < count && i < static_cast<uint32_t>(points.size()); ++i) {
    xy[i][0] = ClampUnit(points[static_cast<int>(i)].x);
    xy[i][1] = ClampUnit(points[static_cast<int>(i)].y);
  }
  m_oEngine.m_torqueCurve.clear();
  for (uint32_t i = 0; i < count; ++i) m_oEngine.m_torqueCurve.addPair(xy[i][0], xy[i][1]);
  ApplyEngineData();
}

Math::Vector2 TZ5VehicleSDK::GetTorquePoint(int index) const {
  if (index < 0 || index >= GetTorqueCurveLength()) return {0.0f, 0.0f};
  return {m_oEngine.m_torqueCurve.getX(static_cast<uint32_t>(index)),
          m_oEngine.m_torqueCurve.getY(static_cast<uint32_t>(index))};
}

void TZ5VehicleSDK::SetTorqueCurvePoint(int index, const Math::Vector2& point) {
  if (index < 0 || index >= GetTorqueCurveLength()) {
    QV_LOG_ERROR(Core::LOG_COMMON, "TZ5VehicleSDK::SetTorqueCurvePoint",
                 "Torque curve point %d: the curve has %d points; nothing set", index, GetTorqueCurveLength());
    return;
  }
  Array<Math::Vector2> points = GetTorqueCurve();
  points[index] = point;
  const uint32_t count = m_oEngine.m_torqueCurve.getNbDataPairs();
  m_oEngine.m_torqueCurve.clear();
  for (uint32_t i = 0; i < count; ++i) {
    const Math::Vector2& p = points[static_cast<int>(i)];
    m_oEngine.m_torqueCurve.addPair(ClampUnit(p.x), ClampUnit(p.y));
  }
}

void TZ5VehicleSDK::SetTorquePoint(int index, const Math::Vector2& point) {
  // A point past the curve's length is not there to set.
  if (index < 0 || index >= GetTorqueCurveLength()) return;
  SetTorqueCurvePoint(index, point);
  ApplyEngineData();
}

float TZ5VehicleSDK::EvaluateTorqueCurve(float omega) const {
  const PxVehicleEngineData& engine = m_pDrive != nullptr ? m_pDrive->m_driveSimData.getEngineData() : m_oEngine;
  const float x = engine.m_fMaxOmega > 0.0f ? omega / engine.m_fMaxOmega : 0.0f;
  return engine.m_torqueCurve.getYVal(x) * engine.m_fPeakTorque;
}

// ---- unit conversions and switches ------------------------------------------------------

void TZ5VehicleSDK::SetDragSaturationKmh(float kmh) {
  float stored;
  TuningClamp::AtLeast(1.0f).Apply(kmh, stored);
  m_oExtended.m_fDragSaturationSpeed = stored / c_fKmh;
  ApplyExtendedDriveData();
}

void TZ5VehicleSDK::SetTractionMinKmh(float kmh) {
  float stored;
  c_oPositive.Apply(kmh / c_fKmh, stored);
  m_oExtended.m_fTractionMinSpeed = stored;
  ApplyExtendedDriveData();
}

void TZ5VehicleSDK::SetTractionFullKmh(float kmh) {
  float stored;
  c_oPositive.Apply(kmh / c_fKmh, stored);
  m_oExtended.m_fTractionFullSpeed = stored;
  ApplyExtendedDriveData();
}

void TZ5VehicleSDK::SetAllowSoftTires(bool allow) {
  // The visual switch is shown only while soft tyres are allowed.
  if (Core::MemberTraitsInterface* visual = FindMember(StringId("Allow soft tires visual"))) {
    if (allow)
      visual->flags &= ~c_uiHiddenMemberFlag;
    else
      visual->flags |= c_uiHiddenMemberFlag;
  }
  m_oExtended.m_uiSoftTyres = allow ? 1u : 0u;
  ApplyExtendedDriveData();
}

void TZ5VehicleSDK::SetSteerCurveProperty(const Array<Math::Vector2>& points) {
  m_aSteerCurve = points;
  NormalizeSteerCurve(m_aSteerCurve);
}

void TZ5VehicleSDK::SetSteerSpeedCurveProperty(const Array<Math::Vector2>& points) {
  m_aSteerSpeedCurve = points;
  NormalizeSteerCurve(m_aSteerSpeedCurve);
}

void TZ5VehicleSDK::SetAutomaticGearbox(bool automatic) {
  m_bAutomaticGearbox = automatic;
  m_xDrivingAids->SetManualGearbox(!automatic);
}

void TZ5VehicleSDK::LockInNeutral(bool lock) {
  if (m_pDrive == nullptr) return;
  PxVehicleDriveDynData& dyn = m_pDrive->m_driveDynData;
  const auto toNeutral = [&dyn] {
    dyn.m_uiCurrentGear = dyn.m_uiTargetGear = PxVehicleGearsData::eNEUTRAL;
    dyn.m_uiGearUpPressed = dyn.m_uiGearDownPressed = 0;
    dyn.m_uiUseAutoGears = 0;
  };
  if (lock) {
    toNeutral();
    return;
  }
  if (m_bAutomaticGearbox) toNeutral();
  m_xDrivingAids->SetManualGearbox(!m_bAutomaticGearbox);
}

void TZ5VehicleSDK::SetBoostActive(bool active) {
  m_bBoost = active;
  if (m_pDrive != nullptr) m_pDrive->m_wheelsSimData.setBoostForce(active ? m_fBoostPower : 0.0f);
}

void TZ5VehicleSDK::SetEngineState(int state) {
  if (m_pDrive == nullptr) return;
  m_pDrive->m_driveDynData.m_uiIgnitionState = static_cast<uint32_t>(state);
}

void TZ5VehicleSDK::SetWheelSurface(int wheel, const Tz5SurfaceNoiseParams& record) {
  if (wheel < 0 || wheel >= 4) {
    QV_LOG_ERROR(Core::LOG_COMMON, "TZ5VehicleSDK::SetWheelSurface", "Wheel %d: a car has wheels 0 to 3", wheel);
    return;
  }
  m_aSurfaces[wheel] = record;
}

void TZ5VehicleSDK::ApplyTorqueLimitPercent(float percent) {
  if (m_pDrive == nullptr) return;
  PxVehicleEngineData engine = m_pDrive->m_driveSimData.getEngineData();
  m_fTorqueLimitPercent = percent;
  if (percent >= 0.0f) {
    const float x = engine.m_fMaxOmega > 0.0f ? m_pDrive->m_driveDynData.m_fEnginespeed / engine.m_fMaxOmega : 0.0f;
    engine.m_fEngineBrakeTorqueLimit = engine.m_torqueCurve.getYVal(x) * engine.m_fPeakTorque * percent / 100.0f;
  } else {
    engine.m_fEngineBrakeTorqueLimit = -1.0f;
  }
  m_pDrive->m_driveSimData.setEngineData(engine);
  m_oEngine = m_pDrive->m_driveSimData.getEngineData();
}

// ---- re-application ---------------------------------------------------------------------

void TZ5VehicleSDK::ApplyEngineData() {
  if (m_pDrive == nullptr) return;
  m_pDrive->m_driveSimData.setEngineData(m_oEngine);
  UpdatePowerCurve();
  UpdateMaxSpeed();
}

void TZ5VehicleSDK::ApplyGearboxData() {
  if (m_pDrive == nullptr) return;
  m_pDrive->m_driveSimData.setGearsData(m_oGears);
  UpdateMaxSpeed();
}

void TZ5VehicleSDK::ApplyDifferentialData() {
  if (m_pDrive != nullptr) m_pDrive->m_driveSimData.setDiffData(m_oDiff);
}

void TZ5VehicleSDK::ApplyTurboData() {
  if (m_pDrive == nullptr) return;
  m_pDrive->m_driveSimData.getTurboData() = m_oTurbo;
  UpdatePowerCurve();
}

void TZ5VehicleSDK::ApplyClutchData() {
  if (m_pDrive != nullptr) m_pDrive->m_driveSimData.setClutchData(m_oClutch);
}

void TZ5VehicleSDK::ApplyAutoBoxData() {
  m_oAutoBox.m_uiAllowSeveralDownShifts = m_bAllowMultipleShiftDown ? 1 : 0;
  if (m_pDrive != nullptr) m_pDrive->m_driveSimData.setAutoBoxData(m_oAutoBox);
}

void TZ5VehicleSDK::ApplyExtendedDriveData() {
  if (m_pDrive != nullptr) m_pDrive->m_driveSimData.setExtendedSettings(m_oExtended);
}

// ---- queries ------------------------------------------------------------------------------

int TZ5VehicleSDK::GetCurrentGear() const {
  if (m_bForcedGear) return m_iForcedGear;
  return m_pDrive != nullptr ? static_cast<int>(m_pDrive->m_driveDynData.m_uiCurrentGear) : 1;
}

float TZ5VehicleSDK::GetWheelSpeed() const {
  if (m_pDrive == nullptr) return 0.0f;
  float v[4];
  for (uint32_t i = 0; i < 4; ++i)
    v[i] = std::fabs(m_pDrive->m_wheelsDynData.getWheelRotationSpeed(i) *
                     m_pDrive->m_wheelsSimData.getWheelData(i).m_fRadius);
  if (m_iVehicleClass == 1) return std::max(v[1], v[3]);
  return std::max(std::min(v[0], v[1]), std::min(v[2], v[3]));
}

float TZ5VehicleSDK::GetForwardSpeed() const {
  return m_pDrive != nullptr ? m_pDrive->m_driveDynData.m_fForwardSpeed : 0.0f;
}

float TZ5VehicleSDK::GetDriveEngineRotationSpeed() const {
  return m_pDrive != nullptr ? m_pDrive->m_driveDynData.m_fEnginespeed : 0.0f;
}

bool TZ5VehicleSDK::IsEngineOverRevving() const {
  return m_pDrive != nullptr &&
         m_pDrive->m_driveDynData.m_fEnginespeed > 1.01f * m_pDrive->m_driveSimData.getEngineData().m_fMaxOmega;
}

float TZ5VehicleSDK::GetEngineSpeedRatio() const {
  if (m_pDrive == nullptr || m_uiLowSpeedSubSteps == 0) return 0.0f;
  return static_cast<float>(m_pDrive->m_driveDynData.m_uiRevLimiterHits) / static_cast<float>(m_uiLowSpeedSubSteps);
}

bool TZ5VehicleSDK::IsInAir() const {
  for (const PxVehicleWheelQueryResult& r : m_aWheelResults)
    if (!r.m_bIsInAir) return false;
  return true;
}

float TZ5VehicleSDK::GetAverageLateralSlip() const {
  float sum = 0.0f;
  for (const PxVehicleWheelQueryResult& r : m_aWheelResults) sum += std::fabs(r.m_fLateralSlip);
  return 0.25f * sum;
}

float TZ5VehicleSDK::GetWheelSpringStrength(int wheel) const {
  if (m_pDrive == nullptr || wheel < 0 || wheel >= 4) return 0.0f;
  return m_aSuspensions[wheel].m_fSpringStrength;
}

// ---- steering override curves -----------------------------------------------------------

void TZ5VehicleSDK::NormalizeSteerCurve(Array<Math::Vector2>& curve) {
  std::stable_sort(curve.begin(), curve.end(),
                   [](const Math::Vector2& a, const Math::Vector2& b) { return a.x < b.x; });
  for (Math::Vector2& p : curve) {
    p.x = ClampUnit(p.x);
    p.y = ClampUnit(p.y);
  }
  if (curve.empty()) {
    curve.push_back(Math::Vector2(0.0f, 1.0f));
    curve.push_back(Math::Vector2(1.0f, 0.0f));
  } else if (curve.size() == 1) {
    curve[0].x = 0.0f;
    curve.push_back(Math::Vector2(1.0f, 0.0f));
  }
  curve[0].x = 0.0f;
  curve[curve.size() - 1].x = 1.0f;
  for (int i = 0; i + 1 < curve.size(); ++i) {
    if (curve[i].x != curve[i + 1].x) continue;
    if (i == 0) {
      if (curve.size() > 2) curve[1].x = (curve[1].x + curve[2].x) / 2.0f;
    } else {
      curve[i].x = (curve[i + 1].x + curve[i - 1].x) / 2.0f;
    }
  }
}

void TZ5VehicleSDK::GetDefaultSteerCurve(Array<Math::Vector2>& out) {
  Tz5InputFilter defaults;
  out = defaults.GetSteerCurve(nullptr);
}

void TZ5VehicleSDK::GetDefaultSteerSpeedCurve(Array<Math::Vector2>& out) {
  Tz5InputFilter defaults;
  out = defaults.GetSteerSpeedCurve(nullptr);
}

void TZ5VehicleSDK::FillDefaultSteerCurves() {
  if (m_aSteerCurve.empty()) GetDefaultSteerCurve(m_aSteerCurve);
  if (m_aSteerSpeedCurve.empty()) GetDefaultSteerSpeedCurve(m_aSteerSpeedCurve);
}

void TZ5VehicleSDK::ResetSteerCurve() {
  m_aSteerCurve.clear();
  FillDefaultSteerCurves();
}

void TZ5VehicleSDK::ResetSteerSpeedCurve() {
  m_aSteerSpeedCurve.clear();
  FillDefaultSteerCurves();
}

}  // namespace Arvenne::Racing
