// The per-wheel half of the drive model's data: suspension, wheel and tyre
// records in blocks of four wheels, the tyre load filter, the per-wheel state
// kept between steps, and the result a step reports for each wheel.
//
// Wheel i lives in block i / 4 at position i mod 4. On a four-wheel car wheel
// 0 is front left, 1 front right, 2 rear left, 3 rear right; wheels 0 and 1
// form the front axle, and the partner of wheel i on its axle is i xor 1.
//
// As with the drivetrain records, the setters refuse (logging, keeping the
// previous record) what would let an infinity or a NaN into a step: an index
// past the wheels, a non-finite value, a non-positive radius or moment of
// inertia, a tyre stiffness the tyre model divides by, a sub-step count of 0.
#pragma once

#include <cfloat>
#include <cstdint>

#include "engine/math/vector.h"
#include "racing/vehicledrive/vehicle_world.h"

namespace Arvenne::Racing {

class PxVehicleConstraintShader;

// Most wheels one drive simulates.
constexpr uint32_t c_uiMaxNbVehicleWheels = 20;
// The shape index of a wheel without a shape to pose.
constexpr uint8_t c_uiNoWheelShape = 255;

struct PxVehicleTireLoadFilterData {
  float m_fMinNormalisedLoad = 0.0f;
  float m_fMinFilteredNormalisedLoad = 0.2308f;
  float m_fMaxNormalisedLoad = 3.0f;
  float m_fMaxFilteredNormalisedLoad = 3.0f;
  float m_fDenominator = 1.0f / 3.0f;  // derived: 1 / (max - min normalised load)

  // Below the minimum the minimum filtered load, at or above the maximum the
  // maximum filtered load, linear between.
  float filter(float normalisedLoad) const {
    if (normalisedLoad < m_fMinNormalisedLoad) return m_fMinFilteredNormalisedLoad;
    if (normalisedLoad >= m_fMaxNormalisedLoad) return m_fMaxFilteredNormalisedLoad;
    return m_fMinFilteredNormalisedLoad + (normalisedLoad - m_fMinNormalisedLoad) *
                                              (m_fMaxFilteredNormalisedLoad - m_fMinFilteredNormalisedLoad) *
                                              m_fDenominator;
  }
};

struct PxVehicleSuspensionData {
  float m_fSpringStrength = 0.0f;            // N/m
  float m_fCompressionDamping = 0.0f;        // per m/s of compression speed
  float m_fStrongCompressionDamping = 0.0f;  // force += coefficient × speed² while compressing
  uint32_t m_uiProgressive = 0;              // the progressive factor is computed
  uint32_t m_uiProgressiveSpring = 1;        // it scales the spring force
  uint32_t m_uiProgressiveDamping = 1;       // it scales the damping force
  float m_fProgressiveStart = 0.25f;         // remaining-travel fraction where the factor starts to grow
  float m_fProgressiveEnd = 0.01f;           // ... and where it reaches its target
  float m_fProgressiveTarget = 10.0f;
  float m_fExtensionDamping = 0.0f;
  float m_fAntiRollStiffness = 0.0f;  // N per metre of compression difference to the partner wheel
  float m_fMaxCompression = 0.3f;
  float m_fMaxDroop = 0.1f;
  float m_fSprungMass = 0.0f;
  float m_fRestCompression = 0.0f;  // the simplified drive holds the suspension here
  float m_fCamberAtRest = 0.0f;
  float m_fCamberAtMaxCompression = 0.0f;
  float m_fCamberAtMaxDroop = 0.0f;
  float m_fSteerOffset = 0.0f;  // added to the wheel's steer angle
  float m_fTyreSpringStrength = 100000.0f;  // soft-tyre model
  float m_fTyreDamping = 500.0f;
  float m_fTyreMaxCompression = 0.15f;
  uint32_t m_uiVerticalQuery = 0;  // the wheel ray points down the world z axis
  // Derived: 1 / max compression and 1 / max droop, or 1 where that is not positive.
  float m_fRecipMaxCompression = 1.0f;
  float m_fRecipMaxDroop = 1.0f;
};

struct PxVehicleWheelData {
  float m_fRadius = 0.0f;
  float m_fWidth = 0.0f;
  float m_fMass = 20.0f;
  float m_fMOI = 2.45f;
  float m_fDampingRate = 0.25f;
  float m_fMaxBrakeTorque = 1500.0f;
  float m_fMaxHandBrakeTorque = 0.0f;
  float m_fMaxSteer = 0.0f;  // rad
  float m_fToeAngle = 0.0f;  // rad
  // Derived by setWheelData; 0 until then.
  float m_fRecipRadius = 0.0f;
  float m_fRecipMOI = 0.0f;
};

struct PxVehicleTireData {
  static constexpr uint32_t c_uiNbGraphPoints = 5;

