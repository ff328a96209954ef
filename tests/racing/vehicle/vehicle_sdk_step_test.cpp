// The vehicle dynamics component's physics sub-step: the drive runs before
// the scene integrates its velocities, then the after-step measures; ground
// contact, load, fuel, clutch, grip multipliers, surface drag, punctures.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physics_scene.h"
#include "racing/vehicledrive/vehicle_friction.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Racing::Testing {
namespace {

using Wheels = Tz5PhysicWheel* (&)[4];
using Dyn = PxVehicleDriveDynData;

// Every surface has the drag the test sets.
class DragWorld : public Tz5WorldPhysic {
 public:
  using Tz5WorldPhysic::Tz5WorldPhysic;
  using Tz5WorldPhysic::PostObjectInit;
  int GetSurfaceCount() const override { return 3; }
  float GetSurfaceDrag(int index) const override { return m_afDrag[index]; }
  float m_afDrag[3] = {-0.5f, -2.0f, -0.25f};
};

class VehicleSdkStepTest : public SdkCarFixture {
 protected:
  void SetClass(int value) {
    Core::GenericStringEnum vehicleClass = Get<Core::GenericStringEnum>("Vehicle class");
    vehicleClass = value;
    Set("Vehicle class", vehicleClass);
  }
  void SetDifferential(int value) {
    Core::GenericStringEnum type = Get<Core::GenericStringEnum>("Differential type");
    type = value;
    Set("Differential type", type);
  }
  // Forward (-y) at `speed`, wheels rolling with it.
  void SetRolling(float speed) {
    Chassis()->SetLinearVelocity(Math::Vector3(0.0f, -speed, 0.0f));
    for (uint32_t i = 0; i < 4; ++i) Drive()->m_wheelsDynData.setWheelRotationSpeed(i, speed / 0.35f);
  }
  float ForwardSpeed() const { return -Chassis()->GetLinearVelocity().y; }
};

// In the air (no ground, no suspension rows) the drive's gravity is the only
// change: each sub-step's before-hook sets the velocity, the scene moves the
// body by v·h in that same sub-step, the after-hook measures the move.
TEST_F(VehicleSdkStepTest, TheDriveVelocityMovesTheChassisInItsOwnSubStep) {
  MakeCar(Math::Vector3(0.0f, 0.0f, 20.0f));
  ASSERT_EQ(m_iStartResult, 0);
  const float h = Manager().GetStepLength();
  const float g = 9.8f + 10.0f;
  float distance = 0.0f;
  float previous = Chassis()->GetLinearVelocity().z;
  for (int step = 1; step <= 3; ++step) {
    const Math::Vector3 before = Chassis()->GetWorldPositionDirectly();
    ASSERT_EQ(m_pSdk->BeforePhysicsStep(*m_pContext), 0);
    const Math::Vector3 v = Chassis()->GetLinearVelocity();
    // The drive ran: the velocity holds this sub-step's gravity; the body has not moved yet.
    EXPECT_NEAR(v.z, previous - g * h, 1e-4f) << step;
    EXPECT_EQ(Chassis()->GetWorldPositionDirectly(), before) << step;
    EXPECT_NEAR(m_pSdk->GetElapsedTime(), h * static_cast<float>(step - 1), 1e-7f) << step;
    Manager().GetScene()->SimulateAConstantStep(h);
    const Math::Vector3 moved = Chassis()->GetWorldPositionDirectly() - before;
    EXPECT_NEAR(moved.z, v.z * h, 1e-5f) << step;
    EXPECT_NEAR(moved.x, 0.0f, 1e-6f);
    ASSERT_EQ(m_pSdk->AfterPhysicsStep(*m_pContext), 0);
    distance += moved.Length();
    EXPECT_NEAR(m_pSdk->GetDistance(), distance, 1e-6f) << step;
    EXPECT_FLOAT_EQ(m_pSdk->GetElapsedTime(), h * static_cast<float>(step)) << step;
    previous = v.z;
  }
}

TEST_F(VehicleSdkStepTest, TheStepTurnsTheBodysGravityOffAgainAndWakesIt) {
  MakeCar(Math::Vector3(0.0f, 0.0f, 20.0f));
  ASSERT_EQ(m_iStartResult, 0);
  Chassis()->SetBodyFlag(Physics::Body::E_DISABLE_GRAVITY, false);
  Chassis()->RequestSleep(true);
  Chassis()->ApplySleepRequest();
  ASSERT_TRUE(Chassis()->IsSleeping());
  LogCapture log;
  ASSERT_EQ(m_pSdk->BeforePhysicsStep(*m_pContext), 0);
  EXPECT_TRUE(m_pSdk->GetGravityRestored());
  EXPECT_TRUE(m_pSdk->GetWokenUp());
  EXPECT_TRUE(Chassis()->GetBodyFlag(Physics::Body::E_DISABLE_GRAVITY));
  EXPECT_FALSE(Chassis()->IsSleeping());
  EXPECT_NE(log.Take().find("car dynamic, unexpected restore of physx gravity on car body"), std::string::npos);
  ASSERT_EQ(m_pSdk->BeforePhysicsStep(*m_pContext), 0);
  EXPECT_FALSE(m_pSdk->GetGravityRestored());
  EXPECT_FALSE(m_pSdk->GetWokenUp());
}

TEST_F(VehicleSdkStepTest, AParkedCarWithoutDriverInputsHoldsTheHandbrakeWithTheClutchOut) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  m_pSdk->SetDriverInputs(false);
  Dyn().setAnalogInput(Dyn::eANALOG_INPUT_ACCEL, 0.7f);
  Run(0.5f);
  EXPECT_EQ(Dyn().getAnalogInput(Dyn::eANALOG_INPUT_ACCEL), 0.0f);
  EXPECT_EQ(Dyn().getAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE), 1.0f);
  EXPECT_EQ(Dyn().getAnalogInput(Dyn::eANALOG_INPUT_CLUTCH), 1.0f);
  EXPECT_TRUE(m_pSdk->IsClutchDisengaged());
  // Resting on its springs: the load is the car's weight.
  EXPECT_NEAR(m_pSdk->GetLoadPercentage(), 100.0f, 3.0f);
  EXPECT_LT(Chassis()->GetLinearVelocity().Length(), 0.05f);
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(m_pSdk->GetWheelQueryResult(i).m_bIsInAir) << i;
}

