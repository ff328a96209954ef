// The sample car on a physics scene, built and stepped the way the vehicle
// component does it: a dynamic box chassis (group 2, gravity off: the drive
// applies its own) carrying the sample car's mass, centre of mass and
// inertia; the wheel records of the drive fixtures with the car's wheel query
// filter; a friction table over the ground material; and per sub-step the
// rays, the update, the post-step request, then the scene's step. Like the
// vehicle component's chassis, the body never falls asleep by itself.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>

#include "engine/physics/physics_row_constraint.h"
#include "racing/vehicle/vehicle_drive_binding.h"
#include "tests/engine/physics/physics_test_world.h"
#include "tests/racing/vehicledrive/drive_fixtures.h"

namespace Arvenne::Racing::Testing {

class SceneCar {
 public:
  static constexpr int c_iChassisGroup = 2;

  PhysicsTest::World m_world;
  Core::StrongPtr<Physics::Material> m_xGroundMaterial;
  SampleDrive m_sample;  // the car's values and records; its own drive is never built
  Physics::Actor* m_pChassis = nullptr;
  std::unique_ptr<Tz5ChassisBody> m_pBody;
  std::unique_ptr<Tz5WheelRaySource> m_pRays;
  PxVehicleDrive4W* m_pDrive = nullptr;
  PxVehicleTireFrictionTable* m_pFriction = nullptr;
  PxVehicleMaterialLookup m_lookup;
  PxVehicleRaycastResult m_aRayResults[4];
  PxVehicleWheelQueryResult m_aWheelResults[4];
  float m_fTimestep = 1.0f / 120.0f;

  SceneCar() {
    EXPECT_EQ(Physics::PhysicsFactory::CreateMaterial(Physics::MaterialDesc(), m_xGroundMaterial), 0);
  }
  ~SceneCar() {
    if (m_pDrive) releaseDrive(m_pDrive);
    if (m_pFriction) m_pFriction->release();
  }
  SceneCar(const SceneCar&) = delete;
  SceneCar& operator=(const SceneCar&) = delete;

  Physics::Scene& scene() { return m_world.GetScene(); }
  PxVehicleDriveDynData& dyn() { return m_pDrive->m_driveDynData; }
  const SampleCar& car() const { return m_sample.m_car; }

  // A static shape of the ground material, group 0.
  Physics::ShapeDesc* GroundShape(Physics::ShapeDesc* shape) {
    shape->m_aMaterials.push_back(m_xGroundMaterial.Get());
    return shape;
  }
  Physics::Actor* FlatGround(float height = 0.0f) {
    return m_world.Make(PhysicsTest::PlaneFacingUp(height), {GroundShape(PhysicsTest::World::Plane())});
  }
  // A static slab whose top face, through the origin, rises by `grade` per
  // metre towards -y (the way the car faces).
  Physics::Actor* Slope(float grade) {
    Math::Matrix34 pose(SlopeRotation(grade));
    const Vector3 down = Math::VectorTransform(SlopeRotation(grade), Vector3(0.0f, 0.0f, -0.5f));
    pose.SetTranslation(down.x, down.y, down.z);
    return m_world.Make(pose, {GroundShape(PhysicsTest::World::BoxShape(Vector3(40.0f, 200.0f, 1.0f)))});
  }
  static Quaternion SlopeRotation(float grade) { return Quaternion(Vector3(1.0f, 0.0f, 0.0f), -std::atan(grade)); }

