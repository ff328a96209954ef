// Test doubles of the drive model's world and the sample car.
//
// FlatGround answers the wheel rays against the plane z = 0 (one static
// actor, one material). ChassisDouble is a rigid body that only integrates:
// after each update it applies the drive's post-step request (velocities or
// accelerations, position request) and moves its pose, as the vehicle
// component and the physics scene would with gravity off (the drive applies
// its own). SampleCar holds the values of the sample car's TARMAC.DYN and
// builds a drive from them the way the vehicle component does; the DYN test
// compares the file with these values.
//
// Header-only so the benchmark can use it too.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "engine/math/transform.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "racing/vehicledrive/vehicle_friction.h"
#include "racing/vehicledrive/vehicle_hooks.h"
#include "racing/vehicledrive/vehicle_update.h"

namespace Arvenne::Racing::Testing {

using Math::Quaternion;
using Math::Vector3;

// ---- Flat ground ---------------------------------------------------------------

class FlatGround : public PxVehicleWheelRaySource {
 public:
  // Handles the ground hands out; only their addresses matter.
  int m_iActor = 0, m_iShape = 0, m_iMaterial = 0;
  float m_fHeight = 0.0f;
  PxVehicleActorKind m_eKind = PxVehicleActorKind::eSTATIC;
  Vector3 m_velocity{0.0f, 0.0f, 0.0f};  // of a moving ground
  bool m_bRecordRays = true;  // off where only the answers matter
  std::vector<PxVehicleWheelRay> m_aRays;
  std::vector<Vector3> m_aForces;  // pushes on a dynamic ground
  int m_iExecutes = 0;

  const void* actor() const { return &m_iActor; }
  const void* shape() const { return &m_iShape; }
  const void* material() const { return &m_iMaterial; }

  void raycast(const PxVehicleWheelRay& ray, PxVehicleRaycastResult& result) override {
    if (m_bRecordRays) m_aRays.push_back(ray);
    result = PxVehicleRaycastResult();
    if (!(ray.m_direction.z < 0.0f)) return;
    const float t = (ray.m_origin.z - m_fHeight) / -ray.m_direction.z;
    if (t < 0.0f || t > ray.m_fLength) return;
    result.m_bHasBlock = 1;
    result.m_block.m_pActor = actor();
    result.m_block.m_pShape = shape();
    result.m_block.m_position = ray.m_origin + ray.m_direction * t;
    result.m_block.m_normal = Vector3(0.0f, 0.0f, 1.0f);
    result.m_block.m_fDistance = t;
  }
  void execute() override { ++m_iExecutes; }
  const void* getMaterial(const void* shapeHandle, uint32_t) const override {
    return shapeHandle == shape() ? material() : nullptr;
  }
  PxVehicleActorKind getActorKind(const void* actorHandle) const override {
    return actorHandle == actor() ? m_eKind : PxVehicleActorKind::eSTATIC;
  }
  Vector3 getPointVelocity(const void*, const Vector3&) const override { return m_velocity; }
  void addForceAtPosition(const void*, const Vector3& force, const Vector3&) override { m_aForces.push_back(force); }
};

// ---- Chassis double --------------------------------------------------------------

class ChassisDouble : public PxVehicleChassisBody {
 public:
  PxVehicleTransform m_pose;
  PxVehicleTransform m_cmLocal;
  float m_fMass = 1000.0f;
  Vector3 m_inertia{1000.0f, 1000.0f, 1000.0f};
  Vector3 m_linear{0.0f, 0.0f, 0.0f};
  Vector3 m_angular{0.0f, 0.0f, 0.0f};
  bool m_bSleeping = false, m_bKinematic = false, m_bSimulationDisabled = false;
  int m_iResets = 0;
  std::vector<std::pair<uint32_t, PxVehicleTransform>> m_aShapePoses;