TEST_F(VehicleSdkStepTest, HalfHandbrakeDisengagesTheClutchOfARearDrivenCarOnly) {
  struct Case {
    int differential;
    int vehicleClass;
    bool disengaged;
  };
  MakeGround();
  float x = 0.0f;
  for (const Case& c : {Case{2, 0, true}, Case{0, 0, false}, Case{1, 0, false}, Case{2, 1, false}}) {
    SCOPED_TRACE(c.differential * 10 + c.vehicleClass);
    x += 10.0f;
    MakeCar(Math::Vector3(x, 0.0f, 0.35f), [&](TZ5VehicleSDK&, Wheels) {
      SetDifferential(c.differential);
      SetClass(c.vehicleClass);
    });
    ASSERT_EQ(m_iStartResult, 0);
    SetRolling(10.0f);
    Dyn().setAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE, 0.6f);
    Dyn().setAnalogInput(Dyn::eANALOG_INPUT_CLUTCH, 0.0f);
    ASSERT_EQ(m_pSdk->BeforePhysicsStep(*m_pContext), 0);
    EXPECT_EQ(m_pSdk->IsClutchDisengaged(), c.disengaged);
  }
}

TEST_F(VehicleSdkStepTest, WornAndBurstTyresScaleTheirGripMultipliers) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  Set("Full aquaplaning speed KMH", 36.0f);
  SetRolling(10.0f);
  SubStep();
  // The step's grip takes the drive's forward speed of the previous update.
  const float speed = std::fabs(Dyn().m_fForwardSpeed);
  ASSERT_GT(speed, 5.0f);
  m_pSdk->SetTyreCondition(0, 0.5f);
  m_pSdk->SetTyreCondition(2, 0.5f);
  m_pSdk->Puncture(3);
  m_pSdk->SetWaterDepth(3, 0.5f);
  m_pSdk->SetWaterDepth(1, 0.5f);
  ASSERT_EQ(m_pSdk->BeforePhysicsStep(*m_pContext), 0);
  const float water = 1.0f - 0.5f * std::min(std::pow(speed / 10.0f, 4.0f), 0.8f);
  // Front: the first multiplier; rear: the second.
  EXPECT_FLOAT_EQ(m_pSdk->EditTyreRecord(0).m_fGripFactor, 0.7f);
  EXPECT_FLOAT_EQ(m_pSdk->EditTyreRecord(0).m_fLongitudinalFactor, 1.0f);
  EXPECT_NEAR(m_pSdk->EditTyreRecord(1).m_fGripFactor, water, 1e-5f);
  EXPECT_FLOAT_EQ(m_pSdk->EditTyreRecord(2).m_fLongitudinalFactor, 0.7f);
  EXPECT_FLOAT_EQ(m_pSdk->EditTyreRecord(3).m_fLongitudinalFactor, 0.2f);
  EXPECT_TRUE(m_pSdk->IsTyreBurst(3));
  EXPECT_EQ(m_pSdk->GetBurstValue(3), 30.0f);
  m_pSdk->RepairTyre(3);
  EXPECT_FALSE(m_pSdk->IsTyreBurst(3));
  EXPECT_EQ(m_pSdk->GetTyreCondition(3), 1.0f);
  EXPECT_EQ(m_pSdk->GetPunctureRisk(3), 0.0f);
}

