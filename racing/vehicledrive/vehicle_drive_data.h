// The drivetrain half of the four-wheel drive model's data: the records that
// describe one car's engine (20-point torque curve), turbo, gearbox with its
// shift curves, clutch, automatic gearbox, differentials and steering
// geometry, the 80-word block of extended settings that the vehicle component
// fills, and the drive state kept between steps.
//
// The simulation records change only through their setters, which check what
// they are given and refuse (logging, keeping the previous record) anything
// that would let an infinity or a NaN reach a step: a count beyond a table's
// capacity, a non-positive inertia, max omega or iteration count, a
// non-finite value. A step reads them through a copy taken at its start.
#pragma once

#include <cfloat>
#include <cstdint>

#include "engine/core/name_table.h"
#include "engine/math/vector.h"
#include "racing/vehicledrive/vehicle_lookup_table.h"

namespace Arvenne::Racing {

// Names of the differential types ("LS_4WD", "LS_FRONTWD", "LS_REARWD") and
// of the vehicle classes ("CLASS_CAR", "CLASS_BIKE", "CLASS_SIDECAR") as the
// vehicle component's properties spell them.
QV_NAME_TABLE_ENUM(Tz5DifferentialType);
QV_NAME_TABLE_ENUM(Tz5VehicleClass);

struct PxVehicleEngineData {
  static constexpr uint32_t eMAX_NB_ENGINE_TORQUE_CURVE_ENTRIES = 20;

  PxVehicleEngineData();

  // x = engine speed / max omega, y = fraction of peak torque.
  PxFixedSizeLookupTable<eMAX_NB_ENGINE_TORQUE_CURVE_ENTRIES> m_torqueCurve;
  float m_fMOI = 1.0f;
  float m_fPeakTorque = 500.0f;
  float m_fMaxOmega = 600.0f;  // the rev limiter acts at and above it
  float m_fIdleOmega = 60.0f;  // the idle governor holds the engine at or above it
  float m_fDampingRateFullThrottle = 0.15f;
  float m_fDampingRateZeroThrottleClutchEngaged = 2.0f;
  float m_fDampingRateZeroThrottleClutchDisengaged = 0.35f;
  float m_fTorqueMultiplier = 1.0f;
  float m_fIgnitionTime = 0.0f;  // seconds of cranking before the engine runs
  // Largest magnitude of negative clutch torque; -1 for no limit.
  float m_fEngineBrakeTorqueLimit = -1.0f;
  // Derived by setEngineData.
  float m_fRecipMOI = 1.0f;
  float m_fRecipMaxOmega = 1.0f / 600.0f;
};

struct PxVehicleTurboData {
  float m_fMaxTurboSpeed = 190000.0f;  // revolutions per minute
  float m_fTurboInertia = 2.0f;
  float m_fLoadDamping = 0.5f;    // relaxation while the engine delivers positive torque
  float m_fUnloadDamping = 0.5f;  // relaxation otherwise
  float m_fMaxPressure = 3.0f;    // boost factor at max turbo speed
  float m_fDumpValveOpenSpeed = 80000.0f;
  float m_fAntiLagSpeed = 60000.0f;
  uint32_t m_uiActivated = 0;

  // Finite, and with the turbo on a positive inertia and max turbo speed.
  bool isValid() const;
};

struct PxVehicleGearsData {
  enum Gear : uint32_t { eREVERSE = 0, eNEUTRAL = 1, eFIRST = 2, eSECOND, eTHIRD, eFOURTH, eFIFTH };
  static constexpr uint32_t eGEARSRATIO_COUNT = 32;
  static constexpr uint32_t eMAX_NB_SHIFT_CURVE_ENTRIES = 5;

  PxVehicleGearsData();

  float m_afRatios[eGEARSRATIO_COUNT] = {};
  float m_fFinalRatio = 4.0f;
  uint32_t m_uiNbRatios = 7;  // gears 0 .. count - 1 exist
  float m_fUpSwitchTime = 0.16f;
  float m_fDownSwitchTime = 0.16f;
  // 0: a change lasts only the pending extra shift time; otherwise the shift
  // time is added and the clutch curve applied.
  uint32_t m_uiUseSwitchTime = 1;
  // Indexed by the elapsed fraction of a change: the factor on the
  // accelerator, and the lower bound of the clutch input.
  PxFixedSizeLookupTable<eMAX_NB_SHIFT_CURVE_ENTRIES> m_throttleShiftCurve;
  PxFixedSizeLookupTable<eMAX_NB_SHIFT_CURVE_ENTRIES> m_clutchShiftCurve;
  float m_fEngageRatio = 0.5f;  // fraction of a change after which the new gear is current
};

struct PxVehicleClutchData {
  float m_fStrength = 10.0f;
  uint32_t m_uiEstimateIterations = 5;  // drivetrain solver iterations per sub-step
};

struct PxVehicleAutoBoxData {
  PxVehicleAutoBoxData();

