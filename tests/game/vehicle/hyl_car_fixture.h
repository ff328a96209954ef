// A started game car on the physics component fixture: the car actor with a
// dynamic box rigid body, HylVehicle and HylVehicleSDK, four wheel children
// with their physic wheel and tyre grip, over a static ground slab. The game
// aids stand in for the framework's, as the game's start-up makes them.
#pragma once

#include <gtest/gtest.h>

#include "engine/reflection/class_registry.h"
#include "game/vehicle/hyl_vehicle.h"
#include "game/vehicle/hyl_vehicle_driving_aids.h"
#include "game/vehicle/hyl_vehicle_sdk.h"
#include "tests/racing/vehicle/sdk_car_fixture.h"

namespace HylCarTesting {

using Arvenne::StringId;

class HylCarFixture : public Arvenne::Racing::Testing::SdkCarFixture {
 protected:
  void SetUp() override {
    SdkCarFixture::SetUp();
    Factory().RegisterComponent<HylVehicle>(StringId("Racing"));
    Factory().RegisterComponent<HylVehicleSDK>(StringId("Racing"));
    if (Arvenne::Core::ClassRegistry::GetInstance() == nullptr) {
      ASSERT_EQ(Arvenne::Core::ClassRegistry::CreateInstance(), 0);
      m_bOwnRegistry = true;
    }
    ASSERT_EQ(HylVehicleDrivingAids::RegisterClasses(true), 0);
    MakeGround();
  }
  void TearDown() override {
    SdkCarFixture::TearDown();
    HylVehicle::SetDayTimeQuery(nullptr);
    HylVehicle::SetControlGate(nullptr);
    HylVehicleDrivingAids::RegisterClasses(false);
    if (m_bOwnRegistry) Arvenne::Core::ClassRegistry::DestroyInstance();
  }

  // The game car; `wheels` false leaves out the wheel named so (index 0-3,
  // -1 keeps all), `sdk` false leaves out the dynamics. Not started when
  // `start` is false.
  HylVehicle* MakeHylCar(bool start = true, int missingWheel = -1, bool sdk = true,
                         const Arvenne::Math::Vector3& position = Arvenne::Math::Vector3(0.0f, 0.0f, 0.35f)) {
    static const Arvenne::Math::Vector3 s_aPositions[4] = {
        {0.78f, -1.27f, 0.0f}, {-0.78f, -1.27f, 0.0f}, {0.78f, 1.23f, 0.0f}, {-0.78f, 1.23f, 0.0f}};
    m_pCar = MakeActor("car", position);
    m_aCars.push_back(m_pCar);
    m_pBody = Add<Arvenne::GameServices::RigidBody>(m_pCar);
    auto* box = Add<Arvenne::GameServices::BoxCollider>(m_pCar);
    m_pBody->SetType(TypeOf(1));
    m_pBody->SetMass(c_fMass);
    box->SetSize(Arvenne::Math::Vector3(1.7f, 4.2f, 0.1f));
    m_pHylCar = Add<HylVehicle>(m_pCar);
    m_pHylCar->SetCreatePhysicBox(false);
    m_pHylSdk = sdk ? Add<HylVehicleSDK>(m_pCar) : nullptr;
    m_pSdk = m_pHylSdk;
    for (int i = 0; i < 4; ++i) {
      m_apWheels[i] = nullptr;
      if (i == missingWheel) continue;
      Arvenne::GameServices::Actor* wheel =
          MakeActor(Arvenne::Racing::TZ5VehicleSDK::GetWheelName(i), s_aPositions[i], m_pCar);
      m_apWheels[i] = Add<Arvenne::Racing::Tz5PhysicWheel>(wheel);
      m_apGrips[i] = Add<Arvenne::Racing::Tz5TyreGrip>(wheel);
    }
    Initialise(m_pCar);
    if (start) m_iStartResult = m_pCar->Start();
    return m_pHylCar;
  }

  HylVehicle* m_pHylCar = nullptr;
  HylVehicleSDK* m_pHylSdk = nullptr;
  bool m_bOwnRegistry = false;
};

}  // namespace HylCarTesting