TEST_F(VehicleSdkStepTest, AquaplaningTakesGripWithWaterAndSpeed) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  Set("Full aquaplaning speed KMH", 72.0f);  // 20 m/s
  struct Case {
    float depth, speed, expected;
  };
  for (const Case& c : {Case{0.0f, 30.0f, 1.0f}, Case{0.5f, 0.0f, 1.0f}, Case{0.5f, 10.0f, 1.0f - 0.5f * 0.0625f},
                        Case{0.5f, 20.0f, 0.6f}, Case{1.0f, 40.0f, 0.2f}}) {
    m_pSdk->SetWaterDepth(1, c.depth);
    m_pSdk->UpdateAquaplaning(1, c.speed);
    EXPECT_NEAR(m_pSdk->EditTyreRecord(1).m_fGripFactor, c.expected, 1e-6f) << c.depth << " " << c.speed;
  }
}

TEST_F(VehicleSdkStepTest, GroundContactNeedsEveryWheelOfItsClass) {
  MakeGround();
  MakeCar(Math::Vector3(0.0f, 0.0f, 0.35f));
  ASSERT_EQ(m_iStartResult, 0);
  struct Case {
    int vehicleClass;
    unsigned hits;  // bit i: wheel i has a hit
    bool averaged;
    float leftDivisor;
  };
  const Case cases[] = {
      {0, 0xF, true, 2.0f},  {0, 0x7, false, 2.0f}, {2, 0x7, true, 1.0f},
      {2, 0xF, false, 1.0f}, {1, 0xA, true, 2.0f},  {1, 0xB, false, 2.0f},
  };
  const Math::Vector3 chassis = Chassis()->GetWorldPositionDirectly();
  for (const Case& c : cases) {
    SetClass(c.vehicleClass);
    Math::Vector3 total(0.0f), left(0.0f);
    int count = 0;
    for (int i = 0; i < 4; ++i) {
      PxVehicleRaycastResult& ray = m_pSdk->EditRaycastResult(i);
      ray = PxVehicleRaycastResult();
      if (((c.hits >> i) & 1u) == 0) continue;
      ray.m_bHasBlock = 1;
      ray.m_block.m_position = Math::Vector3(static_cast<float>(i), 2.0f * static_cast<float>(i), 0.1f * static_cast<float>(i));
      ray.m_block.m_normal = Math::Vector3(0.0f, 0.0f, 1.0f);
      ray.m_block.m_fDistance = 0.5f;
      total += ray.m_block.m_position;
      if ((i & 1) == 0) left += ray.m_block.m_position;
      ++count;
    }
    m_pSdk->UpdateGroundContact();
    const Tz5GroundContact& all = m_pSdk->GetGroundContact();
    SCOPED_TRACE(std::to_string(c.vehicleClass) + " " + std::to_string(c.hits));
    if (c.averaged) {
      EXPECT_EQ(all.m_vPosition, total * (1.0f / static_cast<float>(count)));
      EXPECT_FLOAT_EQ(all.m_fDistance, 0.5f);
      EXPECT_EQ(all.m_vNormal, Math::Vector3(0.0f, 0.0f, 1.0f));
    } else {
      EXPECT_EQ(all.m_vPosition, chassis);
    }
    EXPECT_EQ(m_pSdk->GetSideContact(false).m_vPosition, left * (1.0f / c.leftDivisor));
  }
}