  // Normalised engine speed above which the box shifts up.
  float m_afUpRatios[PxVehicleGearsData::eGEARSRATIO_COUNT] = {};
  // Element 0 is the latency (seconds after a change before the box acts);
  // the others the normalised engine speed below which it shifts down.
  float m_afDownRatios[PxVehicleGearsData::eGEARSRATIO_COUNT] = {};
  // Per gear, percent of max omega: the largest difference between engine
  // speed and road-implied engine speed for which an up-shift is allowed.
  float m_afAllowedSlip[PxVehicleGearsData::eGEARSRATIO_COUNT] = {};
  uint8_t m_uiAllowSeveralDownShifts = 0;
  uint8_t m_uiNeutralAllowed = 0;  // the lowest gear down-shifts reach is neutral, not first
  uint8_t m_uiHold = 0;            // the box does not evaluate; its timer runs on
  uint8_t m_uiPad = 0;
  float m_fMinCompressionToShift = 0.05f;
  float m_fThrottleScaleBias = 1.0f;

  float getLatency() const { return m_afDownRatios[0]; }
  void setLatency(float seconds) { m_afDownRatios[0] = seconds; }
};

// The 80 words copied whole from the vehicle component. The comment on each
// field gives its word index; words the drive model does not read are kept
// for the component.
struct PxVehicleExtendedSettings {
  float m_fFrontDownforce = 0.0f;            // 0: newtons per (m/s)^2
  float m_fRearDownforce = 0.0f;             // 1
  float m_fFrontAxleDistance = 2.0f;         // 2: from the centre of mass
  float m_fRearAxleDistance = 2.0f;          // 3
  float m_fAeroSaturationSpeed = 50.0f;      // 4: m/s
  float m_fDragForce = 0.0f;                 // 5: N at the drag saturation speed
  float m_fAdditionalDragThrottleOff = 0.0f; // 6: N
  float m_fDragSaturationSpeed = 100.0f;     // 7: m/s; 0 means no drag
  float m_fAeroMultiplier = 1.0f;            // 8
  float m_afAlternativeAero[10] = {8.0f, 5.0f, 1.0f, 1.0f, 0.5f, 0.5f, 0.5f, 0.5f, 1.0f, 1.0f};  // 9-18
  float m_fAirborneStabilisation = 0.0f;     // 19
  float m_fExtraGravity = 10.0f;             // 20: m/s^2
  float m_fGravity = 9.8f;                   // 21: m/s^2
  uint32_t m_uiApplyExtraGravity = 1;        // 22: the step adds gravity to the chassis velocity
  uint32_t m_uiSoftTyres = 0;                // 23: the tyre-spring suspension model
  float m_afTyreTorqueRatios[3] = {1.0f, 1.0f, 1.0f};        // 24-26, about the chassis axes
  float m_afStabilisationStrength[3] = {1.0f, 0.0f, 0.0f};   // 27-29
  float m_afStabilisationDamping[3] = {-1.0f, -1.0f, -1.0f}; // 30-32: negative: the strength
  uint32_t m_uiStabilisationAlwaysActive = 0;                // 33
  // 34-46: roll-rate limit and assistance coefficients. At these values the
  // roll-rate limiter and the pitch and roll assistance give no torque, and
  // the vehicle component never changes them.
  float m_fRollRateLimit = FLT_MAX;
  float m_afAssistanceCoefficients[12] = {};
  float m_fTractionSlipBias = 0.5f;          // 47
  float m_fTractionSharpness = 1.0f;         // 48
  float m_fTractionMinSpeed = 0.0f;          // 49: m/s
  float m_fTractionFullSpeed = 0.0f;         // 50: m/s
  uint32_t m_uiTractionControl = 0;          // 51
  float m_fAntiWheelieBias = 100.0f;         // 52: N
  float m_fAntiWheelieSharpness = 0.01f;     // 53
  uint32_t m_uiAntiWheelie = 0;              // 54
  float m_fHandbrakeDelay = 0.1f;            // 55: seconds to lock
  uint32_t m_uiAbs = 0;                      // 56
  float m_afAbsBias[4] = {0.3f, 0.3f, 0.3f, 0.3f};       // 57-60
  float m_afAbsSharpness[4] = {2.0f, 2.0f, 2.0f, 2.0f};  // 61-64
  uint32_t m_uiAntiStoppie = 0;              // 65
  float m_fAntiStoppieBias = 100.0f;         // 66
  float m_fAntiStoppieSharpness = 0.01f;     // 67
  uint32_t m_uiWord68 = 0;                   // 68
  uint32_t m_uiSuspensionLimitByConstraint = 1;  // 69: else a bump-stop force
  uint32_t m_uiClampAngularVelocityOnLimit = 1;  // 70
  uint32_t m_uiSuspensionLimitSpring = 0;        // 71
  float m_fSuspensionLimitStiffness = 10000.0f;  // 72
  float m_fSuspensionLimitDamping = 0.0f;        // 73
  uint32_t m_uiSimplifiedDrive = 0;              // 74
  uint32_t m_uiBrakeAsGripOnBrake = 0;           // 75
  uint32_t m_auiUnused[4] = {};                  // 76-79