  PxVehicleTireData();

  float m_fLatStiffX = 2.0f;          // normalised load at which lateral stiffness saturates, / 3
  float m_fLatStiffY = 17.90493f;     // maximum lateral stiffness per unit rest load, per radian
  float m_fInitialLatStiffY = 0.0f;   // read by the vehicle component's tyre function
  float m_fLongitudinalStiffnessPerUnitGravity = 1000.0f;
  float m_fCamberStiffnessPerUnitGravity = 5.729578f;
  // (x: longitudinal slip, y: friction multiplier).
  float m_aafFrictionVsSlipGraph[c_uiNbGraphPoints][2];
  uint32_t m_uiType = 0;  // column of the friction table
  float m_afTorqueRatios[3] = {1.0f, 1.0f, 1.0f};
  float m_fGripOnBrake = 1.0f;  // written by every sub-step
  // Derived by setTireData.
  float m_fRecipLongitudinalStiffnessPerUnitGravity = 1.0f / 1000.0f;
  float m_afFrictionVsSlipGraphRecipWidths[c_uiNbGraphPoints - 1];
  void* m_pUserData = nullptr;  // for the vehicle component's tyre function

  // The friction multiplier at a slip magnitude.
  float getFrictionVsSlip(float slip) const;
};

// One block of four wheels.
struct PxVehicleWheels4SimData {
  PxVehicleWheels4SimData();

  PxVehicleSuspensionData m_suspensions[4];
  PxVehicleWheelData m_wheels[4];
  PxVehicleTireData m_tires[4];
  Math::Vector3 m_suspDownwardTravelDirections[4];
  Math::Vector3 m_suspForceAppPointOffsets[4];  // chassis space, from the centre of mass
  Math::Vector3 m_tireForceAppPointOffsets[4];
  Math::Vector3 m_wheelCentreOffsets[4];
  float m_afTireRestLoads[4];  // kg (sprung mass + wheel mass); the step multiplies by |g|
  float m_afRecipTireRestLoads[4];
  PxVehicleQueryFilterData m_sqFilterData[4];
  uint8_t m_auiWheelShapeMap[4];
  // Vehicle-wide settings, read from the first block only.
  float m_fBoostForce = 0.0f;  // N per unit of accelerator
  float m_fBoostMaxSpeed = FLT_MAX;
  uint32_t m_uiStickyForwardFriction = 1;
  uint32_t m_uiForcedStickySideFriction = 0;
  uint32_t m_uiTwoWheeled = 0;
  float m_fStickySideFactorFront = 0.1f;
  float m_fStickySideFactorRear = 0.1f;
  float m_fSuspSpeedSmoothing = 0.05f;  // per millisecond
  float m_fSuspDampingLimit = FLT_MAX;  // N
};

class PxVehicleWheelsSimData {
 public:
  // One allocation holding the header and ceil(n / 4) default blocks; wheels
  // 0 .. n - 1 active with shape index = wheel index, the rest of the last
  // block inactive without shape. Null (logged) for 0 or more than 20 wheels.
  static PxVehicleWheelsSimData* allocate(uint32_t nbWheels);
  void free();