TEST_F(VehicleSdkStepTest, AllWheelsInTheAirPutTheContactAtTheChassis) {
  MakeCar(Math::Vector3(3.0f, 4.0f, 20.0f));
  ASSERT_EQ(m_iStartResult, 0);
  const Math::Vector3 before = Chassis()->GetWorldPositionDirectly();
  ASSERT_EQ(m_pSdk->BeforePhysicsStep(*m_pContext), 0);
  EXPECT_EQ(m_pSdk->GetGroundContact().m_vPosition, before);
  EXPECT_TRUE(m_pSdk->IsInAir());
  EXPECT_EQ(m_pSdk->GetLoadPercentage(), 0.0f);
  EXPECT_EQ(m_pSdk->GetTurnRadius(), FLT_MAX);
  m_pSdk->EditWheelQueryResult(0).m_fSteerAngle = 0.1f;
  EXPECT_NEAR(m_pSdk->GetTurnRadius(), -(2.5f / std::tan(0.1f)), 1e-3f);
}

TEST_F(VehicleSdkStepTest, WheelSpeedIsTheFasterAxleOfItsSlowerSides) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  struct Case {
    float speeds[4];
    float expected;  // m/s at radius 0.35
  };
  const Case cases[] = {
      {{10.0f, 0.0f, 0.0f, 10.0f}, 0.0f},   // one side of each axle spins
      {{0.0f, 10.0f, 10.0f, 0.0f}, 0.0f},
      {{10.0f, 20.0f, 0.0f, 30.0f}, 3.5f},  // the front's slower side
      {{10.0f, 10.0f, -20.0f, -30.0f}, 7.0f},
  };
  for (const Case& c : cases) {
    for (uint32_t i = 0; i < 4; ++i) Drive()->m_wheelsDynData.setWheelRotationSpeed(i, c.speeds[i]);
    EXPECT_NEAR(m_pSdk->GetWheelSpeed(), c.expected, 1e-5f) << c.speeds[0] << " " << c.speeds[1];
  }
}

