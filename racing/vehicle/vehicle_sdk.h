// TZ5VehicleSDK: the component that turns a car's rigid body into a driven
// four-wheel vehicle. It sits on the car's actor beside the racing vehicle
// and the rigid body, keeps every tuning value of the car as a reflected
// property (flag 0x200: the values the vehicle physics files save), and
// pushes the records into its drive once one exists. Without a drive every
// query answers its neutral value and every re-application does nothing.
//
// Units: SI (m/s, rad/s, N, N·m, kg, s) unless a property's name says km/h.
// Z is up, the car faces -Y, +X is its left; wheel 0 front left, 1 front
// right, 2 rear left, 3 rear right.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/string.h"
#include "engine/core/string_enumeration.h"
#include "engine/gameservices/component.h"
#include "engine/math/vector.h"
#include "racing/vehicle/vehicle_thermal.h"
#include "racing/vehicle/world_physic.h"
#include "racing/vehicledrive/vehicle_drive_data.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"

namespace Arvenne::Racing {

class PxVehicleDrive4W;
class Tz5PhysicWheel;


class TZ5VehicleSDK : public GameServices::Component {
  QV_MEMBER_REGISTRY(TZ5VehicleSDK);

 public:
  // What a setter does after storing (the property table's follow-ups).
  enum FollowUp : int {
    E_NONE = 0,
    E_REBUILD,      // rebuilt when the physics editor edits this car live
    E_EXTENDED,     // the extended block into the drive
    E_GEARBOX,
    E_ENGINE,
    E_DIFFERENTIAL,
    E_TURBO,
    E_CLUTCH,
    E_AUTOBOX,
    E_DOWNFORCE,    // coefficients derived, the extended block copied
    E_BOOST_SPEED,  // UpdateMaxSpeed while edited live
    E_FUEL_TANK,    // the tank refilled
    E_ABS_FRONT_BIAS,
    E_ABS_REAR_BIAS,
    E_ABS_FRONT_SHARPNESS,
    E_ABS_REAR_SHARPNESS,
    E_STEER_CURVE,  // NormalizeSteerCurve
  };

  static constexpr int c_iMaxGearRatios = 32;
  static constexpr int c_iMaxForwardRatios = 30;
  static constexpr int c_iMaxTorquePoints = 20;
  static constexpr float c_fKmh = 3.6f;

  TZ5VehicleSDK(GameServices::Actor& owner, GameServices::CreationDesc& desc);
  ~TZ5VehicleSDK() override;

  // "front_left_wheel" ... "rear_right_wheel"; null beyond 3.
  static const char* GetWheelName(int index);

  // ---- component hooks ----
  // Without a rigid body or a racing vehicle on the actor: 0x10000.
  int PostObjectInit(GameServices::CreationDesc& desc) override;
  // The physics editor applies the car's vehicle physics file first.
  void LoadResources(GameServices::CreationDesc& desc, Core::SerializationContext& context) override;
  // The drive's cached contacts follow the world's origin.
  int OnShift(Game::GameContext& context, const Math::Vector3& shift) override;

  const String& GetPhysicSettingsPath() const { return m_sPhysicSettingsPath; }
  void SetPhysicSettingsPath(const String& path) { m_sPhysicSettingsPath = path; }
  // "Engine torque curve length": resampled to 3 to 20 points.
  void SetTorqueCurveLengthProperty(int length) { SetTorqueCurveLength(length); }
  Math::Vector2 GetTorquePoint(int index) const;
  // "Engine torque curve P<n>": the point, then ApplyEngineData; a point
  // past the curve's length changes nothing.
  void SetTorquePoint(int index, const Math::Vector2& point);

  // The names the component looks for on its actor: the rigid body's and the
  // racing vehicle's type names.
  static StringId GetRigidBodyTypeName();
  static StringId GetVehicleTypeName();

  // ---- tuning ----
  template <class T>
  void StoreTuning(T* field, const T& value, int followUp);

  // ---- the drive ----
  PxVehicleDrive4W* GetDrive() const { return m_pDrive; }
  // Binds a drive built elsewhere (the set-up of the next issue); null unbinds.
  void SetDrive(PxVehicleDrive4W* drive) { m_pDrive = drive; }
  virtual void RebuildVehicle() {}
  void ApplyEngineData();
  void ApplyGearboxData();
  void ApplyDifferentialData();
  void ApplyTurboData();
  void ApplyClutchData();
  void ApplyAutoBoxData();
  virtual void ApplyExtendedDriveData();
  // The extended block's word that no property shows (the racing vehicle's
  // extended drive flag).
  void SetExtendedDriveWord(uint32_t value) { m_oExtended.m_uiWord68 = value; }
  void UpdatePowerCurve();
  void UpdateMaxSpeed();
  // Torque curve at x (a fraction of the max engine speed) × peak torque.
  float EvaluateTorqueCurve(float omega) const;

