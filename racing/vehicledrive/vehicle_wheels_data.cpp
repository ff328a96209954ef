#include "racing/vehicledrive/vehicle_wheels_data.h"

#include <cmath>
#include <new>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/memory/memory.h"
#include "racing/vehicledrive/vehicle_constraint.h"
#include "racing/vehicledrive/vehicle_validate.h"

namespace Arvenne::Racing {

using VehicleValidate::AllFinite;
using VehicleValidate::Finite;
using VehicleValidate::Refuse;

namespace {

// Rest load of a wheel (kg) and its reciprocal; a wheel without mass has no
// rest load and a zero reciprocal, so its normalised load is 0.
void SetRestLoad(PxVehicleWheels4SimData& block, uint32_t j) {
  const float load = block.m_wheels[j].m_fMass + block.m_suspensions[j].m_fSprungMass;
  block.m_afTireRestLoads[j] = load;
  block.m_afRecipTireRestLoads[j] = load > 0.0f ? 1.0f / load : 0.0f;
}

const char* SuspensionFault(const PxVehicleSuspensionData& s) {
  const float values[] = {s.m_fSpringStrength,
                          s.m_fCompressionDamping,
                          s.m_fStrongCompressionDamping,
                          s.m_fProgressiveStart,
                          s.m_fProgressiveEnd,
                          s.m_fProgressiveTarget,
                          s.m_fExtensionDamping,
                          s.m_fAntiRollStiffness,
                          s.m_fMaxCompression,
                          s.m_fMaxDroop,
                          s.m_fSprungMass,
                          s.m_fRestCompression,
                          s.m_fCamberAtRest,
                          s.m_fCamberAtMaxCompression,
                          s.m_fCamberAtMaxDroop,
                          s.m_fSteerOffset,
                          s.m_fTyreSpringStrength,
                          s.m_fTyreDamping,
                          s.m_fTyreMaxCompression};
  return AllFinite(values) ? nullptr : "a value is not finite";
}

const char* WheelFault(const PxVehicleWheelData& w) {
  const float values[] = {w.m_fRadius,         w.m_fWidth,          w.m_fMass,
                          w.m_fMOI,            w.m_fDampingRate,    w.m_fMaxBrakeTorque,
                          w.m_fMaxHandBrakeTorque, w.m_fMaxSteer,   w.m_fToeAngle};
  if (!AllFinite(values)) return "a value is not finite";
  if (!(w.m_fRadius > 0.0f)) return "the radius is not positive";
  if (!(w.m_fMOI > 0.0f)) return "the moment of inertia is not positive";
  return nullptr;
}

const char* TireFault(const PxVehicleTireData& t) {
  const float values[] = {t.m_fLatStiffX,
                          t.m_fLatStiffY,
                          t.m_fInitialLatStiffY,
                          t.m_fLongitudinalStiffnessPerUnitGravity,
                          t.m_fCamberStiffnessPerUnitGravity,
                          t.m_fGripOnBrake};
  if (!AllFinite(values) || !AllFinite(t.m_afTorqueRatios)) return "a value is not finite";
  for (const auto& point : t.m_aafFrictionVsSlipGraph)
    if (!AllFinite(point)) return "a friction graph point is not finite";
  if (!(t.m_fLatStiffX > 0.0f)) return "the lateral stiffness X is not positive";
  if (!(t.m_fLongitudinalStiffnessPerUnitGravity > 0.0f))
    return "the longitudinal stiffness per unit gravity is not positive";
  return nullptr;
}

}  // namespace

// ---- Records -----------------------------------------------------------------

PxVehicleTireData::PxVehicleTireData()
    : m_aafFrictionVsSlipGraph{{0.0f, 1.0f}, {0.1f, 1.0f}, {0.5f, 1.0f}, {0.9f, 1.0f}, {1.0f, 1.0f}},
      m_afFrictionVsSlipGraphRecipWidths{10.0f, 2.5f, 2.5f, 10.0f} {}

float PxVehicleTireData::getFrictionVsSlip(float slip) const {
  const auto& g = m_aafFrictionVsSlipGraph;
  if (slip < g[0][0]) return g[0][1];
  for (uint32_t k = 0; k + 1 < c_uiNbGraphPoints; ++k) {
    // A segment whose ends share their x is empty and never chosen, so its
    // infinite reciprocal width is never used.
    if (g[k][0] <= slip && slip < g[k + 1][0])
      return g[k][1] + (g[k + 1][1] - g[k][1]) * (slip - g[k][0]) * m_afFrictionVsSlipGraphRecipWidths[k];
  }
  return g[c_uiNbGraphPoints - 1][1];
}

PxVehicleWheels4SimData::PxVehicleWheels4SimData() {
  for (uint32_t j = 0; j < 4; ++j) {
    m_suspDownwardTravelDirections[j] = Math::Vector3(0.0f);
    m_suspForceAppPointOffsets[j] = Math::Vector3(0.0f);
    m_tireForceAppPointOffsets[j] = Math::Vector3(0.0f);
    m_wheelCentreOffsets[j] = Math::Vector3(0.0f);
    SetRestLoad(*this, j);
    m_auiWheelShapeMap[j] = c_uiNoWheelShape;
  }
}

void PxVehicleWheels4DynData::setToRestState() {
  for (uint32_t j = 0; j < 4; ++j) {
    m_afWheelSpeeds[j] = 0.0f;
    m_afCorrectedWheelSpeeds[j] = 0.0f;
    m_afWheelRotationAngles[j] = 0.0f;
    m_afLowForwardSpeedTimers[j] = 0.0f;
    m_afLowSideSpeedTimers[j] = 0.0f;
    for (float& value : m_aafCachedHitPlanes[j]) value = 0.0f;
    m_afCachedFrictionMultipliers[j] = 0.0f;
    m_afCachedHitDistances[j] = 0.0f;
    m_auiCachedHitCounts[j] = 0;
  }
  m_pRaycastResults = nullptr;
  m_uiRaycastsOrCachedHitResults = 0;
}

// ---- Wheels simulation data --------------------------------------------------------

PxVehicleWheelsSimData* PxVehicleWheelsSimData::allocate(uint32_t nbWheels) {
  if (nbWheels == 0 || nbWheels > c_uiMaxNbVehicleWheels) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, "PxVehicleWheelsSimData::allocate", "%u wheels: a drive has 1 to %u wheels",
                 nbWheels, c_uiMaxNbVehicleWheels);
    return nullptr;
  }
  const uint32_t blocks = (nbWheels + 3) / 4;
  constexpr uint64_t header = (sizeof(PxVehicleWheelsSimData) + 15) & ~uint64_t(15);
  // The drive model's memory counts with the physics it stands in for.
  void* memory = QV_ALLOC(header + blocks * sizeof(PxVehicleWheels4SimData), 16, Memory::OT_PhysX);
  if (memory == nullptr) return nullptr;
  auto* data = ::new (memory) PxVehicleWheelsSimData();
  auto* first = reinterpret_cast<PxVehicleWheels4SimData*>(static_cast<uint8_t*>(memory) + header);
  for (uint32_t b = 0; b < blocks; ++b) ::new (first + b) PxVehicleWheels4SimData();
  data->init(nbWheels, first);
  return data;
}