TEST_F(VehicleSdkStepTest, EngineWorkBurnsFuelAndTheTankMassLeavesOnceASecond) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  Set("FuelConsumptionEnabled", true);
  Set("FuelTankCapacityInKG", 100.0f);
  Set("EngineEfficiency", 1.0f);
  // 35475000 W·s in one second of engine work: 1 kg.
  m_pSdk->SetStepLength(1.0f);
  Dyn().m_fEnginespeed = 1000.0f;
  const float damping = Drive()->m_driveSimData.getEngineData().m_fDampingRateZeroThrottleClutchDisengaged;
  Dyn().m_fEngineDriveTorque = 35475.0f - 1000.0f * damping;
  Dyn().m_fForwardSpeed = 0.0f;
  m_pSdk->UpdateFuel();
  EXPECT_NEAR(m_pSdk->GetFuelUsed(), 1.0f, 1e-5f);
  EXPECT_EQ(m_pSdk->GetFuelRange(), 0.0f);  // standing still
  ASSERT_EQ(m_pSdk->AfterPhysicsStep(*m_pContext), 0);
  EXPECT_NEAR(m_pSdk->GetFuel(), 99.0f, 1e-4f);
  EXPECT_EQ(m_pSdk->GetFuelUsed(), 0.0f);
  EXPECT_NEAR(Chassis()->GetMass(), c_fMass - 1.0f, 1e-2f);

  // Moving with an engine that gives nothing: no consumption, no range (not infinite).
  Dyn().m_fEnginespeed = 0.0f;
  Dyn().m_fEngineDriveTorque = 0.0f;
  Dyn().m_fForwardSpeed = 20.0f;
  m_pSdk->UpdateFuel();
  EXPECT_EQ(m_pSdk->GetFuelConsumption(), 0.0f);
  EXPECT_EQ(m_pSdk->GetFuelRange(), 0.0f);
  // Working again: range = what is left over the consumption.
  Dyn().m_fEnginespeed = 1000.0f;
  Dyn().m_fEngineDriveTorque = 35475.0f - 1000.0f * damping;
  m_pSdk->UpdateFuel();
  const float consumption = 0.1f * (1.0f * 100000.0f / 20.0f);
  EXPECT_NEAR(m_pSdk->GetFuelConsumption(), consumption, 1e-3f);
  EXPECT_NEAR(m_pSdk->GetFuelRange(), (99.0f - 1.0f) * 100.0f / consumption, 1e-2f);
}

TEST_F(VehicleSdkStepTest, SurfaceDragTakesTheSharedSurfaceOrTheStrongest) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  m_pSdk->UpdateSurfaceDrag();
  EXPECT_EQ(m_pSdk->GetSurfaceDragCoefficient(), 0.0f);  // no world physic
  GameServices::Actor* level = MakeActor("level", Math::Vector3(0.0f));
  auto world = std::make_unique<DragWorld>(*level, Desc());
  ASSERT_EQ(world->PostObjectInit(Desc()), 0);
  struct Case {
    uint32_t surfaces[4];
    float expected;
  };
  const Case cases[] = {
      {{0, 0, 1, 1}, -2.0f},          // two on tarmac, two on gravel: the stronger
      {{0, 0, 0, 1}, -0.5f},          // three share tarmac: tarmac's
      {{2, 2, 2, 2}, -0.25f},         // all on one weak surface
      {{2, 2, 0, 0}, -1.0f},          // never weaker than -1 otherwise
      {{0, 0, 0xFFFFFFFFu, 1}, 0.0f},  // a wheel without a surface
  };
  for (const Case& c : cases) {
    for (int i = 0; i < 4; ++i) m_pSdk->EditWheelQueryResult(i).m_uiTireSurfaceType = c.surfaces[i];
    m_pSdk->UpdateSurfaceDrag();
    EXPECT_EQ(m_pSdk->GetSurfaceDragCoefficient(), c.expected) << c.surfaces[0] << c.surfaces[2] << c.surfaces[3];
  }
  EXPECT_EQ(m_pSdk->GetSurfaceDragForce(10.0f), 0.0f);
  for (int i = 0; i < 4; ++i) m_pSdk->EditWheelQueryResult(i).m_uiTireSurfaceType = 1;
  m_pSdk->UpdateSurfaceDrag();
  EXPECT_FLOAT_EQ(m_pSdk->GetSurfaceDragForce(10.0f), -200.0f);
}