  // The car at `position` (the body origin, at rest height above ground
  // z = 0 of its own frame) with `rotation`, driven through the scene.
  void build(const Quaternion& rotation = Quaternion(0.0f, 0.0f, 0.0f, 1.0f), const Vector3& position = Vector3(0.0f)) {
    SampleDrive::InitModel();
    const SampleCar& c = car();
    PxVehicleWheelsSimData* wheels = m_sample.makeWheelsSimData();
    for (uint32_t i = 0; i < 4; ++i) wheels->setSceneQueryFilterData(i, Tz5WheelQueryFilter::Make());

    Math::Matrix34 pose(rotation);
    const Vector3 at = position + Math::VectorTransform(rotation, Vector3(0.0f, 0.0f, restHeight()));
    pose.SetTranslation(at.x, at.y, at.z);
    const Math::Matrix34 body(0.0f, 0.0f, 0.55f);
    m_pChassis = m_world.Make(pose, {PhysicsTest::World::BoxShape(Vector3(1.7f, 4.2f, 0.5f), c_iChassisGroup, body)},
                              c.m_fMass, c.m_centreOfMassOffset);
    EXPECT_NE(m_pChassis, nullptr);
    m_pChassis->SetInertiaTensor(c.m_chassisInertiaTensor * c.m_fMass);
    m_pChassis->SetBodyFlag(Physics::Body::E_DISABLE_GRAVITY, true);
    // As the vehicle component sets it: the car only sleeps when told to.
    m_pChassis->SetSleepThreshold(0.0f);
    m_pBody = std::make_unique<Tz5ChassisBody>(*m_pChassis);
    m_pRays = std::make_unique<Tz5WheelRaySource>(scene(), m_pChassis);

    m_pDrive = createDrive4W(4);
    EXPECT_EQ(SetupDrive4WOnActor(m_pDrive, m_pRays.get(), m_pBody.get(), *wheels, m_sample.makeDriveSimData(), 0,
                                  nullptr, nullptr),
              0);
    wheels->free();

    m_pFriction = PxVehicleTireFrictionTable::allocate(2, 1);
    const void* materials[1] = {m_xGroundMaterial.Get()};
    const uint32_t types[1] = {0};
    m_pFriction->setup(2, 1, materials, types);
    m_lookup.build(*m_pFriction);
  }

  // Body origin above the ground at rest.
  float restHeight() const {
    const float restCompression =
        m_sample.m_afSprungMasses[0] * m_sample.gravityLength() / car().m_fSpringStrength;
    return car().m_fWheelRadius - (std::isfinite(restCompression) ? restCompression : 0.0f);
  }

  // One physics sub-step of the vehicle component, then the scene's step.
  int step() {
    int result = 0;
    {
      Physics::PhysicsSceneLock lock(&scene(), Physics::Write);
      PxVehicleDrive4W* vehicles[1] = {m_pDrive};
      suspensionRaycasts(*m_pRays, 1, vehicles, 4, m_aRayResults, 0);
      PxVehicleWheelQueryResultBuffer buffer{m_aWheelResults, 4};
      result = updateVehicles(m_fTimestep, Vector3(0.0f, 0.0f, -m_sample.gravityLength()), *m_pFriction, m_lookup,
                              1, vehicles, &buffer);
      const int applied = ApplyDrivePostStep(*m_pDrive, *m_pChassis);
      if (result == 0) result = applied;
    }
    scene().SimulateAConstantStep(m_fTimestep);
    return result;
  }
  void run(float seconds) {
    const int steps = static_cast<int>(std::lround(seconds / m_fTimestep));
    for (int i = 0; i < steps; ++i) step();
  }

  Vector3 centre() const { return m_pChassis->GetWorldCenterOfMass(); }
  // Speed along the car's forward axis (-y of the body).
  float forwardSpeed() const {
    const Quaternion q = m_pChassis->GetWorldOrientationDirectly();
    return -Math::VectorTransform(q.GetConjugate(), m_pChassis->GetLinearVelocity()).y;
  }

  void startInGear(uint32_t gear) {
    dyn().m_uiIgnitionState = PxVehicleDriveDynData::eIGNITION_RUNNING;
    dyn().m_uiUseAutoGears = 0;
    dyn().m_uiCurrentGear = dyn().m_uiTargetGear = gear;
    dyn().m_fEnginespeed = car().m_fIdleOmega;
  }
  void setRolling(float speed) {
    const Quaternion q = m_pChassis->GetWorldOrientationDirectly();
    m_pChassis->SetLinearVelocity(Math::VectorTransform(q, Vector3(0.0f, -speed, 0.0f)));
    for (uint32_t i = 0; i < 4; ++i) m_pDrive->m_wheelsDynData.setWheelRotationSpeed(i, speed / car().m_fWheelRadius);
  }
};

}  // namespace Arvenne::Racing::Testing
