// The race car of the vehicle test level (the sample car with both
// controllers) driven through the whole chain, headless at the fixed step: the
// null driver's scripted pad, bound to input player 2 (the car's player index
// until players register), the input manager's race actions, a default input
// filter on the car's vehicle component, the driving aids and the drive.
// The script starts once the level is ready.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "racing/controls/controller.h"
#include "racing/controls/driving_aids.h"
#include "racing/controls/input_filter.h"
#include "tests/racing/vehicle/vehicle_level_fixture.h"
#include "tests/support/second_process.h"

namespace Arvenne::Racing::Testing {
namespace {

using Dyn = PxVehicleDriveDynData;
constexpr const char* c_pMarker = "RACE-CAR-HASH:";

// The aids as the framework makes them, recording what each step wrote.
class RecordingAids : public TZ5VehicleDrivingAids {
 public:
  struct StepRecord {
    float afInputs[6];
    uint32_t uiTargetGear;
    bool bWrote;  // any input changed by the aids
  };
  void Update(float dt) override {
    const Dyn* dyn = GetOwner() != nullptr && GetOwner()->GetDrive() != nullptr ? &GetOwner()->GetDrive()->m_driveDynData
                                                                                  : nullptr;
    float before[6] = {};
    if (dyn != nullptr)
      for (uint32_t i = 0; i < 6; ++i) before[i] = dyn->getAnalogInput(i);
    TZ5VehicleDrivingAids::Update(dt);
    if (dyn == nullptr) return;
    StepRecord record{};
    for (uint32_t i = 0; i < 6; ++i) {
      record.afInputs[i] = dyn->getAnalogInput(i);
      record.bWrote = record.bWrote || record.afInputs[i] != before[i];
    }
    record.uiTargetGear = dyn->m_uiTargetGear;
    m_aSteps.push_back(record);
  }
  std::vector<StepRecord> m_aSteps;
};

class RaceCarLevelTest : public VehicleLevelFixture {
 protected:
  static constexpr uint8_t c_uiPlayer = 2;
  static constexpr uint32_t c_uiRacePad = 1;
  static constexpr uint32_t c_uiHandbrakeButton = 18;

  void SetUp() override {
    VehicleLevelFixture::SetUp();
    if (HasFatalFailure()) return;
    LoadLevel();
    if (HasFatalFailure()) return;
    Frame();  // the fixture's pad is plugged
    m_pRaceCar = Find("RaceCar");
    ASSERT_NE(m_pRaceCar, nullptr);
    m_pRaceVehicle = m_pRaceCar->GetComponent<Tz5Vehicle>();
    m_pRaceSdk = m_pRaceCar->GetComponent<TZ5VehicleSDK>();
    ASSERT_NE(m_pRaceVehicle, nullptr);
    ASSERT_NE(m_pRaceSdk, nullptr);
    ASSERT_NE(m_pRaceSdk->GetDrive(), nullptr);
    ASSERT_EQ(m_pRaceVehicle->GetLocalPlayerIndex(), c_uiPlayer);
    m_pRaceSdk->SetDrivingAids(m_xAids.Get());
    m_pRaceSdk->SetController(&m_oFilter);
    BindRacePad();
    Run(1.0f);  // settled on its wheels
  }

  void TearDown() override {
    if (m_pRaceSdk != nullptr) m_pRaceSdk->SetController(nullptr);
    VehicleLevelFixture::TearDown();
  }

  // A second pad for player 2: the race actions on its triggers, its stick,
  // a button for the handbrake.
  void BindRacePad() {
    const std::string plug = "0 plug " + std::to_string(c_uiRacePad) + " 4 0x028E045E 1 0 Race pad\n";
    ASSERT_EQ(m_pDriver->SetScript(plug.c_str(), plug.size(), "race pad"), 0);
    if (m_pInput->GetPlayerLayersCount(c_uiPlayer) == 0) m_pInput->AddNewLayer(c_uiPlayer);
    m_pInput->BindDevice(c_uiPlayer, c_uiRacePad);
    BindRace("ACTION_RACE_ACCELERATE", c_uiRightTrigger, false);
    BindRace("ACTION_RACE_BRAKE", c_uiLeftTrigger, false);
    BindRace("ACTION_RACE_LEAN_LEFT", c_uiStickX, true);
    BindRace("ACTION_RACE_LEAN_RIGHT", c_uiStickX, false);
    BindRace("ACTION_RACE_HAND_BRAKE", c_uiHandbrakeButton, false);
  }
  void BindRace(const char* name, uint32_t control, bool invert) {
    BindAction(name, c_uiRacePad, control, invert, c_uiPlayer);
  }
  // The race pad's values from the next frame on.
  void SetRacePad(float accelerate, float brake, float steer) {
    SetPadOf(c_uiRacePad, "race pad", accelerate, brake, steer);
  }

