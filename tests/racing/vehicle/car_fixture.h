// A car made of actors the way a level builds one: the car actor with its
// vehicle dynamics component and four wheel children placed at the sample
// car's wheel positions, each with a physic wheel and a tyre grip, every
// component initialised. The object factory's text converters give the
// properties' texts.
#pragma once

#include <cmath>
#include <string>

#include "engine/gameservices/actor.h"
#include "engine/gameservices/creation_desc.h"
#include "racing/vehicle/physic_wheel.h"
#include "racing/vehicle/tyre_grip.h"
#include "racing/vehicle/vehicle_physic_editor.h"
#include "racing/vehicle/vehicle_sdk.h"
#include "tests/racing/vehicle/racing_component_fixture.h"

namespace Arvenne::Racing {

class CarFixture : public RacingComponentFixture {
 protected:
  void SetUp() override {
    RacingComponentFixture::SetUp();
    Factory().RegisterComponent<Tz5PhysicWheel>(StringId("Racing"));
    Factory().RegisterComponent<Tz5TyreGrip>(StringId("Racing"));
    Factory().RegisterComponent<TZ5VehicleSDK>(StringId("Racing"));
  }

  // The car; its wheels in m_apWheels.
  GameServices::Actor* MakeCar(const char* name = "car") {
    static const Math::Vector3 s_aPositions[4] = {
        {0.78f, -1.27f, 0.0f}, {-0.78f, -1.27f, 0.0f}, {0.78f, 1.23f, 0.0f}, {-0.78f, 1.23f, 0.0f}};
    GameServices::Actor* car = MakeActor(name);
    m_pVehicle = Add<TZ5VehicleSDK>(car);
    for (int i = 0; i < 4; ++i) {
      GameServices::Actor* wheel =
          Factory().CreateActor(String(TZ5VehicleSDK::GetWheelName(i)), car, false, GameServices::Actor::E_TYPE_CLASSIC);
      wheel->SetPos(s_aPositions[i]);
      m_apWheels[i] = Add<Tz5PhysicWheel>(wheel);
      Add<Tz5TyreGrip>(wheel);
      GameServices::CreationDesc desc;
      EXPECT_EQ(m_apWheels[i]->ComponentPostObjectInit(desc), 0);
    }
    return car;
  }

  // Marks the components ready, as the world does once the car is started.
  void MakeReady() {
    m_pVehicle->SetComponentState(GameServices::Component::E_STATE_READY);
    for (Tz5PhysicWheel* w : m_apWheels) w->SetComponentState(GameServices::Component::E_STATE_READY);
  }

  Core::SerializationContext& Context() { return Factory().GetSerializationContext(); }

  std::string Text(const Core::MemberRegistry& object, const char* name) {
    Core::MemberTraitsInterface* member = object.FindMember(StringId(name));
    EXPECT_NE(member, nullptr) << name;
    if (member == nullptr) return "<missing>";
    String text;
    member->ToString(Context(), &object, &text);
    return text.c_str();
  }
  bool SetText(Core::MemberRegistry& object, const char* name, const char* text) {
    Core::MemberTraitsInterface* member = object.FindMember(StringId(name));
    EXPECT_NE(member, nullptr) << name;
    return member != nullptr && member->FromString(Context(), &object, String(text));
  }
  template <class T>
  T Get(const Core::MemberRegistry& object, const char* name) {
    T value{};
    if (Core::MemberTraitsInterface* member = object.FindMember(StringId(name))) member->GetValue(&value, &object);
    return value;
  }
  template <class T>
  void Set(Core::MemberRegistry& object, const char* name, const T& value) {
    Core::MemberTraitsInterface* member = object.FindMember(StringId(name));
    ASSERT_NE(member, nullptr) << name;
    member->SetValue(&object, &value, true);
  }

  TZ5VehicleSDK* m_pVehicle = nullptr;
  Tz5PhysicWheel* m_apWheels[4] = {};
};

}  // namespace Arvenne::Racing
