#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "engine/cvar/menu_debug.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/graphics/scene_graph.h"
#include "tests/engine/graphics/graph_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

constexpr int c_iSize = GraphNodeChunkPool::c_iChunkSize;

using ChunkPoolTest = GraphFixture;

TEST_F(ChunkPoolTest, CreateMakesAThousandChunksWithTheDummyRootInTheFirst) {
  EXPECT_EQ(Pool().GetChunkCount(), 1000);
  EXPECT_EQ(Pool().GetFreeChunkCount(), 999);
  EXPECT_EQ(Pool().GetDummyRootChunk(), 0);
  EXPECT_EQ(Pool().GetDummyRootSlot(), 0);
  const GraphNodeData* root = Pool().GetGraphNodeData(0);
  EXPECT_EQ(root->m_pOwner, nullptr);
  EXPECT_EQ(root->m_iParentIndex, -1);
  EXPECT_EQ(root->m_uiFlags, 0);
  EXPECT_EQ(Pool().GetChunk(0)->m_iFreeCount, c_iSize - 1);
  EXPECT_EQ(Pool().GetChunk(1)->m_uiIsFree, 1);
  EXPECT_EQ(Pool().GetGraphNodeData(c_iSize)->m_uiFlags, E_GRAPHNODE_FLAG_FREE);
  LogCapture log;
  EXPECT_EQ(Pool().Create(), 0x10000);
  EXPECT_EQ(Pool().GetChunkCount(), 1000);
}

TEST_F(ChunkPoolTest, CreateAddsItsDebugMenuDirectoryOnce) {
  Pool().Destroy();
  ASSERT_EQ(Core::MenuDebug::Create(), 0);
  ASSERT_EQ(Pool().Create(), 0);
  EXPECT_TRUE(Core::MenuDebug::DirectoryExists("GraphNodePool"));
  const int entries = Core::MenuDebug::GetChildCount();
  Pool().Destroy();
  ASSERT_EQ(Pool().Create(), 0);
  EXPECT_EQ(Core::MenuDebug::GetChildCount(), entries);
  EXPECT_EQ(GraphNodeChunkPool::s_fNodeDrawDistance, 100.0f);
  EXPECT_EQ(GraphNodeChunkPool::s_fNodeSize, 0.5f);
  EXPECT_FALSE(GraphNodeChunkPool::s_bPrintNodesCount);
  Core::MenuDebug::Destroy();
}

TEST_F(ChunkPoolTest, FreedSlotsAreReusedLowestFirst) {
  StrongPtr<GraphNode> a = MakeNode("a"), b = MakeNode("b"), c = MakeNode("c");
  EXPECT_EQ(a->GetGraphNodeDataIndex(), 1);
  EXPECT_EQ(b->GetGraphNodeDataIndex(), 2);
  EXPECT_EQ(c->GetGraphNodeDataIndex(), 3);
  b = nullptr;
  a = nullptr;
  EXPECT_TRUE(Pool().CheckFreelistOrder(0));
  EXPECT_EQ(Pool().GetChunk(0)->m_iFreeHead, 1);
  StrongPtr<GraphNode> d = MakeNode("d"), e = MakeNode("e"), f = MakeNode("f");
  EXPECT_EQ(d->GetGraphNodeDataIndex(), 1);
  EXPECT_EQ(e->GetGraphNodeDataIndex(), 2);
  EXPECT_EQ(f->GetGraphNodeDataIndex(), 4);
}

