#include "racing/vehicledrive/vehicle_update.h"

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_drive_internal.h"
#include "racing/vehicledrive/vehicle_friction.h"
#include "racing/vehicledrive/vehicle_hooks.h"
#include "racing/vehicledrive/vehicle_validate.h"

namespace Arvenne::Racing {

namespace VehicleDriveDetail {

namespace {

// The angle of the outer wheel's ideal turn for an inner angle a.
float AckermannCorrected(float a, float axleSeparation, float width) {
  const float denominator = axleSeparation / std::tan(a) + width;
  // No axle separation and no width: nothing to correct (0 / 0 otherwise).
  if (denominator == 0.0f || !std::isfinite(denominator)) return a;
  return std::atan(axleSeparation / denominator);
}

// The two angles of one axle for steer s: (left, right) = (outer, a) for
// s > 0, (-a, -outer) for s < 0.
void AxleAngles(float s, float width, const PxVehicleAckermannGeometryData& ackermann, float forwardSign, float& left,
                float& right) {
  if (s == 0.0f) {
    left = right = 0.0f;
    return;
  }
  const float a = std::fabs(s);
  const float corrected = AckermannCorrected(a, ackermann.m_fAxleSeparation, width);
  const float outer = (corrected - a) * ackermann.m_fAccuracy * forwardSign + a;
  if (s > 0.0f) {
    left = outer;
    right = a;
  } else {
    left = -a;
    right = -outer;
  }
}

}  // namespace

void ComputeSteerAngles(float steer, const PxVehicleWheels4SimData& block, const PxVehicleAckermannGeometryData& ackermann,
                        float forwardSign, float* angles) {
  const float front = MaxF(block.m_wheels[0].m_fMaxSteer, block.m_wheels[1].m_fMaxSteer) * steer;
  const float rear = MaxF(block.m_wheels[2].m_fMaxSteer, block.m_wheels[3].m_fMaxSteer) * steer;
  AxleAngles(front, ackermann.m_fFrontWidth, ackermann, forwardSign, angles[0], angles[1]);
  AxleAngles(rear, ackermann.m_fRearWidth, ackermann, forwardSign, angles[2], angles[3]);
  // The rear axle steers against the front.
  angles[2] = -angles[2];
  angles[3] = -angles[3];
  for (int j = 0; j < 4; ++j) angles[j] += block.m_wheels[j].m_fToeAngle + block.m_suspensions[j].m_fSteerOffset;
}

float ComputeClutchStrength(uint32_t gear, float clutch, float strength) {
  if (gear == PxVehicleGearsData::eNEUTRAL || clutch > 0.99f || strength == 0.0f) return 0.0f;
  return (1.0f - clutch) * strength;
}

void ComputeContributions(const PxVehicleDifferential4WData& diff, float handbrake, float* c) {
  const float fr = diff.m_fFrontRearSplit, flr = diff.m_fFrontLeftRightSplit, rlr = diff.m_fRearLeftRightSplit;
  c[0] = c[1] = c[2] = c[3] = 0.0f;
  const bool frontOnly = diff.m_uiType == PxVehicleDifferential4WData::eDIFF_TYPE_LS_FRONTWD ||
                         (diff.m_uiType == PxVehicleDifferential4WData::eDIFF_TYPE_LS_4WD && handbrake > 0.0f);
  if (frontOnly) {
    // The handbrake unlocks the centre: a 4WD car drives its front axle alone.
    c[0] = flr;
    c[1] = 1.0f - flr;
  } else if (diff.m_uiType == PxVehicleDifferential4WData::eDIFF_TYPE_LS_4WD) {
    c[0] = fr * flr;
    c[1] = fr * (1.0f - flr);
    c[2] = (1.0f - fr) * rlr;
    c[3] = (1.0f - fr) * (1.0f - rlr);
  } else if (diff.m_uiType == PxVehicleDifferential4WData::eDIFF_TYPE_LS_REARWD) {
    c[2] = rlr;
    c[3] = 1.0f - rlr;
  }
}

Math::Vector3 ClampAngularVelocity(const Math::Vector3& angularVelocity, const PxVehicleTransform& chassis,
                                   const Math::Vector3& up) {
  Math::Vector3 w = chassis.rotateInv(angularVelocity);
  const Math::Vector3 u = chassis.rotateInv(up);
  const float limitY = 9.0f * std::fabs(u.x) + 0.5f;
  const float limitX = 9.0f * std::fabs(u.y) + 0.5f;
  if (std::fabs(w.y) > limitY) w.y = std::copysign(limitY, w.y);
  if (std::fabs(w.x) > limitX) w.x = std::copysign(limitX, w.x);
  return chassis.rotate(w);
}

Math::Vector3 StabilisationTorque(const PxVehicleExtendedSettings& ext, const Math::Vector3& chassisUp,
                                  const Math::Vector3& w, const Math::Vector3& upBasis) {
  // Upside down, the car is left alone.
  if (!(chassisUp.Dot(upBasis) > 0.5f)) return Math::Vector3(0.0f);
  const float s = ext.m_fAirborneStabilisation;
  const float* k = ext.m_afStabilisationStrength;
  const float* d = ext.m_afStabilisationDamping;
  const float dx = d[0] < 0.0f ? k[0] : d[0];
  const float dy = d[1] < 0.0f ? k[1] : d[1];
  const float dz = d[2] < 0.0f ? k[2] : d[2];
  return Math::Vector3(-s * (chassisUp.y * k[0] + w.x * dx), s * (chassisUp.x * k[1] - w.y * dy), -s * w.z * dz);
}

}  // namespace VehicleDriveDetail

namespace {

using namespace VehicleDriveDetail;

constexpr const char* c_pUpdateFunction = "updateVehicles";

bool AllPositive(const Math::Vector3& v) { return v.IsValid() && v.x > 0.0f && v.y > 0.0f && v.z > 0.0f; }

SuspensionMemory FirstBlockMemory(PxVehicleDriveDynData& dyn) {
  return {dyn.m_afPrevSuspCompression, dyn.m_afSmoothedSuspSpeed, dyn.m_afTyreCompression,
          dyn.m_afTyreCompressionSpeed, dyn.m_afSuspPreload,      dyn.m_auiResetSuspension,
          dyn.m_auiBumpStopLatch,       dyn.m_afTyreTorques,      dyn.m_afLateralTyreForces,
          dyn.m_auiConstraintActive};
}

SuspensionMemory BlockMemory(PxVehicleWheels4SuspensionState& s) {
  return {s.m_afPrevSuspCompression, s.m_afSmoothedSuspSpeed, s.m_afTyreCompression, s.m_afTyreCompressionSpeed,
          s.m_afSuspPreload,         s.m_auiResetSuspension,  s.m_auiBumpStopLatch,  s.m_afTyreTorques,
          s.m_afLateralTyreForces,   s.m_auiConstraintActive};
}

void StoreCachedContact(PxVehicleWheels4DynData& dyn) {
  for (uint32_t j = 0; j < 4; ++j) {
    const PxVehicleWheelContact& c = dyn.m_aContacts[j];
    for (int k = 0; k < 4; ++k) dyn.m_aafCachedHitPlanes[j][k] = c.m_afPlane[k];
    dyn.m_afCachedFrictionMultipliers[j] = c.m_fFriction;
    dyn.m_afCachedHitDistances[j] = c.m_fDistance;
    dyn.m_auiCachedHitCounts[j] = c.m_uiHitCount;
  }
  if (dyn.m_pRaycastResults != nullptr) dyn.m_uiRaycastsOrCachedHitResults = 1;
}

// Reads the chassis body; false (logged) when it cannot be stepped.
bool ReadChassis(const PxVehicleChassisBody& body, PxVehicleTransform& pose, PxVehicleTransform& cmLocal, float& mass,
                 Math::Vector3& inertia, Math::Vector3& linear, Math::Vector3& angular) {
  pose = body.getGlobalPose();
  cmLocal = body.getCMassLocalPose();
  mass = body.getMass();
  inertia = body.getMassSpaceInertiaTensor();
  linear = body.getLinearVelocity();
  angular = body.getAngularVelocity();
  if (!(std::isfinite(mass) && mass > 0.0f) || !AllPositive(inertia)) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, c_pUpdateFunction,
                 "The chassis has no positive mass or inertia; the vehicle is not stepped");
    return false;
  }
  if (!pose.isFinite() || !cmLocal.isFinite() || !linear.IsValid() || !angular.IsValid()) {
    QV_LOG_ERROR(Core::LOG_PHYSIC, c_pUpdateFunction,
                 "The chassis pose or velocity is not finite; the vehicle is not stepped");
    return false;
  }
  return true;
}

