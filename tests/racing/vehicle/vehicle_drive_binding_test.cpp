// The drive's chassis, wheel rays, rows and post-step request over the
// engine's physics scene, piece by piece.
#include "racing/vehicle/vehicle_drive_binding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/racing/vehicle/scene_car_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing::Testing {
namespace {

using PhysicsTest::World;

PxVehicleWheelRay DownRay(float x, float y, const PxVehicleQueryFilterData& filter, uint32_t queryFlags = 0) {
  PxVehicleWheelRay ray;
  ray.m_origin = Vector3(x, y, 5.0f);
  ray.m_direction = Vector3(0.0f, 0.0f, -1.0f);
  ray.m_fLength = 10.0f;
  ray.m_filterData = filter;
  ray.m_uiQueryFlags = queryFlags;
  return ray;
}

// Ground (group 0) with, above it, a thin touching slab (group 4), a static
// slab flagged as a moving body, a dynamic crate in the terrain group, a
// dynamic box in the default group and the car's own box.
class RayScene : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pGround = m_car.FlatGround();
    m_pPuddle = m_car.m_world.Make(Math::Matrix34(0.0f, 0.0f, 0.05f), {World::BoxShape(Vector3(2.0f, 2.0f, 0.02f), 4)});
    m_pHidden = m_car.m_world.Make(Math::Matrix34(10.0f, 0.0f, 1.0f), {World::BoxShape(Vector3(2.0f, 2.0f, 0.2f), 0)});
    m_pHidden->SetShapesFilterFlags(Tz5WheelQueryFilter::c_uiMovingBodyFlag, true);
    m_pCrate = m_car.m_world.Box(Vector3(20.0f, 0.0f, 0.5f), Vector3(1.0f, 1.0f, 1.0f), 50.0f, 6);
    m_pLoose = m_car.m_world.Box(Vector3(40.0f, 0.0f, 0.5f), Vector3(1.0f, 1.0f, 1.0f), 50.0f, 0);
    m_pOwn = m_car.m_world.Box(Vector3(30.0f, 0.0f, 1.0f), Vector3(1.0f, 1.0f, 1.0f), 50.0f, 0);
  }

  SceneCar m_car;
  Physics::Actor *m_pGround = nullptr, *m_pPuddle = nullptr, *m_pHidden = nullptr, *m_pCrate = nullptr,
                 *m_pOwn = nullptr, *m_pLoose = nullptr;
};

TEST_F(RayScene, BlockingHitTouchingHitsAndTheShapesWheelsIgnore) {
  Tz5WheelRaySource rays(m_car.scene(), m_pOwn);
  const PxVehicleQueryFilterData filter = Tz5WheelQueryFilter::Make();
  struct Case {
    float x;
    uint32_t queryFlags;
    const Physics::Actor* block;
    float distance;
    uint32_t touches;
  };
  const Case cases[] = {
      {0.0f, 0, m_pGround, 5.0f, 1},    // the puddle touches in front of the ground
      {10.0f, 0, m_pGround, 5.0f, 0},   // a moving body of the default group is not ground
      {40.0f, 0, m_pGround, 5.0f, 0},
      {20.0f, 0, m_pCrate, 4.0f, 0},    // one of the terrain group is
      {20.0f, 1, m_pGround, 5.0f, 0},   // static shapes only
      {30.0f, 0, m_pGround, 5.0f, 0},   // the car never hits itself
  };
  for (const Case& c : cases) {
    PxVehicleRaycastResult result;
    rays.raycast(DownRay(c.x, 0.0f, filter, c.queryFlags), result);
    rays.execute();
    ASSERT_EQ(result.m_bHasBlock, 1) << c.x;
    EXPECT_EQ(result.m_block.m_pActor, c.block) << c.x;
    EXPECT_NEAR(result.m_block.m_fDistance, c.distance, 1e-3f) << c.x;
    EXPECT_EQ(result.m_block.m_uiFlags, PxVehicleWheelRay::c_uiHitFlags);
    ASSERT_EQ(result.m_uiNbTouches, c.touches) << c.x;
    if (c.touches) {
      EXPECT_EQ(result.m_pTouches[0].m_pActor, m_pPuddle);
      EXPECT_NEAR(result.m_pTouches[0].m_fDistance, 4.94f, 1e-3f);
    }
  }
  // Without groups the ray sees nothing.
  PxVehicleRaycastResult none;
  rays.raycast(DownRay(0.0f, 0.0f, PxVehicleQueryFilterData()), none);
  EXPECT_EQ(none.m_bHasBlock, 0);
  EXPECT_EQ(none.m_uiNbTouches, 0u);
}