  // Sets every field to its creation default for `nbWheels` wheels over
  // `blocks`, which must hold ceil(nbWheels / 4) blocks.
  void init(uint32_t nbWheels, PxVehicleWheels4SimData* blocks);

  uint32_t getNbWheels() const { return m_uiNbActiveWheels; }
  uint32_t getNbWheels4() const { return m_uiNbWheels4; }
  bool getIsWheelActive(uint32_t id) const { return id < 32 && (m_uiActiveWheelsBitmap >> id) & 1u; }
  // Wheels past the count cannot be made active.
  int setWheelActive(uint32_t id, bool active);

  int setSuspensionData(uint32_t id, const PxVehicleSuspensionData& data);
  int setWheelData(uint32_t id, const PxVehicleWheelData& data);
  int setTireData(uint32_t id, const PxVehicleTireData& data);
  int setSuspTravelDirection(uint32_t id, const Math::Vector3& direction);
  int setSuspForceAppPointOffset(uint32_t id, const Math::Vector3& offset);
  int setTireForceAppPointOffset(uint32_t id, const Math::Vector3& offset);
  int setWheelCentreOffset(uint32_t id, const Math::Vector3& offset);
  int setSceneQueryFilterData(uint32_t id, const PxVehicleQueryFilterData& filter);
  // -1 is stored as "no shape" (255).
  int setWheelShapeMapping(uint32_t id, int32_t shapeIndex);
  int setTireLoadFilterData(const PxVehicleTireLoadFilterData& filter);
  int setSubStepCount(float thresholdLongitudinalSpeed, uint32_t lowForwardSpeedSubStepCount,
                      uint32_t highForwardSpeedSubStepCount);
  void getSubStepCount(float& thresholdLongitudinalSpeed, uint32_t& lowForwardSpeedSubStepCount,
                       uint32_t& highForwardSpeedSubStepCount) const;
  int setMinLongSlipDenominator(float minLongSlipDenominator);
  int setBoostForce(float force);
  int setBoostMaxSpeed(float speed);
  int setSuspensionSpeedSmoothing(float factor);
  int setSuspensionDampingLimit(float force);
  bool isTwoWheeled() const { return m_pWheels4SimData[0].m_uiTwoWheeled != 0; }

  // Index past the wheels: the first wheel's record (after a logged error).
  const PxVehicleSuspensionData& getSuspensionData(uint32_t id) const;
  const PxVehicleWheelData& getWheelData(uint32_t id) const;
  const PxVehicleTireData& getTireData(uint32_t id) const;
  Math::Vector3 getSuspTravelDirection(uint32_t id) const;
  Math::Vector3 getSuspForceAppPointOffset(uint32_t id) const;
  Math::Vector3 getTireForceAppPointOffset(uint32_t id) const;
  Math::Vector3 getWheelCentreOffset(uint32_t id) const;
  const PxVehicleQueryFilterData& getSceneQueryFilterData(uint32_t id) const;
  int32_t getWheelShapeMapping(uint32_t id) const;
  const PxVehicleTireLoadFilterData& getTireLoadFilterData() const { return m_normalisedLoadFilter; }
  float getMinLongSlipDenominator() const { return m_fMinLongSlipDenominator; }

  PxVehicleWheels4SimData& getBlock(uint32_t block) { return m_pWheels4SimData[block]; }
  const PxVehicleWheels4SimData& getBlock(uint32_t block) const { return m_pWheels4SimData[block]; }

  // Copies the blocks, the load filter, the active wheels and the sub-step
  // settings of another set with the same number of blocks.
  void copyFrom(const PxVehicleWheelsSimData& other);

  PxVehicleTireLoadFilterData m_normalisedLoadFilter;
  PxVehicleWheels4SimData* m_pWheels4SimData = nullptr;
  uint32_t m_uiNbWheels4 = 0;
  uint32_t m_uiNbActiveWheels = 0;
  uint32_t m_uiActiveWheelsBitmap = 0;
  float m_fThresholdLongitudinalSpeed = 5.0f;
  uint32_t m_uiLowForwardSpeedSubStepCount = 3;
  uint32_t m_uiHighForwardSpeedSubStepCount = 1;
  float m_fMinLongSlipDenominator = 4.0f;

