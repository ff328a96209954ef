// Engine torque (torque curve, traction control, turbo boost, rev limiter),
// the turbo, the engine damping, and the explicit drivetrain solver that
// advances the engine and the four driven wheels together through the
// clutch and three limited-slip differentials; then the wheel angles, the
// free wheels of further blocks, and the simplified longitudinal drive.
#include <cmath>

#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_drive_internal.h"
#include "racing/vehicledrive/vehicle_hooks.h"

namespace Arvenne::Racing::VehicleDriveDetail {

namespace {

constexpr float c_fTwoPi = 6.28318530718f;
constexpr float c_fTenPi = 31.4159265359f;

float Accel(const PxVehicleDriveDynData& dyn) {
  return dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_ACCEL];
}
float Brake(const PxVehicleDriveDynData& dyn) {
  return dyn.m_afControlAnalogVals[PxVehicleDriveDynData::eANALOG_INPUT_BRAKE];
}

// u scaled down to magnitude m when it is larger.
float LimitMagnitude(float u, float m) {
  const float a = std::fabs(u);
  return a > m ? u * m / a : u;
}

// The signed speed of smaller magnitude.
float SmallerMagnitude(float a, float b) { return std::fabs(a) < std::fabs(b) ? a : b; }

}  // namespace

void ComputeEngineDriveTorque(float h, float accel, const PxVehicleEngineData& engine, const PxVehicleTurboData& turbo,
                              PxVehicleDriveDynData& dyn) {
  if (dyn.m_uiIgnitionState != PxVehicleDriveDynData::eIGNITION_RUNNING) {
    dyn.m_fEngineDriveTorque = 0.0f;
    dyn.m_fEngineTorqueBeforeLimiter = 0.0f;
    dyn.m_fBoostTorque = 0.0f;
    dyn.m_fBoost = 0.0f;
    return;
  }
  const float pressure = turbo.m_fMaxTurboSpeed > 0.0f
                             ? dyn.m_fTurboSpeed * turbo.m_fMaxPressure / turbo.m_fMaxTurboSpeed
                             : 0.0f;
  dyn.m_fBoost = (1.0f - dyn.m_fDumpValveOpening) * pressure * 0.005f + dyn.m_fBoost * 0.995f;
  dyn.m_fBoostTorque = 0.0f;
  const float curve = engine.m_torqueCurve.getYVal(dyn.m_fEnginespeed * engine.m_fRecipMaxOmega);
  float torque =
      curve * engine.m_fPeakTorque * accel * dyn.m_fTractionControlFactor * engine.m_fTorqueMultiplier;
  if (turbo.m_uiActivated) {
    const float boost = MaxF(1.0f, dyn.m_fBoost);
    dyn.m_fBoostTorque = (boost - 1.0f) * torque;
    torque *= boost;
  }
  dyn.m_fEngineTorqueBeforeLimiter = torque;
  if (dyn.m_fEnginespeed >= engine.m_fMaxOmega) {
    ++dyn.m_uiRevLimiterHits;
    torque = 0.0f;
    dyn.m_fBoostTorque = 0.0f;
  }
  UpdateTurbo(h, accel, torque, engine, turbo, dyn);
  dyn.m_fEngineDriveTorque = torque;
}

void UpdateTurbo(float h, float accel, float engineTorque, const PxVehicleEngineData& engine,
                 const PxVehicleTurboData& turbo, PxVehicleDriveDynData& dyn) {
  float speed = dyn.m_fTurboSpeed;
  const float damping = engineTorque > 0.0f ? turbo.m_fLoadDamping : turbo.m_fUnloadDamping;
  if (turbo.m_uiActivated) {
    speed += dyn.m_fEnginespeed * engine.m_fRecipMaxOmega * engineTorque * h * 1000.0f / turbo.m_fTurboInertia;
    speed -= h * damping * (speed / turbo.m_fMaxTurboSpeed) / turbo.m_fTurboInertia;
    speed = MinF(speed, turbo.m_fMaxTurboSpeed);
    speed -= (speed - turbo.m_fAntiLagSpeed) * damping * h;
    const float range = turbo.m_fMaxTurboSpeed - turbo.m_fDumpValveOpenSpeed;
    dyn.m_fDumpValveOpening = speed > turbo.m_fDumpValveOpenSpeed && range > 0.0f
                                  ? (speed - turbo.m_fDumpValveOpenSpeed) * (1.0f - accel) / range
                                  : 0.0f;
  } else {
    speed = 0.0f;
  }
  dyn.m_fTurboSpeed = speed < 0.0f ? 0.0f : speed;
}