int Update4W(PxVehicleDrive4W& drive, float timestep, const Math::Vector3& gravity, float gravityLength,
             float recipGravityLength, const PxVehicleTireFrictionTable& frictionTable,
             const PxVehicleMaterialLookup& materialLookup, PxVehicleWheelQueryResultBuffer* resultBuffer) {
  const PxVehicleModelGlobals& globals = getVehicleModelGlobals();
  PxVehicleChassisBody& body = *drive.m_pActor;
  PxVehicleDriveDynData& dyn = drive.m_driveDynData;
  PxVehicleWheelsSimData& wheelsSim = drive.m_wheelsSimData;
  PxVehicleWheelsDynData& wheelsDyn = drive.m_wheelsDynData;
  const uint32_t blocks = wheelsSim.m_uiNbWheels4;

  PxVehicleTransform pose, cmLocal;
  float mass;
  Math::Vector3 inertia, linVel, angVel;
  if (!ReadChassis(body, pose, cmLocal, mass, inertia, linVel, angVel)) return c_iResultFail;

  // 1. The records as they stand now; setters called during the step wait for the next.
  const PxVehicleDriveSimData4W sim = drive.m_driveSimData;
  const PxVehicleEngineData& engine = sim.getEngineData();
  const PxVehicleGearsData& gears = sim.getGearsData();
  const PxVehicleExtendedSettings& ext = sim.getExtendedSettings();
  const PxVehicleDifferential4WData& diff = sim.getDiffData();
  PxVehicleTurboData turbo = sim.getTurboData();
  if (!turbo.isValid()) {
    if (!drive.m_bTurboFaultLogged)
      QV_LOG_ERROR(Core::LOG_PHYSIC, c_pUpdateFunction,
                   "The turbo record is not usable (a value is not finite, or a non-positive inertia or max speed); "
                   "the turbo is off");
    drive.m_bTurboFaultLogged = 1;
    turbo = PxVehicleTurboData();
  }
  PxVehicleDriveHooks& hooks = drive.m_pHooks ? *drive.m_pHooks : getDefaultDriveHooks();
  PxVehicleWheelQueryResult* results = wheelsDyn.m_pStepResults;

  // 2-3. An asleep car without input stays asleep unless the ground moves.
  const float* inputs = dyn.m_afControlAnalogVals;
  const bool driverInput = inputs[PxVehicleDriveDynData::eANALOG_INPUT_STEER_LEFT] != 0.0f ||
                           inputs[PxVehicleDriveDynData::eANALOG_INPUT_STEER_RIGHT] != 0.0f ||
                           inputs[PxVehicleDriveDynData::eANALOG_INPUT_ACCEL] != 0.0f || dyn.m_uiGearUpPressed ||
                           dyn.m_uiGearDownPressed;
  drive.m_postStep = PxVehicleDrivePostStepRequest();
  if (body.isSleeping()) {
    if (!driverInput && !isOnDynamicActor(wheelsSim, wheelsDyn, drive.m_pRaySource)) {
      for (uint32_t i = 0; i < 4 * blocks; ++i) {
        wheelsDyn.m_pWheels4DynData[i / 4].m_afWheelSpeeds[i % 4] = 0.0f;
        wheelsDyn.m_pWheels4DynData[i / 4].m_afCorrectedWheelSpeeds[i % 4] = 0.0f;
      }
      dyn.m_fEnginespeed = 0.0f;
      return c_iResultOk;
    }
    drive.m_postStep.m_uiWakeUp = 1;
  }

  // 4. Active wheels; the constraints are rebuilt from this step's rows.
  bool active[c_uiMaxNbVehicleWheels];
  for (uint32_t i = 0; i < 4 * blocks; ++i) active[i] = wheelsSim.getIsWheelActive(i);
  for (uint32_t b = 0; b < blocks; ++b) wheelsDyn.m_pWheels4DynData[b].m_pVehicleConstraints->markDirty();

  // 5. Fresh results; the automatic box still reads which wheels touched last step.
  bool lastInAir[4];
  for (uint32_t j = 0; j < 4; ++j) lastInAir[j] = results[j].m_bIsInAir != 0;
  for (uint32_t i = 0; i < 4 * blocks; ++i) results[i] = PxVehicleWheelQueryResult();

  // 6. The chassis at its centre of mass (the centre's rotation is not applied).
  PxVehicleTransform chassis(pose.q, pose.transform(cmLocal.p));
  const float invMass = 1.0f / mass;
  const Math::Vector3 invInertia(1.0f / inertia.x, 1.0f / inertia.y, 1.0f / inertia.z);
  const Math::Vector3 startLinVel = linVel, startAngVel = angVel;

  // 7-9. Gearbox, ignition, gear change.
  PxVehicleWheels4SimData& block0 = wheelsSim.m_pWheels4SimData[0];
  {
    const PxVehicleTransform bodyFrame = pose * cmLocal;
    AutoBoxChassis box;
    box.m_fForwardSpeed = linVel.Dot(bodyFrame.rotate(globals.m_forward));
    box.m_fSidewaysSpeed = linVel.Dot(bodyFrame.rotate(globals.m_right));
    box.m_fRightAxisAngularSpeed = angVel[globals.m_iRightAxis];
    box.m_fNormalisedCompression = ComputeNormalisedCompression(
        dyn.m_afPrevSuspCompression, lastInAir, diff.m_uiType, block0.m_suspensions[0].m_fMaxCompression);
    box.m_fWheelRadius = block0.m_wheels[0].m_fRadius;
    ProcessAutoBox(timestep, gears, sim.getAutoBoxData(), engine, box, dyn);
  }
  ProcessIgnition(timestep, engine, dyn);
  ProcessGearChange(timestep, gears, dyn);

  // 10-12. This step's inputs, ratio and drive split.
  float accel = inputs[PxVehicleDriveDynData::eANALOG_INPUT_ACCEL];
  float brake = inputs[PxVehicleDriveDynData::eANALOG_INPUT_BRAKE];
  float handbrake = inputs[PxVehicleDriveDynData::eANALOG_INPUT_HANDBRAKE];
  float clutch = inputs[PxVehicleDriveDynData::eANALOG_INPUT_CLUTCH];
  float steer = inputs[PxVehicleDriveDynData::eANALOG_INPUT_STEER_RIGHT] -
                inputs[PxVehicleDriveDynData::eANALOG_INPUT_STEER_LEFT];
  const uint32_t gear = dyn.m_uiCurrentGear;
  const float gearRatio =
      (gear < PxVehicleGearsData::eGEARSRATIO_COUNT ? gears.m_afRatios[gear] : 0.0f) * gears.m_fFinalRatio;
  const bool intention = accel > 0.0f && brake == 0.0f && handbrake == 0.0f && gear != PxVehicleGearsData::eNEUTRAL;
  float contributions[4] = {};
  if (!ext.m_uiSimplifiedDrive) ComputeContributions(diff, handbrake, contributions);
  bool driven[4];
  for (int j = 0; j < 4; ++j) driven[j] = intention && contributions[j] != 0.0f;

  // 13. Contact is established anew in the first sub-step.
  for (uint32_t b = 0; b < blocks; ++b)
    for (uint32_t j = 0; j < 4; ++j) wheelsDyn.m_pWheels4DynData[b].m_aContacts[j].m_bPresent = 0;

  // 14. While a suspension limit acts, the chassis may not spin up through it.
  if (ext.m_uiClampAngularVelocityOnLimit &&
      (dyn.m_auiConstraintActive[0] | dyn.m_auiConstraintActive[1] | dyn.m_auiConstraintActive[2] |
       dyn.m_auiConstraintActive[3]))
    angVel = ClampAngularVelocity(angVel, chassis, globals.m_up);

  // 15. Slow cars take more internal sub-steps.
  const float forwardSpeed = std::fabs(linVel.Dot(chassis.rotate(globals.m_forward)));
  const uint32_t subSteps = forwardSpeed < wheelsSim.m_fThresholdLongitudinalSpeed
                                ? wheelsSim.m_uiLowForwardSpeedSubStepCount
                                : wheelsSim.m_uiHighForwardSpeedSubStepCount;
  const float h = timestep / static_cast<float>(subSteps);
  dyn.m_uiRevLimiterHits = 0;
  dyn.m_fClutchTorqueAccumulator = 0.0f;
  const uint32_t iterations = sim.getClutchData().m_uiEstimateIterations;

  if (ext.m_uiSimplifiedDrive) {
    // 16. The simplified drive over the whole step; no rows.
    Math::Vector3 chassisVelocity = chassis.rotateInv(linVel);
    RunSimplifiedDrive(timestep, drive, sim, turbo, hooks, gearRatio, mass, chassisVelocity);
    linVel = chassis.rotate(chassisVelocity);
    for (uint32_t b = 0; b < blocks; ++b) {
      PxVehicleConstraintData& rows = wheelsDyn.m_pWheels4DynData[b].m_pVehicleConstraints->m_data;
      for (uint32_t j = 0; j < 4; ++j) {
        rows.m_abSuspLimitActive[j] = rows.m_abStickyForwardActive[j] = rows.m_abStickySideActive[j] = 0;
      }
    }
  } else {
    float sprungMassSum = 0.0f;
    if (block0.m_uiTwoWheeled) {
      sprungMassSum = block0.m_suspensions[1].m_fSprungMass + block0.m_suspensions[3].m_fSprungMass;
    } else {
      for (int j = 0; j < 4; ++j) sprungMassSum += block0.m_suspensions[j].m_fSprungMass;
    }
    for (uint32_t b = 0; b < blocks; ++b)
      for (uint32_t j = 0; j < 4; ++j) {
        if (b == 0) dyn.m_auiBumpStopLatch[j] = 0;
        else wheelsDyn.m_pWheels4DynData[b].m_suspensionState.m_auiBumpStopLatch[j] = 0;
      }

    BlockPassInput pass;
    pass.m_fH = h;
    pass.m_fRecipSubSteps = 1.0f / static_cast<float>(subSteps);
    pass.m_gravity = gravity;
    pass.m_fGravity = gravityLength;
    pass.m_fRecipGravity = recipGravityLength;
    pass.m_bIntentionToAccelerate = intention;
    pass.m_pExtended = &ext;
    pass.m_pFirstBlock = &block0;
    pass.m_fSprungMassSum = sprungMassSum;
    pass.m_pLoadFilter = &wheelsSim.m_normalisedLoadFilter;
    pass.m_fMinLongSlipDenominator = wheelsSim.m_fMinLongSlipDenominator;
    pass.m_pFrictionTable = &frictionTable;
    pass.m_pMaterialLookup = &materialLookup;
    pass.m_pRaySource = drive.m_pRaySource;
    pass.m_pfnTireForce = wheelsDyn.m_pTireForceCalculator->m_pfnShader;
    static const bool s_abNotDriven[4] = {false, false, false, false};
    static const float s_afNoDriveTorque[4] = {};

    for (uint32_t k = 0; k < subSteps; ++k) {
      Math::Vector3 totalForce(0.0f), totalTorque(0.0f);
      const PxVehicleRotation rotation(chassis.q);
      // 17.1 The owner may filter the inputs.
      if (drive.m_pHooks)
        hooks.filterInputs(h, &steer, &accel, &brake, &handbrake, &clutch, drive, rotation.rotateInv(angVel),
                           drive.m_pHookUser);
      // 17.2 Clutch strength.
      const float K = ComputeClutchStrength(gear, clutch, sim.getClutchData().m_fStrength);
      // 17.3 Steer angles.
      float steerAngles[c_uiMaxNbVehicleWheels];
      ComputeSteerAngles(steer, block0, sim.getAckermannGeometryData(), globals.m_fForwardSign, steerAngles);
      for (uint32_t i = 4; i < 4 * blocks; ++i) {
        const PxVehicleWheels4SimData& s = wheelsSim.m_pWheels4SimData[i / 4];
        steerAngles[i] = s.m_wheels[i % 4].m_fToeAngle + s.m_suspensions[i % 4].m_fSteerOffset;
      }
      // 17.4 Smoothed slips from the previous sub-step's results.
      for (uint32_t j = 0; j < 4; ++j)
        dyn.m_afSmoothedLongSlips[j] = 0.75f * dyn.m_afSmoothedLongSlips[j] + 0.25f * results[j].m_fLongitudinalSlip;

      pass.m_chassis = chassis;
      pass.m_linearVelocity = linVel;
      pass.m_angularVelocity = angVel;
      pass.m_fBrake = brake;

      float brakeTorques[c_uiMaxNbVehicleWheels] = {};
      uint8_t brakeApplied[c_uiMaxNbVehicleWheels] = {};
      for (uint32_t b = 0; b < blocks; ++b) {
        PxVehicleWheels4SimData& simBlock = wheelsSim.m_pWheels4SimData[b];
        PxVehicleWheels4DynData& dynBlock = wheelsDyn.m_pWheels4DynData[b];
        PxVehicleWheelQueryResult* blockResults = results + 4 * b;
        // 17.5 Brakes.
        hooks.brakeTorques(b, simBlock.m_wheels, dynBlock.m_afWheelSpeeds, brake, handbrake, brakeTorques + 4 * b,
                           brakeApplied + 4 * b, drive, blockResults, h);
        // 17.6 Suspension and tyres.
        pass.m_pSteerAngles = steerAngles + 4 * b;
        pass.m_pDriven = b == 0 ? driven : s_abNotDriven;
        pass.m_pBraking = brakeApplied + 4 * b;
        pass.m_pActive = active + 4 * b;
        pass.m_ppShaderData = wheelsDyn.m_pTireForceCalculator->m_ppShaderData + 4 * b;
        pass.m_pBumpStopHits = b == 0 ? wheelsDyn.m_auiBumpStopHits : nullptr;
        pass.m_pTravelBeyondMaxCompression = b == 0 ? wheelsDyn.m_afTravelBeyondMaxCompression : nullptr;
        const SuspensionMemory memory = b == 0 ? FirstBlockMemory(dyn) : BlockMemory(dynBlock.m_suspensionState);
        BlockPassOutput out;
        ProcessSuspensionTyreBlock(pass, simBlock, dynBlock, dynBlock.m_pVehicleConstraints->m_data, blockResults,
                                   memory, out);
        // 17.7 Timers the pass did not visit start again.
        for (uint32_t j = 0; j < 4; ++j) {
          if (out.m_abTimersTouched[j]) continue;
          dynBlock.m_afLowForwardSpeedTimers[j] = 0.0f;
          dynBlock.m_afLowSideSpeedTimers[j] = 0.0f;
        }
        // 17.8 The last sub-step refreshes the cached contact.
        if (k + 1 == subSteps) StoreCachedContact(dynBlock);
        // 17.9 Totals.
        totalForce += out.m_force;
        totalTorque += out.m_torque;

        if (b == 0) {
          // 17.10-17.14 Traction control, engine and the driven wheels.
          hooks.tractionControl(results, sim, dyn, wheelsSim);
          ComputeEngineDriveTorque(h, accel, engine, turbo, dyn);
          DrivetrainSolverInput solver;
          solver.m_fH = h;
          solver.m_fAccel = accel;
          solver.m_fBrake = brake;
          solver.m_fHandbrake = handbrake;
          solver.m_fClutchStrength = K;
          solver.m_fGearRatio = gearRatio;
          solver.m_uiIterations = iterations;
          solver.m_fEngineDriveTorque = dyn.m_fEngineDriveTorque;
          solver.m_fEngineDampingRate = ComputeEngineDampingRate(engine, gear, clutch, accel, dyn.m_fEnginespeed);
          for (int j = 0; j < 4; ++j) {
            solver.m_afDiffTorqueRatios[j] = contributions[j];
            solver.m_afContributions[j] = contributions[j];
            solver.m_afBrakeTorques[j] = brakeTorques[j];
            solver.m_abBrakeApplied[j] = brakeApplied[j];
            solver.m_afTyreTorques[j] = dyn.m_afTyreTorques[j];
          }
          solver.m_pWheels = simBlock.m_wheels;
          solver.m_pEngine = &engine;
          solver.m_pDiff = &diff;
          solver.m_bTwoWheeled = simBlock.m_uiTwoWheeled != 0;
          solver.m_pRows = &dynBlock.m_pVehicleConstraints->m_data;
          SolveDrivetrain(solver, dyn, dynBlock.m_afWheelSpeeds);
          float driveTorques[4];
          for (int j = 0; j < 4; ++j) driveTorques[j] = contributions[j] * K * gearRatio * dyn.m_fEngineDriveTorque;
          IntegrateWheelRotationAngles(h, simBlock, dynBlock, blockResults, brakeApplied, driveTorques);
        } else {
          // 17.15 Free wheels of further blocks.
          IntegrateFreeWheelSpeeds(h, simBlock, dynBlock, brakeTorques + 4 * b,
                                   dynBlock.m_suspensionState.m_afTyreTorques, brake, handbrake, active + 4 * b);
          IntegrateWheelRotationAngles(h, simBlock, dynBlock, blockResults, brakeApplied + 4 * b, s_afNoDriveTorque);
        }
      }

      // 17.16 Chassis-frame values.
      const Math::Vector3 forwardWorld = rotation.rotate(globals.m_forward);
      const Math::Vector3 chassisVelocity = rotation.rotateInv(linVel);
      dyn.m_fForwardSpeed = -chassisVelocity.y;
      // 17.17 Aerodynamics.
      const bool inAir = results[0].m_bIsInAir && results[1].m_bIsInAir && results[2].m_bIsInAir &&
                         results[3].m_bIsInAir;
      Math::Vector3 aeroForce(0.0f), aeroTorque(0.0f);
      hooks.aero(accel, brake, inAir, chassisVelocity, aeroForce, aeroTorque, drive);
      dyn.m_aeroForce = aeroForce;
      dyn.m_aeroTorque = aeroTorque;
      totalForce += rotation.rotate(aeroForce);
      totalTorque += rotation.rotate(aeroTorque);
      // 17.18 Boost.
      if (dyn.m_fForwardSpeed < block0.m_fBoostMaxSpeed && gear != PxVehicleGearsData::eREVERSE)
        totalForce += forwardWorld * (block0.m_fBoostForce * accel);
      // 17.19 The extra gravity is not to drive the car down a slope.
      if (!inAir) totalForce += forwardWorld * (mass * ext.m_fExtraGravity * forwardWorld[globals.m_iUpAxis]);
      // 17.20 Stabilisation (the roll-rate limiter and the assistance give no
      // torque at the settings the vehicle component uses).
      if (inAir || ext.m_uiStabilisationAlwaysActive)
        totalTorque += rotation.rotate(StabilisationTorque(ext, rotation.rotateInv(globals.m_up),
                                                          rotation.rotateInv(angVel), globals.m_up));
      // 17.21 Gravity.
      if (ext.m_uiApplyExtraGravity) linVel.z += h * -(ext.m_fGravity + ext.m_fExtraGravity);
      // 17.22 The owner's extra force.
      if (drive.m_pHooks) {
        Math::Vector3 extraForce(0.0f), extraTorque(0.0f);
        hooks.extraChassisForce(drive, drive.m_pHookUser, extraForce, extraTorque);
        totalForce += rotation.rotate(extraForce);
        totalTorque += rotation.rotate(extraTorque);
      }
      // 17.23 Integrate the private chassis.
      linVel += totalForce * (invMass * h);
      angVel += rotation.rotate(rotation.rotateInv(totalTorque) * invInertia) * h;
      chassis.p += linVel * h;
      const Math::Quaternion spin(angVel.x, angVel.y, angVel.z, 0.0f);
      Math::Quaternion q = chassis.q + Math::QuaternionMultiply(spin, chassis.q) * (0.5f * h);
      const float length = q.Norm();
      if (length != 0.0f) q *= 1.0f / length;
      chassis.q = q;
      // 17.24 Position ring.
      dyn.m_aPositionRing[dyn.m_uiPositionRingIndex % 12] = chassis.p;
      dyn.m_uiPositionRingIndex = (dyn.m_uiPositionRingIndex + 1) % 12;
    }
  }

  // 18. Average clutch torque over every iteration of the step.
  dyn.m_fClutchTorque = dyn.m_fClutchTorqueAccumulator / static_cast<float>(iterations * subSteps);
  // 19. A wheel held by its limit takes its compression afresh next step.
  const PxVehicleConstraintData& rows0 = wheelsDyn.m_pWheels4DynData[0].m_pVehicleConstraints->m_data;
  for (uint32_t j = 0; j < 4; ++j)
    if (rows0.m_abSuspLimitActive[j]) dyn.m_auiResetSuspension[j] = 1;
  // 20. Cached motion, then the one-off velocity overrides.
  dyn.m_linearAcceleration = (linVel - dyn.m_prevLinearVelocity) / timestep;
  dyn.m_angularAcceleration = (angVel - dyn.m_prevAngularVelocity) / timestep;
  if (dyn.m_uiLinearVelocityOverride) {
    linVel = dyn.m_linearVelocityOverride;
    dyn.m_uiLinearVelocityOverride = 0;
  }
  if (dyn.m_uiAngularVelocityOverride) {
    angVel = dyn.m_angularVelocityOverride;
    dyn.m_uiAngularVelocityOverride = 0;
  }
  dyn.m_prevLinearVelocity = linVel;
  dyn.m_prevAngularVelocity = angVel;
  dyn.m_chassisLinearVelocity = chassis.rotateInv(linVel);
  dyn.m_chassisAngularVelocity = chassis.rotateInv(angVel);
  dyn.m_chassisLinearAcceleration = chassis.rotateInv(dyn.m_linearAcceleration);
  dyn.m_chassisAngularAcceleration = chassis.rotateInv(dyn.m_angularAcceleration);
  // 21. The request to the vehicle component.
  PxVehicleDrivePostStepRequest& post = drive.m_postStep;
  if (globals.m_uiUpdateMode == c_uiVehicleUpdateVelocityChange) {
    post.m_newLinearVelocity = linVel;
    post.m_newAngularVelocity = angVel;
    post.m_uiPositionRequest = dyn.m_uiPositionRequest;
    post.m_requestedPosition = dyn.m_requestedPosition;
    dyn.m_uiPositionRequest = 0;
  } else {
    // No velocity to set: the pair is left unset (not finite), so that the
    // body keeps the velocity the accelerations give it.
    const float unset = std::numeric_limits<float>::quiet_NaN();
    post.m_newLinearVelocity = post.m_newAngularVelocity = Math::Vector3(unset, unset, unset);
    post.m_linearAcceleration = (linVel - startLinVel) / timestep;
    post.m_angularAcceleration = (angVel - startAngVel) / timestep;
  }
  // 22. Results for the caller.
  if (resultBuffer != nullptr && resultBuffer->m_pResults != nullptr) {
    uint32_t written = 0;
    for (uint32_t i = 0; i < 4 * blocks && written < resultBuffer->m_uiNbResults; ++i)
      if (active[i]) resultBuffer->m_pResults[written++] = results[i];
  }
  return c_iResultOk;
}

}  // namespace

