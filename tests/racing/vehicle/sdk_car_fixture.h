// A car as a level builds one, on the physics manager's scene: the car actor
// with a dynamic box rigid body and the vehicle dynamics component, four
// wheel children with their physic wheel and tyre grip, over a static
// ground slab. The car's drive is built by the component's own Start.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/gameservices/physics/rigid_body.h"
#include "engine/gameservices/physics/shape_collider.h"
#include "engine/physics/physics_actor.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/tyre_grip.h"
#include "racing/vehicle/vehicle.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "racing/vehicledrive/vehicle_drive4w.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"

namespace Arvenne::Racing::Testing {

class SdkCarFixture : public GameServices::PhysicsTest::PhysicsComponentsFixture {
 protected:
  static constexpr float c_fMass = 1500.0f;
  static constexpr float c_fStep = GameServices::PhysicsManager::c_f120HzStep;

  void SetUp() override {
    PhysicsComponentsFixture::SetUp();
    Factory().RegisterComponent<Tz5PhysicWheel>(StringId("Racing"));
    Factory().RegisterComponent<Tz5TyreGrip>(StringId("Racing"));
    Factory().RegisterComponent<TZ5VehicleSDK>(StringId("Racing"));
    Factory().RegisterComponent<Tz5Vehicle>(StringId("Racing"));
  }

  void TearDown() override {
    // A level stops its actors before it frees them.
    for (GameServices::Actor* car : m_aCars) {
      if (car->IsStarted()) {
        EXPECT_EQ(car->Stop(), 0);
      }
    }
    m_aCars.clear();
    m_pCar = nullptr;
    PhysicsComponentsFixture::TearDown();
  }

  // The ground: a static slab whose top is z = 0.
  void MakeGround() { MakeBox("ground", Math::Vector3(0.0f, 0.0f, -0.5f), Math::Vector3(400.0f, 400.0f, 1.0f), 0); }

  // The car at `position` (body origin; the wheels at its height), set up by
  // `configure` before it starts. Returns the component; the start result in
  // m_iStartResult.
  TZ5VehicleSDK* MakeCar(const Math::Vector3& position = Math::Vector3(0.0f, 0.0f, 0.35f),
                         const std::function<void(TZ5VehicleSDK&, Tz5PhysicWheel* (&)[4])>& configure = {}) {
    static const Math::Vector3 s_aPositions[4] = {
        {0.78f, -1.27f, 0.0f}, {-0.78f, -1.27f, 0.0f}, {0.78f, 1.23f, 0.0f}, {-0.78f, 1.23f, 0.0f}};
    m_pCar = MakeActor("car", position);
    m_aCars.push_back(m_pCar);
    m_pBody = Add<GameServices::RigidBody>(m_pCar);
    auto* box = Add<GameServices::BoxCollider>(m_pCar);
    m_pBody->SetType(TypeOf(1));
    m_pBody->SetMass(c_fMass);
    // Thin enough to clear the ground on compressed springs.
    box->SetSize(Math::Vector3(1.7f, 4.2f, 0.1f));
    if (m_bWithRacingVehicle) m_pVehicle = Add<Tz5Vehicle>(m_pCar);
    m_pSdk = Add<TZ5VehicleSDK>(m_pCar);
    for (int i = 0; i < 4; ++i) {
      GameServices::Actor* wheel = MakeActor(TZ5VehicleSDK::GetWheelName(i), s_aPositions[i], m_pCar);
      m_apWheels[i] = Add<Tz5PhysicWheel>(wheel);
      m_apGrips[i] = Add<Tz5TyreGrip>(wheel);
    }
    Initialise(m_pCar);
    if (configure) configure(*m_pSdk, m_apWheels);
    m_iStartResult = m_pCar->Start();
    return m_pSdk;
  }

  Physics::Actor* Chassis() const { return m_pBody->GetPhysicActor(0); }
  PxVehicleDrive4W* Drive() const { return m_pSdk->GetDrive(); }
  PxVehicleDriveDynData& Dyn() const { return m_pSdk->GetDrive()->m_driveDynData; }

  // One sub-step as the physics manager runs it: before-step hooks, the
  // scene's step of the manager's step length, after-step hooks.
  void SubStep() {
    ASSERT_EQ(m_pSdk->BeforePhysicsStep(*m_pContext), 0);
    Manager().GetScene()->SimulateAConstantStep(Manager().GetStepLength());
    ASSERT_EQ(m_pSdk->AfterPhysicsStep(*m_pContext), 0);
  }
  void Run(float seconds) {
    const int steps = static_cast<int>(seconds / c_fStep + 0.5f);
    for (int i = 0; i < steps; ++i) SubStep();
  }

  template <class T>
  T Get(const char* name) const {
    T value{};
    if (Core::MemberTraitsInterface* member = m_pSdk->FindMember(StringId(name))) member->GetValue(&value, m_pSdk);
    return value;
  }
  template <class T>
  void Set(const char* name, const T& value) {
    Core::MemberTraitsInterface* member = m_pSdk->FindMember(StringId(name));
    ASSERT_NE(member, nullptr) << name;
    member->SetValue(m_pSdk, &value, true);
  }

  std::vector<GameServices::Actor*> m_aCars;
  GameServices::Actor* m_pCar = nullptr;
  GameServices::RigidBody* m_pBody = nullptr;
  TZ5VehicleSDK* m_pSdk = nullptr;
  // The racing vehicle joins the car when set before MakeCar.
  bool m_bWithRacingVehicle = false;
  Tz5Vehicle* m_pVehicle = nullptr;
  Tz5PhysicWheel* m_apWheels[4] = {};
  Tz5TyreGrip* m_apGrips[4] = {};
  int m_iStartResult = -1;
};

}  // namespace Arvenne::Racing::Testing
