// A started car as a level builds one, with its racing vehicle and, as asked,
// its human and virtual controllers; a scripted input filter and a scripted
// driving-AI input source to drive it. The driving aids' step is called
// directly (Step) or through the physics sub-steps of the car fixture.
#pragma once

#include <gtest/gtest.h>

#include "engine/game/game_context.h"
#include "racing/controls/controller.h"
#include "racing/controls/driving_aids.h"
#include "racing/controls/input_filter.h"
#include "racing/vehicle/vehicle.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"

namespace Arvenne::Racing::Testing {

// The player's values as the test sets them.
class ScriptedFilter : public Tz5InputFilter {
 public:
  float GetSteer(uint8_t player) override {
    m_iLastPlayer = player;
    return m_fSteer;
  }
  float GetAccelerator(uint8_t) override { return m_fAccel; }
  float GetBrake(uint8_t) override { return m_fBrake; }
  float GetHandbrake(uint8_t) override { return m_fHandbrake; }
  float GetClutch(uint8_t) override { return m_fClutch; }

  float m_fSteer = 0.0f, m_fAccel = 0.0f, m_fBrake = 0.0f, m_fHandbrake = 0.0f, m_fClutch = 0.0f;
  int m_iLastPlayer = -1;
};

class ScriptedSource : public Tz5InputSource {
 public:
  float GetSteer() const override { return m_fSteer; }
  float GetThrottleBrake() const override { return m_fThrottleBrake; }
  float GetHandbrake() const override { return m_fHandbrake; }
  float GetClutch() const override { return m_fClutch; }

  float m_fSteer = 0.0f, m_fThrottleBrake = 0.0f, m_fHandbrake = 0.0f, m_fClutch = 0.0f;
};

class DrivenCarFixture : public SdkCarFixture {
 protected:
  using DynData = PxVehicleDriveDynData;
  // Written into every input before a step: what the aids leave unwritten
  // still reads it afterwards.
  static constexpr float c_fUnwritten = 0.123f;

  struct Car {
    TZ5VehicleSDK* pSdk = nullptr;
    Tz5Vehicle* pVehicle = nullptr;
    Tz5HumanController* pHuman = nullptr;
    Tz5VirtualController* pVirtual = nullptr;
    TZ5VehicleDrivingAids* pAids = nullptr;
  };

  void SetUp() override {
    SdkCarFixture::SetUp();
    Factory().RegisterComponent<Tz5Vehicle>(StringId("Racing"));
    Factory().RegisterComponent<Tz5HumanController>(StringId("Racing"));
    Factory().RegisterComponent<Tz5VirtualController>(StringId("Racing"));
    Game::GameContext::Desc desc;
    desc.pGameEngine = m_pEngine;
    ASSERT_EQ(m_pContext->Create(&desc), 0);
    MakeGround();
  }
  void TearDown() override {
    for (const Car& car : m_aDriven) car.pSdk->SetController(nullptr);
    SdkCarFixture::TearDown();
  }

  // A started car of that control type at (x, 0), the scripted filter
  // attached; m_oCar is the last one made.
  Car MakeDrivenCar(Tz5Vehicle::Control control, bool human = true, bool virtualController = true, float x = 0.0f) {
    static const Math::Vector3 s_aPositions[4] = {
        {0.78f, -1.27f, 0.0f}, {-0.78f, -1.27f, 0.0f}, {0.78f, 1.23f, 0.0f}, {-0.78f, 1.23f, 0.0f}};
    Car car;
    m_pCar = MakeActor("car", Math::Vector3(x, 0.0f, 0.35f));
    m_aCars.push_back(m_pCar);
    m_pBody = Add<GameServices::RigidBody>(m_pCar);
    auto* box = Add<GameServices::BoxCollider>(m_pCar);
    m_pBody->SetType(TypeOf(1));
    m_pBody->SetMass(c_fMass);
    box->SetSize(Math::Vector3(1.7f, 4.2f, 0.1f));
    car.pVehicle = Add<Tz5Vehicle>(m_pCar);
    m_pSdk = car.pSdk = Add<TZ5VehicleSDK>(m_pCar);
    if (human) car.pHuman = Add<Tz5HumanController>(m_pCar);
    if (virtualController) car.pVirtual = Add<Tz5VirtualController>(m_pCar);
    for (int i = 0; i < 4; ++i) {
      GameServices::Actor* wheel = MakeActor(TZ5VehicleSDK::GetWheelName(i), s_aPositions[i], m_pCar);
      m_apWheels[i] = Add<Tz5PhysicWheel>(wheel);
      m_apGrips[i] = Add<Tz5TyreGrip>(wheel);
    }
    car.pVehicle->SetCreatePhysicBox(false);
    Initialise(m_pCar);
    car.pVehicle->SetControl(control);
    m_iStartResult = m_pCar->Start();
    EXPECT_EQ(m_iStartResult, 0);
    EXPECT_NE(car.pSdk->GetDrive(), nullptr);
    car.pAids = car.pSdk->GetDrivingAids();
    car.pSdk->SetController(&m_oFilter);
    m_aDriven.push_back(car);
    m_oCar = car;
    return car;
  }

  // The state of the drive a step starts from: the gear, the forward speed
  // (m/s, signed), the engine at a share of its max revs, every input
  // c_fUnwritten.
  void Prepare(int gear, float speed, float engineRatio = 0.2f) {
    PxVehicleDriveDynData& dyn = Dyn();
    dyn.m_uiCurrentGear = dyn.m_uiTargetGear = static_cast<uint32_t>(gear);
    dyn.m_uiGearUpPressed = dyn.m_uiGearDownPressed = dyn.m_uiAutoBoxChange = 0;
    dyn.m_fExtraShiftTime = 0.0f;
    dyn.m_fAutoBoxTimer = 5.0f;
    dyn.m_fForwardSpeed = speed;
    dyn.m_fEnginespeed = engineRatio * Drive()->m_driveSimData.getEngineData().m_fMaxOmega;
    Unwrite();
  }
  void Unwrite() {
    for (uint32_t i = 0; i < 6; ++i) Dyn().setAnalogInput(i, c_fUnwritten);
  }
  // One step of the aids alone.
  void Step(float dt = c_fStep) { m_oCar.pAids->Update(dt); }
  float In(uint32_t input) const { return Dyn().getAnalogInput(input); }
  void SetVehicleClass(int value) {
    Core::GenericStringEnum vehicleClass = Get<Core::GenericStringEnum>("Vehicle class");
    vehicleClass = value;
    Set("Vehicle class", vehicleClass);
  }

  ScriptedFilter m_oFilter;
  Car m_oCar;
  std::vector<Car> m_aDriven;
};

}  // namespace Arvenne::Racing::Testing