void PxVehicleWheelsSimData::free() {
  this->~PxVehicleWheelsSimData();
  QV_FREE(this);
}

void PxVehicleWheelsSimData::init(uint32_t nbWheels, PxVehicleWheels4SimData* blocks) {
  m_normalisedLoadFilter = PxVehicleTireLoadFilterData();
  m_pWheels4SimData = blocks;
  m_uiNbWheels4 = (nbWheels + 3) / 4;
  m_uiNbActiveWheels = nbWheels;
  m_uiActiveWheelsBitmap = 0;
  for (uint32_t b = 0; b < m_uiNbWheels4; ++b) blocks[b] = PxVehicleWheels4SimData();
  for (uint32_t i = 0; i < 4 * m_uiNbWheels4; ++i) {
    blocks[i / 4].m_auiWheelShapeMap[i % 4] = i < nbWheels ? static_cast<uint8_t>(i) : c_uiNoWheelShape;
    if (i < nbWheels) m_uiActiveWheelsBitmap |= 1u << i;
  }
  m_fThresholdLongitudinalSpeed = 5.0f;
  m_uiLowForwardSpeedSubStepCount = 3;
  m_uiHighForwardSpeedSubStepCount = 1;
  m_fMinLongSlipDenominator = 4.0f;
}

bool PxVehicleWheelsSimData::checkIndex(uint32_t id, const char* function) const {
  if (id < 4 * m_uiNbWheels4) return true;
  QV_LOG_ERROR(Core::LOG_PHYSIC, function, "%s: wheel %u does not exist (%u wheels)", function, id,
               4 * m_uiNbWheels4);
  return false;
}