float ComputeEngineDampingRate(const PxVehicleEngineData& engine, uint32_t gear, float clutch, float accel,
                               float engineSpeed) {
  if (gear == PxVehicleGearsData::eNEUTRAL) return engine.m_fDampingRateZeroThrottleClutchDisengaged;
  const float zeroThrottle = (1.0f - clutch) * engine.m_fDampingRateZeroThrottleClutchEngaged +
                             clutch * engine.m_fDampingRateZeroThrottleClutchDisengaged;
  if (engineSpeed <= engine.m_fMaxOmega)
    return zeroThrottle + (1.0f - clutch) * accel * (engine.m_fDampingRateFullThrottle - zeroThrottle);
  return zeroThrottle;
}

float LimitedSlipTorque(float speedDifference, const PxVehicleDifferential4WData::LimitedSlip& diff, float sharpness,
                        float accel, float brake) {
  float u = 0.0f;
  if (speedDifference > diff.m_fSlipBias) {
    u = sharpness * (speedDifference - diff.m_fSlipBias);
  } else if (speedDifference < -diff.m_fSlipBias) {
    u = sharpness * (speedDifference + diff.m_fSlipBias);
  }
  const float accelerating = LimitMagnitude(u, accel * diff.m_fMaxTorqueAccel);
  const float braking = LimitMagnitude(u, brake * diff.m_fMaxTorqueBrake);
  const float releasing = accel < 0.1f && brake < 0.1f ? LimitMagnitude(u, diff.m_fMaxTorqueRelease) : 0.0f;
  float torque = accelerating;
  if (std::fabs(braking) > std::fabs(torque)) torque = braking;
  if (std::fabs(releasing) > std::fabs(torque)) torque = releasing;
  return torque;
}

