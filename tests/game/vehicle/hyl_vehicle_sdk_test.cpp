// The game's vehicle dynamics: sinking into soft ground, the rear braking
// offset, the surface drag and its direction, puddles, tyre loss left to the
// tyres' life, and the career bonuses without a career.
#include "game/vehicle/hyl_vehicle_sdk.h"

#include <gtest/gtest.h>

#include "engine/reflection/member_makers.h"
#include "game/vehicle/hyl_puddle_settings.h"
#include "racing/vehicle/world_physic.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "tests/game/vehicle/hyl_car_fixture.h"

// A level's world physic as the game's has it: the drag-shaping speeds and
// time, and a damping per surface (surface i damps 10 × (i + 1)).
class DragWorldPhysic : public Arvenne::Racing::Tz5WorldPhysic {
  QV_MEMBER_REGISTRY(DragWorldPhysic);

 public:
  using Tz5WorldPhysic::Tz5WorldPhysic;
  int GetSurfaceCount() const override { return 4; }
  float GetSurfaceDrag(int index) const override { return index >= 0 ? -10.0f * static_cast<float>(index + 1) : 0.0f; }

  float m_fMinSpeedKmh = 0.0f;
  float m_fMaxSpeedKmh = 360.0f;
  float m_fFullDampingTime = 2.0f;
};

QV_DEFINE_MEMBER_REGISTRY(DragWorldPhysic, "DragWorldPhysic", Arvenne::Racing::Tz5WorldPhysic)

void DragWorldPhysic::DeclareMyMembers(Arvenne::Core::MemberMap& map) {
  map.Add(Arvenne::Core::MakeOffsetMember("Min Vehicle Speed (KPH)", &DragWorldPhysic::m_fMinSpeedKmh));
  map.Add(Arvenne::Core::MakeOffsetMember("Max Vehicle Speed (KPH)", &DragWorldPhysic::m_fMaxSpeedKmh));
  map.Add(Arvenne::Core::MakeOffsetMember("Time Spent to Have Max Damping (s)", &DragWorldPhysic::m_fFullDampingTime));
}

