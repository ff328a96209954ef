#include "engine/physics/physics_buffers.h"

#include <gtest/gtest.h>

using namespace Arvenne::Physics;

TEST(QSIBuffer, ExpectedCountsAndReadFlags) {
  QSIBuffer buffer;
  buffer.SetExpectedActorCount(0);
  EXPECT_TRUE(buffer.IsActorCountReached());
  buffer.SetExpectedActorCount(2);
  EXPECT_FALSE(buffer.IsActorCountReached());
  buffer.PushActor().m_iActorId = 7;
  buffer.PushActor().m_iActorId = 9;
  EXPECT_TRUE(buffer.IsActorCountReached());
  EXPECT_EQ(buffer.GetActorData(9), buffer.GetActors()[1]);
  EXPECT_EQ(buffer.GetActorData(8), nullptr);
  buffer.SetExpectedJointCount(1);
  EXPECT_FALSE(buffer.IsJointCountReached());
  buffer.PushJoint().m_iJointId = 3;
  EXPECT_TRUE(buffer.IsJointCountReached());
  EXPECT_NE(buffer.GetJointData(3), nullptr);
  EXPECT_FALSE(buffer.AreJointsRead());
  buffer.SetJointsRead();
  buffer.SetActorsRead();
  EXPECT_TRUE(buffer.AreJointsRead());
  EXPECT_TRUE(buffer.AreActorsRead());
  buffer.Start();
  EXPECT_TRUE(buffer.GetActors().empty());
  EXPECT_FALSE(buffer.AreJointsRead());
  EXPECT_EQ(buffer.GetExpectedActorCount(), 0);
}

TEST(QSIBuffer, NewActorRecordsHaveTheBodyDefaults) {
  QSIBuffer buffer;
  QSIBuffer::ActorData& actor = buffer.PushActor();
  EXPECT_EQ(actor.m_xBody.m_fMass, 0.0f);
  EXPECT_EQ(actor.m_xBody.m_fLinearDamping, -1.0f);
  EXPECT_EQ(actor.m_xBody.m_iSolverPositionIterationCount, -1);
  EXPECT_EQ(actor.m_uiFlags, 0u);
  actor.m_aShapeParameters.Next();
  EXPECT_EQ(actor.m_aShapeParameters[0].m_iCollisionGroup, -1);
}

TEST(Q3DBuffer, GrowthAndNewEntries) {
  Q3DBuffer buffer;
  EXPECT_TRUE(buffer.GetActors().empty());
  buffer.PushActors(2);
  buffer.PushJoints(1);
  buffer.PushActors(0);
  buffer.PushActors(-3);
  ASSERT_EQ(buffer.GetActors().size(), 2);
  const Q3DBuffer::ActorData& actor = buffer.GetActors()[1];
  EXPECT_EQ(actor.m_uiShapeCapacity, 0u);
  EXPECT_EQ(actor.m_uiShapeCount, 0u);
  EXPECT_EQ(actor.m_iActorIndex, -1);
  EXPECT_EQ(actor.m_uiValue, 0u);
  EXPECT_TRUE(actor.m_sNodeName.empty());
  EXPECT_FALSE(actor.m_bRead);
  ASSERT_EQ(buffer.GetJoints().size(), 1);
  EXPECT_EQ(buffer.GetJoints()[0].m_iActor0, -1);
  EXPECT_EQ(buffer.GetJoints()[0].m_iActor1, -1);
  EXPECT_FALSE(buffer.GetJoints()[0].m_bRead);
  buffer.Start();
  EXPECT_TRUE(buffer.GetActors().empty());
  EXPECT_TRUE(buffer.GetJoints().empty());
}

TEST(PhysicsReader, OneInstance) {
  EXPECT_TRUE(PhysicsReader::IsNull());
  EXPECT_EQ(PhysicsReader::DestroyInstance(), 0x10000);
  ASSERT_EQ(PhysicsReader::CreateInstance(), 0);
  EXPECT_EQ(PhysicsReader::CreateInstance(), 0x10000);
  EXPECT_FALSE(PhysicsReader::IsNull());
  EXPECT_EQ(PhysicsReader::DestroyInstance(), 0);
  EXPECT_TRUE(PhysicsReader::IsNull());
}