  PxVehicleTransform getGlobalPose() const override { return m_pose; }
  PxVehicleTransform getCMassLocalPose() const override { return m_cmLocal; }
  float getMass() const override { return m_fMass; }
  Vector3 getMassSpaceInertiaTensor() const override { return m_inertia; }
  Vector3 getLinearVelocity() const override { return m_linear; }
  Vector3 getAngularVelocity() const override { return m_angular; }
  bool isSleeping() const override { return m_bSleeping; }
  bool isKinematic() const override { return m_bKinematic; }
  bool isSimulationDisabled() const override { return m_bSimulationDisabled; }
  void resetMotion() override {
    ++m_iResets;
    m_linear = m_angular = Vector3(0.0f);
    m_bSleeping = false;
  }
  void setShapeLocalPose(uint32_t shapeIndex, const PxVehicleTransform& pose) override {
    m_aShapePoses.emplace_back(shapeIndex, pose);
  }

  // The centre of mass in the world.
  Vector3 centre() const { return m_pose.transform(m_cmLocal.p); }

  // Applies the post-step request and moves the body over dt about its centre of mass.
  void apply(PxVehicleDrive4W& drive, float dt) {
    const PxVehicleDrivePostStepRequest& post = drive.m_postStep;
    if (getVehicleModelGlobals().m_uiUpdateMode == c_uiVehicleUpdateVelocityChange) {
      m_linear = post.m_newLinearVelocity;
      m_angular = post.m_newAngularVelocity;
    } else {
      m_linear += post.m_linearAcceleration * dt;
      m_angular += post.m_angularAcceleration * dt;
    }
    if (post.m_uiWakeUp) m_bSleeping = false;
    if (post.m_uiPositionRequest) {
      m_pose = PxVehicleTransform(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), post.m_requestedPosition);
      drive.m_postStep.m_uiPositionRequest = 0;
    }
    const Vector3 centreBefore = centre();
    const Quaternion spin(m_angular.x, m_angular.y, m_angular.z, 0.0f);
    Quaternion q = m_pose.q + Math::QuaternionMultiply(spin, m_pose.q) * (0.5f * dt);
    q *= 1.0f / q.Norm();
    m_pose.q = q;
    // The centre moves with the linear velocity; the origin follows the rotation.
    const Vector3 centreAfter = centreBefore + m_linear * dt;
    m_pose.p = centreAfter - m_pose.rotate(m_cmLocal.p);
  }
};

// ---- The sample car ------------------------------------------------------------------