namespace HylCarTesting {
namespace {

using Arvenne::Math::Vector3;

class HylVehicleSdkTest : public HylCarFixture {
 protected:
  void SetUp() override {
    HylCarFixture::SetUp();
    Factory().RegisterComponent<DragWorldPhysic>(StringId("Racing"));
  }
  DragWorldPhysic* MakeWorld() {
    Arvenne::GameServices::Actor* actor = MakeActor("World", Vector3(0.0f, 0.0f, -50.0f));
    auto* world = Add<DragWorldPhysic>(actor);
    Initialise(actor);
    EXPECT_EQ(Arvenne::Racing::Tz5WorldPhysic::GetInstance(), world);
    return world;
  }
  void SetSurfaces(int a, int b, int c, int d) {
    const int surfaces[4] = {a, b, c, d};
    for (int i = 0; i < 4; ++i)
      m_pHylSdk->EditWheelQueryResult(i).m_uiTireSurfaceType =
          surfaces[i] < 0 ? 0xFFFFFFFFu : static_cast<uint32_t>(surfaces[i]);
  }
};

TEST_F(HylVehicleSdkTest, ACarWithoutTheGameCarFailsItsInitialisation) {
  Arvenne::GameServices::Actor* actor = MakeActor("bare", Vector3(0.0f, 0.0f, 0.35f));
  Add<Arvenne::GameServices::RigidBody>(actor);
  Add<Arvenne::Racing::Tz5Vehicle>(actor);
  auto* sdk = Add<HylVehicleSDK>(actor);
  EXPECT_EQ(sdk->PostObjectInit(Desc()), 0x10000);
  EXPECT_EQ(sdk->GetGameVehicle(), nullptr);
}

TEST_F(HylVehicleSdkTest, TheTwoPropertiesAreTuningValues) {
  MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  for (const char* name : {"Rear Brake SuspForce Min Limit", "Rear Brake SuspForceOffset Factor"}) {
    Arvenne::Core::MemberTraitsInterface* member = m_pHylSdk->FindMember(StringId(name));
    ASSERT_NE(member, nullptr) << name;
    EXPECT_NE(member->flags & 0x200u, 0u) << name;
    EXPECT_FLOAT_EQ(Get<float>(name), 0.0f);
  }
  // The framework's table comes first.
  EXPECT_NE(m_pHylSdk->FindMember(StringId("Physic settings path")), nullptr);
}

TEST_F(HylVehicleSdkTest, WheelsSinkByTheSurfaceBitsAndRiseAfterwards) {
  MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  constexpr uint32_t soft = HylVehicleSDK::c_uiSoftGroundBit;
  struct Case {
    uint32_t uiSurface;
    float fCap;
  };
  const Case cases[] = {{soft | (1u << 16) | (1u << 11), 0.12f},
                        {soft | (1u << 11) | (1u << 15), 0.06f},
                        {soft | (1u << 15), 0.04f},
                        {soft, 0.0f},
                        {(1u << 16), 0.0f}};
  for (const Case& c : cases) {
    m_pHylSdk->SetSink(0, 0.0f);
    float sink = 0.0f;
    for (int step = 0; step < 200; ++step) sink = m_pHylSdk->UpdateSinking(0, true, c.uiSurface);
    EXPECT_NEAR(sink, c.fCap, 1e-5f) << std::hex << c.uiSurface;
  }
  // Off the soft ground, or in the air, it rises by a millimetre a step.
  m_pHylSdk->SetSink(1, 0.0105f);
  EXPECT_NEAR(m_pHylSdk->UpdateSinking(1, false, soft | (1u << 16)), 0.0095f, 1e-6f);
  EXPECT_NEAR(m_pHylSdk->UpdateSinking(1, true, 0u), 0.0085f, 1e-6f);
  for (int step = 0; step < 20; ++step) m_pHylSdk->UpdateSinking(1, true, 0u);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetSink(1), 0.0f);
}

TEST_F(HylVehicleSdkTest, TheRearSettlesUnderHardBrakingCappedAndWrittenOnlyOnChange) {
  MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  Set("Rear Brake SuspForce Min Limit", 3000.0f);
  Set("Rear Brake SuspForceOffset Factor", 0.5f);
  Arvenne::Racing::PxVehicleWheelsSimData& wheels = Drive()->m_wheelsSimData;
  const Vector3 rest = wheels.getSuspForceAppPointOffset(2);
  for (int i = 0; i < 4; ++i) {
    m_pHylSdk->EditWheelQueryResult(i).m_bIsInAir = 0;
    m_pHylSdk->EditWheelQueryResult(i).m_fSuspSpringForce = 1000.0f;
  }
  Dyn().setAnalogInput(Arvenne::Racing::PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 1.0f);
  // No speed yet: no offset.
  m_pHylSdk->UpdateRearBrakeSuspensionOffset();
  EXPECT_FLOAT_EQ(m_pHylSdk->GetRearBrakeOffset(), 0.0f);
  // The speed the step sees: the car rolls forwards at 10 m/s.
  Chassis()->SetLinearVelocity(Vector3(0.0f, -10.0f, 0.0f));
  SubStep();
  for (int i = 0; i < 4; ++i) {
    m_pHylSdk->EditWheelQueryResult(i).m_bIsInAir = 0;
    m_pHylSdk->EditWheelQueryResult(i).m_fSuspSpringForce = 1000.0f;
  }
  Dyn().setAnalogInput(Arvenne::Racing::PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 1.0f);
  m_pHylSdk->UpdateRearBrakeSuspensionOffset();
  ASSERT_GT(std::fabs(m_pHylSdk->GetForwardSpeed()), 1.0f);
  {
    // (3000 - 1000) × 0.5 / 500 = 2, capped at 1.
    EXPECT_FLOAT_EQ(m_pHylSdk->GetRearBrakeOffset(), 1.0f);
    EXPECT_NEAR(wheels.getSuspForceAppPointOffset(2).z, rest.z + 1.0f, 1e-5f);
    EXPECT_NEAR(wheels.getTireForceAppPointOffset(3).z, rest.z + 1.0f, 1e-5f);
    // The same offset is not written again.
    const Vector3 moved(0.1f, 0.2f, 0.3f);
    wheels.setSuspForceAppPointOffset(2, moved);
    m_pHylSdk->UpdateRearBrakeSuspensionOffset();
    EXPECT_FLOAT_EQ(wheels.getSuspForceAppPointOffset(2).z, 0.3f);
  }
  // Without the brake the offset goes back to 0.
  Dyn().setAnalogInput(Arvenne::Racing::PxVehicleDriveDynData::eANALOG_INPUT_BRAKE, 0.0f);
  m_pHylSdk->UpdateRearBrakeSuspensionOffset();
  EXPECT_FLOAT_EQ(m_pHylSdk->GetRearBrakeOffset(), 0.0f);
}

TEST_F(HylVehicleSdkTest, WheelsOnOneSurfaceShareItsDampingAndTheDragGrowsWithTime) {
  MakeWorld();
  MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  m_pHylSdk->SetFrameTime(0.5f);
  SetSurfaces(1, 1, 2, -1);
  m_pHylSdk->UpdateSurfaceDrag();
  EXPECT_FLOAT_EQ(m_pHylSdk->GetSurfaceDragShare(0), 10.0f);  // 20 shared by two wheels
  EXPECT_FLOAT_EQ(m_pHylSdk->GetSurfaceDragShare(1), 10.0f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetSurfaceDragShare(2), 30.0f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetSurfaceDragShare(3), 0.0f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetTimeOnSurface(0), 0.0f);  // a new surface
  // Time on the same surface builds the drag up to full over 2 s.
  float force = 0.0f;
  Vector3 torque;
  float previous = -1.0f;
  for (int frame = 1; frame <= 5; ++frame) {
    m_pHylSdk->UpdateSurfaceDrag();
    m_pHylSdk->ComputeSurfaceDrag(10.0f, force, torque);
    const float m = std::min(0.5f * static_cast<float>(frame) / 2.0f, 1.0f);
    EXPECT_NEAR(force, 100.0f * m * (10.0f + 10.0f + 30.0f), 1e-2f) << frame;
    EXPECT_GE(force, previous);
    previous = force;
  }
  // A wheel that changes surface starts again.
  SetSurfaces(1, 3, 2, -1);
  m_pHylSdk->UpdateSurfaceDrag();
  EXPECT_FLOAT_EQ(m_pHylSdk->GetTimeOnSurface(1), 0.0f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetSurfaceDragShare(0), 20.0f);
  EXPECT_GT(m_pHylSdk->GetTimeOnSurface(0), 2.0f);
}

TEST_F(HylVehicleSdkTest, TheDragOpposesTheTravelBothWaysAndIsNoneAtRest) {
  MakeWorld();
  MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  m_pHylSdk->SetFrameTime(5.0f);
  SetSurfaces(0, 0, 0, 0);
  m_pHylSdk->UpdateSurfaceDrag();
  m_pHylSdk->UpdateSurfaceDrag();
  struct Case {
    float fForward;  // the car's forward speed: it travels along -y
    float fSign;     // the sign of the drag along y
  };
  for (const Case& c : {Case{10.0f, 1.0f}, Case{-10.0f, -1.0f}, Case{0.0f, 0.0f}}) {
    EXPECT_LE(m_pHylSdk->GetSurfaceDragForce(c.fForward), 0.0f);
    m_pHylSdk->StoreSurfaceDragForce(c.fForward);
    Vector3 force(0.0f, 0.0f, 0.0f), torque(0.0f, 0.0f, 0.0f);
    m_pHylSdk->AddChassisForces(Vector3(0.0f, -c.fForward, 0.0f), force, torque);
    if (c.fSign == 0.0f)
      EXPECT_FLOAT_EQ(force.y, 0.0f);
    else
      EXPECT_GT(force.y * c.fSign, 0.0f) << c.fForward;
  }
}

TEST_F(HylVehicleSdkTest, NoWorldPhysicNoDrag) {
  MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  SetSurfaces(0, 0, 0, 0);
  m_pHylSdk->SetFrameTime(1.0f);
  m_pHylSdk->UpdateSurfaceDrag();
  float force = 1.0f;
  Vector3 torque(1.0f, 1.0f, 1.0f);
  m_pHylSdk->ComputeSurfaceDrag(20.0f, force, torque);
  EXPECT_FLOAT_EQ(force, 0.0f);
  EXPECT_FLOAT_EQ(torque.Length(), 0.0f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetSurfaceDragShare(0), 0.0f);
}

class LostTyres : public HylTyreLossSource {
 public:
  bool IsTyreLost(int wheel) override { return wheel == m_iLost; }
  int m_iLost = -1;
};

TEST_F(HylVehicleSdkTest, TyresAreLostOnlyWhenTheirLifeSaysSo) {
  HylVehicle* car = MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  for (int i = 0; i < 4; ++i) m_pHylSdk->SetTyreCondition(i, 0.05f);
  // No tyre life: no random burst, however long.
  for (int second = 0; second < 200; ++second) m_pHylSdk->UpdatePunctures();
  for (int i = 0; i < 4; ++i) EXPECT_FALSE(m_pHylSdk->IsTyreBurst(i)) << i;
  LostTyres tyres;
  tyres.m_iLost = 2;
  car->SetTyreLossSource(&tyres);
  m_pHylSdk->UpdatePunctures();
  EXPECT_TRUE(m_pHylSdk->IsTyreBurst(2));
  EXPECT_TRUE(car->IsTyreLost(2));
  EXPECT_FALSE(m_pHylSdk->IsTyreBurst(1));
  // A puncture only adds to the tyre's damage.
  car->AddTirePuncture(1, 3.0f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetPunctureValue(1), 3.0f);
  EXPECT_FALSE(m_pHylSdk->IsTyreBurst(1));
  car->SetTyreLossSource(nullptr);
}

TEST_F(HylVehicleSdkTest, WithoutACareerTheBonusesLeaveTheValuesAsLoaded) {
  MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  const char* names[] = {"Gearbox switch time", "Gearbox down switch time", "Turbo max Pressure",
                         "Turbo Antilag min turbo RPM", "Aero Drag force(N) at saturation speed",
                         "Engine Peak torque"};
  float before[6];
  for (int i = 0; i < 6; ++i) before[i] = Get<float>(names[i]);
  float brakes = 0.0f;
  m_apWheels[0]->FindMember(StringId("Max Brake Torque"))->GetValue(&brakes, m_apWheels[0]);
  m_pHylSdk->ApplySkillBonuses();
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(Get<float>(names[i]), before[i]) << names[i];
  float wheelBrakes = 0.0f;
  m_apWheels[0]->FindMember(StringId("Max Brake Torque"))->GetValue(&wheelBrakes, m_apWheels[0]);
  EXPECT_FLOAT_EQ(wheelBrakes, brakes);
}

TEST_F(HylVehicleSdkTest, APuddleDampsSlowsAndTintsOnlyPastItsStages) {
  HylVehicle* car = MakeHylCar();
  ASSERT_EQ(m_iStartResult, 0);
  const float base = m_pHylSdk->GetBaseLinearDamping();
  HylPuddleSettings puddle;
  // Between the stages: wet, but no damping or grip loss.
  m_pHylSdk->SetWheelPuddle(0, &puddle, 0.1f, 0.0f);
  Dyn().m_fForwardSpeed = 30.0f;
  m_pHylSdk->ApplyPuddleDamping();
  EXPECT_FLOAT_EQ(m_pHylSdk->GetPuddleGripLoss(0), 0.0f);
  EXPECT_FLOAT_EQ(m_pBody->GetLinearDamping(), base);
  m_pHylSdk->UpdatePuddleEffects(0.1f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetMaxPuddleDepth(), 0.0f);
  EXPECT_NEAR(m_pHylSdk->GetPuddleDepthRatio(0), 0.1f / 0.15f, 1e-5f);
  // Past the third stage: damping, aquaplaning, the colour and depth.
  m_pHylSdk->SetWheelPuddle(0, &puddle, 0.2f, 0.0f);
  m_pHylSdk->ApplyPuddleDamping();
  EXPECT_GT(m_pHylSdk->GetPuddleGripLoss(0), 0.0f);
  EXPECT_GT(m_pBody->GetLinearDamping(), base);
  m_pHylSdk->UpdatePuddleEffects(0.1f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetMaxPuddleDepth(), 0.2f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetPuddleColor().x, puddle.m_vColor.x);
  // Out of the water: dry again, the damping back at its base.
  m_pHylSdk->SetWheelPuddle(0, nullptr, 0.0f, 0.0f);
  m_pHylSdk->UpdatePuddleEffects(0.1f);
  EXPECT_FLOAT_EQ(m_pBody->GetLinearDamping(), base);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetPuddleEntrySpeed(0), -1.0f);
  EXPECT_FLOAT_EQ(m_pHylSdk->GetTimeInPuddle(0), 0.0f);
  (void)car;
}

TEST(HylPuddleSettingsTest, RampsAndTheOpposingForce) {
  HylPuddleSettings puddle;
  EXPECT_FLOAT_EQ(puddle.GetDamping(20.0f / 3.6f), 0.0f);  // below the minimum speed
  EXPECT_NEAR(puddle.GetDamping(75.0f / 3.6f), 0.55f, 1e-4f);
  EXPECT_NEAR(puddle.GetDamping(200.0f / 3.6f), 1.0f, 1e-5f);
  EXPECT_FLOAT_EQ(puddle.GetOpposingForce(0.2f, 5.0f / 3.6f, 1.0f), 0.0f);
  EXPECT_NEAR(puddle.GetOpposingForce(0.2f, 36.0f / 3.6f, 0.0f), 1.0f, 1e-5f);
  EXPECT_NEAR(puddle.GetOpposingForce(0.5f, 36.0f / 3.6f, 1.0f), 1.0f / (1.0f + 36.0f * 5.0f * 0.5f), 1e-5f);
}

}  // namespace
}  // namespace HylCarTesting
