#include "engine/gameservices/physics/rain_occlusion_box.h"

#include <cmath>

#include "tests/engine/gameservices/physics/physics_components_fixture.h"

namespace Arvenne::GameServices::PhysicsTest {
namespace {

using Math::Vector3;

constexpr float c_fDegree = 0.017453292f;

class RainOcclusionBoxTest : public PhysicsComponentsFixture {};

TEST_F(RainOcclusionBoxTest, TiltIsTakenOffOnCreationAndOnEveryRotationEdit) {
  Actor* actor = MakeActor("roof", Vector3(5.0f, 6.0f, 7.0f));
  actor->SetRotDeg(Vector3(10.0f, 20.0f, 30.0f));
  actor->SetScale(Vector3(4.0f, 2.0f, 1.0f));
  actor->GetNode()->Update();
  RainOcclusionBox* box = Add<RainOcclusionBox>(actor);
  ASSERT_NE(box, nullptr);
  EXPECT_FALSE(box->GetRenderToTexture());
  Initialise(actor);
  Vector3 angles = actor->GetWorldRotRad();
  EXPECT_NEAR(angles.x, 0.0f, 1e-5f);
  EXPECT_NEAR(angles.y, 0.0f, 1e-5f);
  EXPECT_NEAR(angles.z, 30.0f * c_fDegree, 1e-5f);
  EXPECT_EQ(box->GetOcclusionBoxIndex(), -1);  // no weather renderer to hold it

  // The box is the actor's transform: its scale gives the extents.
  const Math::OrientedBox oriented = box->GetBox();
  EXPECT_NEAR(oriented.center.x, 5.0f, 1e-5f);
  EXPECT_NEAR(oriented.extents.x, 4.0f, 1e-4f);
  EXPECT_NEAR(oriented.extents.y, 2.0f, 1e-4f);
  EXPECT_NEAR(oriented.axis[0].z, 0.0f, 1e-5f);

  // An edit of "Rotation" through the actor's property is straightened again.
  Core::MemberTraitsInterface* rotation = actor->FindMember(StringId("Rotation"));
  ASSERT_NE(rotation, nullptr);
  const Vector3 edited(45.0f, -15.0f, 60.0f);
  rotation->SetValue(actor, &edited, true);
  angles = actor->GetWorldRotRad();
  EXPECT_NEAR(angles.x, 0.0f, 1e-5f);
  EXPECT_NEAR(angles.y, 0.0f, 1e-5f);
  EXPECT_NEAR(angles.z, 60.0f * c_fDegree, 1e-4f);
}

}  // namespace
}  // namespace Arvenne::GameServices::PhysicsTest