void SolveDrivetrain(const DrivetrainSolverInput& in, PxVehicleDriveDynData& dyn, float* wheelSpeeds) {
  const PxVehicleEngineData& engine = *in.m_pEngine;
  const PxVehicleDifferential4WData& diff = *in.m_pDiff;
  const bool running = dyn.m_uiIgnitionState >= PxVehicleDriveDynData::eIGNITION_RUNNING;
  const bool bothNeutral = dyn.m_uiCurrentGear == PxVehicleGearsData::eNEUTRAL &&
                           dyn.m_uiTargetGear == PxVehicleGearsData::eNEUTRAL;
  const float K = bothNeutral || !running ? 0.0f : in.m_fClutchStrength;
  const float G = in.m_fGearRatio;
  const uint32_t iterations = in.m_uiIterations ? in.m_uiIterations : 1;
  const float hi = in.m_fH / static_cast<float>(iterations);
  const float accel = in.m_fAccel, brake = in.m_fBrake;

  // Wheel speeds on a 1/1024 grid, so that tiny differences do not feed the
  // differentials from one step to the next.
  float speeds[4];
  for (int i = 0; i < 4; ++i) speeds[i] = std::round(wheelSpeeds[i] * 1024.0f) * 0.0009765625f;
  const float clutchLimit = engine.m_fPeakTorque * engine.m_fMaxOmega * 0.01f / (hi * 1000.0f);
  float engineTorque = in.m_fEngineDriveTorque;
  float omega = dyn.m_fEnginespeed;

  for (uint32_t it = 0; it < iterations; ++it) {
    // The idle governor adds torque that stays for the rest of the sub-step.
    if (omega < engine.m_fIdleOmega && running)
      engineTorque +=
          MinF(engine.m_fPeakTorque, MaxF(0.0f, (omega - engine.m_fIdleOmega) * -2.0f * hi * 1000.0f));

    float wheelSide = 0.0f;
    for (int i = 0; i < 4; ++i) wheelSide += in.m_afContributions[i] * speeds[i];
    wheelSide *= G;
    float t = K * (wheelSide - omega);
    if (engine.m_fEngineBrakeTorqueLimit != -1.0f && t < 0.0f) t = MaxF(t, -engine.m_fEngineBrakeTorqueLimit);
    t = MaxF(-clutchLimit, MinF(clutchLimit, t));
    dyn.m_fClutchTorque = -t;
    dyn.m_fClutchTorqueAccumulator -= t;
    dyn.m_fClutchSlipRatio = wheelSide == 0.0f && omega == 0.0f
                                 ? -1.0f
                                 : std::fabs(wheelSide - omega) * 100.0f / MaxF(std::fabs(omega), std::fabs(wheelSide));

    float diffTorques[4] = {};
    if (!in.m_bTwoWheeled) {
      const uint32_t type = diff.m_uiType;
      if (type == PxVehicleDifferential4WData::eDIFF_TYPE_LS_4WD ||
          type == PxVehicleDifferential4WData::eDIFF_TYPE_LS_FRONTWD) {
        const float front = LimitedSlipTorque(speeds[1] - speeds[0], diff.m_front, diff.m_fSharpness, accel, brake);
        diffTorques[0] += front;
        diffTorques[1] -= front;
      }
      if (type == PxVehicleDifferential4WData::eDIFF_TYPE_LS_4WD ||
          type == PxVehicleDifferential4WData::eDIFF_TYPE_LS_REARWD) {
        const float rear = LimitedSlipTorque(speeds[3] - speeds[2], diff.m_rear, diff.m_fSharpness, accel, brake);
        diffTorques[2] += rear;
        diffTorques[3] -= rear;
      }
      if (type == PxVehicleDifferential4WData::eDIFF_TYPE_LS_4WD && in.m_fHandbrake < 0.1f) {
        const float central = LimitedSlipTorque(SmallerMagnitude(speeds[2], speeds[3]) -
                                                    SmallerMagnitude(speeds[0], speeds[1]),
                                                diff.m_central, diff.m_fSharpness, accel, brake);
        diffTorques[0] += central;
        diffTorques[1] += central;
        diffTorques[2] -= central;
        diffTorques[3] -= central;
      }
    }
    for (int i = 0; i < 4; ++i) dyn.m_afDiffTorques[i] = diffTorques[i];

    for (int i = 0; i < 4; ++i) {
      const PxVehicleWheelData& wheel = in.m_pWheels[i];
      // A brake always opposes the wheel's current spin.
      float brakeTorque = in.m_afBrakeTorques[i];
      if (brakeTorque * speeds[i] > 0.0f) brakeTorque = -brakeTorque;
      const float torque = brakeTorque + in.m_afTyreTorques[i] + diffTorques[i] - t * G * in.m_afDiffTorqueRatios[i] -
                           speeds[i] * wheel.m_fDampingRate;
      float next = speeds[i] + hi * torque * wheel.m_fRecipMOI;
      if (speeds[i] != 0.0f && next * speeds[i] < 0.0f) next = 0.0f;
      const bool stickyExempt = in.m_bTwoWheeled && i == 3 && dyn.m_uiCurrentGear == PxVehicleGearsData::eFIRST;
      if (in.m_pRows && in.m_pRows->m_abStickyForwardActive[i] && !stickyExempt)
        next = in.m_pRows->m_afStickyForwardTargets[i];
      speeds[i] = next;
    }
    omega += (t + engineTorque - omega * in.m_fEngineDampingRate) * engine.m_fRecipMOI * hi;
    omega = MaxF(0.0f, MinF(1.5f * engine.m_fMaxOmega, omega));
  }
  dyn.m_fEnginespeed = omega;
  for (int i = 0; i < 4; ++i) wheelSpeeds[i] = speeds[i];
}

void IntegrateWheelRotationAngles(float h, const PxVehicleWheels4SimData& sim, PxVehicleWheels4DynData& dyn,
                                  const PxVehicleWheelQueryResult* results, const uint8_t* brakeApplied,
                                  const float* driveTorques) {
  const PxVehicleModelGlobals& g = getVehicleModelGlobals();
  for (int j = 0; j < 4; ++j) {
    float speed = dyn.m_afWheelSpeeds[j];
    const float forward = results[j].m_fForwardSpeed;
    if (!results[j].m_bIsInAir && !brakeApplied[j] && driveTorques[j] == 0.0f &&
        std::fabs(forward) < g.m_fWheelAngleBlendThreshold) {
      // A slow free wheel turns as it rolls, so it does not creep at rest.
      const float a = std::fabs(forward) * g.m_fRecipWheelAngleBlendThreshold;
      speed = forward * sim.m_wheels[j].m_fRecipRadius * (1.0f - a) + a * speed;
    }
    float angle = dyn.m_afWheelRotationAngles[j] + speed * h;
    if (angle >= c_fTenPi) {
      angle -= c_fTenPi;
    } else if (angle <= -c_fTenPi) {
      angle += c_fTenPi;
    }
    dyn.m_afWheelRotationAngles[j] = angle;
    dyn.m_afCorrectedWheelSpeeds[j] = speed;
  }
}