TEST_F(ChunkPoolTest, TheFreeListStaysAscendingWhateverOrderSlotsAreFreedIn) {
  // Every other slot of the first chunk is freed first, so that later frees
  // land between free slots as well as above and below them.
  enum Order { E_ASCENDING, E_DESCENDING, E_SHUFFLED };
  for (const Order order : {E_ASCENDING, E_DESCENDING, E_SHUFFLED}) {
    SCOPED_TRACE(order);
    std::vector<StrongPtr<GraphNode>> nodes;
    for (int i = 1; i < c_iSize; ++i) nodes.push_back(MakeNode());
    ASSERT_EQ(Pool().GetChunk(0)->m_iFreeCount, 0);
    for (size_t i = 0; i < nodes.size(); i += 2) nodes[i] = nullptr;
    ASSERT_TRUE(Pool().CheckFreelistOrder(0));
    std::vector<size_t> rest;
    for (size_t i = 1; i < nodes.size(); i += 2) rest.push_back(i);
    if (order == E_DESCENDING) std::reverse(rest.begin(), rest.end());
    if (order == E_SHUFFLED) std::shuffle(rest.begin(), rest.end(), std::mt19937(7));
    for (const size_t i : rest) {
      nodes[i] = nullptr;
      ASSERT_TRUE(Pool().CheckFreelistOrder(0));
    }
    EXPECT_EQ(Pool().GetChunk(0)->m_iFreeCount, c_iSize - 1);
    EXPECT_EQ(Pool().GetChunk(0)->m_iFreeHead, 1);
  }
}

TEST_F(ChunkPoolTest, AnEmptiedChunkLeavesItsParentChunkForTheFreeList) {
  StrongPtr<SceneGraph> scene(new SceneGraph());
  const int sceneChunk = ChunkOf(scene.Get());
  std::vector<StrongPtr<GraphNode>> fillers;
  for (int i = 1; i < c_iSize; ++i) {
    fillers.push_back(MakeNode());
    fillers.back()->LinkToNode(scene.Get());
    ASSERT_EQ(ChunkOf(fillers.back().Get()), sceneChunk);
  }
  const int freeBefore = Pool().GetFreeChunkCount();
  StrongPtr<GraphNode> extra = MakeNode("extra");
  extra->LinkToNode(scene.Get());
  const int childChunk = ChunkOf(extra.Get());
  ASSERT_NE(childChunk, sceneChunk);
  EXPECT_EQ(Pool().GetChunk(childChunk)->m_iParentChunk, sceneChunk);
  EXPECT_EQ(Pool().GetChunk(sceneChunk)->m_iFirstChildChunk, childChunk);

  extra->LinkToNode(nullptr);
  EXPECT_EQ(Pool().GetChunk(childChunk)->m_uiIsFree, 1);
  EXPECT_EQ(Pool().GetChunk(sceneChunk)->m_iFirstChildChunk, -1);
  EXPECT_EQ(Pool().GetFreeChunkCount(), freeBefore);
  EXPECT_TRUE(CheckPool());
}

TEST_F(ChunkPoolTest, ChunkOneThousandAndOneDoublesTheCapacityAndKeepsMatrixAddresses) {
  std::vector<StrongPtr<SceneGraph>> scenes;
  for (int i = 1; i < 1000; ++i) scenes.push_back(StrongPtr<SceneGraph>(new SceneGraph()));
  EXPECT_EQ(Pool().GetFreeChunkCount(), 0);
  EXPECT_EQ(Pool().GetChunkCount(), 1000);
  const Matrix34 moved(1.0f, 2.0f, 3.0f);
  scenes[5]->ForceWorldMatrix(moved);
  const Matrix34* world = scenes[5]->GetWorldMatrixPtr();
  const Matrix34* local = scenes[998]->GetLocalMatrixPtr();

  scenes.push_back(StrongPtr<SceneGraph>(new SceneGraph()));
  EXPECT_EQ(Pool().GetChunkCount(), 2000);
  EXPECT_EQ(ChunkOf(scenes.back().Get()), 1000);
  EXPECT_EQ(scenes[5]->GetWorldMatrixPtr(), world);
  EXPECT_EQ(scenes[998]->GetLocalMatrixPtr(), local);
  EXPECT_EQ(*world, moved);
  EXPECT_TRUE(CheckPool());
}