  // Every float the drive model reads is finite.
  bool isValid() const;
};
static_assert(sizeof(PxVehicleExtendedSettings) == 80 * 4, "the extended settings are 80 words");

struct PxVehicleDifferential4WData {
  enum Type : uint32_t { eDIFF_TYPE_LS_4WD = 0, eDIFF_TYPE_LS_FRONTWD = 1, eDIFF_TYPE_LS_REARWD = 2 };

  struct LimitedSlip {
    float m_fMaxTorqueAccel = 10000.0f;
    float m_fMaxTorqueRelease = 0.0f;
    float m_fMaxTorqueBrake = 10000.0f;
    float m_fSlipBias = 0.0f;
  };

  float m_fFrontRearSplit = 0.45f;  // share of the clutch-side wheel speed taken from the front axle
  float m_fFrontLeftRightSplit = 0.5f;
  float m_fRearLeftRightSplit = 0.5f;
  uint32_t m_uiType = eDIFF_TYPE_LS_4WD;  // any other value drives no wheel
  LimitedSlip m_front;
  LimitedSlip m_central;
  LimitedSlip m_rear;
  float m_fSharpness = 1000.0f;  // locking torque per rad/s beyond the slip bias

  bool isValid() const;
};

struct PxVehicleAckermannGeometryData {
  float m_fAccuracy = 1.0f;
  float m_fFrontWidth = 0.0f;
  float m_fRearWidth = 0.0f;
  float m_fAxleSeparation = 0.0f;

  bool isValid() const;
};

// The drivetrain records; the setters rebuild the derived fields.
class PxVehicleDriveSimData {
 public:
  const PxVehicleEngineData& getEngineData() const { return m_engine; }
  const PxVehicleGearsData& getGearsData() const { return m_gears; }
  const PxVehicleClutchData& getClutchData() const { return m_clutch; }
  const PxVehicleAutoBoxData& getAutoBoxData() const { return m_autoBox; }
  const PxVehicleExtendedSettings& getExtendedSettings() const { return m_extended; }
  const PxVehicleTurboData& getTurboData() const { return m_turbo; }
  // The turbo record has no rebuild rule: the vehicle component writes its
  // words directly. A step treats a record that isValid refuses as a turbo
  // switched off.
  PxVehicleTurboData& getTurboData() { return m_turbo; }

  // Copies the torque-curve pairs in use and the engine fields, recomputing
  // the reciprocals of moment of inertia and max omega.
  int setEngineData(const PxVehicleEngineData& engine);
  // Copies ratios, final ratio, count, shift times and flag, the pairs in use
  // of both shift curves, and the engage fraction. Pairs past a curve's new
  // count keep their old contents and are never read.
  int setGearsData(const PxVehicleGearsData& gears);
  int setClutchData(const PxVehicleClutchData& clutch);
  int setAutoBoxData(const PxVehicleAutoBoxData& autoBox);
  int setExtendedSettings(const PxVehicleExtendedSettings& settings);
  // A checked form of the direct turbo writes.
  int setTurboData(const PxVehicleTurboData& turbo);
  // All of another record at once (the tables by their pairs in use); refused
  // whole when one part is.
  int setDriveSimData(const PxVehicleDriveSimData& other);

 protected:
  PxVehicleEngineData m_engine;
  PxVehicleTurboData m_turbo;
  PxVehicleGearsData m_gears;
  PxVehicleClutchData m_clutch;
  PxVehicleAutoBoxData m_autoBox;
  PxVehicleExtendedSettings m_extended;
};

class PxVehicleDriveSimData4W : public PxVehicleDriveSimData {
 public:
  const PxVehicleDifferential4WData& getDiffData() const { return m_diff; }
  const PxVehicleAckermannGeometryData& getAckermannGeometryData() const { return m_ackermann; }
  int setDiffData(const PxVehicleDifferential4WData& diff);
  int setAckermannGeometryData(const PxVehicleAckermannGeometryData& ackermann);
  int setDriveSimData4W(const PxVehicleDriveSimData4W& other);