void IntegrateFreeWheelSpeeds(float h, const PxVehicleWheels4SimData& sim, PxVehicleWheels4DynData& dyn,
                              const float* brakeTorques, const float* tyreTorques, float brake, float handbrake,
                              const bool* active) {
  for (int j = 0; j < 4; ++j) {
    if (!active[j]) continue;
    const PxVehicleWheelData& wheel = sim.m_wheels[j];
    const float speed = dyn.m_afWheelSpeeds[j];
    const float k = h * wheel.m_fRecipMOI;
    float next = ((brakeTorques[j] + tyreTorques[j]) * k + speed) / (k * wheel.m_fDampingRate + 1.0f);
    if (brake * wheel.m_fMaxBrakeTorque + handbrake * wheel.m_fMaxHandBrakeTorque != 0.0f && next * speed <= 0.0f)
      next = 0.0f;
    dyn.m_afWheelSpeeds[j] = next;
  }
}

void RunSimplifiedDrive(float timestep, PxVehicleDrive4W& drive, const PxVehicleDriveSimData4W& sim,
                        const PxVehicleTurboData& turbo, PxVehicleDriveHooks& hooks, float gearRatio,
                        float chassisMass, Math::Vector3& chassisVelocity) {
  PxVehicleDriveDynData& dyn = drive.m_driveDynData;
  PxVehicleWheels4SimData& block = drive.m_wheelsSimData.m_pWheels4SimData[0];
  PxVehicleWheels4DynData& wheels = drive.m_wheelsDynData.m_pWheels4DynData[0];
  PxVehicleWheelQueryResult* results = drive.m_wheelsDynData.m_pStepResults;
  const PxVehicleEngineData& engine = sim.getEngineData();
  const float accel = Accel(dyn), brakeInput = Brake(dyn);

  const float radius = block.m_wheels[0].m_fRadius;
  const float forward = -chassisVelocity.y;
  float braking = 0.0f;
  for (int j = 0; j < 4; ++j) braking += block.m_wheels[j].m_fMaxBrakeTorque;
  braking *= brakeInput;

  const float omega = forward / radius;
  for (int j = 0; j < 4; ++j) {
    wheels.m_afWheelSpeeds[j] = omega;
    wheels.m_afCorrectedWheelSpeeds[j] = omega;
    float angle = wheels.m_afWheelRotationAngles[j] + omega * timestep;
    if (angle > c_fTwoPi) angle -= c_fTwoPi;
    if (angle < -c_fTwoPi) angle += c_fTwoPi;
    wheels.m_afWheelRotationAngles[j] = angle;
    dyn.m_afPrevSuspCompression[j] = block.m_suspensions[j].m_fRestCompression;
    results[j].m_fSuspJounce = block.m_suspensions[j].m_fRestCompression;
    results[j].m_bIsInAir = 0;
    results[j].m_fSuspJounceSpeed = 0.0f;
  }

  const float engineSpeed = MaxF(engine.m_fIdleOmega, omega * gearRatio);
  float throttle = 1.0f;
  if (engineSpeed > engine.m_fMaxOmega) {
    dyn.m_fEnginespeed = engine.m_fMaxOmega;
    throttle = 0.0f;
  } else {
    dyn.m_fEnginespeed = engineSpeed;
  }
  float torque = throttle * accel * engine.m_fTorqueMultiplier *
                 engine.m_torqueCurve.getYVal(dyn.m_fEnginespeed * engine.m_fRecipMaxOmega) * engine.m_fPeakTorque;
  if (turbo.m_uiActivated) {
    dyn.m_fBoost = dyn.m_fTurboSpeed = turbo.m_fMaxPressure;
    torque *= MaxF(1.0f, turbo.m_fMaxPressure);
  }
  dyn.m_fEngineDriveTorque = torque;

  Math::Vector3 aeroForce(0.0f), aeroTorque(0.0f);
  hooks.aero(accel, brakeInput, false, chassisVelocity, aeroForce, aeroTorque, drive);
  dyn.m_aeroForce = aeroForce;
  dyn.m_aeroTorque = aeroTorque;

  const float drive_ = (torque * gearRatio - (forward < 0.0f ? -braking : braking)) / radius - aeroForce.y;
  float next = drive_ / chassisMass * timestep + forward;
  if ((forward > 0.0f && next < 0.0f) || (forward < 0.0f && next > 0.0f)) next = 0.0f;
  if (forward == 0.0f) {
    // At rest the brakes hold against the drive but never push the car.
    const float free = (torque * gearRatio / radius - aeroForce.y);
    const float hold = braking / radius;
    next = std::fabs(free) <= hold ? 0.0f : (free - std::copysign(hold, free)) / chassisMass * timestep;
  }
  chassisVelocity.y = -next;
}

}  // namespace Arvenne::Racing::VehicleDriveDetail