  // ---- queries (neutral without a drive) ----
  int GetCurrentGear() const;
  float GetWheelSpeed() const;
  float GetSpeedKmh() const { return GetWheelSpeed() * 3.6f; }
  float GetSpeedMph() const { return GetWheelSpeed() * 2.23694f; }
  float GetForwardSpeed() const;
  float GetDriveEngineRotationSpeed() const;
  bool IsEngineOverRevving() const;
  float GetEngineSpeedRatio() const;
  bool IsInAir() const;
  float GetAverageLateralSlip() const;
  float GetWheelSpringStrength(int wheel) const;
  virtual bool IsOutOfFuel() const { return m_fFuel == 0.0f; }
  const PxVehicleWheelQueryResult& GetWheelQueryResult(int wheel) const { return m_aWheelResults[wheel & 3]; }
  PxVehicleWheelQueryResult& EditWheelQueryResult(int wheel) { return m_aWheelResults[wheel & 3]; }
  Tz5PhysicWheel* GetWheel(int index) const { return index >= 0 && index < 4 ? m_apWheels[index] : nullptr; }
  void SetWheel(int index, Tz5PhysicWheel* wheel) {
    if (index >= 0 && index < 4) m_apWheels[index] = wheel;
  }

  // ---- run-time switches ----
  void SetAutomaticGearbox(bool automatic);
  bool GetAutomaticGearbox() const { return m_bAutomaticGearbox; }
  void LockInNeutral(bool lock);
  void SetBoostActive(bool active);
  bool IsBoostActive() const { return m_bBoost; }
  void SetEngineState(int state);
  void SetPhysicsAncestor(const String& path) { m_sPhysicsAncestor = path; }
  const String& GetPhysicsAncestor() const { return m_sPhysicsAncestor; }
  // Wheels 0 to 3; other indices are refused (logged).
  virtual void SetWheelSurface(int wheel, const Tz5SurfaceNoiseParams& record);
  const Tz5SurfaceNoiseParams& GetWheelSurface(int wheel) const { return m_aSurfaces[wheel & 3]; }
  // Points 0 .. count - 1; other indices are refused (logged).
  void SetTorqueCurvePoint(int index, const Math::Vector2& point);
  void ApplyTorqueLimitPercent(float percent);
  float GetTorqueLimitPercent() const { return m_fTorqueLimitPercent; }

  // ---- tyre grip, heat, deferred body commands ----
  float GetTireFrictionMultiplier() const { return m_fTireFrictionMultiplier; }
  float GetExtraGripOnBrake() const { return m_fExtraGripOnBrake; }
  // The drive's deferred commands onto the chassis body (nothing without a
  // drive); called after every drive update.
  void FlushBodyCommands();
  Tz5EngineTemperatureModel& EditEngineTemperature() { return m_oEngineTemperature; }
  Tz5TemperatureModel& EditBrakeTemperature(int wheel) { return m_aBrakeTemperatures[wheel & 3]; }
  Tz5TemperatureModel& EditTyreTemperature(int wheel) { return m_aTyreTemperatures[wheel & 3]; }

 protected:
  Tz5EngineTemperatureModel m_oEngineTemperature;
  Tz5TemperatureModel m_aBrakeTemperatures[4];
  Tz5TemperatureModel m_aTyreTemperatures[4];

 public:
  // ---- steering override curves ----
  // Sorted by x, x and y in [0, 1], at least two points, first x 0, last x 1.
  static void NormalizeSteerCurve(Array<Math::Vector2>& curve);
  // The steering filter's defaults into the empty override curves.
  virtual void FillDefaultSteerCurves();
  static void GetDefaultSteerCurve(Array<Math::Vector2>& out);
  static void GetDefaultSteerSpeedCurve(Array<Math::Vector2>& out);
  virtual void SetSteerCurveAsDefault() {}
  virtual void SetSteerSpeedCurveAsDefault() {}
  // Editor actions: empty the curve and fill the default again.
  void ResetSteerCurve();
  void ResetSteerSpeedCurve();
  Array<Math::Vector2>& EditSteerCurve() { return m_aSteerCurve; }
  Array<Math::Vector2>& EditSteerSpeedCurve() { return m_aSteerSpeedCurve; }

