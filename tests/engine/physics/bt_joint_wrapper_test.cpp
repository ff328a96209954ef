#include "engine/physics/bullet/bt_joint_wrapper.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "tests/engine/physics/physics_test_world.h"

using namespace PhysicsTest;

namespace {

// A 1 kg box hanging 1 m below a pivot at the origin, the joint's axis along
// world X, the actor side's anchor at the pivot.
template <class Desc>
void HangFromWorld(Desc& desc, Scene& scene, Actor* box) {
  desc.m_pScene = &scene;
  desc.m_apActors[0] = nullptr;
  desc.m_apActors[1] = box;
  desc.m_avLocalAnchor[0] = {0.0f, 0.0f, 0.0f};
  desc.m_avLocalAnchor[1] = {0.0f, 0.0f, 1.0f};
  for (int side = 0; side < 2; ++side) {
    desc.m_avLocalAxis[side] = {1.0f, 0.0f, 0.0f};
    desc.m_avLocalNormal[side] = {0.0f, 1.0f, 0.0f};
  }
}

}  // namespace

TEST(JointLimits, DefaultContactDistances) {
  struct Case {
    float value, expected;
  } cases[] = {
      {JointAngularLimitPair(-0.1f, 0.1f, -1.0f).fContactDistance, 0.098f},
      {JointAngularLimitPair(-1.0f, 1.0f, -1.0f).fContactDistance, 0.1f},
      {JointAngularLimitPair(-1.0f, 1.0f, -0.1f, 0.1f, -1.0f).fContactDistance, 0.098f},
      {JointAngularLimitPair(-1.0f, 1.0f, 0.25f).fContactDistance, 0.25f},
      {JointLimitCone(0.2f, 0.1f, -1.0f).fContactDistance, 0.049f},
      {JointLimitCone(0.2f, 0.1f, 1.0f, 1.0f, -1.0f).fContactDistance, 0.049f},
  };
  for (const Case& test : cases) EXPECT_NEAR(test.value, test.expected, 1e-6f);
  const JointAngularLimitPair pair(-0.3f, 0.4f);
  EXPECT_FLOAT_EQ(pair.fUpper, 0.4f);
  EXPECT_FLOAT_EQ(pair.fLower2, -0.3f);
  EXPECT_FLOAT_EQ(pair.fBounceThreshold, 0.5f);
}