 private:
  bool checkIndex(uint32_t id, const char* function) const;
};

// What a step reports for one wheel.
struct PxVehicleWheelQueryResult {
  // World suspension line; the step starts it at zero and leaves it.
  Math::Vector3 m_suspLineStart{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_suspLineDir{0.0f, 0.0f, 0.0f};
  float m_fSuspLineLength = 0.0f;
  uint8_t m_bIsInAir = 1;
  const void* m_pTireContactActor = nullptr;
  const void* m_pTireContactShape = nullptr;
  const void* m_pTireSurfaceMaterial = nullptr;
  uint32_t m_uiTireSurfaceType = 0xFFFFFFFFu;  // -1: none
  Math::Vector3 m_tireContactPoint{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_tireContactNormal{0.0f, 0.0f, 0.0f};
  float m_fTireFriction = 0.0f;  // friction graph × surface friction
  float m_fSurfaceFriction = 1.0f;
  float m_fSuspJounce = 0.0f;  // compression, metres
  float m_fSuspJounceSpeed = 0.0f;
  float m_fSuspSpringForce = 0.0f;
  Math::Vector3 m_tireLongitudinalDir{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_tireLateralDir{0.0f, 0.0f, 0.0f};
  float m_fLongitudinalSlip = 0.0f;
  float m_fLateralSlip = 0.0f;  // radians
  float m_fLongitudinalSlipSpeed = 0.0f;  // radius × wheel speed - forward speed at the contact
  float m_fLateralSpeed = 0.0f;
  float m_fForwardSpeed = 0.0f;
  float m_fLateralSpeed2 = 0.0f;
  float m_fSteerAngle = 0.0f;
};

// A wheel's ground contact within one step.
struct PxVehicleWheelContact {
  float m_afPlane[4] = {};  // normal and distance term: n·x + d = 0
  float m_fFriction = 0.0f;
  float m_fDistance = 0.0f;
  uint16_t m_uiHitCount = 0;
  uint8_t m_bPresent = 0;  // established in this step
  uint8_t m_uiPad = 0;
  const void* m_pActor = nullptr;
  const void* m_pShape = nullptr;
  const void* m_pMaterial = nullptr;
  uint32_t m_uiSurfaceType = 0xFFFFFFFFu;
};

// The per-wheel suspension memory of a block after the first; the first
// block's lives in the drive state.
struct PxVehicleWheels4SuspensionState {
  float m_afPrevSuspCompression[4] = {-0.1f, -0.1f, -0.1f, -0.1f};
  float m_afSmoothedSuspSpeed[4] = {};
  float m_afTyreCompression[4] = {};
  float m_afTyreCompressionSpeed[4] = {};
  float m_afSuspPreload[4] = {};
  float m_afTyreTorques[4] = {};
  float m_afLateralTyreForces[4] = {};
  uint32_t m_auiConstraintActive[4] = {};
  uint32_t m_auiBumpStopLatch[4] = {};
  uint8_t m_auiResetSuspension[4] = {1, 1, 1, 1};
};

// One block's state.
struct PxVehicleWheels4DynData {
  float m_afWheelSpeeds[4] = {};
  // The speed after the low-speed blend; read back as the wheel's speed.
  float m_afCorrectedWheelSpeeds[4] = {};
  float m_afWheelRotationAngles[4] = {};  // within (-10 pi, 10 pi)
  float m_afLowForwardSpeedTimers[4] = {};
  float m_afLowSideSpeedTimers[4] = {};
  // Cached contact: refreshed in the last sub-step, used while no ray results are attached.
  float m_aafCachedHitPlanes[4][4] = {};
  float m_afCachedFrictionMultipliers[4] = {};
  float m_afCachedHitDistances[4] = {};
  uint16_t m_auiCachedHitCounts[4] = {};
  PxVehicleConstraintShader* m_pVehicleConstraints = nullptr;
  PxVehicleRaycastResult* m_pRaycastResults = nullptr;  // attached for this step
  uint8_t m_uiRaycastsOrCachedHitResults = 0;  // the results refreshed the cached contact
  // Working state of a step.
  PxVehicleWheelContact m_aContacts[4];
  PxVehicleWheels4SuspensionState m_suspensionState;

  // Zero speeds, angles, timers and cached contact; no attached results.
  void setToRestState();
};

// The tyre force function: (shader data, friction, longitudinal slip,
// lateral slip, camber, wheel speed, radius, 1 / radius, rest tyre load,
// normalised tyre load, tyre load, |g|, 1 / |g|) -> wheel torque,
// longitudinal force, lateral force, aligning moment. The shader data is the
// wheel's PxVehicleTireData.
using PxVehicleComputeTireForce = void (*)(const void* shaderData, float friction, float longSlip, float latSlip,
                                          float camber, float wheelOmega, float wheelRadius, float recipWheelRadius,
                                          float restTireLoad, float normalisedTireLoad, float tireLoad, float gravity,
                                          float recipGravity, float& wheelTorque, float& tireLongForceMag,
                                          float& tireLatForceMag, float& tireAlignMoment);

// The default tyre force function.
void PxVehicleComputeTireForceDefault(const void* shaderData, float friction, float longSlip, float latSlip,
                                      float camber, float wheelOmega, float wheelRadius, float recipWheelRadius,
                                      float restTireLoad, float normalisedTireLoad, float tireLoad, float gravity,
                                      float recipGravity, float& wheelTorque, float& tireLongForceMag,
                                      float& tireLatForceMag, float& tireAlignMoment);

struct PxVehicleTireForceCalculator {
  const void** m_ppShaderData = nullptr;  // per wheel: its tyre record
  PxVehicleComputeTireForce m_pfnShader = &PxVehicleComputeTireForceDefault;
};

class PxVehicleWheelsDynData {
 public:
  // Sets the rotation speed and the corrected speed; a non-finite speed is refused.
  void setWheelRotationSpeed(uint32_t id, float speed);
  // The corrected speed.
  float getWheelRotationSpeed(uint32_t id) const;
  void setWheelRotationAngle(uint32_t id, float angle);
  float getWheelRotationAngle(uint32_t id) const;
  // Null is refused.
  void setTireForceShaderFunction(PxVehicleComputeTireForce function);
  // The first block's constraint.
  PxVehicleConstraintShader* getVehicleConstraint() const;
  // Sticky-tyre rows of the first block's wheels in the last sub-step.
  float getStickyForwardTargetSpeed(uint32_t id) const;
  float getStickySideTargetSpeed(uint32_t id) const;
  bool isStickyForwardActive(uint32_t id) const;
  bool isStickySideActive(uint32_t id) const;

  PxVehicleWheels4DynData& getBlock(uint32_t block) { return m_pWheels4DynData[block]; }
  const PxVehicleWheels4DynData& getBlock(uint32_t block) const { return m_pWheels4DynData[block]; }

  PxVehicleWheels4DynData* m_pWheels4DynData = nullptr;
  PxVehicleTireForceCalculator* m_pTireForceCalculator = nullptr;
  // What the step reports for every wheel, block after block (4 per block).
  PxVehicleWheelQueryResult* m_pStepResults = nullptr;
  uint32_t m_uiNbWheels4 = 0;
  uint32_t m_uiNbActiveWheels = 0;
  // Per wheel of the first block, only ever increased by the step.
  uint32_t m_auiBumpStopHits[4] = {};
  float m_afTravelBeyondMaxCompression[4] = {};
  // Per wheel of the first block: the ABS and anti-stoppie factor of the last sub-step.
  float m_afBrakeFactors[4] = {};

 private:
  bool checkIndex(uint32_t id, const char* function) const;
};

}  // namespace Arvenne::Racing