  // ---- blocks ----
  const PxVehicleEngineData& GetEngineBlock() const { return m_oEngine; }
  const PxVehicleGearsData& GetGearsBlock() const { return m_oGears; }
  const PxVehicleAutoBoxData& GetAutoBoxBlock() const { return m_oAutoBox; }
  const PxVehicleExtendedSettings& GetExtendedBlock() const { return m_oExtended; }
  const PxVehicleDifferential4WData& GetDifferentialBlock() const { return m_oDiff; }
  const PxVehicleClutchData& GetClutchBlock() const { return m_oClutch; }
  const PxVehicleTurboData& GetTurboBlock() const { return m_oTurbo; }
  const Array<float>& GetGearRatios() const { return m_aGearRatios; }
  float GetMaxSpeed() const { return m_fMaxSpeed; }
  float GetPeakPowerOmega() const { return m_fPeakPowerOmega; }
  float GetPeakPower() const { return m_fPeakPower; }
  float GetFuel() const { return m_fFuel; }
  int GetVehicleClass() const { return m_iVehicleClass; }

 protected:
  // Property accessors with their own rules.
  float GetReverseRatio() const { return -m_oGears.m_afRatios[PxVehicleGearsData::eREVERSE]; }
  void SetReverseRatio(float ratio);
  const Array<float>& GetGearRatiosProperty() const { return m_aGearRatios; }
  void SetGearRatios(const Array<float>& ratios);
  Array<Math::Vector2> GetGearRatiosCurve() const;
  void SetGearRatiosCurve(const Array<Math::Vector2>& points);
  Array<Math::Vector2> GetAccelCurve() const;
  void SetAccelCurve(const Array<Math::Vector2>& points);
  Array<Math::Vector2> GetClutchCurve() const;
  void SetClutchCurve(const Array<Math::Vector2>& points);
  const Array<float>& GetAutoUpRatios() const { return m_aAutoUpRatios; }
  void SetAutoUpRatios(const Array<float>& values);
  const Array<float>& GetAutoDownRatios() const { return m_aAutoDownRatios; }
  void SetAutoDownRatios(const Array<float>& values);
  const Array<float>& GetAutoSlipPct() const { return m_aAutoSlipPct; }
  void SetAutoSlipPct(const Array<float>& values);
  Core::GenericStringEnum GetVehicleClassProperty() const;
  void SetVehicleClassProperty(const Core::GenericStringEnum& value);
  Core::GenericStringEnum GetDifferentialTypeProperty() const;
  void SetDifferentialTypeProperty(const Core::GenericStringEnum& value);
  int GetTorqueCurveLength() const { return static_cast<int>(m_oEngine.m_torqueCurve.getNbDataPairs()); }
  void SetTorqueCurveLength(int length);
  Array<Math::Vector2> GetTorqueCurve() const;
  void SetTorqueCurve(const Array<Math::Vector2>& points);
  float GetDragSaturationKmh() const { return m_oExtended.m_fDragSaturationSpeed * c_fKmh; }
  void SetDragSaturationKmh(float kmh);
  float GetTractionMinKmh() const { return m_oExtended.m_fTractionMinSpeed * c_fKmh; }
  void SetTractionMinKmh(float kmh);
  float GetTractionFullKmh() const { return m_oExtended.m_fTractionFullSpeed * c_fKmh; }
  void SetTractionFullKmh(float kmh);
  bool GetAllowSoftTires() const { return m_oExtended.m_uiSoftTyres != 0; }
  void SetAllowSoftTires(bool allow);
  bool GetAllowSoftTiresVisual() const { return m_bSoftTiresVisual && GetAllowSoftTires(); }
  void SetAllowSoftTiresVisual(bool value) { m_bSoftTiresVisual = value; }
  const Array<Math::Vector2>& GetSteerCurveProperty() const { return m_aSteerCurve; }
  void SetSteerCurveProperty(const Array<Math::Vector2>& points);
  const Array<Math::Vector2>& GetSteerSpeedCurveProperty() const { return m_aSteerSpeedCurve; }
  void SetSteerSpeedCurveProperty(const Array<Math::Vector2>& points);
  void DerivedDownforce();
  void EditorSteerCurveAction() {}

  // Links.
  Tz5PhysicWheel* m_apWheels[4] = {};
  GameServices::Component* m_pRigidBody = nullptr;
  GameServices::Component* m_pVehicle = nullptr;
  void* m_pController = nullptr;  // the controller link; none until controllers exist
  Math::Vector3 m_vChassisInertia{1.51f, 0.39f, 1.55f};
  PxVehicleDrive4W* m_pDrive = nullptr;
  PxVehicleWheelQueryResult m_aWheelResults[4];
  PxVehicleSuspensionData m_aSuspensions[4];

  // Editable blocks.
  PxVehicleGearsData m_oGears;
  PxVehicleAutoBoxData m_oAutoBox;
  PxVehicleTurboData m_oTurbo;
  PxVehicleExtendedSettings m_oExtended;
  PxVehicleEngineData m_oEngine;
  PxVehicleClutchData m_oClutch;
  PxVehicleDifferential4WData m_oDiff;
  Array<float> m_aGearRatios;
  Array<float> m_aAutoUpRatios;
  Array<float> m_aAutoDownRatios;
  Array<float> m_aAutoSlipPct;
  int m_iVehicleClass = 0;

