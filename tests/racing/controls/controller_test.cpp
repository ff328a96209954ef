// The controllers on a car actor: creation by name, their links, who is in
// charge by control type (start, reset, the end of a race), the pad mapping
// with its radial dead zone and drift styles, the virtual controller's
// inputs and the network controller's writes; the vehicle component's
// controller link.
#include "racing/controls/controller.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/physics_actor.h"
#include "racing/controls/input_filter.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_enums.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "tests/racing/controls/controls_input.h"
#include "tests/racing/vehicle/racing_physics_fixture.h"

namespace Arvenne::Racing {
namespace {

using GameServices::Actor;
using GameServices::RigidBody;
using Math::Vector3;
using Testing::c_uiPad;

constexpr uint8_t c_uiPlayer = 2;  // the player index of a car no registered player drives
constexpr uint32_t c_uiLeft = 0;   // pad axes of the steering and pedal actions
constexpr uint32_t c_uiRight = 1;
constexpr uint32_t c_uiAccelerate = 5;
constexpr uint32_t c_uiBrake = 4;

class ControllerTest : public Testing::RacingPhysicsFixture {
 protected:
  void SetUp() override {
    RacingPhysicsFixture::SetUp();
    CreateContext();
    if (HasFatalFailure()) return;
    m_oInput.Create();
    m_oInput.Bind("ACTION_RACE_LEAN_LEFT", c_uiPad, c_uiLeft, c_uiPlayer);
    m_oInput.Bind("ACTION_RACE_LEAN_RIGHT", c_uiPad, c_uiRight, c_uiPlayer);
    m_oInput.Bind("ACTION_RACE_ACCELERATE", c_uiPad, c_uiAccelerate, c_uiPlayer);
    m_oInput.Bind("ACTION_RACE_BRAKE", c_uiPad, c_uiBrake, c_uiPlayer);
  }

  struct Car {
    Actor* pActor = nullptr;
    RigidBody* pBody = nullptr;
    Tz5Vehicle* pVehicle = nullptr;
    TZ5VehicleSDK* pSDK = nullptr;
    Tz5HumanController* pHuman = nullptr;
    Tz5VirtualController* pVirtual = nullptr;
    Tz5NetworkController* pNetwork = nullptr;
  };

  // A car body with its vehicle, dynamics component and the controllers
  // asked for, initialised; the controllers not started yet.
  Car MakeCar(Tz5Vehicle::Control control, bool human = true, bool virtualController = true, bool network = false) {
    Car car;
    car.pActor = MakeActor("car", Vector3(0.0f, 0.0f, 2.0f));
    car.pBody = Add<RigidBody>(car.pActor);
    Add<GameServices::BoxCollider>(car.pActor)->SetSize(Vector3(1.0f, 1.0f, 1.0f));
    car.pBody->SetType(TypeOf(RigidBody::E_TYPE_DYNAMIC));
    car.pVehicle = Add<Tz5Vehicle>(car.pActor);
    car.pSDK = Add<TZ5VehicleSDK>(car.pActor);
    if (human) car.pHuman = Add<Tz5HumanController>(car.pActor);
    if (virtualController) car.pVirtual = Add<Tz5VirtualController>(car.pActor);
    if (network) car.pNetwork = Add<Tz5NetworkController>(car.pActor);
    Initialise(car.pActor);
    car.pVehicle->SetControl(control);
    EXPECT_EQ(car.pBody->ComponentStart(*m_pContext), 0);
    return car;
  }
  void Start(Tz5Controller* controller) { EXPECT_EQ(controller->ComponentStart(*m_pContext), 0); }
  void Pad(float left, float right, float accelerate, float brake) {
    m_oInput.Hold(c_uiPad, c_uiLeft, left);
    m_oInput.Hold(c_uiPad, c_uiRight, right);
    m_oInput.Hold(c_uiPad, c_uiAccelerate, accelerate);
    m_oInput.Hold(c_uiPad, c_uiBrake, brake);
    m_oInput.Step();
  }
  static void SetDriftStyle(Tz5Vehicle& vehicle, Tz5Vehicle::DriftStyle style) {
    const Core::GenericStringEnum value(Tz5DriftStyle::GetStart(), Tz5DriftStyle::GetCount(),
                                        static_cast<uint32_t>(style));
    Core::MemberRegistry& object = vehicle;
    object.FindMember(StringId("Drift Style"))->SetValue(&object, &value, true);
  }
  void Notify(Tz5Vehicle* vehicle, int kind) {
    Tz5VehicleEventRecord record;
    record.m_iGroup = kind;
    vehicle->NotifyVehicleListeners(kind, record);
  }