// The values of the sample car's TARMAC.DYN, in the units its properties use.
struct SampleCar {
  // Rigid body.
  float m_fMass = 1300.0f;
  Vector3 m_centreOfMassOffset{0.0f, 0.04f, 0.22f};
  // Vehicle dynamics.
  Vector3 m_chassisInertiaTensor{1.51f, 0.39f, 1.55f};
  float m_fPeakTorque = 420.0f;
  float m_fMaxOmega = 780.0f;
  float m_fIdleOmega = 90.0f;
  float m_fEngineMOI = 0.25f;
  float m_fDampingFullThrottle = 0.15f;
  float m_fDampingZeroThrottleEngaged = 2.0f;
  float m_fDampingZeroThrottleDisengaged = 0.35f;
  std::vector<std::pair<float, float>> m_torqueCurve{{0.0f, 0.6f}, {0.3f, 0.85f}, {0.6f, 1.0f}, {0.85f, 0.95f},
                                                     {1.0f, 0.8f}};
  std::vector<float> m_forwardRatios{3.2f, 2.3f, 1.75f, 1.4f, 1.15f};
  float m_fReverseRatio = 3.5f;
  float m_fFinalRatio = 4.4f;
  float m_fUpSwitchTime = 0.12f;
  float m_fDownSwitchTime = 0.14f;
  float m_fGearChangeTimeRatio = 0.5f;
  float m_fClutchStrength = 12.0f;
  const char* m_pDifferentialType = "LS_4WD";
  float m_fFrontRearSplit = 0.45f;
  float m_fFrontLeftRightSplit = 0.5f;
  float m_fRearLeftRightSplit = 0.5f;
  float m_fFrontMaxTorqueAccel = 300.0f, m_fCentralMaxTorqueAccel = 600.0f, m_fRearMaxTorqueAccel = 400.0f;
  float m_fFrontMaxTorqueBrake = 500.0f, m_fCentralMaxTorqueBrake = 1000.0f, m_fRearMaxTorqueBrake = 800.0f;
  float m_fSharpness = 800.0f;
  std::vector<float> m_autoUpRatios{0.15f, 0.9f, 0.9f, 0.9f, 0.9f, 0.9f};
  std::vector<float> m_autoDownRatios{0.5f, 0.45f, 0.5f, 0.55f, 0.55f, 0.55f};
  std::vector<float> m_autoSlipAllowedPct{30.0f};
  float m_fAutoLatency = 0.5f;
  float m_fFrontAntiRoll = 8000.0f;
  float m_fRearAntiRoll = 6000.0f;
  float m_fGravity = 9.81f;
  float m_fExtraGravity = 0.1f;
  float m_fDragForce = 4000.0f;          // N at the drag saturation speed
  float m_fDragSaturationSpeedKmh = 360.0f;
  // The anti-lock brakes' slip allowance and sharpness, front and rear (used
  // only when the brakes are switched on).
  float m_afAbsBias[2] = {0.1f, 0.1f};
  float m_afAbsSharpness[2] = {8.0f, 8.0f};
  // Physic wheels: front pair, then rear pair.
  float m_fWheelRadius = 0.32f;
  float m_fWheelMass = 10.0f;
  float m_fWheelMOI = 1.1f;
  float m_fWheelDampingRate = 0.25f;
  float m_afMaxSteer[2] = {0.55f, 0.0f};
  float m_afMaxBrakeTorque[2] = {2400.0f, 1600.0f};
  float m_afMaxHandbrakeTorque[2] = {0.0f, 3000.0f};
  float m_fSpringStrength = 45000.0f;
  float m_fGravelSpringStrength = 36000.0f;  // GRAVEL.DYN
  float m_fCompressionDamping = 4000.0f;
  float m_fExtensionDamping = 4500.0f;
  float m_fMaxCompression = 0.15f;
  float m_fMaxDroop = 0.12f;
  float m_fSuspensionForceOffset = -0.1f;  // "Suspension force application Offset"
  float m_fLatStiffX = 2.0f;
  float m_fLatStiffY = 18.0f;
  float m_fLongStiffness = 10000.0f;
  float m_fCamberStiffness = 5.7295775f;
  float m_aafGripCurve[5][2] = {{0.0f, 0.84f}, {0.1f, 0.92f}, {0.4f, 0.84f}, {0.8f, 0.75f}, {1.0f, 0.75f}};
  // Wheel positions on the car (front left, front right, rear left, rear right);
  // +x is the car's left, the car faces -y. Not part of the DYN file.
  Vector3 m_aWheelPositions[4] = {{0.78f, -1.27f, 0.0f}, {-0.78f, -1.27f, 0.0f}, {0.78f, 1.23f, 0.0f},
                                  {-0.78f, 1.23f, 0.0f}};
};

// A drive over the sample car's values, a flat ground and a chassis double.
class SampleDrive {
 public:
  SampleCar m_car;
  FlatGround m_ground;
  ChassisDouble m_chassis;
  PxVehicleDrive4W* m_pDrive = nullptr;
  PxVehicleTireFrictionTable* m_pFriction = nullptr;
  PxVehicleMaterialLookup m_lookup;
  PxVehicleRaycastResult m_aRayResults[4];
  PxVehicleWheelQueryResult m_aWheelResults[4];
  float m_afSprungMasses[4] = {};
  float m_fTimestep = 1.0f / 120.0f;
  uint32_t m_uiSubSteps = 10;

  SampleDrive() = default;
  explicit SampleDrive(const SampleCar& car) : m_car(car) {}
  ~SampleDrive() {
    if (m_pDrive) releaseDrive(m_pDrive);
    if (m_pFriction) m_pFriction->release();
  }
  SampleDrive(const SampleDrive&) = delete;
  SampleDrive& operator=(const SampleDrive&) = delete;

  float gravityLength() const { return m_car.m_fGravity + m_car.m_fExtraGravity; }
  float dragSaturationSpeed() const { return m_car.m_fDragSaturationSpeedKmh / 3.6f; }

