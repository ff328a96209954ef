#include "engine/physics/owner_node.h"

#include <gtest/gtest.h>

#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "tests/engine/physics/physics_test_world.h"

using namespace PhysicsTest;
using Graphics::GraphNode;

namespace {

class OwnerNodeTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(Graphics::GraphNodeChunkPool::s_oInstance.Create(), 0); }
  void TearDown() override {
    m_xRoot = nullptr;
    m_xChild = nullptr;
    Graphics::GraphNodeChunkPool::s_oInstance.Destroy();
  }

  // A root and a child one level below it, placed at (5, 0, 0).
  void MakeNodes() {
    m_xRoot = new GraphNode(false);
    m_xRoot->SetName(StringId("root"));
    m_xChild = new GraphNode(false);
    m_xChild->SetName(StringId("wheel"));
    m_xChild->LinkToNode(m_xRoot.Get());
    m_xChild->SetWorldMatrix(Matrix34(5.0f, 0.0f, 0.0f));
  }

  Actor* MakeOwned(World& world, GraphNode* owner, const Matrix34& pose, float mass) {
    ActorDesc desc;
    desc.m_pScene = &world.GetScene();
    desc.m_pOwner = owner;
    desc.m_xGlobalPose = Math::Matrix44(pose);
    BodyDesc body;
    body.m_fMass = mass;
    if (mass > 0.0f) desc.m_pBodyDesc = &body;
    ShapeDesc* shape = World::BoxShape({1.0f, 1.0f, 1.0f});
    desc.m_aShapeDescs.push_back(shape);
    Actor* actor = PhysicsFactory::CreateActor(desc);
    delete shape;
    return actor;
  }

  Core::StrongPtr<GraphNode> m_xRoot;
  Core::StrongPtr<GraphNode> m_xChild;
};

}  // namespace

TEST_F(OwnerNodeTest, TheActorHoldsItsNodeAndIsNamedAfterIt) {
  World world;
  MakeNodes();
  Actor* actor = MakeOwned(world, m_xChild.Get(), Matrix34(0.0f, 0.0f, 0.0f), 1.0f);
  ASSERT_NE(actor, nullptr);
  EXPECT_EQ(actor->GetOwner(), m_xChild.Get());
  EXPECT_STREQ(actor->GetName(), "wheel");
  EXPECT_EQ(actor->GetOwnerDepth(), 1u);
  const int references = m_xChild->GetNbStrongRefs();
  PhysicsFactory::DestroyActor(actor);
  EXPECT_EQ(m_xChild->GetNbStrongRefs(), references - 1);
}

TEST_F(OwnerNodeTest, PosesTravelBetweenActorAndNode) {
  World world({}, {0.0f, 0.0f, 0.0f});
  MakeNodes();
  Actor* actor = MakeOwned(world, m_xChild.Get(), Matrix34(0.0f, 0.0f, 0.0f), 1.0f);
  actor->UpdateWorldMatrixFromOwner();
  EXPECT_TRUE(actor->GetWorldPositionDirectly().Equals({5.0f, 0.0f, 0.0f}, 1e-6f));
  actor->SetWorldPositionDirectly({1.0f, 2.0f, 3.0f}, false);
  actor->UpdateOwnerWorldMatrixFromActor();
  EXPECT_TRUE(m_xChild->GetWorldMatrix().GetTranslation().Equals({1.0f, 2.0f, 3.0f}, 1e-6f));
  // A move that is not direct carries the node along at once.
  actor->MoveWorldMatrix(Matrix34(4.0f, 0.0f, 0.0f), false);
  EXPECT_TRUE(m_xChild->GetWorldMatrix().GetTranslation().Equals({4.0f, 0.0f, 0.0f}, 1e-6f));
  PhysicsFactory::DestroyActor(actor);

  Actor* orphan = MakeOwned(world, nullptr, Matrix34(7.0f, 0.0f, 0.0f), 1.0f);
  orphan->UpdateWorldMatrixFromOwner();
  EXPECT_EQ(orphan->GetWorldPositionDirectly(), Vector3(0.0f, 0.0f, 0.0f));
  PhysicsFactory::DestroyActor(orphan);
}

TEST_F(OwnerNodeTest, SortingByDepthAndDisablingMarksTheNodes) {
  World world;
  MakeNodes();
  Actor* loose = MakeOwned(world, nullptr, Matrix34(0.0f, 0.0f, 0.0f), 0.0f);
  Actor* deep = MakeOwned(world, m_xChild.Get(), Matrix34(3.0f, 0.0f, 0.0f), 0.0f);
  Actor* shallow = MakeOwned(world, m_xRoot.Get(), Matrix34(6.0f, 0.0f, 0.0f), 0.0f);
  world->SortActorByOwnerDepth();
  ASSERT_EQ(world->ActorCount(), 3);
  EXPECT_EQ(world->GetActors()[0], shallow);
  EXPECT_EQ(world->GetActors()[1], deep);
  EXPECT_EQ(world->GetActors()[2], loose);

  m_xChild->DisableFlag(Graphics::E_GRAPHNODE_FLAG_LOCAL_DIRTY);
  world->Disable();
  EXPECT_FALSE(world->IsEnabled());
  // Marked as changed and brought up to date again at once.
  EXPECT_TRUE(m_xChild->GetWorldMatrix().GetTranslation().Equals({5.0f, 0.0f, 0.0f}, 1e-6f));
  for (Actor* actor : {loose, deep, shallow}) PhysicsFactory::DestroyActor(actor);
}