  // Frames until the aids have run `steps` more physics steps.
  void RunSteps(size_t steps) {
    const size_t target = m_xAids->m_aSteps.size() + steps;
    for (int frame = 0; frame < 10000 && m_xAids->m_aSteps.size() < target && !HasFatalFailure(); ++frame) Frame();
  }
  float Step() const { return GameServices::PhysicsManager::GetInstance()->GetStepLength(); }
  const Dyn& RaceDyn() const { return m_pRaceSdk->GetDrive()->m_driveDynData; }

  Core::StrongPtr<RecordingAids> m_xAids{new RecordingAids()};
  Tz5InputFilter m_oFilter;
  GameServices::Actor* m_pRaceCar = nullptr;
  Tz5Vehicle* m_pRaceVehicle = nullptr;
  TZ5VehicleSDK* m_pRaceSdk = nullptr;
};

TEST_F(RaceCarLevelTest, TheRaceCarCarriesBothControllers) {
  ASSERT_NE(m_pRaceVehicle->GetHumanController(), nullptr);
  ASSERT_NE(m_pRaceVehicle->GetVirtualController(), nullptr);
  EXPECT_EQ(m_pRaceVehicle->GetControl(), Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(m_oFilter.GetPlayerRecord(c_uiPlayer)->m_pTarget, m_pRaceSdk);
  // The level's other car keeps the sample car without controllers.
  EXPECT_EQ(m_pVehicle->GetHumanController(), nullptr);
  EXPECT_EQ(m_pVehicle->GetVirtualController(), nullptr);
}

TEST_F(RaceCarLevelTest, AtRestAFullStickMovesTheSteerInputFourStepsPerStep) {
  ASSERT_LT(std::fabs(RaceDyn().m_fForwardSpeed), 0.05f);
  SetRacePad(0.0f, 0.0f, 1.0f);
  const size_t first = m_xAids->m_aSteps.size();
  RunSteps(40);
  const float step = 4.0f * Step();
  float previous = 0.0f;
  for (size_t i = first; i < first + 40; ++i) {
    // The drive's steer right input is minus the steering (a pad to the right
    // steers right); at rest the speed curve keeps its full 1.0.
    const float steer = -m_xAids->m_aSteps[i].afInputs[Dyn::eANALOG_INPUT_STEER_RIGHT];
    const float expected = std::min(1.0f, previous + step);
    EXPECT_NEAR(steer, expected, 1e-3f * step) << "step " << i - first;
    previous = steer;
  }
  EXPECT_NEAR(previous, 1.0f, 1e-4f);  // full lock (the car creeps a hair: the speed curve is a hair below 1)
}

TEST_F(RaceCarLevelTest, TheTriggerReachesTheAcceleratorAtOnce) {
  SetRacePad(1.0f, 0.0f, 0.0f);
  const size_t first = m_xAids->m_aSteps.size();
  RunSteps(1);
  EXPECT_EQ(m_xAids->m_aSteps[first].afInputs[Dyn::eANALOG_INPUT_ACCEL], 1.0f);
  RunSteps(240);
  EXPECT_GT(RaceDyn().m_fForwardSpeed, 2.0f);  // and the car drives off
}

TEST_F(RaceCarLevelTest, AHeldBrakeHoldsTheCarOnTheHandbrakeAndReversesAfterSixTenths) {
  ASSERT_NE(RaceDyn().m_uiCurrentGear, 0u);
  SetRacePad(0.0f, 1.0f, 0.0f);
  const size_t first = m_xAids->m_aSteps.size();
  RunSteps(static_cast<size_t>(1.0f / Step()));
  size_t reverseAt = 0;
  for (size_t i = first; i < m_xAids->m_aSteps.size() && reverseAt == 0; ++i) {
    EXPECT_EQ(m_xAids->m_aSteps[i].afInputs[Dyn::eANALOG_INPUT_HANDBRAKE], 1.0f) << "step " << i - first;
    if (m_xAids->m_aSteps[i].uiTargetGear == 0u) reverseAt = i - first + 1;
  }
  ASSERT_GT(reverseAt, 0u) << "no reverse";
  const float held = static_cast<float>(reverseAt) * Step();
  EXPECT_GT(held, TZ5VehicleDrivingAids::c_fHoldToReverse);
  EXPECT_LE(held, TZ5VehicleDrivingAids::c_fHoldToReverse + Step() * 1.01f);
  // Once in reverse the brake pedal drives the car backwards.
  RunSteps(static_cast<size_t>(1.5f / Step()));
  EXPECT_EQ(RaceDyn().m_uiCurrentGear, 0u);
  EXPECT_LT(RaceDyn().m_fForwardSpeed, -0.5f);
}

TEST_F(RaceCarLevelTest, AsAnAICarTheVirtualControllerDrives) {
  m_pRaceVehicle->SetControl(Tz5Vehicle::E_CONTROL_AI);
  SetRacePad(0.0f, 1.0f, -1.0f);  // the pad no longer counts
  Tz5VirtualController* ai = m_pRaceVehicle->GetVirtualController();
  ai->SetInputs(-0.5f, 0.8f, false, 0.0f);
  const size_t first = m_xAids->m_aSteps.size();
  RunSteps(1);
  EXPECT_FLOAT_EQ(m_xAids->m_aSteps[first].afInputs[Dyn::eANALOG_INPUT_ACCEL], 0.8f);
  EXPECT_FLOAT_EQ(m_xAids->m_aSteps[first].afInputs[Dyn::eANALOG_INPUT_BRAKE], 0.0f);
  EXPECT_FLOAT_EQ(m_xAids->m_aSteps[first].afInputs[Dyn::eANALOG_INPUT_STEER_RIGHT], -0.5f);
  RunSteps(240);
  EXPECT_GT(RaceDyn().m_fForwardSpeed, 2.0f);
}

TEST_F(RaceCarLevelTest, AsANetworkCarTheAidsWriteNothing) {
  m_pRaceVehicle->SetControl(Tz5Vehicle::E_CONTROL_NETWORK);
  SetRacePad(1.0f, 0.0f, 1.0f);
  const size_t first = m_xAids->m_aSteps.size();
  RunSteps(60);
  ASSERT_GE(m_xAids->m_aSteps.size(), first + 60);
  for (size_t i = first; i < m_xAids->m_aSteps.size(); ++i) EXPECT_FALSE(m_xAids->m_aSteps[i].bWrote) << i - first;
  EXPECT_EQ(RaceDyn().getAnalogInput(Dyn::eANALOG_INPUT_ACCEL), 0.0f);
}

// ---- two processes ------------------------------------------------------------------------------

class RaceCarDeterminism : public RaceCarLevelTest {
 protected:
  void Fold(const void* data, size_t size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < size; ++i) {
      m_uiHash ^= bytes[i];
      m_uiHash *= 0x100000001B3ull;
    }
  }
  // Four seconds of pad: throttle with a weave, a brake to a stop held into
  // reverse, throttle out of it. Every step's inputs and every frame's pose.
  uint64_t Drive() {
    m_uiHash = 0xCBF29CE484222325ull;
    const int frames = FramesFor(6.0f);
    size_t folded = m_xAids->m_aSteps.size();
    for (int i = 0; i < frames && !HasFatalFailure(); ++i) {
      const float t = static_cast<float>(i) * FrameTime();
      if (t < 2.0f)
        SetRacePad(0.8f, 0.0f, std::sin(3.0f * t));
      else if (t < 4.5f)
        SetRacePad(0.0f, 1.0f, 0.0f);
      else
        SetRacePad(0.6f, 0.0f, -0.3f);
      Frame();
      for (; folded < m_xAids->m_aSteps.size(); ++folded)
        Fold(m_xAids->m_aSteps[folded].afInputs, sizeof(m_xAids->m_aSteps[folded].afInputs));
      const Physics::Actor* chassis = m_pRaceCar->GetComponent<GameServices::RigidBody>()->GetPhysicActor(0);
      const Math::Vector3 position = chassis->GetWorldPositionDirectly();
      const Math::Quaternion rotation = chassis->GetWorldOrientationDirectly();
      Fold(&position, sizeof(position));
      Fold(&rotation, sizeof(rotation));
    }
    return m_uiHash;
  }
  uint64_t m_uiHash = 0;
};

// Run by the test below in a second process.
TEST_F(RaceCarDeterminism, DISABLED_PrintHash) { std::printf("%s%016" PRIx64 "\n", c_pMarker, Drive()); }

TEST_F(RaceCarDeterminism, TwoProcessesGiveTheSameInputsAndPoses) {
  Arvenne::Test::SecondProcess second;
  ASSERT_TRUE(second.Start("RaceCarDeterminism.DISABLED_PrintHash")) << second.GetCommand();
  const uint64_t here = Drive();
  char text[32];
  std::snprintf(text, sizeof(text), "%016" PRIx64, here);
  bool succeeded = false;
  const std::string log = second.Finish(succeeded);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(succeeded) << log;
  EXPECT_EQ(Arvenne::Test::SecondProcess::After(log, c_pMarker), std::string(text)) << log;
  // The drive went somewhere: the race car left its place.
  const Math::Vector3 position =
      m_pRaceCar->GetComponent<GameServices::RigidBody>()->GetPhysicActor(0)->GetWorldPositionDirectly();
  EXPECT_GT(std::fabs(position.y - 1900.0f) + std::fabs(position.x + 20.0f), 2.0f);
}

}  // namespace
}  // namespace Arvenne::Racing::Testing
