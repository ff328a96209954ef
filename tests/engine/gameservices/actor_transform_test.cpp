// The actor's transforms, read from and written to its graph node.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/transform.h"
#include "tests/engine/gameservices/gameservices_fixture.h"

namespace Arvenne::GameServices::Test {
namespace {

using Math::Matrix34;
using Math::Quaternion;
using Math::Vector3;

using ActorTransformTest = GameServicesFixture;

::testing::AssertionResult Near(const Vector3& a, const Vector3& b, float tolerance = 1e-4f) {
  if (std::fabs(a.x - b.x) <= tolerance && std::fabs(a.y - b.y) <= tolerance && std::fabs(a.z - b.z) <= tolerance)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                       << ", " << b.z << ")";
}

TEST_F(ActorTransformTest, ScaleIsRaisedToAThousandth) {
  Actor* actor = MakeActor("A");
  actor->SetRotDeg(Vector3(10.0f, 20.0f, 30.0f));
  actor->SetPos(Vector3(1.0f, 2.0f, 3.0f));
  actor->SetScale(Vector3(0.0f, 2.0f, -1.0f));
  EXPECT_TRUE(Near(actor->GetScale(), Vector3(0.001f, 2.0f, 0.001f), 1e-6f));
  EXPECT_TRUE(Near(actor->GetRotDeg(), Vector3(10.0f, 20.0f, 30.0f), 1e-2f));
  EXPECT_TRUE(Near(actor->GetPos(), Vector3(1.0f, 2.0f, 3.0f)));

  actor->SetWorldScale(Vector3(-5.0f, 3.0f, 0.0f));
  EXPECT_TRUE(Near(actor->GetWorldScale(), Vector3(0.001f, 3.0f, 0.001f), 1e-6f));
}

TEST_F(ActorTransformTest, ScaleLocalAddsWithoutLimit) {
  Actor* actor = MakeActor("A");
  actor->ScaleLocal(Vector3(1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(Near(actor->GetScale(), Vector3(2.0f, 2.0f, 2.0f)));
  actor->SetScale(Vector3(0.5f, 0.5f, 0.5f));
  actor->ScaleLocal(Vector3(1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(Near(actor->GetScale(), Vector3(1.5f, 1.5f, 1.5f)));
}

TEST_F(ActorTransformTest, TranslateMovesInTheParentsFrame) {
  Actor* actor = MakeActor("A");
  actor->SetRotDeg(Vector3(0.0f, 0.0f, 90.0f));
  actor->Translate(Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(Near(actor->GetPos(), Vector3(1.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(Near(actor->GetRotDeg(), Vector3(0.0f, 0.0f, 90.0f), 1e-2f));
}

TEST_F(ActorTransformTest, WorldReadsAreStaleUntilTheUpdateExceptForWorldWritesAndPlacement) {
  Actor* parent = MakeActor("P");
  Actor* actor = MakeActor("A", parent);
  parent->SetPos(Vector3(10.0f, 0.0f, 0.0f));
  Graphics::GraphNode::UpdateHierarchy(parent->GetNode());

  actor->SetPos(Vector3(1.0f, 0.0f, 0.0f));
  EXPECT_TRUE(Near(actor->GetWorldPos(), Vector3(10.0f, 0.0f, 0.0f)));
  Graphics::GraphNode::UpdateHierarchy(parent->GetNode());
  EXPECT_TRUE(Near(actor->GetWorldPos(), Vector3(11.0f, 0.0f, 0.0f)));

  actor->SetWorldMatrix(Matrix34(0.0f, 0.0f, 7.0f));
  EXPECT_TRUE(Near(actor->GetWorldPos(), Vector3(0.0f, 0.0f, 7.0f)));
  EXPECT_TRUE(Near(actor->GetPos(), Vector3(-10.0f, 0.0f, 7.0f)));

  // A world position is written as the local one it gives under the parent.
  actor->SetWorldPos(Vector3(3.0f, 3.0f, 3.0f));
  EXPECT_TRUE(Near(actor->GetPos(), Vector3(-7.0f, 3.0f, 3.0f)));
  Graphics::GraphNode::UpdateHierarchy(parent->GetNode());
  EXPECT_TRUE(Near(actor->GetWorldPos(), Vector3(3.0f, 3.0f, 3.0f)));

  actor->SetPlacement(Vector3(2.0f, 0.0f, 0.0f), Vector3(0.0f, 0.0f, 90.0f), Vector3(1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(Near(actor->GetPos(), Vector3(2.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(Near(actor->GetWorldPos(), Vector3(12.0f, 0.0f, 0.0f)));
  EXPECT_TRUE(Near(actor->GetWorldRotRad(), Vector3(0.0f, 0.0f, 1.5707963f)));
}

TEST_F(ActorTransformTest, EulerAnglesRoundTripAndLockAtNinetyDegrees) {
  Actor* actor = MakeActor("A");
  actor->SetRotDeg(Vector3(0.0f, 0.0f, 30.0f));
  EXPECT_TRUE(Near(actor->GetRotDeg(), Vector3(0.0f, 0.0f, 30.0f), 1e-3f));
  actor->SetRotDeg(Vector3(-20.0f, 45.0f, 170.0f));
  EXPECT_TRUE(Near(actor->GetRotDeg(), Vector3(-20.0f, 45.0f, 170.0f), 1e-2f));
  for (float x : {90.0f, -90.0f}) {
    actor->SetRotDeg(Vector3(x, 25.0f, 10.0f));
    const Vector3 read = actor->GetRotDeg();
    EXPECT_NEAR(read.x, x, 0.05f);
    EXPECT_EQ(read.y, 0.0f);
    // The whole yaw reads in z: the rotation itself is unchanged.
    const Quaternion back = Math::QuaternionFromEuler(read * 0.017453292f);
    const Quaternion original = Math::QuaternionFromEuler(Vector3(x, 25.0f, 10.0f) * 0.017453292f);
    EXPECT_NEAR(std::fabs(back.Dot(original)), 1.0f, 1e-4f);
  }
}

TEST_F(ActorTransformTest, SetRotZDiscardsTheRotationAboutX) {
  Actor* actor = MakeActor("A");
  actor->SetRotDeg(Vector3(40.0f, 0.0f, 0.0f));
  actor->SetRotZ(0.5f);
  EXPECT_TRUE(Near(actor->GetRotRad(), Vector3(0.0f, 0.0f, 0.5f)));
}

TEST_F(ActorTransformTest, RotateLocalAppliesAfterTheCurrentRotation) {
  Actor* actor = MakeActor("A");
  actor->SetScale(Vector3(2.0f, 2.0f, 2.0f));
  actor->SetRotZ(0.25f);
  actor->RotateLocal(Quaternion(Vector3(0.0f, 0.0f, 1.0f), 0.5f));
  EXPECT_TRUE(Near(actor->GetRotRad(), Vector3(0.0f, 0.0f, 0.75f)));
  EXPECT_TRUE(Near(actor->GetScale(), Vector3(2.0f, 2.0f, 2.0f)));
}

TEST_F(ActorTransformTest, AZeroScaleColumnReadsAsNoRotation) {
  Actor* actor = MakeActor("A");
  Matrix34 flat(Vector3(1.0f, 2.0f, 3.0f), Vector3(1.0f, 0.0f, 1.0f));
  actor->SetLocalMatrix(flat);
  const Quaternion q = actor->GetQuaternion();
  EXPECT_TRUE(q.IsValid());
  EXPECT_TRUE(q.IsIdentity());
  EXPECT_TRUE(Near(actor->GetRotRad(), Vector3(0.0f, 0.0f, 0.0f)));
  // Writing a scale from there gives a sound matrix again.
  actor->SetScale(Vector3(1.0f, 1.0f, 1.0f));
  EXPECT_TRUE(actor->GetLocalMatrix().IsValid());
  EXPECT_TRUE(Near(actor->GetScale(), Vector3(1.0f, 1.0f, 1.0f)));
}

TEST_F(ActorTransformTest, TeleportTellsEveryComponent) {
  Actor* actor = MakeActor("A");
  TestComponent* a = AddComponent(actor, 0, "a");
  TestComponent* b = AddComponent(actor, 1, "b");
  actor->TeleportTo(Matrix34(5.0f, 6.0f, 7.0f));
  EXPECT_TRUE(Near(actor->GetPos(), Vector3(5.0f, 6.0f, 7.0f)));
  EXPECT_EQ(a->m_iTeleports, 1);
  EXPECT_EQ(b->m_iTeleports, 1);
}

TEST_F(ActorTransformTest, LocalWritesMarkTheNode) {
  Actor* actor = MakeActor("A");
  Graphics::GraphNode::UpdateHierarchy(actor->GetNode());
  actor->GetNode()->DisableFlag(Graphics::E_GRAPHNODE_FLAG_LOCAL_DIRTY | Graphics::E_GRAPHNODE_FLAG_BOUND_DIRTY);
  actor->SetQuaternion(Quaternion(Vector3(1.0f, 0.0f, 0.0f), 0.3f));
  EXPECT_TRUE(actor->GetNode()->GetFlag(Graphics::E_GRAPHNODE_FLAG_LOCAL_DIRTY));
  EXPECT_TRUE(actor->GetNode()->GetFlag(Graphics::E_GRAPHNODE_FLAG_BOUND_DIRTY));
}

TEST_F(ActorTransformTest, ReflectedPlacementMembersReadAndWriteTheTransform) {
  Actor* actor = MakeActor("A");
  const Vector3 position(4.0f, 5.0f, 6.0f);
  actor->FindMember(StringId("Position"))->SetValue(actor, &position, true);
  EXPECT_TRUE(Near(actor->GetPos(), position));
  const Vector3 rotation(0.0f, 0.0f, 45.0f);
  actor->FindMember(StringId("Rotation"))->SetValue(actor, &rotation, true);
  Vector3 read;
  actor->FindMember(StringId("Rotation"))->GetValue(&read, actor);
  EXPECT_TRUE(Near(read, rotation, 1e-3f));
}

}  // namespace
}  // namespace Arvenne::GameServices::Test
