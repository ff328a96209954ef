#include "engine/physics/actor_group.h"

#include <gtest/gtest.h>

#include <cstring>

#include "engine/physics/physics_actor.h"

using namespace Arvenne;
using namespace Arvenne::Physics;

namespace {

class NamedActor : public Actor {
 public:
  NamedActor(const char* name, float mass) : m_pName(name), m_fMass(mass) {}
  const char* GetName() const override { return m_pName; }
  float GetMass() const override { return m_fMass; }

 private:
  const char* m_pName;
  float m_fMass;
};

}  // namespace

TEST(ActorGroup, EmptyGroup) {
  ActorGroup group;
  NamedActor outsider("x", 1.0f);
  EXPECT_EQ(group.GetRootActor(), nullptr);
  EXPECT_EQ(group.GetMassSum(), 0.0f);
  EXPECT_EQ(group.GetActorPairFlagsIntersect(outsider), 0xFFFFFFFFu);
  EXPECT_EQ(group.GetActorPairFlagsUnion(outsider), 0u);
  EXPECT_EQ(group.FindActor("x"), nullptr);
}

TEST(ActorGroup, OrderLookupAndMass) {
  NamedActor a("wheel", 10.0f), b("body", 100.0f), c("wheel", 10.0f);
  ActorGroup group;
  ActorGroupDesc desc;
  EXPECT_EQ(group.Create(desc), 0);
  group.ReserveAdditionalActorMemory(3);
  group.AddActor(a);
  group.AddActor(b);
  group.AddActor(c);
  EXPECT_EQ(group.GetRootActor(), &a);
  EXPECT_EQ(group.FindActor("wheel"), &a);
  EXPECT_EQ(group.FindActor("body"), &b);
  EXPECT_EQ(group[2], &c);
  EXPECT_EQ(group.GetActorCount(), 3);
  EXPECT_FLOAT_EQ(group.GetMassSum(), 120.0f);
  EXPECT_TRUE(group.Contains(b));
  group.RemoveActor(b);
  EXPECT_FALSE(group.Contains(b));
  EXPECT_EQ(group[1], &c);
  group.GetJointTable();
  EXPECT_TRUE(group.HasJointTable());
  group.Clear();
  EXPECT_EQ(group.size(), 0);
  EXPECT_FALSE(group.HasJointTable());
}