TEST_F(ChunkPoolTest, LinkingBelowANodeOfAnotherChunkMovesTheSubtreeThere) {
  StrongPtr<SceneGraph> scene(new SceneGraph());
  StrongPtr<GraphNode> a = MakeNode("a"), b = MakeNode("b"), c = MakeNode("c");
  b->LinkToNode(a.Get());
  c->LinkToNode(b.Get());
  b->SetLocalMatrix(Matrix34(0.0f, 5.0f, 0.0f));
  const Matrix34 local = b->GetLocalMatrix();
  const int oldChunk = ChunkOf(a.Get());
  EXPECT_NE(oldChunk, ChunkOf(scene.Get()));

  a->LinkToNode(scene.Get());
  const int sceneChunk = ChunkOf(scene.Get());
  for (const GraphNode* node : {a.Get(), b.Get(), c.Get()}) {
    const int chunk = ChunkOf(node);
    const int parentChunk = ChunkOf(node->GetParentNode());
    EXPECT_TRUE(chunk == parentChunk || Pool().GetChunk(chunk)->m_iParentChunk == parentChunk);
  }
  EXPECT_EQ(ChunkOf(a.Get()), sceneChunk);
  EXPECT_EQ(b->GetLocalMatrix(), local);
  EXPECT_TRUE(b->GetFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY));
  EXPECT_TRUE(CheckPool());

  // Into a subtree of another scene whose chunk is full: a child chunk.
  StrongPtr<SceneGraph> other(new SceneGraph());
  std::vector<StrongPtr<GraphNode>> fillers;
  for (int i = 1; i < c_iSize; ++i) {
    fillers.push_back(MakeNode());
    fillers.back()->LinkToNode(other.Get());
  }
  a->LinkToNode(fillers.front().Get());
  EXPECT_EQ(Pool().GetChunk(ChunkOf(a.Get()))->m_iParentChunk, ChunkOf(other.Get()));
  EXPECT_TRUE(CheckPool());
}

TEST_F(ChunkPoolTest, SortingPutsParentsFirstAndDynamicNodesBeforeOtherStatics) {
  StrongPtr<SceneGraph> scene(new SceneGraph());
  StrongPtr<GraphNode> staticLeaf = MakeNode("staticLeaf");
  StrongPtr<GraphNode> staticParent = MakeNode("staticParent");
  StrongPtr<GraphNode> dynamicChild = MakeNode("dynamicChild", true);
  StrongPtr<GraphNode> dynamic = MakeNode("dynamic");
  // Linked deepest first, so the slots start in the wrong order.
  dynamicChild->LinkToNode(scene.Get());
  staticLeaf->LinkToNode(scene.Get());
  staticParent->LinkToNode(scene.Get());
  dynamic->LinkToNode(scene.Get());
  staticLeaf->SetStatic(true, true);
  staticParent->SetStatic(true, true);
  dynamicChild->LinkToNode(staticParent.Get());
  ASSERT_FALSE(dynamicChild->IsStatic());
  scene->UpdateHierarchy();

  const GraphNodeChunk* chunk = Pool().GetChunk(ChunkOf(scene.Get()));
  EXPECT_EQ(chunk->m_uiNeedsSort, 0);
  EXPECT_EQ(PositionOf(scene.Get()), 0);
  EXPECT_LT(PositionOf(staticParent.Get()), PositionOf(dynamicChild.Get()));
  EXPECT_LT(PositionOf(dynamicChild.Get()), chunk->m_iFirstStaticSlot);
  EXPECT_LT(PositionOf(dynamic.Get()), chunk->m_iFirstStaticSlot);
  EXPECT_EQ(PositionOf(staticLeaf.Get()), chunk->m_iFirstStaticSlot);
  EXPECT_EQ(chunk->m_iFirstStaticSlot, 4);
  EXPECT_TRUE(CheckPool());
}

