// The racing framework's component registration: every class can be made by
// its type name, filed under "Racing".
#include "racing/racing_components.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/gameservices/actor.h"
#include "engine/gameservices/object_factory.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "racing/vehicle/vehicle.h"

namespace Arvenne::Racing {
namespace {

class RacingComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0);
    ASSERT_EQ(GameServices::ObjectFactory::CreateInstance(), 0);
  }
  void TearDown() override {
    EXPECT_EQ(GameServices::ObjectFactory::DestroyInstance(), 0);
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }
  GameServices::ObjectFactory& Factory() { return *GameServices::ObjectFactory::GetInstance(); }
};

TEST_F(RacingComponentsTest, EveryClassIsMadeByItsTypeName) {
  RegisterRacingComponents(&Factory());
  EXPECT_STREQ(Factory().GetComponentCategoryName().c_str(), "Racing");
  GameServices::Actor* car =
      Factory().CreateActor(String("car"), nullptr, false, GameServices::Actor::E_TYPE_CLASSIC);
  ASSERT_EQ(GetRacingComponentCount(), 6);
  for (int i = 0; i < GetRacingComponentCount(); ++i) {
    const char* name = GetRacingComponentName(i);
    GameServices::Component* component = Factory().CreateComponent(StringId(name), car, false);
    ASSERT_NE(component, nullptr) << name;
    EXPECT_STREQ(component->GetTypeInfo()->GetTypeName().c_str(), name);
  }
  EXPECT_EQ(GetRacingComponentName(6), nullptr);
  EXPECT_EQ(GetRacingComponentName(-1), nullptr);
  auto* vehicle = static_cast<Tz5Vehicle*>(car->GetComponent(StringId("Tz5Vehicle")));
  ASSERT_NE(vehicle, nullptr);
  EXPECT_EQ(vehicle->GetPriority(), 5);
}

TEST_F(RacingComponentsTest, NullFactoryRegistersNothing) {
  RegisterRacingComponents(nullptr);
  GameServices::Actor* car =
      Factory().CreateActor(String("car"), nullptr, false, GameServices::Actor::E_TYPE_CLASSIC);
  EXPECT_EQ(Factory().CreateComponent(StringId("Tz5Vehicle"), car, false), nullptr);
}

}  // namespace
}  // namespace Arvenne::Racing