  // The process-wide model settings the vehicle component makes.
  static void InitModel() {
    initVehicleModel(1.0f);
    setBasisVectors(Vector3(0.0f, 0.0f, 1.0f), Vector3(0.0f, -1.0f, 0.0f));
    setUpdateMode(c_uiVehicleUpdateVelocityChange);
  }

  // The records the vehicle component builds from the car's values.
  PxVehicleDriveSimData4W makeDriveSimData() const {
    const SampleCar& c = m_car;
    PxVehicleDriveSimData4W sim;
    PxVehicleEngineData engine;
    engine.m_torqueCurve.clear();
    for (const auto& point : c.m_torqueCurve) engine.m_torqueCurve.addPair(point.first, point.second);
    engine.m_fMOI = c.m_fEngineMOI;
    engine.m_fPeakTorque = c.m_fPeakTorque;
    engine.m_fMaxOmega = c.m_fMaxOmega;
    engine.m_fIdleOmega = c.m_fIdleOmega;
    engine.m_fDampingRateFullThrottle = c.m_fDampingFullThrottle;
    engine.m_fDampingRateZeroThrottleClutchEngaged = c.m_fDampingZeroThrottleEngaged;
    engine.m_fDampingRateZeroThrottleClutchDisengaged = c.m_fDampingZeroThrottleDisengaged;
    sim.setEngineData(engine);

    PxVehicleGearsData gears;
    gears.m_afRatios[PxVehicleGearsData::eREVERSE] = -c.m_fReverseRatio;
    gears.m_afRatios[PxVehicleGearsData::eNEUTRAL] = 0.0f;
    gears.m_uiNbRatios = 2 + static_cast<uint32_t>(c.m_forwardRatios.size());
    for (size_t i = 0; i < c.m_forwardRatios.size(); ++i) gears.m_afRatios[2 + i] = c.m_forwardRatios[i];
    gears.m_fFinalRatio = c.m_fFinalRatio;
    gears.m_fUpSwitchTime = c.m_fUpSwitchTime;
    gears.m_fDownSwitchTime = c.m_fDownSwitchTime;
    gears.m_fEngageRatio = c.m_fGearChangeTimeRatio;
    sim.setGearsData(gears);

    PxVehicleAutoBoxData box;
    auto at = [](const std::vector<float>& list, size_t i) { return list[i < list.size() ? i : list.size() - 1]; };
    for (uint32_t i = 0; i + 1 < gears.m_uiNbRatios; ++i) {
      box.m_afUpRatios[i + 1] = at(c.m_autoUpRatios, i);
      box.m_afDownRatios[i + 1] = at(c.m_autoDownRatios, i);
      box.m_afAllowedSlip[i + 1] = at(c.m_autoSlipAllowedPct, i);
    }
    box.m_afAllowedSlip[0] = box.m_afAllowedSlip[1];
    box.setLatency(c.m_fAutoLatency);
    sim.setAutoBoxData(box);

    PxVehicleClutchData clutch;
    clutch.m_fStrength = c.m_fClutchStrength;
    clutch.m_uiEstimateIterations = 5;
    sim.setClutchData(clutch);

    PxVehicleDifferential4WData diff;
    diff.m_uiType = static_cast<uint32_t>(Tz5DifferentialType::FindName(c.m_pDifferentialType)->m_iValue);
    diff.m_fFrontRearSplit = c.m_fFrontRearSplit;
    diff.m_fFrontLeftRightSplit = c.m_fFrontLeftRightSplit;
    diff.m_fRearLeftRightSplit = c.m_fRearLeftRightSplit;
    diff.m_front.m_fMaxTorqueAccel = c.m_fFrontMaxTorqueAccel;
    diff.m_central.m_fMaxTorqueAccel = c.m_fCentralMaxTorqueAccel;
    diff.m_rear.m_fMaxTorqueAccel = c.m_fRearMaxTorqueAccel;
    diff.m_front.m_fMaxTorqueBrake = c.m_fFrontMaxTorqueBrake;
    diff.m_central.m_fMaxTorqueBrake = c.m_fCentralMaxTorqueBrake;
    diff.m_rear.m_fMaxTorqueBrake = c.m_fRearMaxTorqueBrake;
    diff.m_fSharpness = c.m_fSharpness;
    sim.setDiffData(diff);

    PxVehicleAckermannGeometryData ackermann;
    ackermann.m_fAccuracy = 1.0f;
    ackermann.m_fAxleSeparation = std::fabs(c.m_aWheelPositions[0].y - c.m_aWheelPositions[2].y);
    ackermann.m_fFrontWidth = std::fabs(c.m_aWheelPositions[1].x - c.m_aWheelPositions[0].x);
    ackermann.m_fRearWidth = std::fabs(c.m_aWheelPositions[3].x - c.m_aWheelPositions[2].x);
    sim.setAckermannGeometryData(ackermann);

    PxVehicleExtendedSettings ext;
    ext.m_fGravity = c.m_fGravity;
    ext.m_fExtraGravity = c.m_fExtraGravity;
    ext.m_fDragForce = c.m_fDragForce;
    ext.m_fDragSaturationSpeed = c.m_fDragSaturationSpeedKmh / 3.6f;
    ext.m_fFrontAxleDistance = std::fabs(c.m_aWheelPositions[0].y - c.m_centreOfMassOffset.y);
    ext.m_fRearAxleDistance = std::fabs(c.m_aWheelPositions[2].y - c.m_centreOfMassOffset.y);
    sim.setExtendedSettings(ext);
    return sim;
  }