TEST(BtJoints, DescriptionsNeedADynamicActorAndAKnownType) {
  World world;
  Actor* dynamic = world.Box({0.0f, 0.0f, -1.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
  Actor* fixed = world.Box({0.0f, 0.0f, 2.0f}, {0.2f, 0.2f, 0.2f}, 0.0f);
  ASSERT_TRUE(dynamic && fixed);
  RevoluteJointDesc desc;
  HangFromWorld(desc, world.GetScene(), dynamic);
  EXPECT_EQ(desc.Validate(), 0);
  desc.m_apActors[0] = fixed;
  EXPECT_EQ(desc.Validate(), 0x10000);
  Joint* joint = nullptr;
  EXPECT_EQ(PhysicsFactory::CreateJoint(desc, joint), 0x10000);
  EXPECT_EQ(joint, nullptr);
  desc.m_apActors[0] = desc.m_apActors[1] = nullptr;
  EXPECT_EQ(desc.Validate(), 0x10000);

  PrismaticJointDesc prismatic;
  CylindricalJointDesc cylindrical;
  for (JointDesc* refused : {static_cast<JointDesc*>(&prismatic), static_cast<JointDesc*>(&cylindrical)}) {
    HangFromWorld(*refused, world.GetScene(), dynamic);
    EXPECT_EQ(PhysicsFactory::CreateJoint(*refused, joint), 0x10000);
  }
  SphericalJointDesc spherical;
  HangFromWorld(spherical, world.GetScene(), dynamic);
  ASSERT_EQ(PhysicsFactory::CreateJoint(spherical, joint), 0);
  EXPECT_EQ(joint->GetType(), JointDesc::E_SPHERICAL);
  EXPECT_EQ(world->JointCount(), 1);
  EXPECT_EQ(dynamic->GetJoints().size(), 1u);
  // Destroying the joint leaves nothing of it in the maps or the scene.
  Core::StrongPtr<Joint> keep(joint);
  EXPECT_EQ(joint->Destroy(), 0);
  EXPECT_TRUE(dynamic->GetJoints().empty());
  EXPECT_EQ(world->JointCount(), 0);
  world.Step(10);
}

TEST(BtJoints, ARevoluteLimitHoldsAPendulum) {
  World world;
  Actor* bob = world.Box({0.0f, 0.0f, -1.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
  ASSERT_NE(bob, nullptr);
  RevoluteJointDesc desc;
  HangFromWorld(desc, world.GetScene(), bob);
  desc.m_xLimit = JointAngularLimitPair(-0.5f, 0.5f);
  Joint* joint = nullptr;
  ASSERT_EQ(PhysicsFactory::CreateJoint(desc, joint), 0);
  // Pushed hard enough to swing far past the limit when free.
  bob->SetLinearVelocity({0.0f, 4.0f, 0.0f});
  float widest = 0.0f, stretch = 0.0f;
  for (int step = 0; step < 360; ++step) {
    world.Step(1);
    const Vector3 p = bob->GetWorldPositionDirectly();
    widest = std::max(widest, std::fabs(std::atan2(p.y, -p.z)));
    stretch = std::max(stretch, std::fabs(p.Length() - 1.0f));
  }
  EXPECT_GT(widest, 0.45f);
  EXPECT_LT(widest, 0.52f);
  EXPECT_LT(stretch, 0.02f);
}

TEST(BtJoints, SetJointLimitationBlendsTheTwoPairs) {
  World world;
  Actor* bob = world.Box({0.0f, 0.0f, -1.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
  RevoluteJointDesc desc;
  HangFromWorld(desc, world.GetScene(), bob);
  desc.m_xLimit = JointAngularLimitPair(-1.0f, 1.0f, 0.0f, 0.0f);
  Joint* joint = nullptr;
  ASSERT_EQ(PhysicsFactory::CreateJoint(desc, joint), 0);
  joint->SetJointLimitation(0.5f);
  auto* revolute = static_cast<BtRevoluteJointWrapper*>(joint);
  EXPECT_FLOAT_EQ(revolute->GetUpper(), 0.5f);
  EXPECT_FLOAT_EQ(revolute->GetLower(), -0.5f);
}

TEST(BtJoints, AJointLoadedPastItsBreakForceBreaksAndLetsGo) {
  World world;
  Actor* light = world.Box({0.0f, 0.0f, -1.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
  Actor* heavy = world.Box({5.0f, 0.0f, -1.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
  ASSERT_TRUE(light && heavy);
  D6JointDesc holds, breaks;
  HangFromWorld(holds, world.GetScene(), light);
  HangFromWorld(breaks, world.GetScene(), heavy);
  breaks.m_avLocalAnchor[0] = {5.0f, 0.0f, 0.0f};
  holds.m_xBreakForce = 100.0f;
  breaks.m_xBreakForce = 4.0f;  // the box weighs 9.81 N
  Joint *strong = nullptr, *weak = nullptr;
  ASSERT_EQ(PhysicsFactory::CreateJoint(holds, strong), 0);
  ASSERT_EQ(PhysicsFactory::CreateJoint(breaks, weak), 0);
  world.Step(120);
  EXPECT_FALSE(strong->IsBroken());
  EXPECT_TRUE(weak->IsBroken());
  EXPECT_NEAR(light->GetWorldPositionDirectly().z, -1.0f, 0.01f);
  EXPECT_LT(heavy->GetWorldPositionDirectly().z, -4.0f);
  // A broken D6 joint takes no more drive targets.
  auto* d6 = static_cast<BtD6JointWrapper*>(weak);
  const Quaternion before = d6->GetDriveOrientation();
  weak->SetDriveTargetOrientation(Quaternion(Vector3(0.0f, 0.0f, 1.0f), 1.0f));
  EXPECT_EQ(d6->GetDriveOrientation(), before);
  strong->SetDriveTargetOrientation(Quaternion(Vector3(0.0f, 0.0f, 1.0f), 1.0f));
  EXPECT_NE(static_cast<BtD6JointWrapper*>(strong)->GetDriveOrientation(), before);
}

TEST(BtJoints, D6MotionsLimitsAndSlerpDrive) {
  World world;
  Actor* bob = world.Box({0.0f, 0.0f, -1.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
  D6JointDesc desc;
  HangFromWorld(desc, world.GetScene(), bob);
  // The motion word: X, Y, Z, twist, first swing, second swing from bit 0.
  desc.SetMotion(D6JointDesc::E_TWIST, D6JointDesc::E_FREE);
  desc.SetMotion(D6JointDesc::E_SWING1, D6JointDesc::E_LIMITED);
  EXPECT_EQ(desc.m_uiMotions, (2u << 6) | (1u << 8));
  EXPECT_EQ(desc.GetMotion(D6JointDesc::E_SWING1), 1u);
  desc.m_xSwing1Limit.m_xLow = 0.3f;
  desc.m_xSwing1Limit.m_xHigh = 0.3f;
  desc.m_xTwistLowLimit.m_xValue = 0.5f;
  desc.m_xTwistHighLimit.m_xValue = 0.5f;
  desc.m_fDriveStiffnessScale = 2.0f;
  Joint* joint = nullptr;
  ASSERT_EQ(PhysicsFactory::CreateJoint(desc, joint), 0);
  auto* d6 = static_cast<BtD6JointWrapper*>(joint);
  EXPECT_EQ(d6->GetMotions(), desc.m_uiMotions);
  EXPECT_FLOAT_EQ(d6->GetSwingYAngle(), 0.01f);
  EXPECT_FLOAT_EQ(d6->GetTwistUpper(), 0.51f);
  EXPECT_FLOAT_EQ(d6->GetTwistLower(), 0.5f);
  // The joint-space transform is the inverse of the first frame.
  Math::Matrix44 expected;
  Joint::ComputeTransformToJointSpace(desc, expected);
  EXPECT_EQ(d6->GetTransformToJointSpace(), expected);

  D6JointDesc::DriveDesc slerp;
  slerp.m_xStiffness = 100.0f;
  slerp.m_xDamping = 5.0f;
  joint->SetSlerpDrive(&slerp);
  EXPECT_TRUE(d6->IsSlerpDriveOn());
  EXPECT_FLOAT_EQ(d6->GetSlerpStiffness(), 200.0f);
  joint->SetSlerpDriveStiffness(10.0f);
  EXPECT_FLOAT_EQ(d6->GetSlerpStiffness(), 20.0f);
  joint->SetSlerpDriveDamping(3.0f);
  EXPECT_FLOAT_EQ(d6->GetSlerpDamping(), 3.0f);
  joint->SetSlerpDrive(nullptr);
  EXPECT_FALSE(d6->IsSlerpDriveOn());
  // The first swing is held at the centre of its range, 0.3 rad.
  world.Step(60);
  EXPECT_NEAR(bob->GetWorldPositionDirectly().z, -std::cos(0.3f), 0.02f);
}

TEST(BtJoints, AnActorLeavingReleasesTheConstraintsOfJointsHeldElsewhere) {
  World world;
  Actor* a = world.Box({0.0f, 0.0f, -1.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
  Actor* b = world.Box({0.0f, 0.0f, -2.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
  SphericalJointDesc desc;
  HangFromWorld(desc, world.GetScene(), a);
  desc.m_apActors[0] = b;
  desc.m_avLocalAnchor[0] = {0.0f, 0.0f, 1.0f};
  Joint* joint = nullptr;
  ASSERT_EQ(PhysicsFactory::CreateJoint(desc, joint), 0);
  Core::StrongPtr<Joint> held(joint);
  world.Forget(b);
  PhysicsFactory::DestroyActor(b);
  EXPECT_EQ(static_cast<BtJointWrapper*>(joint)->GetConstraint(), nullptr);
  EXPECT_TRUE(a->GetJoints().empty());
  world.Step(10);
}

// A fixed D6 joint whose box is knocked 1 m off and turned by 0.6 rad: with
// projection the step ends with the box back within the tolerances, without
// it the solver has only started to pull it back.
TEST(BtJoints, ProjectionPullsADriftedJointBackWithinItsTolerances) {
  struct Case {
    bool projection;
    float linear, angular;
  } cases[] = {{false, 0.1f, 0.0872f}, {true, 0.1f, 0.0872f}, {true, 0.05f, 0.02f}};
  for (const Case& test : cases) {
    SCOPED_TRACE(testing::Message() << "projection " << test.projection << " tolerance " << test.linear);
    World world;
    Actor* box = world.Box({0.0f, 0.0f, -1.0f}, {0.2f, 0.2f, 0.2f}, 1.0f);
    ASSERT_NE(box, nullptr);
    D6JointDesc desc;
    HangFromWorld(desc, world.GetScene(), box);
    if (test.projection) desc.m_uiD6Flags |= D6JointDesc::E_PROJECTION;
    desc.m_xProjectionLinearTolerance = test.linear;
    desc.m_xProjectionAngularTolerance = test.angular;
    Joint* joint = nullptr;
    ASSERT_EQ(PhysicsFactory::CreateJoint(desc, joint), 0);
    auto* d6 = static_cast<BtD6JointWrapper*>(joint);
    EXPECT_EQ(d6->IsProjecting(), test.projection);
    EXPECT_FLOAT_EQ(d6->GetProjectionLinearTolerance(), test.linear);
    ASSERT_TRUE(box->SetWorldPositionDirectly({1.0f, 0.0f, -1.0f}, true));
    ASSERT_TRUE(box->SetWorldOrientationDirectly(Quaternion(Vector3(0.0f, 0.0f, 1.0f), 0.6f), true));
    world.Step(1);
    const float drift = (box->GetWorldPositionDirectly() - Vector3(0.0f, 0.0f, -1.0f)).Length();
    const Quaternion q = box->GetWorldOrientationDirectly();
    const float angle = 2.0f * std::acos(std::min(1.0f, std::fabs(q.w)));
    if (test.projection) {
      EXPECT_LE(drift, test.linear);
      EXPECT_LE(angle, test.angular);
    } else {
      EXPECT_GT(drift, 0.1f);
      EXPECT_GT(angle, 0.0872f);
    }
  }
}