// The drag resists whichever way the car rolls: coasting in neutral, a car
// on a dragging surface slows more than one on a free one, forwards and in
// reverse.
TEST_F(VehicleSdkStepTest, SurfaceDragSlowsACoastingCarBothWays) {
  GameServices::Actor* level = MakeActor("level", Math::Vector3(0.0f));
  auto world = std::make_unique<DragWorld>(*level, Desc());
  ASSERT_EQ(world->PostObjectInit(Desc()), 0);
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  Run(0.5f);
  const auto coast = [&](float speed, float drag) {
    world->m_afDrag[0] = drag;
    Chassis()->SetWorldMatrixDirectly(Math::Matrix34(0.0f, 0.0f, Chassis()->GetWorldPositionDirectly().z), false);
    Chassis()->SetAngularVelocity(Math::Vector3(0.0f));
    SetRolling(speed);
    Dyn().m_uiUseAutoGears = 0;
    Dyn().m_uiCurrentGear = Dyn().m_uiTargetGear = PxVehicleGearsData::eNEUTRAL;
    for (int i = 0; i < 60; ++i) {
      m_pSdk->UpdateSurfaceDrag();
      SubStep();
    }
    return ForwardSpeed();
  };
  const float freeForward = coast(15.0f, 0.0f);
  const float dragForward = coast(15.0f, -4.0f);
  EXPECT_GT(freeForward, 10.0f);
  EXPECT_LT(dragForward, freeForward - 0.05f);
  const float freeBack = coast(-10.0f, 0.0f);
  const float dragBack = coast(-10.0f, -4.0f);
  EXPECT_LT(freeBack, -5.0f);
  EXPECT_GT(dragBack, freeBack + 0.02f);
}

// Each sub-step advances the wheels' surface noise with the distance driven:
// a rough surface shakes the suspension and the steering while the car rolls,
// a smooth one never does, and a new start begins from still generators.
TEST_F(VehicleSdkStepTest, RollingOnARoughSurfaceAdvancesTheWheelNoiseEverySubStep) {
  Tz5WorldPhysic::SetNoiseMaxSpeed(200.0f / 3.6f);
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  Run(0.5f);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m_pSdk->GetSuspensionNoise(i), 0.0f) << i;
  Tz5SurfaceNoiseParams rough;
  rough.m_fWheelSuspRatio = 0.5f;
  rough.m_fAmplitude = 0.6f;
  rough.m_fGranularity = 0.4f;
  rough.m_fUpRatio = 0.7f;
  for (int i = 0; i < 4; ++i) m_pSdk->SetWheelSurface(i, rough);
  SetRolling(15.0f);
  float previous[4] = {};
  int changes = 0;
  for (int step = 0; step < 30; ++step) {
    SubStep();
    for (int i = 0; i < 4; ++i) {
      const float noise = m_pSdk->GetSuspensionNoise(i);
      ASSERT_TRUE(std::isfinite(noise));
      if (noise != previous[i]) ++changes;
      previous[i] = noise;
    }
  }
  EXPECT_GT(changes, 60);
  ASSERT_EQ(m_pCar->Stop(), 0);
  ASSERT_EQ(m_pCar->Start(), 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(m_pSdk->GetSuspensionNoise(i), 0.0f) << i;
}

TEST_F(VehicleSdkStepTest, PuncturesDrawFromTheComponentsOwnSeededGenerator) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  const float maxSpeed = m_pSdk->GetMaxSpeed();
  ASSERT_GT(maxSpeed, 0.0f);
  const auto bursts = [&](uint64_t seed) {
    m_pSdk->SeedRandom(seed);
    for (int i = 0; i < 4; ++i) m_pSdk->RepairTyre(i);
    std::vector<int> seconds;
    for (int second = 0; second < 400; ++second) {
      for (int i = 0; i < 4; ++i) {
        if (m_pSdk->IsTyreBurst(i)) {
          seconds.push_back(second * 4 + i);
          m_pSdk->RepairTyre(i);
        }
        m_pSdk->SetTyreCondition(i, 0.2f);
        Drive()->m_wheelsDynData.setWheelRotationSpeed(static_cast<uint32_t>(i), maxSpeed / 0.35f);
      }
      m_pSdk->UpdatePunctures();
    }
    return seconds;
  };
  std::srand(7);
  const int first = std::rand();
  std::srand(7);
  const std::vector<int> a = bursts(12345);
  EXPECT_EQ(std::rand(), first);  // the process-wide generator is untouched
  const std::vector<int> b = bursts(12345);
  EXPECT_FALSE(a.empty());
  EXPECT_EQ(a, b);
}