  Testing::ControlsInput m_oInput;
};

TEST_F(ControllerTest, EveryControllerIsMadeByItsTypeName) {
  Actor* actor = MakeActor("car", Vector3(0.0f));
  for (const char* name : {"Tz5Controller", "Tz5HumanController", "Tz5VirtualController", "Tz5NetworkController"}) {
    GameServices::Component* component = Factory().CreateComponent(StringId(name), actor, false);
    ASSERT_NE(component, nullptr) << name;
    EXPECT_STREQ(component->GetTypeInfo()->GetTypeName().c_str(), name);
    EXPECT_NE(dynamic_cast<Tz5Controller*>(component), nullptr) << name;
  }
  // Without a racing vehicle on the actor a controller fails.
  EXPECT_EQ(actor->GetComponent<Tz5HumanController>()->ComponentPostObjectInit(Desc()), 0x10000);
}

TEST_F(ControllerTest, TheVehicleFindsItsControllers) {
  Car car = MakeCar(Tz5Vehicle::E_CONTROL_HUMAN);
  EXPECT_EQ(car.pVehicle->GetHumanController(), car.pHuman);
  EXPECT_EQ(car.pVehicle->GetVirtualController(), car.pVirtual);
  EXPECT_EQ(car.pHuman->GetVehicle(), car.pVehicle);
  EXPECT_EQ(car.pVirtual->GetVehicle(), car.pVehicle);
  Start(car.pHuman);
  EXPECT_EQ(car.pHuman->GetVirtualController(), car.pVirtual);
  EXPECT_EQ(car.pHuman->GetVehicleSDK(), car.pSDK);
}

TEST_F(ControllerTest, StartAndResetEnableTheVirtualControllerOnlyForAI) {
  const struct {
    Tz5Vehicle::Control control;
    bool enabled;
  } cases[] = {{Tz5Vehicle::E_CONTROL_HUMAN, false}, {Tz5Vehicle::E_CONTROL_AI, true},
               {Tz5Vehicle::E_CONTROL_NETWORK, false}};
  for (const auto& c : cases) {
    Car car = MakeCar(c.control);
    Start(car.pHuman);
    EXPECT_EQ(car.pVirtual->IsEnabled(), c.enabled) << c.control;
    // The vehicle's virtual-control flag follows.
    EXPECT_EQ(car.pVehicle->AreControlsEnabled(), c.enabled) << c.control;
    // Reset re-applies the rule and zeroes the virtual controller's inputs.
    car.pVirtual->SetInputs(0.5f, 0.5f, true, 1.0f);
    car.pVirtual->SetEnabled(!c.enabled);
    car.pHuman->Reset();
    EXPECT_EQ(car.pVirtual->IsEnabled(), c.enabled) << c.control;
    EXPECT_EQ(car.pVirtual->GetSteer(), 0.0f);
    EXPECT_EQ(car.pVirtual->GetThrottleBrake(), 0.0f);
    EXPECT_EQ(car.pVirtual->GetPreviousSteer(), 0.0f);  // not reset: it was 0 before the inputs
  }
}

TEST_F(ControllerTest, InsideTheEditorTheHumanControllerStaysInert) {
  static_cast<GameServices::PhysicsTest::TestContext*>(m_pContext)->SetEditor(true);
  Car car = MakeCar(Tz5Vehicle::E_CONTROL_AI);
  Start(car.pHuman);
  EXPECT_EQ(car.pHuman->GetVirtualController(), nullptr);
  EXPECT_TRUE(car.pVirtual->IsEnabled());  // untouched: its initial value
  EXPECT_FALSE(car.pVehicle->AreControlsEnabled());
}

TEST_F(ControllerTest, TheEndOfTheRaceHandsOnlyAHumanCarToTheComputer) {
  const struct {
    Tz5Vehicle::Control control;
    bool handed;
  } cases[] = {{Tz5Vehicle::E_CONTROL_HUMAN, true}, {Tz5Vehicle::E_CONTROL_AI, false},
               {Tz5Vehicle::E_CONTROL_NETWORK, false}};
  for (const auto& c : cases) {
    Car car = MakeCar(c.control);
    Start(car.pHuman);
    const bool virtualBefore = car.pVirtual->IsEnabled();
    Notify(car.pVehicle, 3);  // the race starts: nothing changes
    EXPECT_TRUE(car.pHuman->IsEnabled());
    Notify(car.pVehicle, 4);
    EXPECT_EQ(car.pHuman->IsEnabled(), !c.handed) << c.control;
    EXPECT_EQ(car.pVirtual->IsEnabled(), c.handed || virtualBefore) << c.control;
  }
}

TEST_F(ControllerTest, AStoppedHumanControllerNoLongerListens) {
  Car car = MakeCar(Tz5Vehicle::E_CONTROL_HUMAN);
  Start(car.pHuman);
  EXPECT_EQ(car.pHuman->ComponentStop(*m_pContext), 0);
  Notify(car.pVehicle, 4);
  EXPECT_TRUE(car.pHuman->IsEnabled());
  EXPECT_FALSE(car.pVirtual->IsEnabled());
}

TEST_F(ControllerTest, WithoutVirtualControllerOnlyTheHumanControllerChanges) {
  Car car = MakeCar(Tz5Vehicle::E_CONTROL_HUMAN, true, false);
  Start(car.pHuman);
  EXPECT_EQ(car.pHuman->GetVirtualController(), nullptr);
  car.pHuman->Reset();
  car.pHuman->SetVehicle(car.pVehicle);
  car.pHuman->SetVirtualControl(true);
  EXPECT_FALSE(car.pHuman->IsEnabled());
  EXPECT_FALSE(car.pVehicle->AreControlsEnabled());
  car.pHuman->SetVirtualControl(false);
  EXPECT_TRUE(car.pHuman->IsEnabled());
}

TEST_F(ControllerTest, SetVehicleIsForwardedToTheVirtualController) {
  Car car = MakeCar(Tz5Vehicle::E_CONTROL_HUMAN);
  Start(car.pHuman);
  car.pHuman->SetVehicle(nullptr);
  EXPECT_EQ(car.pVirtual->GetVehicle(), nullptr);
  car.pHuman->SetVehicle(car.pVehicle);
  EXPECT_EQ(car.pVirtual->GetVehicle(), car.pVehicle);
}

TEST_F(ControllerTest, PadSteeringHasARadialDeadZone) {
  Car car = MakeCar(Tz5Vehicle::E_CONTROL_HUMAN);
  const struct {
    float left, right, steer;
  } cases[] = {{0.0f, 0.2f, 0.0f}, {0.0f, 0.25f, 0.0f}, {0.0f, 0.625f, 0.5f},
               {0.0f, 1.0f, 1.0f}, {0.625f, 0.0f, -0.5f}, {0.3f, 0.925f, 0.5f}};
  for (const auto& c : cases) {
    Pad(c.left, c.right, 0.0f, 0.0f);
    EXPECT_NEAR(car.pHuman->ComputePadSteer(), c.steer, 1e-6f) << c.left << " " << c.right;
    EXPECT_NEAR(car.pHuman->GetSteer(), -c.steer, 1e-6f);
  }
  float x = 1.0f;
  float y = 1.0f;
  Tz5PadInput(0.0f, 0.0f, 0.25f, x, y);
  EXPECT_EQ(x, 0.0f);
  EXPECT_EQ(y, 0.0f);
  // The length is capped at 1: a diagonal keeps its direction.
  Tz5PadInput(1.0f, 1.0f, 0.25f, x, y);
  EXPECT_NEAR(x, std::sqrt(0.5f), 1e-6f);
  EXPECT_NEAR(y, std::sqrt(0.5f), 1e-6f);
}

TEST_F(ControllerTest, BothPedalsFollowTheDriftStyle) {
  const struct {
    Tz5Vehicle::DriftStyle style;
    float expected;
  } cases[] = {{Tz5Vehicle::E_DRIFT_NONE, -1.0f},
               {Tz5Vehicle::E_DRIFT_HANDBRAKE, 0.0f},
               {Tz5Vehicle::E_DRIFT_BRAKE, 0.0f},  // standing: both pedals stay
               {Tz5Vehicle::E_DRIFT_BRAKE_HANDBRAKE, 0.0f},
               {Tz5Vehicle::E_DRIFT_VIRER, -1.0f}};
  for (const auto& c : cases) {
    Car car = MakeCar(Tz5Vehicle::E_CONTROL_HUMAN);
    SetDriftStyle(*car.pVehicle, c.style);
    ASSERT_EQ(car.pVehicle->GetDriftStyle(), c.style);
    Pad(0.0f, 0.0f, 1.0f, 1.0f);
    EXPECT_EQ(car.pHuman->ComputePadThrottleBrake(), c.expected) << c.style;
    EXPECT_EQ(car.pHuman->GetThrottleBrake(), c.expected);
    // "Virer" is -1 exactly even while steering.
    if (c.style == Tz5Vehicle::E_DRIFT_VIRER) {
      Pad(0.0f, 1.0f, 1.0f, 1.0f);
      EXPECT_EQ(car.pHuman->ComputePadThrottleBrake(), -1.0f);
    }
  }
}

TEST_F(ControllerTest, DriftStyleBrakeDropsTheBrakeWhileMoving) {
  Car car = MakeCar(Tz5Vehicle::E_CONTROL_HUMAN);
  SetDriftStyle(*car.pVehicle, Tz5Vehicle::E_DRIFT_BRAKE);
  ASSERT_TRUE(car.pBody->GetPhysicActor(0)->SetLinearVelocity(Vector3(0.0f, -5.0f, 0.0f)));
  ASSERT_GT(car.pVehicle->GetChassisSpeed(), 0.0f);
  Pad(0.0f, 0.0f, 1.0f, 1.0f);
  EXPECT_EQ(car.pHuman->ComputePadThrottleBrake(), 1.0f);
  // Throttle alone through the dead zone.
  Pad(0.0f, 0.0f, 0.625f, 0.0f);
  EXPECT_NEAR(car.pHuman->ComputePadThrottleBrake(), 0.5f, 1e-6f);
  Pad(0.0f, 0.0f, 0.0f, 0.2f);
  EXPECT_EQ(car.pHuman->ComputePadThrottleBrake(), 0.0f);
}

TEST_F(ControllerTest, VirtualControllerStoresItsInputs) {
  Car car = MakeCar(Tz5Vehicle::E_CONTROL_AI);
  Tz5VirtualController& v = *car.pVirtual;
  v.SetInputs(0.3f, -0.4f, true, 2.5f);
  v.SetInputs(-0.6f, 0.7f, false, 1.5f);
  EXPECT_EQ(v.GetSteer(), -0.6f);
  EXPECT_EQ(v.GetPreviousSteer(), 0.3f);
  EXPECT_EQ(v.GetThrottleBrake(), 0.7f);
  EXPECT_FALSE(v.GetExtraFlag());
  EXPECT_EQ(v.GetExtraValue(), 1.5f);
  v.SetHandbrake(1.0f);
  v.SetClutch(0.5f);
  EXPECT_EQ(v.GetHandbrake(), 1.0f);
  EXPECT_EQ(v.GetClutch(), 0.5f);
  EXPECT_EQ(v.GetInputSource(), nullptr);
  // Enabling tells the vehicle, which tells its listeners of group 2.
  struct Listener : Tz5VehicleListener {
    void OnVehicleEvent(const Tz5VehicleEventRecord* record, Tz5Vehicle*) override { m_iLast = record->m_iGroup; }
    int m_iLast = -1;
  } listener;
  car.pVehicle->AddVehicleListener(2, &listener);
  v.SetEnabled(true);
  EXPECT_TRUE(car.pVehicle->AreControlsEnabled());
  EXPECT_EQ(listener.m_iLast, 2);
  v.SetEnabled(false);
  EXPECT_FALSE(car.pVehicle->AreControlsEnabled());
  car.pVehicle->RemoveVehicleListener(2, &listener);
}

TEST_F(ControllerTest, NetworkControllerWritesOnlyForAnEnabledNetworkCar) {
  const struct {
    Tz5Vehicle::Control control;
    bool enabled;
    bool writes;
  } cases[] = {{Tz5Vehicle::E_CONTROL_NETWORK, true, true},
               {Tz5Vehicle::E_CONTROL_NETWORK, false, false},
               {Tz5Vehicle::E_CONTROL_HUMAN, true, false},
               {Tz5Vehicle::E_CONTROL_AI, true, false}};
  for (const auto& c : cases) {
    Car car = MakeCar(c.control, false, false, true);
    car.pVehicle->SetSteeringReset(true);
    car.pNetwork->SetEnabled(c.enabled);
    car.pNetwork->SetNetworkValue(3.0f);
    car.pNetwork->SetNetworkSteer(-2.5f);  // beyond full lock: clamped
    EXPECT_EQ(car.pNetwork->Manage(*m_pContext), 0);
    EXPECT_EQ(car.pVehicle->GetNetworkControlValue(), c.writes ? 3.0f : 0.0f) << c.control << c.enabled;
    EXPECT_EQ(car.pVehicle->GetSteeringInput(), c.writes ? -1.0f : 0.0f) << c.control << c.enabled;
    EXPECT_EQ(car.pVehicle->GetSteeringReset(), !c.writes) << c.control << c.enabled;
  }
}

// ---- the vehicle component's controller link ----

TEST_F(ControllerTest, SetControllerBindsTheCarsPlayerAndDestructionUnbinds) {
  Tz5InputFilter filter;
  {
    Car car = MakeCar(Tz5Vehicle::E_CONTROL_HUMAN);
    car.pSDK->SetController(&filter);
    EXPECT_EQ(car.pSDK->GetController(), &filter);
    EXPECT_EQ(filter.GetPlayerRecord(c_uiPlayer)->m_pTarget, car.pSDK);
    // The steering torque reads the filter's last value without stepping it.
    filter.EditPlayerRecord(c_uiPlayer)->m_fPreviousSteer = 0.5f;
    filter.EditPlayerRecord(c_uiPlayer)->m_fPreviousSteerCopy = 0.5f;
    Pad(0.0f, 1.0f, 0.0f, 0.0f);
    car.pVehicle->ComputeSteeringTorque(&filter);
    EXPECT_EQ(filter.GetLastSteer(c_uiPlayer), 0.5f);
    EXPECT_EQ(filter.GetPlayerRecord(c_uiPlayer)->m_fPreviousSteer, 0.5f);
    EXPECT_EQ(car.pVehicle->ComputeSteeringTorque(nullptr), 0.0f);
    car.pSDK->SetController(nullptr);
    EXPECT_EQ(car.pSDK->GetController(), nullptr);
    car.pSDK->SetController(&filter);
    Factory().DestroyActor(car.pActor, true);
  }
  EXPECT_EQ(filter.GetPlayerRecord(c_uiPlayer)->m_pTarget, nullptr);
}

}  // namespace
}  // namespace Arvenne::Racing