TEST_F(RayScene, MaterialsAndActorKinds) {
  Tz5WheelRaySource rays(m_car.scene(), nullptr);
  PxVehicleRaycastResult result;
  rays.raycast(DownRay(0.0f, 0.0f, Tz5WheelQueryFilter::Make()), result);
  ASSERT_EQ(result.m_bHasBlock, 1);
  EXPECT_EQ(rays.getMaterial(result.m_block.m_pShape, result.m_block.m_uiFaceIndex), m_car.m_xGroundMaterial.Get());
  EXPECT_EQ(rays.getMaterial(result.m_block.m_pShape, PxVehicleWheelRaySource::c_uiFirstMaterial),
            m_car.m_xGroundMaterial.Get());
  EXPECT_EQ(rays.getMaterial(nullptr, 0), nullptr);

  EXPECT_EQ(rays.getActorKind(m_pGround), PxVehicleActorKind::eSTATIC);
  EXPECT_EQ(rays.getActorKind(nullptr), PxVehicleActorKind::eSTATIC);
  EXPECT_EQ(rays.getActorKind(m_pCrate), PxVehicleActorKind::eDYNAMIC);
  m_pOwn->SetBodyFlag(Physics::Body::E_KINEMATIC, true);
  EXPECT_EQ(rays.getActorKind(m_pOwn), PxVehicleActorKind::eKINEMATIC);

  m_pCrate->SetAngularVelocity(Vector3(0.0f, 0.0f, 2.0f));
  const Vector3 v = rays.getPointVelocity(m_pCrate, Vector3(21.0f, 0.0f, 0.5f));
  EXPECT_NEAR(v.y, 2.0f, 1e-3f);
  EXPECT_EQ(rays.getPointVelocity(m_pGround, Vector3(0.0f)), Vector3(0.0f));
}

TEST_F(RayScene, TouchingHitsStayUntilTheNextBatchAndAreCappedPerRay) {
  Tz5WheelRaySource rays(m_car.scene(), nullptr);
  PxVehicleWheelRay ray = DownRay(0.0f, 0.0f, Tz5WheelQueryFilter::Make());
  PxVehicleRaycastResult first, second;
  rays.raycast(ray, first);
  rays.raycast(ray, second);
  rays.execute();
  ASSERT_EQ(first.m_uiNbTouches, 1u);
  ASSERT_EQ(second.m_uiNbTouches, 1u);
  EXPECT_NE(first.m_pTouches, second.m_pTouches);
  // The next batch starts over.
  PxVehicleRaycastResult third;
  rays.raycast(ray, third);
  EXPECT_EQ(third.m_pTouches, first.m_pTouches);
  ray.m_uiMaxTouches = 0;
  rays.raycast(ray, third);
  EXPECT_EQ(third.m_uiNbTouches, 0u);
  EXPECT_EQ(third.m_pTouches, nullptr);
}

