#include "racing/vehicledrive/vehicle_drive_data.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "racing/vehicledrive/vehicle_validate.h"

using Arvenne::Core::PlainNameTable;

namespace Arvenne::Racing {

QV_DEFINE_NAME_TABLE(Tz5DifferentialType, QV_PLAIN_ROWS({0, "LS_4WD"}, {1, "LS_FRONTWD"}, {2, "LS_REARWD"}))
QV_DEFINE_NAME_TABLE(Tz5VehicleClass, QV_PLAIN_ROWS({0, "CLASS_CAR"}, {1, "CLASS_BIKE"}, {2, "CLASS_SIDECAR"}))

using VehicleValidate::AllFinite;
using VehicleValidate::Finite;
using VehicleValidate::Refuse;

// ---- Defaults ----------------------------------------------------------------

PxVehicleEngineData::PxVehicleEngineData() {
  m_torqueCurve.addPair(0.0f, 0.8f);
  m_torqueCurve.addPair(0.33f, 1.0f);
  m_torqueCurve.addPair(0.99f, 1.0f);
  m_torqueCurve.addPair(0.995f, 1.0f);
  m_torqueCurve.addPair(1.0f, 1.0f);
}

PxVehicleGearsData::PxVehicleGearsData() {
  m_afRatios[eREVERSE] = -4.0f;
  m_afRatios[eNEUTRAL] = 0.0f;
  m_afRatios[eFIRST] = 4.0f;
  m_afRatios[eSECOND] = 2.0f;
  m_afRatios[eTHIRD] = 1.5f;
  m_afRatios[eFOURTH] = 1.1f;
  m_afRatios[eFIFTH] = 1.0f;
  m_throttleShiftCurve.addPair(0.0f, 1.0f);
  m_throttleShiftCurve.addPair(0.01f, 0.0f);
  m_throttleShiftCurve.addPair(0.5f, 0.0f);
  m_throttleShiftCurve.addPair(0.51f, 1.0f);
  m_throttleShiftCurve.addPair(1.0f, 1.0f);
  m_clutchShiftCurve.addPair(0.0f, 0.0f);
  m_clutchShiftCurve.addPair(0.25f, 0.5f);
  m_clutchShiftCurve.addPair(0.5f, 1.0f);
  m_clutchShiftCurve.addPair(0.75f, 0.5f);
  m_clutchShiftCurve.addPair(1.0f, 0.0f);
}

PxVehicleAutoBoxData::PxVehicleAutoBoxData() {
  for (uint32_t i = 0; i < PxVehicleGearsData::eGEARSRATIO_COUNT; ++i) {
    m_afUpRatios[i] = 0.65f;
    m_afDownRatios[i] = 0.5f;
  }
  m_afUpRatios[PxVehicleGearsData::eNEUTRAL] = 0.15f;
  m_afDownRatios[0] = 2.0f;
}

// ---- Checks ------------------------------------------------------------------

bool PxVehicleTurboData::isValid() const {
  const float values[] = {m_fMaxTurboSpeed, m_fTurboInertia, m_fLoadDamping,       m_fUnloadDamping,
                          m_fMaxPressure,   m_fDumpValveOpenSpeed, m_fAntiLagSpeed};
  if (!AllFinite(values)) return false;
  return m_uiActivated == 0 || (m_fTurboInertia > 0.0f && m_fMaxTurboSpeed > 0.0f);
}

bool PxVehicleExtendedSettings::isValid() const {
  const float scalars[] = {m_fFrontDownforce,        m_fRearDownforce,        m_fFrontAxleDistance,
                           m_fRearAxleDistance,      m_fAeroSaturationSpeed,  m_fDragForce,
                           m_fAdditionalDragThrottleOff, m_fDragSaturationSpeed, m_fAeroMultiplier,
                           m_fAirborneStabilisation, m_fExtraGravity,         m_fGravity,
                           m_fRollRateLimit,         m_fTractionSlipBias,     m_fTractionSharpness,
                           m_fTractionMinSpeed,      m_fTractionFullSpeed,    m_fAntiWheelieBias,
                           m_fAntiWheelieSharpness,  m_fHandbrakeDelay,       m_fAntiStoppieBias,
                           m_fAntiStoppieSharpness,  m_fSuspensionLimitStiffness, m_fSuspensionLimitDamping};
  return AllFinite(scalars) && AllFinite(m_afAlternativeAero) && AllFinite(m_afTyreTorqueRatios) &&
         AllFinite(m_afStabilisationStrength) && AllFinite(m_afStabilisationDamping) &&
         AllFinite(m_afAssistanceCoefficients) && AllFinite(m_afAbsBias) && AllFinite(m_afAbsSharpness);
}

bool PxVehicleDifferential4WData::isValid() const {
  const float values[] = {m_fFrontRearSplit,
                          m_fFrontLeftRightSplit,
                          m_fRearLeftRightSplit,
                          m_front.m_fMaxTorqueAccel,
                          m_front.m_fMaxTorqueRelease,
                          m_front.m_fMaxTorqueBrake,
                          m_front.m_fSlipBias,
                          m_central.m_fMaxTorqueAccel,
                          m_central.m_fMaxTorqueRelease,
                          m_central.m_fMaxTorqueBrake,
                          m_central.m_fSlipBias,
                          m_rear.m_fMaxTorqueAccel,
                          m_rear.m_fMaxTorqueRelease,
                          m_rear.m_fMaxTorqueBrake,
                          m_rear.m_fSlipBias,
                          m_fSharpness};
  return AllFinite(values);
}

bool PxVehicleAckermannGeometryData::isValid() const {
  const float values[] = {m_fAccuracy, m_fFrontWidth, m_fRearWidth, m_fAxleSeparation};
  return AllFinite(values);
}

namespace {

// The reason an engine record is refused, or null.
const char* EngineFault(const PxVehicleEngineData& e) {
  if (!e.m_torqueCurve.isValid()) return "torque curve beyond 20 pairs or not finite";
  const float values[] = {e.m_fMOI,
                          e.m_fPeakTorque,
                          e.m_fMaxOmega,
                          e.m_fIdleOmega,
                          e.m_fDampingRateFullThrottle,
                          e.m_fDampingRateZeroThrottleClutchEngaged,
                          e.m_fDampingRateZeroThrottleClutchDisengaged,
                          e.m_fTorqueMultiplier,
                          e.m_fIgnitionTime,
                          e.m_fEngineBrakeTorqueLimit};
  if (!AllFinite(values)) return "a value is not finite";
  if (!(e.m_fMOI > 0.0f)) return "the moment of inertia is not positive";
  if (!(e.m_fMaxOmega > 0.0f)) return "max omega is not positive";
  return nullptr;
}

const char* GearsFault(const PxVehicleGearsData& g) {
  if (g.m_uiNbRatios > PxVehicleGearsData::eGEARSRATIO_COUNT) return "more than 32 ratios";
  if (!g.m_throttleShiftCurve.isValid() || !g.m_clutchShiftCurve.isValid())
    return "a shift curve beyond 5 pairs or not finite";
  const float values[] = {g.m_fFinalRatio, g.m_fUpSwitchTime, g.m_fDownSwitchTime, g.m_fEngageRatio};
  if (!AllFinite(values) || !AllFinite(g.m_afRatios)) return "a value is not finite";
  return nullptr;
}

const char* ClutchFault(const PxVehicleClutchData& c) {
  if (!Finite(c.m_fStrength)) return "the strength is not finite";
  if (c.m_uiEstimateIterations == 0 || c.m_uiEstimateIterations > VehicleValidate::c_uiMaxIterationCount)
    return "the iteration count is not within 1..256";
  return nullptr;
}

const char* AutoBoxFault(const PxVehicleAutoBoxData& a) {
  const float values[] = {a.m_fMinCompressionToShift, a.m_fThrottleScaleBias};
  if (!AllFinite(values) || !AllFinite(a.m_afUpRatios) || !AllFinite(a.m_afDownRatios) ||
      !AllFinite(a.m_afAllowedSlip))
    return "a value is not finite";
  return nullptr;
}

const char* TurboFault(const PxVehicleTurboData& t) {
  return t.isValid() ? nullptr : "a value is not finite, or the turbo is on with a non-positive inertia or max speed";
}

// Copies the pairs in use and the count; pairs past them stay as they were.
template <uint32_t N>
void CopyPairsInUse(PxFixedSizeLookupTable<N>& to, const PxFixedSizeLookupTable<N>& from) {
  for (uint32_t i = 0; i < 2 * from.m_uiNbDataPairs; ++i) to.m_afDataPairs[i] = from.m_afDataPairs[i];
  to.m_uiNbDataPairs = from.m_uiNbDataPairs;
}

void AssignEngine(PxVehicleEngineData& to, const PxVehicleEngineData& from) {
  PxFixedSizeLookupTable<PxVehicleEngineData::eMAX_NB_ENGINE_TORQUE_CURVE_ENTRIES> curve = to.m_torqueCurve;
  CopyPairsInUse(curve, from.m_torqueCurve);
  to = from;
  to.m_torqueCurve = curve;
  to.m_fRecipMOI = 1.0f / from.m_fMOI;
  to.m_fRecipMaxOmega = 1.0f / from.m_fMaxOmega;
}

void AssignGears(PxVehicleGearsData& to, const PxVehicleGearsData& from) {
  PxVehicleGearsData copy = from;
  copy.m_throttleShiftCurve = to.m_throttleShiftCurve;
  copy.m_clutchShiftCurve = to.m_clutchShiftCurve;
  CopyPairsInUse(copy.m_throttleShiftCurve, from.m_throttleShiftCurve);
  CopyPairsInUse(copy.m_clutchShiftCurve, from.m_clutchShiftCurve);
  to = copy;
}

}  // namespace

// ---- Setters -----------------------------------------------------------------

int PxVehicleDriveSimData::setEngineData(const PxVehicleEngineData& engine) {
  if (const char* fault = EngineFault(engine)) return Refuse("PxVehicleDriveSimData::setEngineData", fault);
  AssignEngine(m_engine, engine);
  return c_iResultOk;
}

int PxVehicleDriveSimData::setGearsData(const PxVehicleGearsData& gears) {
  if (const char* fault = GearsFault(gears)) return Refuse("PxVehicleDriveSimData::setGearsData", fault);
  AssignGears(m_gears, gears);
  return c_iResultOk;
}

int PxVehicleDriveSimData::setClutchData(const PxVehicleClutchData& clutch) {
  if (const char* fault = ClutchFault(clutch)) return Refuse("PxVehicleDriveSimData::setClutchData", fault);
  m_clutch = clutch;
  return c_iResultOk;
}

int PxVehicleDriveSimData::setAutoBoxData(const PxVehicleAutoBoxData& autoBox) {
  if (const char* fault = AutoBoxFault(autoBox)) return Refuse("PxVehicleDriveSimData::setAutoBoxData", fault);
  m_autoBox = autoBox;
  return c_iResultOk;
}

int PxVehicleDriveSimData::setExtendedSettings(const PxVehicleExtendedSettings& settings) {
  if (!settings.isValid()) return Refuse("PxVehicleDriveSimData::setExtendedSettings", "a value is not finite");
  m_extended = settings;
  return c_iResultOk;
}

int PxVehicleDriveSimData::setTurboData(const PxVehicleTurboData& turbo) {
  if (const char* fault = TurboFault(turbo)) return Refuse("PxVehicleDriveSimData::setTurboData", fault);
  m_turbo = turbo;
  return c_iResultOk;
}

int PxVehicleDriveSimData::setDriveSimData(const PxVehicleDriveSimData& other) {
  const char* fault = EngineFault(other.m_engine);
  if (!fault) fault = GearsFault(other.m_gears);
  if (!fault) fault = ClutchFault(other.m_clutch);
  if (!fault) fault = AutoBoxFault(other.m_autoBox);
  if (!fault) fault = TurboFault(other.m_turbo);
  if (!fault && !other.m_extended.isValid()) fault = "an extended setting is not finite";
  if (fault) return Refuse("PxVehicleDriveSimData::setDriveSimData", fault);
  AssignEngine(m_engine, other.m_engine);
  AssignGears(m_gears, other.m_gears);
  m_turbo = other.m_turbo;
  m_clutch = other.m_clutch;
  m_autoBox = other.m_autoBox;
  m_extended = other.m_extended;
  return c_iResultOk;
}

int PxVehicleDriveSimData4W::setDiffData(const PxVehicleDifferential4WData& diff) {
  if (!diff.isValid()) return Refuse("PxVehicleDriveSimData4W::setDiffData", "a value is not finite");
  m_diff = diff;
  return c_iResultOk;
}

int PxVehicleDriveSimData4W::setAckermannGeometryData(const PxVehicleAckermannGeometryData& ackermann) {
  if (!ackermann.isValid())
    return Refuse("PxVehicleDriveSimData4W::setAckermannGeometryData", "a value is not finite");
  m_ackermann = ackermann;
  return c_iResultOk;
}

int PxVehicleDriveSimData4W::setDriveSimData4W(const PxVehicleDriveSimData4W& other) {
  if (!other.m_diff.isValid() || !other.m_ackermann.isValid())
    return Refuse("PxVehicleDriveSimData4W::setDriveSimData4W", "a differential or steering value is not finite");
  const int result = setDriveSimData(other);
  if (result != c_iResultOk) return result;
  m_diff = other.m_diff;
  m_ackermann = other.m_ackermann;
  return c_iResultOk;
}

// ---- Drive state ---------------------------------------------------------------

PxVehicleDriveDynData::PxVehicleDriveDynData()
    : m_afControlAnalogVals(),
      m_uiUseAutoGears(0),
      m_uiGearUpPressed(0),
      m_uiAutoBoxChange(0),
      m_uiGearDownPressed(0),
      m_auiResetSuspension{1, 1, 1, 1},
      m_uiCurrentGear(PxVehicleGearsData::eNEUTRAL),
      m_uiTargetGear(PxVehicleGearsData::eNEUTRAL),
      m_fExtraShiftTime(0.0f),
      m_fEnginespeed(0.0f),
      m_uiIgnitionState(eIGNITION_OFF),
      m_fIgnitionTimer(-1.0f),
      m_fEngineDriveTorque(0.0f),
      m_fEngineTorqueBeforeLimiter(0.0f),
      m_uiRevLimiterHits(0),
      m_fTurboSpeed(0.0f),
      m_fBoost(0.0f),
      m_fDumpValveOpening(0.0f),
      m_fBoostTorque(0.0f),
      m_fTractionControlFactor(1.0f),
      m_fTractionControlFactorSmoothed(1.0f),
      m_afSmoothedLongSlips(),
      m_fForwardSpeed(0.0f),
      m_fClutchTorque(0.0f),
      m_fClutchTorqueAccumulator(0.0f),
      m_fClutchSlipRatio(0.0f),
      m_afDiffTorques(),
      m_requestedPosition(0.0f),
      m_linearVelocityOverride(0.0f),
      m_angularVelocityOverride(0.0f),
      m_uiPositionRequest(0),
      m_uiLinearVelocityOverride(0),
      m_uiAngularVelocityOverride(0),
      m_uiPad(0),
      m_fShiftElapsedTime(0.0f),
      m_fShiftDuration(0.0f),
      m_uiChangeInProgress(0),
      m_fAutoBoxTimer(0.0f),
      m_afPrevSuspCompression{-0.1f, -0.1f, -0.1f, -0.1f},
      m_afTyreCompression(),
      m_afTyreCompressionSpeed(),
      m_afSmoothedSuspSpeed(),
      m_afSuspPreload(),
      m_afTyreTorques(),
      m_afBrakeTorques(),
      m_auiConstraintActive(),
      m_auiBumpStopLatch(),
      m_prevLinearVelocity(0.0f),
      m_prevAngularVelocity(0.0f),
      m_linearAcceleration(0.0f),
      m_angularAcceleration(0.0f),
      m_chassisLinearVelocity(0.0f),
      m_chassisAngularVelocity(0.0f),
      m_chassisLinearAcceleration(0.0f),
      m_chassisAngularAcceleration(0.0f),
      m_aPositionRing(),
      m_uiPositionRingIndex(0),
      m_afLateralTyreForces(),
      m_afPitchAssistanceTorques(),
      m_fHandbrakeHoldTime(0.0f),
      m_aeroForce(0.0f),
      m_aeroTorque(0.0f) {
  for (Math::Vector3& p : m_aPositionRing) p = Math::Vector3(0.0f);
}

void PxVehicleDriveDynData::setAnalogInput(uint32_t index, float value) {
  if (index >= eMAX_NB_ANALOG_INPUTS) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "PxVehicleDriveDynData::setAnalogInput", "Analog input %u does not exist", index);
    return;
  }
  m_afControlAnalogVals[index] = std::isfinite(value) ? value : 0.0f;
}

