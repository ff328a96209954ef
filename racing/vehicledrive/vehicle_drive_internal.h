// The passes of one drive update, one function per decision, shared by the
// update and by the tests that check each pass on its own: gear changes,
// automatic box and ignition; engine, turbo and drivetrain solver;
// suspension and tyre forces; steering geometry and chassis helpers. Nothing
// here allocates or logs: the update has checked its inputs before it runs
// them.
#pragma once

#include <cstdint>

#include "engine/math/vector.h"
#include "racing/vehicledrive/vehicle_constraint.h"
#include "racing/vehicledrive/vehicle_drive_data.h"
#include "racing/vehicledrive/vehicle_wheels_data.h"

namespace Arvenne::Racing {
class PxVehicleDrive4W;
class PxVehicleDriveHooks;
class PxVehicleTireFrictionTable;
struct PxVehicleMaterialLookup;
}  // namespace Arvenne::Racing

namespace Arvenne::Racing::VehicleDriveDetail {

// Plain minimum and maximum for the hot paths (no NaN reaches a step, so
// the library's NaN rules, and its calls, are not needed).
inline float MinF(float a, float b) { return b < a ? b : a; }
inline float MaxF(float a, float b) { return a < b ? b : a; }

// ---- Gear changes, automatic box and ignition -------------------------------------

// The largest previous compression of the first block's touching wheels
// (rear wheels only for one-axle drives; 0.5 for other differential types),
// over wheel 0's max compression.
float ComputeNormalisedCompression(const float* prevCompression, const bool* inAir, uint32_t diffType,
                                   float maxCompression);
// |forward speed| / radius × total ratio of the gear × 1 / max omega.
float RoadImpliedEngineSpeed(float forwardSpeed, float wheelRadius, const PxVehicleGearsData& gears, uint32_t gear,
                             float recipMaxOmega);

// What the automatic box reads of the chassis.
struct AutoBoxChassis {
  float m_fForwardSpeed = 0.0f;           // along the chassis forward axis
  float m_fSidewaysSpeed = 0.0f;          // along the chassis right axis
  float m_fRightAxisAngularSpeed = 0.0f;  // angular velocity on the world axis of the right basis vector
  float m_fNormalisedCompression = 0.0f;
  float m_fWheelRadius = 0.0f;  // wheel 0
};

// Runs only with automatic gears and a running engine.
void ProcessAutoBox(float timestep, const PxVehicleGearsData& gears, const PxVehicleAutoBoxData& autoBox,
                    const PxVehicleEngineData& engine, const AutoBoxChassis& chassis, PxVehicleDriveDynData& dyn);
void ProcessIgnition(float timestep, const PxVehicleEngineData& engine, PxVehicleDriveDynData& dyn);
// Carries a change over its shift time, shaping the accelerator and the
// clutch input it leaves in the drive state.
void ProcessGearChange(float timestep, const PxVehicleGearsData& gears, PxVehicleDriveDynData& dyn);

// ---- Engine, turbo and drivetrain ------------------------------------------------

// `accel` is the sub-step's accelerator: the drive state's, as the gear
// change and the owner's input filter left it.
void ComputeEngineDriveTorque(float h, float accel, const PxVehicleEngineData& engine, const PxVehicleTurboData& turbo,
                              PxVehicleDriveDynData& dyn);
void UpdateTurbo(float h, float accel, float engineTorque, const PxVehicleEngineData& engine,
                 const PxVehicleTurboData& turbo, PxVehicleDriveDynData& dyn);
float ComputeEngineDampingRate(const PxVehicleEngineData& engine, uint32_t gear, float clutch, float accel,
                               float engineSpeed);
// The locking torque of one limited-slip differential for a speed difference.
float LimitedSlipTorque(float speedDifference, const PxVehicleDifferential4WData::LimitedSlip& diff, float sharpness,
                        float accel, float brake);

struct DrivetrainSolverInput {
  float m_fH = 0.0f;
  float m_fAccel = 0.0f;  // the sub-step's pedals, for the differentials
  float m_fBrake = 0.0f;
  float m_fHandbrake = 0.0f;
  float m_fClutchStrength = 0.0f;  // K
  float m_fGearRatio = 0.0f;       // G: current ratio × final ratio
  uint32_t m_uiIterations = 1;
  float m_fEngineDriveTorque = 0.0f;
  float m_fEngineDampingRate = 0.0f;
  float m_afDiffTorqueRatios[4] = {};
  float m_afContributions[4] = {};
  float m_afBrakeTorques[4] = {};
  uint8_t m_abBrakeApplied[4] = {};
  float m_afTyreTorques[4] = {};
  const PxVehicleWheelData* m_pWheels = nullptr;  // the first block's four
  const PxVehicleEngineData* m_pEngine = nullptr;
  const PxVehicleDifferential4WData* m_pDiff = nullptr;
  bool m_bTwoWheeled = false;
  const PxVehicleConstraintData* m_pRows = nullptr;  // the first block's sticky-forward rows
};

// Advances the engine speed and the first block's four wheel speeds together
// over the clutch and the three limited-slip differentials.
void SolveDrivetrain(const DrivetrainSolverInput& in, PxVehicleDriveDynData& dyn, float* wheelSpeeds);

// Wheel rotation angles of a block; a slow wheel in contact, unbraked and
// undriven, blends towards rolling without slip. Stores the corrected speeds.
void IntegrateWheelRotationAngles(float h, const PxVehicleWheels4SimData& sim, PxVehicleWheels4DynData& dyn,
                                  const PxVehicleWheelQueryResult* results, const uint8_t* brakeApplied,
                                  const float* driveTorques);
// Implicit speeds of the free wheels of a block after the first.
void IntegrateFreeWheelSpeeds(float h, const PxVehicleWheels4SimData& sim, PxVehicleWheels4DynData& dyn,
                              const float* brakeTorques, const float* tyreTorques, float brake, float handbrake,
                              const bool* active);

// The longitudinal model that replaces wheels and tyres (extended-settings
// word 74): one integration over the whole step of the chassis velocity along
// its forward axis, wheels rolling without slip. `chassisVelocity` is in the
// chassis frame.
void RunSimplifiedDrive(float timestep, PxVehicleDrive4W& drive, const PxVehicleDriveSimData4W& sim,
                        const PxVehicleTurboData& turbo, PxVehicleDriveHooks& hooks, float gearRatio,
                        float chassisMass, Math::Vector3& chassisVelocity);

// ---- Suspension and tyres ------------------------------------------------------

// Where a block's per-wheel suspension memory lives (the drive state for the
// first block, the block itself for the others).
struct SuspensionMemory {
  float* m_pPrevCompression;
  float* m_pSmoothedSpeed;
  float* m_pTyreCompression;
  float* m_pTyreCompressionSpeed;
  const float* m_pPreload;
  uint8_t* m_pReset;
  uint32_t* m_pBumpLatch;
  float* m_pTyreTorques;
  float* m_pLateralForces;
  uint32_t* m_pConstraintActive;
};

struct BlockPassInput {
  float m_fH = 0.0f;
  float m_fRecipSubSteps = 1.0f;
  Math::Vector3 m_gravity{0.0f, 0.0f, 0.0f};
  float m_fGravity = 0.0f;  // |g|
  float m_fRecipGravity = 0.0f;
  PxVehicleTransform m_chassis;  // at the centre of mass
  Math::Vector3 m_linearVelocity{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_angularVelocity{0.0f, 0.0f, 0.0f};
  const float* m_pSteerAngles = nullptr;  // per wheel of the block
  bool m_bIntentionToAccelerate = false;
  const bool* m_pDriven = nullptr;
  const uint8_t* m_pBraking = nullptr;
  const bool* m_pActive = nullptr;
  float m_fBrake = 0.0f;  // the brake input, for grip on brake
  const PxVehicleExtendedSettings* m_pExtended = nullptr;
  const PxVehicleWheels4SimData* m_pFirstBlock = nullptr;  // the vehicle-wide settings
  float m_fSprungMassSum = 0.0f;  // limit of the anti-roll force, per |g|
  const PxVehicleTireLoadFilterData* m_pLoadFilter = nullptr;
  float m_fMinLongSlipDenominator = 4.0f;
  const PxVehicleTireFrictionTable* m_pFrictionTable = nullptr;
  const PxVehicleMaterialLookup* m_pMaterialLookup = nullptr;
  PxVehicleWheelRaySource* m_pRaySource = nullptr;
  PxVehicleComputeTireForce m_pfnTireForce = nullptr;
  const void* const* m_ppShaderData = nullptr;  // per wheel of the block
  uint32_t* m_pBumpStopHits = nullptr;        // the first block's counters, or null
  float* m_pTravelBeyondMaxCompression = nullptr;
};

struct BlockPassOutput {
  Math::Vector3 m_force{0.0f, 0.0f, 0.0f};  // world, on the centre of mass
  Math::Vector3 m_torque{0.0f, 0.0f, 0.0f};
  bool m_abTimersTouched[4] = {};
};

// Contact, suspension force, tyre load, slips and forces and the constraint
// rows of the block's active wheels; writes their step results.
void ProcessSuspensionTyreBlock(const BlockPassInput& in, PxVehicleWheels4SimData& sim, PxVehicleWheels4DynData& dyn,
                                PxVehicleConstraintData& rows, PxVehicleWheelQueryResult* results,
                                const SuspensionMemory& memory, BlockPassOutput& out);
// The progressive factor at compression w.
float ProgressiveFactor(const PxVehicleSuspensionData& suspension, float compression);
// The suspension force of the soft-tyre model over one sub-step.
float SoftTyreSuspensionForce(const PxVehicleSuspensionData& suspension, float wheelMass, float compression,
                              float speed, float preload, float dampingLimit, float h, float& tyreCompression,
                              float& tyreCompressionSpeed);

// ---- Steering and chassis ----------------------------------------------------------

// Steer angles of the first block's wheels with the Ackermann correction,
// toe and steer offsets added.
void ComputeSteerAngles(float steer, const PxVehicleWheels4SimData& block, const PxVehicleAckermannGeometryData& ackermann,
                        float forwardSign, float* angles);
// Clutch strength K of a sub-step: 0 in neutral, with the clutch pressed
// beyond 0.99 or without strength; otherwise (1 - clutch) × strength.
float ComputeClutchStrength(uint32_t gear, float clutch, float strength);
// Clutch-side contributions of the four wheels (also the differential torque ratios).
void ComputeContributions(const PxVehicleDifferential4WData& diff, float handbrake, float* contributions);
// The angular velocity with its chassis-frame x and y limited while a
// suspension limit acts.
Math::Vector3 ClampAngularVelocity(const Math::Vector3& angularVelocity, const PxVehicleTransform& chassis,
                                   const Math::Vector3& up);
// Airborne (or always-on) stabilisation torque, chassis frame.
Math::Vector3 StabilisationTorque(const PxVehicleExtendedSettings& ext, const Math::Vector3& chassisUp,
                                  const Math::Vector3& chassisAngularVelocity, const Math::Vector3& upBasis);

}  // namespace Arvenne::Racing::VehicleDriveDetail