TEST(Tz5ChassisBody, ReadsTheActorAndPlacesWheelShapes) {
  SceneCar car;
  car.FlatGround();
  car.build();
  const Tz5ChassisBody& body = *car.m_pBody;
  EXPECT_FLOAT_EQ(body.getMass(), car.car().m_fMass);
  const Vector3 inertia = body.getMassSpaceInertiaTensor();
  EXPECT_NEAR(inertia.x, car.car().m_chassisInertiaTensor.x * car.car().m_fMass, 1e-2f);
  const PxVehicleTransform cm = body.getCMassLocalPose();
  EXPECT_NEAR((cm.p - car.car().m_centreOfMassOffset).Length(), 0.0f, 1e-5f);
  EXPECT_NEAR(body.getGlobalPose().p.z, car.restHeight(), 1e-5f);
  EXPECT_FALSE(body.isKinematic());
  EXPECT_FALSE(body.isSimulationDisabled());

  car.m_pChassis->SetLinearVelocity(Vector3(1.0f, 2.0f, 3.0f));
  car.m_pChassis->AddForce(Vector3(0.0f, 0.0f, 1e6f));
  car.m_pBody->resetMotion();
  EXPECT_EQ(body.getLinearVelocity(), Vector3(0.0f));
  car.scene().SimulateAConstantStep(car.m_fTimestep);
  EXPECT_NEAR(body.getLinearVelocity().z, 0.0f, 1e-3f);  // the pending force went too

  car.m_pBody->setShapeLocalPose(0, PxVehicleTransform(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 0.7f)));
  EXPECT_NEAR(car.m_pChassis->GetShape(0)->GetLocalPose().GetTranslation().z, 0.7f, 1e-5f);
  ::LogCapture log;
  car.m_pBody->setShapeLocalPose(3, PxVehicleTransform());
  EXPECT_EQ(log.Errors().size(), 1u);
}

TEST(ApplyDrivePostStep, VelocitiesPositionAndWakeReachTheBody) {
  SceneCar car;
  car.FlatGround();
  car.build();
  PxVehicleDrivePostStepRequest& post = car.m_pDrive->m_postStep;
  post.m_newLinearVelocity = Vector3(1.0f, -2.0f, 0.5f);
  post.m_newAngularVelocity = Vector3(0.0f, 0.0f, 0.25f);
  post.m_uiPositionRequest = 1;
  post.m_requestedPosition = Vector3(3.0f, 4.0f, 5.0f);
  car.m_pChassis->SetWorldOrientationDirectly(Quaternion(Vector3(0.0f, 0.0f, 1.0f), 0.5f), false);
  EXPECT_EQ(ApplyDrivePostStep(*car.m_pDrive, *car.m_pChassis), 0);
  EXPECT_EQ(car.m_pChassis->GetLinearVelocity(), post.m_newLinearVelocity);
  EXPECT_EQ(car.m_pChassis->GetAngularVelocity(), post.m_newAngularVelocity);
  EXPECT_EQ(car.m_pChassis->GetWorldPositionDirectly(), Vector3(3.0f, 4.0f, 5.0f));
  EXPECT_NEAR(car.m_pChassis->GetWorldOrientationDirectly().w, 1.0f, 1e-6f);
  EXPECT_EQ(post.m_uiPositionRequest, 0);

  // Asleep and not asked to wake: left alone. Asked to wake: woken.
  car.m_pChassis->RequestSleep(true);
  car.m_pChassis->ApplySleepRequest();
  ASSERT_TRUE(car.m_pChassis->IsSleeping());
  EXPECT_EQ(ApplyDrivePostStep(*car.m_pDrive, *car.m_pChassis), 0);
  EXPECT_TRUE(car.m_pChassis->IsSleeping());
  post.m_uiWakeUp = 1;
  EXPECT_EQ(ApplyDrivePostStep(*car.m_pDrive, *car.m_pChassis), 0);
  EXPECT_FALSE(car.m_pChassis->IsSleeping());
  EXPECT_EQ(car.m_pChassis->GetLinearVelocity(), post.m_newLinearVelocity);
}