TEST_F(ChunkPoolTest, FlagReportsMarkTheChunk) {
  StrongPtr<SceneGraph> scene(new SceneGraph());
  StrongPtr<GraphNode> node = MakeNode();
  node->LinkToNode(scene.Get());
  scene->UpdateHierarchy();
  scene->UpdateHierarchy();
  const GraphNodeChunk* chunk = Pool().GetChunk(ChunkOf(node.Get()));
  ASSERT_EQ(chunk->m_uiDirty, 0);
  ASSERT_EQ(chunk->m_uiNeedsSort, 0);

  node->EnableFlag(E_GRAPHNODE_FLAG_BOUND_DIRTY);
  EXPECT_EQ(chunk->m_uiDirty, 0);
  node->EnableFlag(E_GRAPHNODE_FLAG_MOVED);
  EXPECT_EQ(chunk->m_uiDirty, 1);
  EXPECT_EQ(chunk->m_iHighestMovedSlot, PositionOf(node.Get()));
  EXPECT_EQ(chunk->m_uiNeedsSort, 0);
  node->SetStatic(true, false);
  EXPECT_EQ(chunk->m_uiNeedsSort, 1);
}

TEST_F(ChunkPoolTest, AMovedNodeKeepsTheMovedFlagForOneFrame) {
  StrongPtr<SceneGraph> scene(new SceneGraph());
  StrongPtr<GraphNode> parent = MakeNode("parent"), child = MakeNode("child"), forced = MakeNode("forced");
  parent->LinkToNode(scene.Get());
  child->LinkToNode(parent.Get());
  forced->LinkToNode(scene.Get());
  scene->UpdateHierarchy();
  scene->UpdateHierarchy();
  ASSERT_FALSE(child->GetFlag(E_GRAPHNODE_FLAG_MOVED));

  parent->SetLocalMatrix(Matrix34(1.0f, 0.0f, 0.0f));
  forced->SetWorldMatrix(Matrix34(0.0f, 2.0f, 0.0f));
  scene->UpdateHierarchy();  // frame N
  for (const GraphNode* node : {parent.Get(), child.Get(), forced.Get()})
    EXPECT_TRUE(node->GetFlag(E_GRAPHNODE_FLAG_MOVED)) << node->GetStringId().c_str();
  EXPECT_EQ(child->GetWorldPosition().x, 1.0f);
  scene->UpdateHierarchy();  // frame N + 1
  for (const GraphNode* node : {parent.Get(), child.Get(), forced.Get()})
    EXPECT_FALSE(node->GetFlag(E_GRAPHNODE_FLAG_MOVED)) << node->GetStringId().c_str();
}

TEST_F(ChunkPoolTest, CleanChunksAreSkippedUnlessShifted) {
  StrongPtr<SceneGraph> scene(new SceneGraph());
  StrongPtr<GraphNode> node = MakeNode();
  node->LinkToNode(scene.Get());
  scene->UpdateHierarchy();
  scene->UpdateHierarchy();
  // A change the pool was not told of: the chunk stays clean.
  Pool().GetLocalMatrix(node->GetGraphNodeDataIndex()) = Matrix34(3.0f, 0.0f, 0.0f);
  node->GetGraphNodeData()->m_uiFlags |= E_GRAPHNODE_FLAG_LOCAL_DIRTY;
  Pool().SetUpdateStatic(true);
  scene->UpdateHierarchy();
  EXPECT_EQ(node->GetWorldPosition().x, 0.0f);
  Pool().SetUpdateStatic(false);
  Pool().SetShifted(true);
  scene->UpdateHierarchy();
  EXPECT_EQ(node->GetWorldPosition().x, 3.0f);
}

TEST_F(ChunkPoolTest, StaticTailsAreSkippedUnlessUpdateStaticOrShifted) {
  StrongPtr<SceneGraph> scene(new SceneGraph());
  scene->SetStatic(true, false);
  StrongPtr<GraphNode> node = MakeNode();
  node->LinkToNode(scene.Get());
  ASSERT_TRUE(node->IsStatic());
  scene->UpdateHierarchy();
  EXPECT_EQ(Pool().GetChunk(ChunkOf(scene.Get()))->m_iFirstStaticSlot, 0);

  for (int mode = 0; mode < 3; ++mode) {
    const float x = 1.0f + static_cast<float>(mode);
    node->SetLocalMatrix(Matrix34(x, 0.0f, 0.0f));
    Pool().SetUpdateStatic(mode == 1);
    Pool().SetShifted(mode == 2);
    scene->UpdateHierarchy();
    EXPECT_EQ(node->GetWorldPosition().x, mode == 0 ? 0.0f : x) << "mode " << mode;
  }
}