  // Creates and sets up the drive, the ground's friction table (friction
  // `mu` for both tyre types) and the chassis at rest on the ground.
  void build(float mu = 1.0f) {
    InitModel();
    const SampleCar& c = m_car;
    m_chassis.m_fMass = c.m_fMass;
    m_chassis.m_inertia = c.m_chassisInertiaTensor * c.m_fMass;
    m_chassis.m_cmLocal = PxVehicleTransform(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), c.m_centreOfMassOffset);
    PxVehicleWheelsSimData* wheels = makeWheelsSimData();
    m_pDrive = createDrive4W(4);
    setupDrive4W(m_pDrive, &m_ground, &m_chassis, *wheels, makeDriveSimData(), 0, nullptr, nullptr);
    wheels->free();

    m_pFriction = PxVehicleTireFrictionTable::allocate(2, 1);
    const void* materials[1] = {m_ground.material()};
    const uint32_t types[1] = {0};
    m_pFriction->setup(2, 1, materials, types);
    m_pFriction->setFriction(0, 0, mu);
    m_pFriction->setFriction(0, 1, mu);
    m_lookup.build(*m_pFriction);
    placeAtRest();
  }

  // The sprung masses and the wheel records the vehicle component builds
  // (the caller frees them).
  PxVehicleWheelsSimData* makeWheelsSimData() {
    const SampleCar& c = m_car;
    computeSprungMasses(4, c.m_aWheelPositions, c.m_centreOfMassOffset, c.m_fMass, 2, m_afSprungMasses);
    PxVehicleWheelsSimData* wheels = PxVehicleWheelsSimData::allocate(4);
    for (uint32_t i = 0; i < 4; ++i) {
      const uint32_t axle = i / 2;
      PxVehicleWheelData wheel;
      wheel.m_fRadius = c.m_fWheelRadius;
      wheel.m_fMass = c.m_fWheelMass;
      wheel.m_fMOI = c.m_fWheelMOI;
      wheel.m_fDampingRate = c.m_fWheelDampingRate;
      wheel.m_fMaxSteer = c.m_afMaxSteer[axle];
      wheel.m_fMaxBrakeTorque = c.m_afMaxBrakeTorque[axle];
      wheel.m_fMaxHandBrakeTorque = c.m_afMaxHandbrakeTorque[axle];
      wheels->setWheelData(i, wheel);

      PxVehicleTireData tire;
      tire.m_fLatStiffX = c.m_fLatStiffX;
      tire.m_fLatStiffY = c.m_fLatStiffY;
      tire.m_fLongitudinalStiffnessPerUnitGravity = c.m_fLongStiffness;
      tire.m_fCamberStiffnessPerUnitGravity = c.m_fCamberStiffness;
      std::memcpy(tire.m_aafFrictionVsSlipGraph, c.m_aafGripCurve, sizeof(c.m_aafGripCurve));
      tire.m_uiType = axle;  // front tyres type 0, rear type 1
      wheels->setTireData(i, tire);

      PxVehicleSuspensionData susp;
      susp.m_fSpringStrength = c.m_fSpringStrength;
      susp.m_fCompressionDamping = c.m_fCompressionDamping;
      susp.m_fExtensionDamping = c.m_fExtensionDamping;
      susp.m_fMaxCompression = c.m_fMaxCompression;
      susp.m_fMaxDroop = c.m_fMaxDroop;
      susp.m_fSprungMass = m_afSprungMasses[i];
      susp.m_fAntiRollStiffness = axle == 0 ? c.m_fFrontAntiRoll : c.m_fRearAntiRoll;
      wheels->setSuspensionData(i, susp);

      const Vector3 p = c.m_aWheelPositions[i];
      const Vector3 offset = p - c.m_centreOfMassOffset;
      const Vector3 force(offset.x, offset.y, c.m_fSuspensionForceOffset - c.m_centreOfMassOffset.z);
      wheels->setSuspTravelDirection(i, Vector3(0.0f, 0.0f, -1.0f));
      wheels->setWheelCentreOffset(i, offset);
      wheels->setSuspForceAppPointOffset(i, force);
      wheels->setTireForceAppPointOffset(i, force);
      wheels->setWheelShapeMapping(i, -1);
    }
    wheels->setSubStepCount(5.0f, m_uiSubSteps, m_uiSubSteps);
    wheels->setBoostForce(0.0f);
    wheels->setBoostMaxSpeed(0.0f);
    return wheels;
  }

  // The chassis at rest height on the ground, still.
  void placeAtRest(const Vector3& position = Vector3(0.0f, 0.0f, 0.0f)) {
    const float restCompression = m_afSprungMasses[0] * gravityLength() / m_car.m_fSpringStrength;
    m_chassis.m_pose = PxVehicleTransform(Quaternion(0.0f, 0.0f, 0.0f, 1.0f),
                                          position + Vector3(0.0f, 0.0f, m_car.m_fWheelRadius - restCompression));
    m_chassis.m_linear = m_chassis.m_angular = Vector3(0.0f);
  }

  PxVehicleDriveDynData& dyn() { return m_pDrive->m_driveDynData; }

  // One physics sub-step of the vehicle component: rays, update, post-step.
  int step() {
    PxVehicleDrive4W* vehicles[1] = {m_pDrive};
    suspensionRaycasts(m_ground, 1, vehicles, 4, m_aRayResults, 0);
    PxVehicleWheelQueryResultBuffer buffer{m_aWheelResults, 4};
    const int result = updateVehicles(m_fTimestep, Vector3(0.0f, 0.0f, -gravityLength()), *m_pFriction, m_lookup, 1,
                                      vehicles, &buffer);
    m_chassis.apply(*m_pDrive, m_fTimestep);
    return result;
  }
  void run(float seconds) {
    const int steps = static_cast<int>(std::lround(seconds / m_fTimestep));
    for (int i = 0; i < steps; ++i) step();
  }

  // Speed along the car's forward axis.
  float forwardSpeed() const { return -m_chassis.m_pose.rotateInv(m_chassis.m_linear).y; }

  // The engine running in a gear, the automatic box off.
  void startInGear(uint32_t gear) {
    dyn().m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_RUNNING;
    dyn().m_uiUseAutoGears = 0;
    dyn().m_uiCurrentGear = dyn().m_uiTargetGear = gear;
    dyn().m_fEnginespeed = m_car.m_fIdleOmega;
  }

  // Moves forward at `speed` m/s with the wheels rolling.
  void setRolling(float speed) {
    m_chassis.m_linear = m_chassis.m_pose.rotate(Vector3(0.0f, -speed, 0.0f));
    for (uint32_t i = 0; i < 4; ++i) m_pDrive->m_wheelsDynData.setWheelRotationSpeed(i, speed / m_car.m_fWheelRadius);
  }
};

}  // namespace Arvenne::Racing::Testing