TEST(ApplyDrivePostStep, NonFiniteRequestsNeverReachTheBody) {
  SceneCar car;
  car.FlatGround();
  car.build();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  car.m_pChassis->SetLinearVelocity(Vector3(1.0f, 0.0f, 0.0f));
  car.m_pChassis->SetAngularVelocity(Vector3(0.0f, 0.0f, 1.0f));
  const Vector3 position = car.m_pChassis->GetWorldPositionDirectly();
  PxVehicleDrivePostStepRequest& post = car.m_pDrive->m_postStep;
  post.m_newLinearVelocity = Vector3(nan, 0.0f, 0.0f);
  post.m_newAngularVelocity = Vector3(0.0f, 0.5f, 0.0f);
  post.m_uiPositionRequest = 1;
  post.m_requestedPosition = Vector3(0.0f, inf, 0.0f);
  ::LogCapture log;
  EXPECT_EQ(ApplyDrivePostStep(*car.m_pDrive, *car.m_pChassis), 0x10000);
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_EQ(car.m_pChassis->GetLinearVelocity(), Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(car.m_pChassis->GetAngularVelocity(), Vector3(0.0f, 0.5f, 0.0f));  // the finite one still applies
  EXPECT_EQ(car.m_pChassis->GetWorldPositionDirectly(), position);
  EXPECT_EQ(post.m_uiPositionRequest, 0);

  // Acceleration mode: non-finite accelerations are skipped as well, finite ones act.
  ASSERT_EQ(setUpdateMode(c_uiVehicleUpdateAcceleration), 0);
  post = PxVehicleDrivePostStepRequest();
  post.m_linearAcceleration = Vector3(0.0f, 0.0f, 10.0f);
  post.m_angularAcceleration = Vector3(0.0f, inf, 0.0f);
  car.m_pChassis->SetLinearVelocity(Vector3(0.0f));
  car.m_pChassis->SetAngularVelocity(Vector3(0.0f));
  EXPECT_EQ(ApplyDrivePostStep(*car.m_pDrive, *car.m_pChassis), 0x10000);
  car.scene().SimulateAConstantStep(0.05f);
  EXPECT_NEAR(car.m_pChassis->GetLinearVelocity().z, 0.5f, 1e-3f);
  EXPECT_EQ(car.m_pChassis->GetAngularVelocity(), Vector3(0.0f));
  setUpdateMode(c_uiVehicleUpdateVelocityChange);
}

TEST(SetupDrive4WOnActor, OneRowConstraintPerBlockReleasedWithTheDrive) {
  SceneCar car;
  car.FlatGround();
  car.build();
  PxVehicleConstraintShader* shader = car.m_pDrive->m_wheelsDynData.getVehicleConstraint();
  ASSERT_NE(shader->getLink(), nullptr);
  EXPECT_EQ(car.m_pDrive->m_uiOnConstraintReleaseCounter, 1);
  car.run(1.0f);
  // The car at rest: its sticky rows hold it, in the scene.
  PxVehicleConstraintRow rows[PxVehicleConstraintShader::c_uiMaxRows];
  EXPECT_EQ(shader->buildRows(car.m_pBody->getGlobalPose(), rows), 8u);

  // Released mid-scene: the rows go with it, the scene steps on.
  releaseDrive(car.m_pDrive);
  car.m_pDrive = nullptr;
  car.m_pChassis->SetLinearVelocity(Vector3(1.2f, 0.0f, 0.0f));
  const float x = car.m_pChassis->GetWorldPositionDirectly().x;
  car.m_world.Step(12, car.m_fTimestep);
  EXPECT_NEAR(car.m_pChassis->GetWorldPositionDirectly().x - x, 0.12f, 0.01f);
}

TEST(SetupDrive4WOnActor, AStaticChassisTakesNoRowsAndTheDriveStillFrees) {
  SceneCar car;
  car.FlatGround();
  Physics::Actor* wall = car.m_world.Box(Vector3(0.0f, 0.0f, 3.0f), Vector3(1.0f, 1.0f, 1.0f), 0.0f);
  SampleDrive::InitModel();
  PxVehicleWheelsSimData* wheels = car.m_sample.makeWheelsSimData();
  Tz5ChassisBody body(*wall);
  Tz5WheelRaySource rays(car.scene(), wall);
  PxVehicleDrive4W* drive = createDrive4W(4);
  ::LogCapture log;
  EXPECT_EQ(SetupDrive4WOnActor(drive, &rays, &body, *wheels, car.m_sample.makeDriveSimData(), 0, nullptr, nullptr),
            0x10000);
  EXPECT_GE(log.Errors().size(), 1u);
  EXPECT_EQ(drive->m_wheelsDynData.getVehicleConstraint()->getLink(), nullptr);
  wheels->free();
  releaseDrive(drive);  // frees through the unbound connector (ASan checks the rest)
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