TEST_F(VehicleSdkStepTest, ACarWithoutTopSpeedIsNotExposedToPunctures) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  Set("Gearbox final ratio", 0.0f);
  m_pSdk->UpdateMaxSpeed();
  ASSERT_EQ(m_pSdk->GetMaxSpeed(), 0.0f);
  for (int i = 0; i < 4; ++i) {
    m_pSdk->SetTyreCondition(i, 0.2f);
    Drive()->m_wheelsDynData.setWheelRotationSpeed(static_cast<uint32_t>(i), 50.0f);
  }
  for (int second = 0; second < 50; ++second) m_pSdk->UpdatePunctures();
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(m_pSdk->GetPunctureRisk(i), 0.0f) << i;
    EXPECT_FALSE(m_pSdk->IsTyreBurst(i)) << i;
  }
}

TEST_F(VehicleSdkStepTest, TheProgressiveClutchLimitsTorqueInFirstGearOnly) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  Set("Allow progressive clutch", true);
  Set("Progressive clutch only on first gear", true);
  Dyn().m_uiCurrentGear = PxVehicleGearsData::eSECOND;
  EXPECT_EQ(m_pSdk->ComputeTorqueLimitPercent(), -1.0f);
  Dyn().m_uiCurrentGear = PxVehicleGearsData::eFIRST;
  Dyn().m_fEnginespeed = 0.0f;
  EXPECT_FLOAT_EQ(m_pSdk->ComputeTorqueLimitPercent(), 50.0f);
  const float maxOmega = Drive()->m_driveSimData.getEngineData().m_fMaxOmega;
  Dyn().m_fEnginespeed = m_pSdk->GetPeakPowerOmega();
  EXPECT_FLOAT_EQ(m_pSdk->ComputeTorqueLimitPercent(), 100.0f);
  Dyn().m_fEnginespeed = 0.5f * maxOmega;
  Set("Progressive clutch only on first gear", false);
  Dyn().m_uiCurrentGear = PxVehicleGearsData::eTHIRD;
  EXPECT_FLOAT_EQ(m_pSdk->ComputeTorqueLimitPercent(),
                  50.0f + 50.0f * 0.5f / (m_pSdk->GetPeakPowerOmega() / maxOmega));
  Set("Allow progressive clutch", false);
  EXPECT_EQ(m_pSdk->ComputeTorqueLimitPercent(), -1.0f);
}