TEST_F(ChunkPoolTest, AMovedStaticNodeLosesTheMovedFlagInTheNextUpdate) {
  // One static node right behind the scene root, one at the very first
  // position of a child chunk.
  StrongPtr<SceneGraph> scene(new SceneGraph());
  scene->SetStatic(true, false);
  std::vector<StrongPtr<GraphNode>> nodes;
  for (int i = 1; i <= c_iSize; ++i) {
    nodes.push_back(MakeNode());
    nodes.back()->LinkToNode(scene.Get());
  }
  scene->UpdateHierarchy();
  GraphNode* inRootChunk = nullptr;
  GraphNode* firstOfChildChunk = nullptr;
  for (const StrongPtr<GraphNode>& node : nodes) {
    if (ChunkOf(node.Get()) == ChunkOf(scene.Get()) && PositionOf(node.Get()) == 1) inRootChunk = node.Get();
    if (ChunkOf(node.Get()) != ChunkOf(scene.Get())) firstOfChildChunk = node.Get();
  }
  ASSERT_NE(inRootChunk, nullptr);
  ASSERT_NE(firstOfChildChunk, nullptr);
  ASSERT_EQ(PositionOf(firstOfChildChunk), 0);
  for (GraphNode* node : {inRootChunk, firstOfChildChunk}) {
    node->SetWorldMatrix(Matrix34(0.0f, 0.0f, 4.0f));
    node->Update();
    ASSERT_TRUE(node->GetFlag(E_GRAPHNODE_FLAG_MOVED));
  }
  scene->UpdateHierarchy();
  EXPECT_FALSE(inRootChunk->GetFlag(E_GRAPHNODE_FLAG_MOVED));
  EXPECT_FALSE(firstOfChildChunk->GetFlag(E_GRAPHNODE_FLAG_MOVED));
  EXPECT_EQ(inRootChunk->GetWorldPosition().z, 4.0f);
}

TEST_F(ChunkPoolTest, ClearDirtyPhysicsFlagSkipsDummyChunks) {
  StrongPtr<SceneGraph> scene(new SceneGraph());
  StrongPtr<GraphNode> linked = MakeNode(), loose = MakeNode();
  linked->LinkToNode(scene.Get());
  linked->SetLocalMatrix(Matrix34(1.0f, 0.0f, 0.0f));
  scene->UpdateHierarchy();
  loose->EnableFlag(E_GRAPHNODE_FLAG_DIRTY_PHYSICS);
  ASSERT_TRUE(linked->GetFlag(E_GRAPHNODE_FLAG_DIRTY_PHYSICS));
  Pool().ClearDirtyPhysicsFlag();
  EXPECT_FALSE(linked->GetFlag(E_GRAPHNODE_FLAG_DIRTY_PHYSICS));
  EXPECT_TRUE(loose->GetFlag(E_GRAPHNODE_FLAG_DIRTY_PHYSICS));
  EXPECT_TRUE(loose->GetAndResetDirtyPhysicsFlag());
  EXPECT_FALSE(loose->GetAndResetDirtyPhysicsFlag());
}

TEST_F(ChunkPoolTest, AtTheCeilingThePoolDoesNotGrowAndLinksLeaveTheNode) {
  Pool().SetMaxChunkCount(1000);
  StrongPtr<SceneGraph> scene(new SceneGraph());
  StrongPtr<GraphNode> parent = MakeNode("parent"), child = MakeNode("child");
  child->LinkToNode(parent.Get());
  parent->LinkToNode(scene.Get());
  std::vector<StrongPtr<SceneGraph>> scenes;
  while (Pool().GetFreeChunkCount() > 0) scenes.push_back(StrongPtr<SceneGraph>(new SceneGraph()));
  const int slot = parent->GetGraphNodeDataIndex();

  LogCapture log;
  parent->Unlink();
  EXPECT_EQ(parent->GetParentNode(), scene.Get());
  EXPECT_EQ(parent->GetGraphNodeDataIndex(), slot);
  StrongPtr<GraphNode> loose = MakeNode("loose");
  loose->LinkToNode(scenes.front().Get());
  EXPECT_EQ(loose->GetParentNode(), nullptr);
  EXPECT_EQ(Pool().GetChunkCount(), 1000);
  EXPECT_GE(log.Errors().size(), 2u);
  EXPECT_TRUE(CheckPool());
}

