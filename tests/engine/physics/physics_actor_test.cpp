#include "engine/physics/physics_actor.h"

#include <gtest/gtest.h>

#include "engine/physics/physics_joint.h"
#include "engine/physics/physics_scene.h"

using namespace Arvenne;
using namespace Arvenne::Physics;

namespace {

class TestActor : public Actor {
 public:
  explicit TestActor(bool dynamic = true) { _SetDynamic(dynamic); }
};

Core::StrongPtr<Joint> Link(Actor* a, Actor* b) {
  JointDesc desc;
  desc.m_apActors[0] = a;
  desc.m_apActors[1] = b;
  Core::StrongPtr<Joint> joint(new Joint());
  EXPECT_EQ(joint->Create(&desc), 0);
  return joint;
}

int EntriesFor(const Actor& actor, const Actor* other) {
  int count = 0;
  for (const auto& entry : actor.GetJoints())
    if (entry.second.pOther == other) ++count;
  return count;
}

}  // namespace

TEST(Actor, BaseRecords) {
  TestActor actor(false);
  EXPECT_EQ(actor.GetType(), Core::FourCC::FromText("PhAc"));
  EXPECT_STREQ(actor.GetName(), "unknown");
  EXPECT_FALSE(actor.IsDynamic());
  EXPECT_FALSE(actor.IsDynamicWithShapes());
  EXPECT_FALSE(actor.IsEnabled());
  EXPECT_FALSE(actor.HasBody());
  EXPECT_EQ(actor.GetSleepFlag(), Actor::E_SLEEP_NONE);
  EXPECT_EQ(actor.GetOwner(), nullptr);
  EXPECT_EQ(actor.GetEngine(), nullptr);
  EXPECT_EQ(actor.GetWorldMatrixDirectly(), Math::M_MATRIX34_IDENTITY);
  actor.Enable();
  EXPECT_TRUE(actor.IsEnabled());
  actor.Disable(false);
  EXPECT_FALSE(actor.IsEnabled());
  actor.Exclude(true);
  EXPECT_TRUE(actor.IsExclude());
}

TEST(Actor, SleepRequests) {
  struct Case {
    uint32_t bodyFlags;
    bool sleep;
    Actor::SleepFlag expected;
  };
  const Case cases[] = {{0, true, Actor::E_SLEEP},
                        {0, false, Actor::E_WAKE_UP},
                        {Body::E_KINEMATIC, true, Actor::E_SLEEP_NONE},
                        {Body::E_DISABLE_SIMULATION, false, Actor::E_SLEEP_NONE}};
  for (const Case& c : cases) {
    TestActor actor;
    actor.SetBodyFlag(c.bodyFlags, true);
    actor.RequestSleep(c.sleep);
    EXPECT_EQ(actor.GetSleepFlag(), c.expected);
    actor.ApplySleepRequest();
    EXPECT_EQ(actor.GetSleepFlag(), Actor::E_SLEEP_NONE);
  }
}

TEST(Actor, ReleaseJointsLeavesNoEntryOnEitherSide) {
  TestActor a, b, c;
  Core::StrongPtr<Joint> ab = Link(&a, &b);
  Core::StrongPtr<Joint> ac = Link(&a, &c);
  Core::StrongPtr<Joint> world = Link(&a, nullptr);
  EXPECT_EQ(a.GetJoints().size(), 3u);
  EXPECT_EQ(EntriesFor(b, &a), 1);
  a.ReleaseJoints();
  EXPECT_TRUE(a.GetJoints().empty());
  EXPECT_EQ(EntriesFor(b, &a), 0);
  EXPECT_EQ(EntriesFor(c, &a), 0);
}

TEST(Actor, JointMapFollowsTheOtherActorsCreation) {
  TestActor a;
  TestActor later;
  TestActor earlier;  // created last, but ordered by serial
  Core::StrongPtr<Joint> j1 = Link(&a, &earlier);
  Core::StrongPtr<Joint> j2 = Link(&a, &later);
  auto it = a.GetJoints().begin();
  EXPECT_EQ(it->second.pOther, &later);
  ++it;
  EXPECT_EQ(it->second.pOther, &earlier);
}

TEST(Actor, RemoteJointAndRemoveJoint) {
  TestActor a, b;
  Core::StrongPtr<Joint> first = Link(&a, &b);
  Core::StrongPtr<Joint> second = Link(&a, &b);
  EXPECT_EQ(EntriesFor(a, &b), 2);
  a.RemoveJointsFromOtherActor(b);
  EXPECT_EQ(EntriesFor(a, &b), 1);
  a.RemoteJoint(b);
  EXPECT_EQ(EntriesFor(a, &b), 0);
  EXPECT_EQ(EntriesFor(b, &a), 0);
  Core::StrongPtr<Joint> third = Link(&a, &b);
  third->Destroy();
  EXPECT_TRUE(a.GetJoints().empty());
  EXPECT_TRUE(b.GetJoints().empty());
}

TEST(JointDesc, DefaultsValidationAndCopies) {
  JointDesc desc;
  EXPECT_EQ(desc.m_iType, 0);
  EXPECT_EQ(desc.m_avLocalAxis[0], Math::Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_EQ(desc.m_avLocalNormal[1], Math::Vector3(0.0f, 1.0f, 0.0f));
  EXPECT_EQ(desc.m_avLocalAnchor[0], Math::Vector3(0.0f, 0.0f, 0.0f));
  EXPECT_TRUE(desc.m_sName.empty());
  EXPECT_EQ(desc.Validate(), 0x10000);  // no actor at all

  TestActor dynamic(true), fixed(false);
  desc.m_apActors[0] = &dynamic;
  EXPECT_EQ(desc.Validate(), 0);  // a dynamic actor and the world
  desc.m_apActors[1] = &fixed;
  EXPECT_EQ(desc.Validate(), 0x10000);

  desc.m_sName = "hinge";
  desc.m_uiFlags = JointDesc::E_RAGDOLL;
  desc.m_avLocalAnchor[1] = {1.0f, 2.0f, 3.0f};
  Core::StrongPtr<JointDesc> copy(desc.Clone());
  EXPECT_EQ(copy->m_sName, desc.m_sName);
  EXPECT_EQ(copy->m_uiFlags, desc.m_uiFlags);
  EXPECT_EQ(copy->m_avLocalAnchor[1], desc.m_avLocalAnchor[1]);
  EXPECT_EQ(copy->m_apActors[1], &fixed);
}

TEST(Joint, GetActorsAndItsScene) {
  Joint empty;
  Actor* first = reinterpret_cast<Actor*>(1);
  Actor* second = reinterpret_cast<Actor*>(1);
  empty.GetActors(&first, &second);
  EXPECT_EQ(first, nullptr);
  EXPECT_EQ(second, nullptr);
  EXPECT_EQ(empty.GetScene(), nullptr);
  EXPECT_FALSE(empty.IsBroken());
}