TEST_F(VehicleSdkStepTest, TheFrameUpdateGathersImpactsDecaysAndStopsAnEngineThatIsOff) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  // Impacts on wheels 0 and 3: the point is their weighted mean in x and y.
  m_pSdk->SetImpactValue(0, 300.0f);
  m_pSdk->SetImpactValue(3, 100.0f);
  m_pSdk->EditTyreRecord(1).m_afDecaying[0] = 10.0f;
  Dyn().m_uiCurrentGear = Dyn().m_uiTargetGear = PxVehicleGearsData::eTHIRD;
  Dyn().m_fEnginespeed = 300.0f;
  m_pSdk->SetEngineOff(true);
  ASSERT_EQ(m_pSdk->Manage(*m_pContext), 0);
  EXPECT_EQ(m_pSdk->GetCollisionForce(), 400.0f);
  const Math::Vector3 o0 = Drive()->m_wheelsSimData.getWheelCentreOffset(0);
  const Math::Vector3 o3 = Drive()->m_wheelsSimData.getWheelCentreOffset(3);
  const Math::Vector3 body = Chassis()->GetWorldPositionDirectly();
  EXPECT_NEAR(m_pSdk->GetCollisionPoint().x, (300.0f * o0.x + 100.0f * o3.x) / 400.0f + body.x, 1e-5f);
  EXPECT_NEAR(m_pSdk->GetCollisionPoint().y, (300.0f * o0.y + 100.0f * o3.y) / 400.0f + body.y, 1e-5f);
  EXPECT_NEAR(m_pSdk->GetCollisionPoint().z, o0.z + 0.35f - 0.45f, 1e-5f);
  EXPECT_FLOAT_EQ(m_pSdk->EditTyreRecord(1).m_afDecaying[0], 9.0f);
  EXPECT_EQ(Dyn().m_fEnginespeed, 0.0f);
  EXPECT_EQ(Dyn().m_uiCurrentGear, PxVehicleGearsData::eNEUTRAL);
  EXPECT_EQ(Dyn().m_uiTargetGear, PxVehicleGearsData::eNEUTRAL);
  // The impacts were used up.
  ASSERT_EQ(m_pSdk->Manage(*m_pContext), 0);
  EXPECT_EQ(m_pSdk->GetCollisionForce(), 0.0f);
}

TEST_F(VehicleSdkStepTest, BrakesHeatWithTheirTorqueAndTheWheelsFollowTheirSuspension) {
  MakeGround();
  MakeCar();
  ASSERT_EQ(m_iStartResult, 0);
  Run(0.5f);
  m_pSdk->SetTyreCondition(1, 0.5f);
  Dyn().setAnalogInput(Dyn::eANALOG_INPUT_BRAKE, 0.5f);
  Dyn().setAnalogInput(Dyn::eANALOG_INPUT_HANDBRAKE, 0.0f);
  for (uint32_t i = 0; i < 4; ++i) Drive()->m_wheelsDynData.setWheelRotationSpeed(i, 20.0f);
  // The start set every model up around 20 °C; a brake with a real thermal mass heats.
  EXPECT_EQ(m_pSdk->EditEngineTemperature().m_fTimeConstant, 30.0f);
  EXPECT_TRUE(m_pSdk->EditEngineTemperature().m_bEnabled && m_pSdk->EditEngineTemperature().m_bFanPresent);
  EXPECT_EQ(m_pSdk->EditTyreTemperature(2).m_fMaxTemperature, 100.0f);
  EXPECT_TRUE(m_pSdk->EditBrakeTemperature(2).m_bEnabled);
  m_pSdk->EditBrakeTemperature(0).m_fThermalMass = 1000.0f;
  m_pSdk->UpdateHeating();
  EXPECT_GT(m_pSdk->EditBrakeTemperature(0).m_fTemperature, 20.0f);
  EXPECT_EQ(m_pSdk->EditBrakeTemperature(1).m_fTemperature, 20.0f);
  for (uint32_t i = 0; i < 4; ++i) {
    const float torque = 0.5f * Drive()->m_wheelsSimData.getWheelData(i).m_fMaxBrakeTorque * (i == 1 ? 0.5f : 1.0f);
    EXPECT_NEAR(m_pSdk->GetBrakeHeat(static_cast<int>(i)), 20.0f * torque, 1e-2f) << i;
  }

  m_pSdk->UpdateWheelVisuals();
  for (uint32_t i = 0; i < 4; ++i) {
    const Math::Vector3 offset = Drive()->m_wheelsSimData.getWheelCentreOffset(i);
    const Math::Vector3 at = m_apWheels[i]->GetOwner()->GetPos();
    EXPECT_NEAR(at.x, offset.x, 1e-5f) << i;
    EXPECT_NEAR(at.y, offset.y, 1e-5f) << i;
    EXPECT_NEAR(at.z, offset.z + m_pSdk->GetWheelQueryResult(static_cast<int>(i)).m_fSuspJounce, 1e-5f) << i;
  }
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