TEST_F(ChunkPoolTest, ANodeWithoutASlotIsFatal) {
  Pool().SetMaxChunkCount(1000);
  EXPECT_DEATH(
      {
        std::vector<StrongPtr<SceneGraph>> scenes;
        for (int i = 0; i < 1000; ++i) scenes.push_back(StrongPtr<SceneGraph>(new SceneGraph()));
      },
      "");
}

// Seeded random creates, links, unlinks, deletes, static switches and moves;
// after each frame update the pool's invariants hold and every dynamic node
// of the scene has world = parent world x local.
TEST_F(ChunkPoolTest, ChurnKeepsThePoolSound) {
  std::mt19937 random(20240917u);
  const auto pick = [&random](int count) { return std::uniform_int_distribution<int>(0, count - 1)(random); };
  StrongPtr<SceneGraph> scene(new SceneGraph());
  std::vector<StrongPtr<GraphNode>> nodes;
  LogCapture log;  // refused links below a descendant log errors
  constexpr int c_iMaxNodes = 5000;
  while (nodes.size() < static_cast<size_t>(c_iMaxNodes)) nodes.push_back(MakeNode("", pick(10) == 0));
  for (int step = 0; step < 20000; ++step) {
    const int operation = pick(8);
    switch (operation) {
      case 0:
        if (nodes.size() < static_cast<size_t>(c_iMaxNodes)) nodes.push_back(MakeNode("", pick(10) == 0));
        break;
      case 1:
      case 2: {
        GraphNode* node = nodes[pick(static_cast<int>(nodes.size()))].Get();
        GraphNode* parent = pick(4) == 0 ? scene.Get() : nodes[pick(static_cast<int>(nodes.size()))].Get();
        node->LinkToNode(parent);
        break;
      }
      case 3:
        nodes[pick(static_cast<int>(nodes.size()))]->Unlink();
        break;
      case 4: {
        const int index = pick(static_cast<int>(nodes.size()));
        nodes[index] = nodes.back();
        nodes.pop_back();
        break;
      }
      case 5:
        nodes[pick(static_cast<int>(nodes.size()))]->SetStatic(pick(3) == 0, pick(2) == 0);
        break;
      default: {
        GraphNode* node = nodes[pick(static_cast<int>(nodes.size()))].Get();
        const Matrix34 m = Transform(Vector3(0.0f, 0.0f, 1.0f), 0.001f * static_cast<float>(pick(1000)),
                                     Vector3(1.0f), Vector3(static_cast<float>(pick(100)), 1.0f, 2.0f));
        switch (pick(4)) {
          case 0: node->SetLocalMatrix(m); break;
          case 1: node->SetWorldMatrix(m); break;
          case 2: node->SetWorldPosition(m.GetTranslation()); break;
          default: node->SetLocalPosition(m.GetTranslation()); break;
        }
        break;
      }
    }
    if (step % 100 == 99) {
      scene->UpdateHierarchy();
      ASSERT_TRUE(CheckPool()) << "step " << step;
      for (const StrongPtr<GraphNode>& node : nodes) {
        if (node->IsStatic() || node->GetRootNode() != scene.Get()) continue;
        const Matrix34 expected = node->GetParentNode()->GetWorldMatrix() * node->GetLocalMatrix();
        ASSERT_TRUE(Near(node->GetWorldMatrix(), expected, 1e-4f)) << "step " << step;
      }
    }
  }
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
