// The sample car driven on a physics scene: it behaves as on the drive
// model's own flat ground, its suspension-limit rows catch a drop, its sticky
// rows park it on a slope, it pushes on a dynamic plank, and the same inputs
// give the same poses in two processes.
#include <gtest/gtest.h>


#include <cmath>
#include <cstdio>
#include <string>

#include "tests/racing/vehicle/scene_car_fixture.h"
#include "tests/support/second_process.h"

namespace Arvenne::Racing::Testing {
namespace {

// The same script on the drive model's flat ground and on the scene.
template <class Car>
void Settle(Car& car) {
  car.run(1.0f);
}

TEST(VehicleDriveScene, SettlesAtTheFlatGroundRestHeight) {
  SampleDrive flat;
  flat.build();
  Settle(flat);
  SceneCar car;
  car.FlatGround();
  car.build();
  Settle(car);
  EXPECT_NEAR(car.centre().z, flat.m_chassis.centre().z, 0.003f);
  EXPECT_LT(car.m_pChassis->GetLinearVelocity().Length(), 0.01f);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_FALSE(car.m_aWheelResults[i].m_bIsInAir) << i;
    EXPECT_EQ(car.m_aWheelResults[i].m_pTireSurfaceMaterial, car.m_xGroundMaterial.Get());
    EXPECT_EQ(car.m_aWheelResults[i].m_uiTireSurfaceType, 0u);
    EXPECT_NEAR(car.m_aWheelResults[i].m_fSuspJounce, flat.m_aWheelResults[i].m_fSuspJounce, 0.002f) << i;
  }
}

TEST(VehicleDriveScene, FullThrottleInSecondReachesTheFlatGroundSpeed) {
  SampleDrive flat;
  flat.build();
  SceneCar car;
  car.FlatGround();
  car.build();
  Settle(flat);
  Settle(car);
  flat.startInGear(PxVehicleGearsData::eSECOND);
  car.startInGear(PxVehicleGearsData::eSECOND);
  flat.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  float t = 0.0f;
  for (float dt : {1.0f, 1.0f, 2.0f}) {
    flat.run(dt);
    car.run(dt);
    t += dt;
    EXPECT_NEAR(car.forwardSpeed(), flat.forwardSpeed(), 0.02f * flat.forwardSpeed()) << "at " << t << " s";
  }
  // At the limiter: the closed-form speed of the gear.
  const float G = car.car().m_forwardRatios[1] * car.car().m_fFinalRatio;
  const float expected = car.car().m_fMaxOmega / G * car.car().m_fWheelRadius;
  car.run(3.0f);
  float sum = 0.0f;
  for (int i = 0; i < 240; ++i) {
    car.step();
    sum += car.forwardSpeed();
  }
  EXPECT_NEAR(sum / 240.0f, expected, 0.02f * expected);
}

TEST(VehicleDriveScene, BrakingFrom100KphFollowsTheFlatGround) {
  SampleDrive flat;
  flat.build();
  SceneCar car;
  car.FlatGround();
  car.build();
  Settle(flat);
  Settle(car);
  const float v0 = 100.0f / 3.6f;
  flat.setRolling(v0);
  car.setRolling(v0);
  flat.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 1.0f);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 1.0f);
  for (int k = 0; k < 4; ++k) {
    flat.run(0.5f);
    car.run(0.5f);
    EXPECT_NEAR(car.forwardSpeed(), flat.forwardSpeed(), 0.02f * v0) << "at " << 0.5f * (k + 1) << " s";
  }
  car.run(2.0f);
  EXPECT_LT(std::fabs(car.forwardSpeed()), 0.05f);
}

TEST(VehicleDriveScene, ADropOfOneMetreIsCaughtByTheLimitRows) {
  SceneCar car;
  car.FlatGround();
  car.build(Quaternion(0.0f, 0.0f, 0.0f, 1.0f), Vector3(0.0f, 0.0f, 1.0f));
  const float r = car.car().m_fWheelRadius, maxCompression = car.car().m_fMaxCompression;
  float deepest = -1.0f;
  int firstBeyond = -1, lastBeyond = -1, limitSteps = 0;
  for (int i = 0; i < 360; ++i) {
    car.step();
    // Compression from the rays of this step: 2 r + max compression - hit distance.
    float beyond = -1.0f;
    for (uint32_t w = 0; w < 4; ++w) {
      const PxVehicleRaycastResult& ray = car.m_aRayResults[w];
      if (!ray.m_bHasBlock) continue;
      const float compression = 2.0f * r + maxCompression - ray.m_block.m_fDistance;
      beyond = std::fmax(beyond, compression - maxCompression);
    }
    if (car.m_pDrive->m_wheelsDynData.getVehicleConstraint()->m_data.m_abSuspLimitActive[0]) ++limitSteps;
    deepest = std::fmax(deepest, beyond);
    if (beyond > 0.0f) {
      if (firstBeyond < 0) firstBeyond = i;
      lastBeyond = i;
    }
  }
  ASSERT_GE(firstBeyond, 0) << "the drop never reached max compression";
  EXPECT_GT(limitSteps, 0);
  EXPECT_LT(deepest, 0.03f);
  EXPECT_LE((lastBeyond - firstBeyond) * car.m_fTimestep, 0.2f);
  EXPECT_NEAR(car.centre().z - car.car().m_centreOfMassOffset.z, car.restHeight(), 0.01f);
}