float PxVehicleDriveDynData::getAnalogInput(uint32_t index) const {
  return index < eMAX_NB_ANALOG_INPUTS ? m_afControlAnalogVals[index] : 0.0f;
}

void PxVehicleDriveDynData::setToRestState() {
  for (float& value : m_afControlAnalogVals) value = 0.0f;
  m_uiGearUpPressed = 0;
  m_uiAutoBoxChange = 0;
  m_uiGearDownPressed = 0;
  for (uint8_t& reset : m_auiResetSuspension) reset = 1;
  m_uiCurrentGear = PxVehicleGearsData::eNEUTRAL;
  m_uiTargetGear = PxVehicleGearsData::eNEUTRAL;
  m_fShiftElapsedTime = 0.0f;
  m_fShiftDuration = 0.16f;
  m_uiChangeInProgress = 0;
  m_fAutoBoxTimer = 0.0f;
  m_fEnginespeed = 0.0f;
  m_fEngineDriveTorque = 0.0f;
  m_fTurboSpeed = 0.0f;
  m_fBoost = 0.0f;
  m_fDumpValveOpening = 0.0f;
  m_fTractionControlFactor = 1.0f;
  m_fTractionControlFactorSmoothed = 1.0f;
  for (float& slip : m_afSmoothedLongSlips) slip = 0.0f;
  m_fForwardSpeed = 0.0f;
  m_prevLinearVelocity = m_prevAngularVelocity = Math::Vector3(0.0f);
  m_linearAcceleration = m_angularAcceleration = Math::Vector3(0.0f);
  m_chassisLinearVelocity = m_chassisAngularVelocity = Math::Vector3(0.0f);
  m_chassisLinearAcceleration = m_chassisAngularAcceleration = Math::Vector3(0.0f);
  for (int i = 0; i < 4; ++i) {
    m_afTyreCompression[i] = 0.0f;
    m_afTyreCompressionSpeed[i] = 0.0f;
  }
}

}  // namespace Arvenne::Racing