  // Plain tuning values.
  String m_sPhysicSettingsPath;
  String m_sAIDrivingSetting;
  float m_fClutchedPenaltyTime = 0.0f;
  float m_fSemiAutoLatency = 2.0f;
  float m_fAutoMaxSlipPct = 20.0f;
  bool m_bAllowMultipleShiftDown = true;
  bool m_bProgressiveClutch = false;
  bool m_bProgressiveClutchFirstOnly = true;
  bool m_bFuelConsumption = false;
  float m_fFuelTank = 100.0f;
  float m_fEngineEfficiency = 1.0f;
  float m_fFrontAntiRoll = 0.0f;
  float m_fRearAntiRoll = 0.0f;
  float m_fChassisToRoadFriction = 0.0f;
  float m_fAeroSaturationKmh = 200.0f;
  float m_fFrontDownforceKg = 0.0f;
  float m_fRearDownforceKg = 0.0f;
  bool m_bUseNewAero = false;
  float m_fTorqueFactor = 0.0f;
  float m_fExtraGripOnBrake = 0.0f;
  float m_fTireFrictionMultiplier = 1.0f;
  float m_fTorqueFactorSpeedBias = 0.5f;
  float m_fTorqueFactorSpeedFull = 2.0f;
  float m_fTorqueFactorSpeedDecline = 20.0f;
  float m_fTorqueFactorSpeedOff = 30.0f;
  float m_fGravity = 9.8f;
  float m_fExtraGravity = 10.0f;
  float m_fBoostPower = 10000.0f;
  float m_fBoostMaxSpeedKmh = 250.0f;
  float m_fAquaplaningKmh = 1000.0f;
  bool m_bSoftTiresVisual = false;
  float m_fSuspSpeedSmooth = 0.05f;
  float m_fSuspDampingMaxForce = 3.402823466e38f;
  bool m_bTireHeating = false;
  bool m_bBrakeHeating = true;
  bool m_bEngineHeating = false;
  bool m_bFlyingTest = false;
  bool m_bMoveWheelsWithDeformation = false;
  // Steering filter overrides.
  bool m_bOverrideSteerCurve = false;
  Array<Math::Vector2> m_aSteerCurve;
  bool m_bOverrideSteerSpeedCurve = false;
  Array<Math::Vector2> m_aSteerSpeedCurve;
  float m_fMaxSpeedOverrideKmh = -1.0f;
  float m_fSteerSpeedLimitIncrease = -1.0f;
  float m_fSteerSpeedLimitDecrease = -1.0f;
  float m_fCounterSteerSpeedLimit = -1.0f;
  // ABS (the axle values; the extended block holds one per wheel).
  float m_fAbsFrontBias = 0.5f;
  float m_fAbsRearBias = 0.8f;
  float m_fAbsFrontSharpness = 4.0f;
  float m_fAbsRearSharpness = 4.0f;

  // Computed values.
  float m_fMaxSpeed = 0.0f;
  float m_fTopGearSpeed = 0.0f;
  float m_fPeakPowerOmega = 0.0f;
  float m_fPeakPower = 0.0f;
  float m_fPeakPowerHp = 0.0f;
  float m_fTorqueLimitPercent = 100.0f;

  // Run-time state.
  float m_fSubStep = 0.01f;
  float m_fElapsed = 0.0f;
  float m_fFuel = 100.0f;
  float m_fFuelUsed = 0.0f;
  float m_fChassisMass = 0.0f;
  float m_afTyreCondition[4] = {1.0f, 1.0f, 1.0f, 1.0f};
  float m_afTyreWear[4] = {};
  bool m_abTyreBurst[4] = {};
  float m_afPunctureRisk[4] = {};
  float m_afWaterDepth[4] = {};
  Tz5SurfaceNoiseParams m_aSurfaces[4] = {};
  bool m_bAutomaticGearbox = true;
  bool m_bEngineOff = false;
  bool m_bForcedGear = false;
  int m_iForcedGear = 4;
  int m_iTelemetryMode = 0;
  bool m_bMotionSeat = true;
  float m_fDisplayedEngineSpeed = 0.0f;
  bool m_bDriverInputs = true;
  bool m_bStandAlone = false;
  uint32_t m_uiLowSpeedSubSteps = 10;
  bool m_bBoost = false;
  String m_sPhysicsAncestor;
  Math::Vector3 m_vExtraChassisForce{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vExtraChassisTorque{0.0f, 0.0f, 0.0f};
};

}  // namespace Arvenne::Racing