TEST(VehicleDriveScene, ParkedOnATenPercentSlopeItHoldsThenClimbs) {
  SceneCar car;
  car.Slope(0.1f);
  car.build(SceneCar::SlopeRotation(0.1f));
  car.run(2.0f);
  const Vector3 parked = car.centre();
  car.run(10.0f);
  EXPECT_FALSE(car.m_pChassis->IsSleeping());  // held by its rows, not frozen
  EXPECT_LT((car.centre() - parked).Length(), 0.01f);

  car.startInGear(PxVehicleGearsData::eFIRST);
  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 0.6f);
  car.run(3.0f);
  EXPECT_GT(car.forwardSpeed(), 2.0f);
  EXPECT_GT(car.centre().z - parked.z, 0.5f);
}

TEST(VehicleDriveScene, OnADynamicPlankItPushesAndWakesIt) {
  SceneCar car;
  car.FlatGround(-2.0f);
  // A plank of the terrain group floating at ground level, asleep.
  Physics::Actor* plank = car.m_world.Box(Vector3(0.0f, 0.0f, -0.1f), Vector3(3.0f, 5.0f, 0.2f), 400.0f, 6);
  plank->SetBodyFlag(Physics::Body::E_DISABLE_GRAVITY, true);
  plank->RequestSleep(true);
  plank->ApplySleepRequest();
  ASSERT_TRUE(plank->IsSleeping());
  car.build();
  car.step();
  EXPECT_TRUE(isOnDynamicActor(car.m_pDrive->m_wheelsSimData, car.m_pDrive->m_wheelsDynData, car.m_pRays.get()));
  EXPECT_FALSE(plank->IsSleeping());
  EXPECT_EQ(car.m_aWheelResults[0].m_pTireContactActor, plank);
  car.run(0.25f);
  EXPECT_LT(plank->GetLinearVelocity().z, -0.1f);
  EXPECT_LT(plank->GetWorldPositionDirectly().z, -0.11f);
}

TEST(VehicleDriveScene, OnStaticGroundItIsNotOnADynamicActor) {
  SceneCar onGround;
  onGround.FlatGround();
  onGround.build();
  onGround.step();
  EXPECT_FALSE(isOnDynamicActor(onGround.m_pDrive->m_wheelsSimData, onGround.m_pDrive->m_wheelsDynData,
                                onGround.m_pRays.get()));
}

TEST(VehicleDriveScene, AnAsleepCarWithoutInputEndsItsStepEarly) {
  SceneCar car;
  car.FlatGround();
  car.build();
  Settle(car);
  car.m_pChassis->RequestSleep(true);
  car.m_pChassis->ApplySleepRequest();
  for (uint32_t i = 0; i < 4; ++i) car.m_pDrive->m_wheelsDynData.setWheelRotationSpeed(i, 3.0f);
  car.step();
  EXPECT_TRUE(car.m_pChassis->IsSleeping());
  EXPECT_EQ(car.m_pDrive->m_wheelsDynData.getWheelRotationSpeed(0), 0.0f);
  EXPECT_EQ(car.m_pDrive->m_postStep.m_uiWakeUp, 0);

  car.dyn().setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, 1.0f);
  car.step();
  EXPECT_EQ(car.m_pDrive->m_postStep.m_uiWakeUp, 1);
  EXPECT_FALSE(car.m_pChassis->IsSleeping());
}

TEST(VehicleDriveScene, OriginShiftMovesCachedContactsAndHitPoints) {
  SceneCar car;
  car.FlatGround();
  car.build();
  Settle(car);
  PxVehicleDrive4W* vehicles[1] = {car.m_pDrive};
  suspensionRaycasts(*car.m_pRays, 1, vehicles, 4, car.m_aRayResults, 0);
  const PxVehicleWheels4DynData& block = car.m_pDrive->m_wheelsDynData.getBlock(0);
  Vector3 hits[4];
  float planes[4][4];
  for (uint32_t i = 0; i < 4; ++i) {
    ASSERT_EQ(car.m_aRayResults[i].m_bHasBlock, 1);
    hits[i] = car.m_aRayResults[i].m_block.m_position;
    for (int k = 0; k < 4; ++k) planes[i][k] = block.m_aafCachedHitPlanes[i][k];
  }
  const Vector3 shift(100.0f, -50.0f, 2.0f);
  shiftVehicleOrigin(shift, 1, vehicles);
  for (uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(car.m_aRayResults[i].m_block.m_position, hits[i] - shift);
    // A point of the old plane, moved by -shift, lies on the new one.
    const Vector3 n(planes[i][0], planes[i][1], planes[i][2]);
    const Vector3 p = n * -planes[i][3] - shift;
    const float* plane = block.m_aafCachedHitPlanes[i];
    EXPECT_NEAR(plane[0] * p.x + plane[1] * p.y + plane[2] * p.z + plane[3], 0.0f, 1e-4f);
  }
}