 private:
  PxVehicleDifferential4WData m_diff;
  PxVehicleAckermannGeometryData m_ackermann;
};

// The drive state that the step and the vehicle component read and write.
struct PxVehicleDriveDynData {
  static constexpr uint32_t eMAX_NB_ANALOG_INPUTS = 16;
  enum AnalogInput : uint32_t {
    eANALOG_INPUT_ACCEL = 0,
    eANALOG_INPUT_BRAKE = 1,
    eANALOG_INPUT_HANDBRAKE = 2,
    eANALOG_INPUT_STEER_LEFT = 3,
    eANALOG_INPUT_STEER_RIGHT = 4,
    eANALOG_INPUT_CLUTCH = 5,  // 0 engaged .. 1 fully pressed
  };
  enum IgnitionState : uint32_t { eIGNITION_OFF = 0, eIGNITION_CRANKING = 1, eIGNITION_RUNNING = 2 };

  PxVehicleDriveDynData();

  // A non-finite value is stored as 0; an index past the inputs is refused.
  void setAnalogInput(uint32_t index, float value);
  float getAnalogInput(uint32_t index) const;
  // The drive state part of the rest state: inputs, requests, gears, shift,
  // engine, turbo, traction control, slips, chassis motion and tyre springs.
  // The ignition, the extra shift time, the suspension memory and the
  // position ring are left as they are.
  void setToRestState();

  float m_afControlAnalogVals[eMAX_NB_ANALOG_INPUTS];
  uint8_t m_uiUseAutoGears;
  uint8_t m_uiGearUpPressed;   // a driver request; cleared when a change ends
  uint8_t m_uiAutoBoxChange;   // the running change was started by the automatic box
  uint8_t m_uiGearDownPressed;
  uint8_t m_auiResetSuspension[4];  // the next step takes the compression as the previous one
  uint32_t m_uiCurrentGear;
  uint32_t m_uiTargetGear;  // compared unsigned with the number of ratios
  float m_fExtraShiftTime;  // added to a change that starts in this step
  float m_fEnginespeed;     // rad/s
  uint32_t m_uiIgnitionState;
  float m_fIgnitionTimer;
  float m_fEngineDriveTorque;  // after boost and rev limiter
  float m_fEngineTorqueBeforeLimiter;
  uint32_t m_uiRevLimiterHits;  // sub-steps of the last step at or above max omega
  float m_fTurboSpeed;
  float m_fBoost;
  float m_fDumpValveOpening;
  float m_fBoostTorque;
  float m_fTractionControlFactor;
  float m_fTractionControlFactorSmoothed;
  float m_afSmoothedLongSlips[4];
  float m_fForwardSpeed;  // chassis-frame velocity along the forward axis
  float m_fClutchTorque;  // after a step: the average over its solver iterations
  float m_fClutchTorqueAccumulator;
  float m_fClutchSlipRatio;
  float m_afDiffTorques[4];  // limited-slip torque on each wheel, last solver iteration
  Math::Vector3 m_requestedPosition;
  Math::Vector3 m_linearVelocityOverride;
  Math::Vector3 m_angularVelocityOverride;
  uint8_t m_uiPositionRequest;
  uint8_t m_uiLinearVelocityOverride;
  uint8_t m_uiAngularVelocityOverride;
  uint8_t m_uiPad;
  float m_fShiftElapsedTime;
  float m_fShiftDuration;
  uint32_t m_uiChangeInProgress;
  float m_fAutoBoxTimer;
  float m_afPrevSuspCompression[4];
  float m_afTyreCompression[4];
  float m_afTyreCompressionSpeed[4];
  float m_afSmoothedSuspSpeed[4];
  float m_afSuspPreload[4];  // added to the compression in the spring force
  float m_afTyreTorques[4];
  float m_afBrakeTorques[4];
  uint32_t m_auiConstraintActive[4];  // the suspension-limit row was active in the last sub-step
  uint32_t m_auiBumpStopLatch[4];
  // Cached chassis motion: world previous velocities and accelerations, then
  // the chassis-frame velocities and accelerations.
  Math::Vector3 m_prevLinearVelocity;
  Math::Vector3 m_prevAngularVelocity;
  Math::Vector3 m_linearAcceleration;
  Math::Vector3 m_angularAcceleration;
  Math::Vector3 m_chassisLinearVelocity;
  Math::Vector3 m_chassisAngularVelocity;
  Math::Vector3 m_chassisLinearAcceleration;
  Math::Vector3 m_chassisAngularAcceleration;
  Math::Vector3 m_aPositionRing[12];  // the chassis position after each of the last 12 sub-steps
  uint32_t m_uiPositionRingIndex;
  float m_afLateralTyreForces[4];
  float m_afPitchAssistanceTorques[2];
  float m_fHandbrakeHoldTime;  // seconds the handbrake has been above 0.5
  Math::Vector3 m_aeroForce;
  Math::Vector3 m_aeroTorque;
};

}  // namespace Arvenne::Racing
