#include "engine/gameservices/physics/physics_settings.h"

#include <string>

#include "engine/graphics/deserialize_physical_material.h"
#include "engine/physics/physics_material.h"
#include "engine/physics/physics_scene.h"
#include "tests/engine/gameservices/physics/physics_components_fixture.h"

namespace Arvenne::GameServices::PhysicsTest {
namespace {

using Math::Vector3;

class PhysicsSettingsTest : public PhysicsComponentsFixture {};

TEST_F(PhysicsSettingsTest, GravityAndRatioReachThePhysics) {
  Actor* actor = MakeActor("settings", Vector3(0.0f, 0.0f, 0.0f));
  auto* settings = Add<PhysicsSettings>(actor);
  ASSERT_NE(settings, nullptr);
  EXPECT_EQ(settings->GetGravity(), Vector3(0.0f, 0.0f, -9.81f));
  EXPECT_EQ(settings->GetSimulationTimeRatio(), 1.0f);
  EXPECT_TRUE(settings->GetCollisionGroupPair().empty());
  settings->SetSimulationTimeRatio(0.5f);
  settings->SetGravity(Vector3(0.0f, 0.0f, -4.0f));
  // Stored only until the settings are initialised.
  EXPECT_EQ(Manager().GetSimulationTimeRatio(), 1.0f);
  EXPECT_EQ(settings->ComponentPostObjectInit(Desc()), 0);
  EXPECT_EQ(Manager().GetSimulationTimeRatio(), 0.5f);
  EXPECT_EQ(Manager().GetScene()->GetGravity(), Vector3(0.0f, 0.0f, -4.0f));
  // A later change of gravity goes to the scene at once.
  settings->SetGravity(Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(Manager().GetScene()->GetGravity(), Vector3(0.0f, 0.0f, -1.0f));
  EXPECT_EQ(Manager().GetGravity(), Vector3(0.0f, 0.0f, -1.0f));
}

TEST_F(PhysicsSettingsTest, WithoutPhysicsManagerTheSettingsFail) {
  Desc().m_pPhysicsManager = nullptr;
  Actor* actor = MakeActor("settings", Vector3(0.0f, 0.0f, 0.0f));
  auto* settings = Add<PhysicsSettings>(actor);
  EXPECT_EQ(settings->ComponentPostObjectInit(Desc()), 0x10000);
}

// Template records carry the template's name and the record of their
// argument (their full name spells the argument out).
bool Named(const TYPE_INFO* type, const char* name) {
  return type != nullptr && std::string(type->GetTypeName().c_str()).rfind(name, 0) == 0;
}

TEST(PhysicalMaterialWrapper, TypeRecordsNameTheWrappedMaterial) {
  const TYPE_INFO* wrapper = Core::TypeInfoTraits<Graphics::PhysicalMaterialWrapper>::GetTypeInfo();
  EXPECT_TRUE(Named(wrapper, "Arvenne::Core::ComponentResourceWrapper"));
  const TYPE_INFO* pointer = wrapper->GetParameter();
  ASSERT_NE(pointer, nullptr);
  EXPECT_TRUE(Named(pointer, "Arvenne::Core::StrongPtr"));
  const TYPE_INFO* holder = pointer->GetParameter();
  ASSERT_NE(holder, nullptr);
  EXPECT_TRUE(Named(holder, "Arvenne::Core::ResourcePtrHolder"));
  ASSERT_NE(holder->GetParameter(), nullptr);
  EXPECT_STREQ(holder->GetParameter()->GetTypeName().c_str(), "Arvenne::Physics::Material");
  EXPECT_STREQ(holder->GetParameter()->GetParent()->GetTypeName().c_str(), "Arvenne::Core::Reference");
  using Ref = Core::ComponentResourceWrapperRef<Graphics::PhysicalMaterialHolder>;
  EXPECT_TRUE(Named(Core::TypeInfoTraits<Ref>::GetTypeInfo(), "Arvenne::Core::ComponentResourceWrapperRef<"));
  EXPECT_EQ(Core::TypeInfoTraits<Ref>::GetTypeInfo()->GetParameter(), pointer);
  const TYPE_INFO* member = Core::TypeInfoTraits<Core::GenericMember<Graphics::PhysicalMaterialWrapper>>::GetTypeInfo();
  EXPECT_TRUE(Named(member, "Arvenne::Core::GenericMember"));
  EXPECT_EQ(member->GetParameter(), wrapper);
}

}  // namespace
}  // namespace Arvenne::GameServices::PhysicsTest