int PxVehicleWheelsSimData::setWheelActive(uint32_t id, bool active) {
  if (!checkIndex(id, "PxVehicleWheelsSimData::setWheelActive")) return c_iResultFail;
  if (active && id >= m_uiNbActiveWheels)
    return Refuse("PxVehicleWheelsSimData::setWheelActive", "a wheel past the wheel count cannot be active");
  if (active) {
    m_uiActiveWheelsBitmap |= 1u << id;
  } else {
    m_uiActiveWheelsBitmap &= ~(1u << id);
  }
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setSuspensionData(uint32_t id, const PxVehicleSuspensionData& data) {
  if (!checkIndex(id, "PxVehicleWheelsSimData::setSuspensionData")) return c_iResultFail;
  if (const char* fault = SuspensionFault(data)) return Refuse("PxVehicleWheelsSimData::setSuspensionData", fault);
  PxVehicleWheels4SimData& block = m_pWheels4SimData[id / 4];
  PxVehicleSuspensionData& s = block.m_suspensions[id % 4];
  s = data;
  s.m_fRecipMaxCompression = data.m_fMaxCompression > 0.0f ? 1.0f / data.m_fMaxCompression : 1.0f;
  s.m_fRecipMaxDroop = data.m_fMaxDroop > 0.0f ? 1.0f / data.m_fMaxDroop : 1.0f;
  SetRestLoad(block, id % 4);
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setWheelData(uint32_t id, const PxVehicleWheelData& data) {
  if (!checkIndex(id, "PxVehicleWheelsSimData::setWheelData")) return c_iResultFail;
  if (const char* fault = WheelFault(data)) return Refuse("PxVehicleWheelsSimData::setWheelData", fault);
  PxVehicleWheels4SimData& block = m_pWheels4SimData[id / 4];
  PxVehicleWheelData& w = block.m_wheels[id % 4];
  w = data;
  w.m_fRecipRadius = 1.0f / data.m_fRadius;
  w.m_fRecipMOI = 1.0f / data.m_fMOI;
  SetRestLoad(block, id % 4);
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setTireData(uint32_t id, const PxVehicleTireData& data) {
  if (!checkIndex(id, "PxVehicleWheelsSimData::setTireData")) return c_iResultFail;
  if (const char* fault = TireFault(data)) return Refuse("PxVehicleWheelsSimData::setTireData", fault);
  PxVehicleTireData& t = m_pWheels4SimData[id / 4].m_tires[id % 4];
  t = data;
  t.m_fRecipLongitudinalStiffnessPerUnitGravity = 1.0f / data.m_fLongitudinalStiffnessPerUnitGravity;
  for (uint32_t k = 0; k + 1 < PxVehicleTireData::c_uiNbGraphPoints; ++k)
    t.m_afFrictionVsSlipGraphRecipWidths[k] =
        1.0f / (data.m_aafFrictionVsSlipGraph[k + 1][0] - data.m_aafFrictionVsSlipGraph[k][0]);
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setSuspTravelDirection(uint32_t id, const Math::Vector3& direction) {
  const char* function = "PxVehicleWheelsSimData::setSuspTravelDirection";
  if (!checkIndex(id, function)) return c_iResultFail;
  if (!Finite(direction)) return Refuse(function, "a value is not finite");
  m_pWheels4SimData[id / 4].m_suspDownwardTravelDirections[id % 4] = direction;
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setSuspForceAppPointOffset(uint32_t id, const Math::Vector3& offset) {
  const char* function = "PxVehicleWheelsSimData::setSuspForceAppPointOffset";
  if (!checkIndex(id, function)) return c_iResultFail;
  if (!Finite(offset)) return Refuse(function, "a value is not finite");
  m_pWheels4SimData[id / 4].m_suspForceAppPointOffsets[id % 4] = offset;
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setTireForceAppPointOffset(uint32_t id, const Math::Vector3& offset) {
  const char* function = "PxVehicleWheelsSimData::setTireForceAppPointOffset";
  if (!checkIndex(id, function)) return c_iResultFail;
  if (!Finite(offset)) return Refuse(function, "a value is not finite");
  m_pWheels4SimData[id / 4].m_tireForceAppPointOffsets[id % 4] = offset;
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setWheelCentreOffset(uint32_t id, const Math::Vector3& offset) {
  const char* function = "PxVehicleWheelsSimData::setWheelCentreOffset";
  if (!checkIndex(id, function)) return c_iResultFail;
  if (!Finite(offset)) return Refuse(function, "a value is not finite");
  m_pWheels4SimData[id / 4].m_wheelCentreOffsets[id % 4] = offset;
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setSceneQueryFilterData(uint32_t id, const PxVehicleQueryFilterData& filter) {
  if (!checkIndex(id, "PxVehicleWheelsSimData::setSceneQueryFilterData")) return c_iResultFail;
  m_pWheels4SimData[id / 4].m_sqFilterData[id % 4] = filter;
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setWheelShapeMapping(uint32_t id, int32_t shapeIndex) {
  const char* function = "PxVehicleWheelsSimData::setWheelShapeMapping";
  if (!checkIndex(id, function)) return c_iResultFail;
  if (shapeIndex < -1 || shapeIndex >= c_uiNoWheelShape) return Refuse(function, "the shape index is not -1 .. 254");
  m_pWheels4SimData[id / 4].m_auiWheelShapeMap[id % 4] =
      shapeIndex < 0 ? c_uiNoWheelShape : static_cast<uint8_t>(shapeIndex);
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setTireLoadFilterData(const PxVehicleTireLoadFilterData& filter) {
  const char* function = "PxVehicleWheelsSimData::setTireLoadFilterData";
  const float values[] = {filter.m_fMinNormalisedLoad, filter.m_fMinFilteredNormalisedLoad,
                          filter.m_fMaxNormalisedLoad, filter.m_fMaxFilteredNormalisedLoad};
  if (!AllFinite(values)) return Refuse(function, "a value is not finite");
  if (!(filter.m_fMaxNormalisedLoad > filter.m_fMinNormalisedLoad))
    return Refuse(function, "the maximum normalised load is not above the minimum");
  m_normalisedLoadFilter = filter;
  m_normalisedLoadFilter.m_fDenominator = 1.0f / (filter.m_fMaxNormalisedLoad - filter.m_fMinNormalisedLoad);
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setSubStepCount(float thresholdLongitudinalSpeed, uint32_t lowForwardSpeedSubStepCount,
                                            uint32_t highForwardSpeedSubStepCount) {
  const char* function = "PxVehicleWheelsSimData::setSubStepCount";
  if (!Finite(thresholdLongitudinalSpeed)) return Refuse(function, "the threshold speed is not finite");
  if (lowForwardSpeedSubStepCount == 0 || highForwardSpeedSubStepCount == 0 ||
      lowForwardSpeedSubStepCount > VehicleValidate::c_uiMaxIterationCount ||
      highForwardSpeedSubStepCount > VehicleValidate::c_uiMaxIterationCount)
    return Refuse(function, "a sub-step count is not within 1..256");
  m_fThresholdLongitudinalSpeed = thresholdLongitudinalSpeed;
  m_uiLowForwardSpeedSubStepCount = lowForwardSpeedSubStepCount;
  m_uiHighForwardSpeedSubStepCount = highForwardSpeedSubStepCount;
  return c_iResultOk;
}

void PxVehicleWheelsSimData::getSubStepCount(float& thresholdLongitudinalSpeed, uint32_t& lowForwardSpeedSubStepCount,
                                             uint32_t& highForwardSpeedSubStepCount) const {
  thresholdLongitudinalSpeed = m_fThresholdLongitudinalSpeed;
  lowForwardSpeedSubStepCount = m_uiLowForwardSpeedSubStepCount;
  highForwardSpeedSubStepCount = m_uiHighForwardSpeedSubStepCount;
}

int PxVehicleWheelsSimData::setMinLongSlipDenominator(float minLongSlipDenominator) {
  if (!(Finite(minLongSlipDenominator) && minLongSlipDenominator > 0.0f))
    return Refuse("PxVehicleWheelsSimData::setMinLongSlipDenominator", "the denominator is not positive");
  m_fMinLongSlipDenominator = minLongSlipDenominator;
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setBoostForce(float force) {
  if (!Finite(force)) return Refuse("PxVehicleWheelsSimData::setBoostForce", "the force is not finite");
  m_pWheels4SimData[0].m_fBoostForce = force;
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setBoostMaxSpeed(float speed) {
  if (!Finite(speed)) return Refuse("PxVehicleWheelsSimData::setBoostMaxSpeed", "the speed is not finite");
  m_pWheels4SimData[0].m_fBoostMaxSpeed = speed;
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setSuspensionSpeedSmoothing(float factor) {
  if (!Finite(factor)) return Refuse("PxVehicleWheelsSimData::setSuspensionSpeedSmoothing", "the factor is not finite");
  m_pWheels4SimData[0].m_fSuspSpeedSmoothing = factor;
  return c_iResultOk;
}

int PxVehicleWheelsSimData::setSuspensionDampingLimit(float force) {
  if (!Finite(force)) return Refuse("PxVehicleWheelsSimData::setSuspensionDampingLimit", "the force is not finite");
  m_pWheels4SimData[0].m_fSuspDampingLimit = force;
  return c_iResultOk;
}

const PxVehicleSuspensionData& PxVehicleWheelsSimData::getSuspensionData(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsSimData::getSuspensionData")) id = 0;
  return m_pWheels4SimData[id / 4].m_suspensions[id % 4];
}

const PxVehicleWheelData& PxVehicleWheelsSimData::getWheelData(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsSimData::getWheelData")) id = 0;
  return m_pWheels4SimData[id / 4].m_wheels[id % 4];
}

const PxVehicleTireData& PxVehicleWheelsSimData::getTireData(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsSimData::getTireData")) id = 0;
  return m_pWheels4SimData[id / 4].m_tires[id % 4];
}

Math::Vector3 PxVehicleWheelsSimData::getSuspTravelDirection(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsSimData::getSuspTravelDirection")) id = 0;
  return m_pWheels4SimData[id / 4].m_suspDownwardTravelDirections[id % 4];
}

Math::Vector3 PxVehicleWheelsSimData::getSuspForceAppPointOffset(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsSimData::getSuspForceAppPointOffset")) id = 0;
  return m_pWheels4SimData[id / 4].m_suspForceAppPointOffsets[id % 4];
}

Math::Vector3 PxVehicleWheelsSimData::getTireForceAppPointOffset(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsSimData::getTireForceAppPointOffset")) id = 0;
  return m_pWheels4SimData[id / 4].m_tireForceAppPointOffsets[id % 4];
}

Math::Vector3 PxVehicleWheelsSimData::getWheelCentreOffset(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsSimData::getWheelCentreOffset")) id = 0;
  return m_pWheels4SimData[id / 4].m_wheelCentreOffsets[id % 4];
}

const PxVehicleQueryFilterData& PxVehicleWheelsSimData::getSceneQueryFilterData(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsSimData::getSceneQueryFilterData")) id = 0;
  return m_pWheels4SimData[id / 4].m_sqFilterData[id % 4];
}

int32_t PxVehicleWheelsSimData::getWheelShapeMapping(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsSimData::getWheelShapeMapping")) return -1;
  const uint8_t shape = m_pWheels4SimData[id / 4].m_auiWheelShapeMap[id % 4];
  return shape == c_uiNoWheelShape ? -1 : shape;
}

void PxVehicleWheelsSimData::copyFrom(const PxVehicleWheelsSimData& other) {
  for (uint32_t b = 0; b < m_uiNbWheels4 && b < other.m_uiNbWheels4; ++b)
    m_pWheels4SimData[b] = other.m_pWheels4SimData[b];
  m_normalisedLoadFilter = other.m_normalisedLoadFilter;
  m_uiActiveWheelsBitmap = other.m_uiActiveWheelsBitmap;
  m_fThresholdLongitudinalSpeed = other.m_fThresholdLongitudinalSpeed;
  m_uiLowForwardSpeedSubStepCount = other.m_uiLowForwardSpeedSubStepCount;
  m_uiHighForwardSpeedSubStepCount = other.m_uiHighForwardSpeedSubStepCount;
  m_fMinLongSlipDenominator = other.m_fMinLongSlipDenominator;
}

// ---- Wheels dynamic data ----------------------------------------------------------

bool PxVehicleWheelsDynData::checkIndex(uint32_t id, const char* function) const {
  if (id < 4 * m_uiNbWheels4) return true;
  QV_LOG_ERROR(Core::LOG_PHYSIC, function, "%s: wheel %u does not exist (%u wheels)", function, id,
               4 * m_uiNbWheels4);
  return false;
}

void PxVehicleWheelsDynData::setWheelRotationSpeed(uint32_t id, float speed) {
  const char* function = "PxVehicleWheelsDynData::setWheelRotationSpeed";
  if (!checkIndex(id, function)) return;
  if (!Finite(speed)) {
    Refuse(function, "the speed is not finite");
    return;
  }
  m_pWheels4DynData[id / 4].m_afWheelSpeeds[id % 4] = speed;
  m_pWheels4DynData[id / 4].m_afCorrectedWheelSpeeds[id % 4] = speed;
}

float PxVehicleWheelsDynData::getWheelRotationSpeed(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsDynData::getWheelRotationSpeed")) return 0.0f;
  return m_pWheels4DynData[id / 4].m_afCorrectedWheelSpeeds[id % 4];
}

void PxVehicleWheelsDynData::setWheelRotationAngle(uint32_t id, float angle) {
  const char* function = "PxVehicleWheelsDynData::setWheelRotationAngle";
  if (!checkIndex(id, function)) return;
  if (!Finite(angle)) {
    Refuse(function, "the angle is not finite");
    return;
  }
  m_pWheels4DynData[id / 4].m_afWheelRotationAngles[id % 4] = angle;
}

float PxVehicleWheelsDynData::getWheelRotationAngle(uint32_t id) const {
  if (!checkIndex(id, "PxVehicleWheelsDynData::getWheelRotationAngle")) return 0.0f;
  return m_pWheels4DynData[id / 4].m_afWheelRotationAngles[id % 4];
}

void PxVehicleWheelsDynData::setTireForceShaderFunction(PxVehicleComputeTireForce function) {
  if (function == nullptr) {
    Refuse("PxVehicleWheelsDynData::setTireForceShaderFunction", "no function given");
    return;
  }
  m_pTireForceCalculator->m_pfnShader = function;
}

PxVehicleConstraintShader* PxVehicleWheelsDynData::getVehicleConstraint() const {
  return m_uiNbWheels4 ? m_pWheels4DynData[0].m_pVehicleConstraints : nullptr;
}

float PxVehicleWheelsDynData::getStickyForwardTargetSpeed(uint32_t id) const {
  return id < 4 ? getVehicleConstraint()->m_data.m_afStickyForwardTargets[id] : 0.0f;
}

float PxVehicleWheelsDynData::getStickySideTargetSpeed(uint32_t id) const {
  return id < 4 ? getVehicleConstraint()->m_data.m_afStickySideTargets[id] : 0.0f;
}

bool PxVehicleWheelsDynData::isStickyForwardActive(uint32_t id) const {
  return id < 4 && getVehicleConstraint()->m_data.m_abStickyForwardActive[id] != 0;
}

bool PxVehicleWheelsDynData::isStickySideActive(uint32_t id) const {
  return id < 4 && getVehicleConstraint()->m_data.m_abStickySideActive[id] != 0;
}

}  // namespace Arvenne::Racing