// ---- Two processes, same poses ------------------------------------------------------

constexpr const char* c_pMarker = "SCENE-CAR-POSES:";

// 20 s over a ramp: launch, jump, steering, braking, reversing; a hash of the
// chassis pose every half second.
std::string RunRampScript() {
  SceneCar car;
  car.FlatGround();
  // A 12 % ramp 25 m ahead, 0.6 m high at its end.
  Math::Matrix34 ramp(SceneCar::SlopeRotation(0.12f));
  ramp.SetTranslation(0.0f, -30.0f, 0.0f);
  car.m_world.Make(ramp, {car.GroundShape(PhysicsTest::World::BoxShape(Vector3(6.0f, 10.0f, 0.2f)))});
  car.build();
  PxVehicleDriveDynData& dyn = car.dyn();
  dyn.m_uiUseAutoGears = 1;
  uint64_t hash = 1469598103934665603ull;
  std::string text;
  const int steps = 20 * 120;
  for (int i = 0; i < steps; ++i) {
    const float t = static_cast<float>(i) / 120.0f;
    float accel = 0.0f, brake = 0.0f, handbrake = 0.0f, steer = 0.0f;
    if (t >= 0.5f && t < 6.0f) {
      accel = 1.0f;
      steer = t > 4.0f ? 0.3f * std::sin(2.0f * t) : 0.0f;
    } else if (t >= 6.0f && t < 8.0f) {
      brake = 0.7f;
      handbrake = t > 7.0f ? 1.0f : 0.0f;
      steer = -0.5f;
    } else if (t >= 8.0f && t < 14.0f) {
      accel = 0.5f + 0.5f * std::sin(1.5f * t);
      steer = 0.7f * std::sin(0.9f * t);
    } else if (t >= 14.0f && t < 15.0f) {
      brake = 1.0f;
    } else if (t >= 15.0f) {
      if (i == 15 * 120) {
        dyn.m_uiUseAutoGears = 0;
        dyn.m_uiTargetGear = PxVehicleGearsData::eREVERSE;
      }
      accel = 0.5f;
      steer = -0.3f;
    }
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_ACCEL, accel);
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, brake);
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_HANDBRAKE, handbrake);
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_LEFT, steer < 0.0f ? -steer : 0.0f);
    dyn.setAnalogInput(PxVehicleDriveDynData::eANALOG_INPUT_STEER_RIGHT, steer > 0.0f ? steer : 0.0f);
    car.step();
    if ((i + 1) % 60 == 0) {
      const Vector3 p = car.m_pChassis->GetWorldPositionDirectly();
      const Quaternion q = car.m_pChassis->GetWorldOrientationDirectly();
      const float values[7] = {p.x, p.y, p.z, q.x, q.y, q.z, q.w};
      const auto* bytes = reinterpret_cast<const unsigned char*>(values);
      for (size_t b = 0; b < sizeof(values); ++b) hash = (hash ^ bytes[b]) * 1099511628211ull;
    }
  }
  const Vector3 p = car.m_pChassis->GetWorldPositionDirectly();
  char line[160];
  std::snprintf(line, sizeof(line), "%016llx at %.4f %.4f %.4f", static_cast<unsigned long long>(hash), p.x, p.y, p.z);
  return line;
}

// Run by the test below in a second process.
TEST(VehicleDriveScene, DISABLED_PrintRampPoses) { std::printf("%s%s\n", c_pMarker, RunRampScript().c_str()); }

TEST(VehicleDriveScene, TwoProcessesGiveTheSamePosesOverARamp) {
  const std::string here = RunRampScript();
  std::printf("poses hash %s\n", here.c_str());
  Arvenne::Test::SecondProcess second;
  ASSERT_TRUE(second.Start("VehicleDriveScene.DISABLED_PrintRampPoses")) << second.GetCommand();
  bool succeeded = false;
  const std::string output = second.Finish(succeeded);
  ASSERT_TRUE(succeeded) << output;
  ASSERT_NE(output.find(c_pMarker), std::string::npos) << output;
  EXPECT_EQ(Arvenne::Test::SecondProcess::After(output, c_pMarker), here);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