int updateVehicles(float timestep, const Math::Vector3& gravity, const PxVehicleTireFrictionTable& frictionPairs,
                   const PxVehicleMaterialLookup& materialLookup, uint32_t vehicleCount,
                   PxVehicleDrive4W* const* vehicles, PxVehicleWheelQueryResultBuffer* queryResults) {
  if (!(std::isfinite(timestep) && timestep > 0.0f))
    return VehicleValidate::Refuse(c_pUpdateFunction, "the timestep is not positive");
  const float gravityLength = gravity.Length();
  if (!gravity.IsValid() || !(gravityLength > 0.0f) || !std::isfinite(gravityLength))
    return VehicleValidate::Refuse(c_pUpdateFunction, "the gravity has no finite length");
  const PxVehicleModelGlobals& globals = getVehicleModelGlobals();
  if (!(globals.m_fToleranceLength > 0.0f))
    return VehicleValidate::Refuse(c_pUpdateFunction, "the vehicle model is not initialised (initVehicleModel)");
  if (globals.m_iUpAxis < 0 || globals.m_iForwardAxis < 0 || globals.m_iRightAxis < 0)
    return VehicleValidate::Refuse(c_pUpdateFunction, "the basis vectors are not axis-aligned");
  if (vehicleCount > 0 && vehicles == nullptr) return VehicleValidate::Refuse(c_pUpdateFunction, "no vehicles given");

  int result = c_iResultOk;
  for (uint32_t v = 0; v < vehicleCount; ++v) {
    PxVehicleDrive4W* drive = vehicles[v];
    if (drive == nullptr || drive->m_uiType != 0) continue;
    int vehicleResult = c_iResultOk;
    if (!drive->m_bSetUp || drive->m_pActor == nullptr) {
      QV_LOG_ERROR(Core::LOG_PHYSIC, c_pUpdateFunction, "Vehicle %u is not set up (setupDrive4W); it is not stepped",
                   v);
      vehicleResult = c_iResultFail;
    } else {
      vehicleResult = Update4W(*drive, timestep, gravity, gravityLength, 1.0f / gravityLength, frictionPairs,
                               materialLookup, queryResults ? &queryResults[v] : nullptr);
    }
    if (result == c_iResultOk) result = vehicleResult;
  }
  return result;
}

}  // namespace Arvenne::Racing
