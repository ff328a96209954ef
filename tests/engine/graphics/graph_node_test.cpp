#include <gtest/gtest.h>

#include <vector>

#include "engine/graphics/graph_node.h"
#include "engine/graphics/scene_graph.h"
#include "engine/reflection/clonage.h"
#include "tests/engine/graphics/graph_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

using GraphNodeTest = GraphFixture;

const Vector3 c_vAxis = Vector3(1.0f, 2.0f, 2.0f) / 3.0f;

// A component that counts itself and can be told to refuse cloning.
class TestComponent : public NodeComponent {
 public:
  TestComponent(Core::FourCC type, int tag, bool clonable = true)
      : m_xType(type), m_iTag(tag), m_bClonable(clonable) {}
  Core::FourCC GetType() const override { return m_xType; }
  StrongPtr<NodeComponent> Clone() const override {
    if (!m_bClonable) return {};
    return StrongPtr<NodeComponent>(new TestComponent(m_xType, m_iTag + 100));
  }
  int GetTag() const { return m_iTag; }

 private:
  Core::FourCC m_xType;
  int m_iTag;
  bool m_bClonable;
};

int TagOf(const StrongPtr<NodeComponent>& component) {
  return static_cast<const TestComponent*>(component.Get())->GetTag();
}

TEST_F(GraphNodeTest, ANewNodeStartsWorldForcedWithIdentityTransforms) {
  StrongPtr<GraphNode> node = MakeNode();
  StrongPtr<GraphNode> own = MakeNode("", true);
  EXPECT_EQ(node->GetFlags(), 0x0048);
  EXPECT_EQ(own->GetFlags(), 0x0248);
  EXPECT_TRUE(node->GetLocalMatrix().IsIdentity());
  EXPECT_TRUE(node->GetWorldMatrix().IsIdentity());
  EXPECT_EQ(node->GetDepth(), 0);
  EXPECT_EQ(node->GetBudgetFlag(), 0);
  EXPECT_EQ(node->GetParentNode(), nullptr);
  EXPECT_EQ(node->GetGraphNodeData()->m_pOwner, node.Get());
}

TEST_F(GraphNodeTest, SetLocalMatrixMarksTheNodeAndKeepsTheOldWorldUntilAnUpdate) {
  StrongPtr<GraphNode> node = MakeNode();
  node->Update();
  node->Update();
  ASSERT_EQ(node->GetFlags() & 0x00FF, 0x000A);
  node->SetLocalMatrix(Matrix34(0.0f, 7.0f, 0.0f));
  EXPECT_EQ(node->GetFlags() & 0x0009, 0x0009);
  EXPECT_TRUE(node->GetWorldMatrix().IsIdentity());
  node->Update();
  EXPECT_EQ(node->GetWorldPosition().y, 7.0f);
  EXPECT_TRUE(node->GetFlag(E_GRAPHNODE_FLAG_MOVED));
  EXPECT_FALSE(node->GetFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY));
  node->Update();
  EXPECT_FALSE(node->GetFlag(E_GRAPHNODE_FLAG_MOVED));
}

TEST_F(GraphNodeTest, DirectChildrenReceiveTheParentsInheritableFlags) {
  StrongPtr<GraphNode> parent = MakeNode("", true), child = MakeNode(), grandchild = MakeNode();
  child->LinkToNode(parent.Get());
  grandchild->LinkToNode(child.Get());
  parent->SetStatic(true, false);
  parent->SetFlags(0xFFFF & ~E_GRAPHNODE_FLAG_FREE);
  child->SetFlags(0);
  grandchild->SetFlags(0);
  const uint16_t before = parent->GetFlags();
  parent->PropagateHierarchicalFlag();
  EXPECT_EQ(child->GetFlags(), (before & 0xF9EF) | 1);
  EXPECT_EQ(grandchild->GetFlags(), 0);
  EXPECT_EQ(parent->GetFlags(), before & ~1);
}

TEST_F(GraphNodeTest, WorldIsTheProductOfTheLocalsDownAChain) {
  StrongPtr<GraphNode> a = MakeNode("a"), b = MakeNode("b"), c = MakeNode("c");
  b->LinkToNode(a.Get());
  c->LinkToNode(b.Get());
  const Matrix34 la = Transform(c_vAxis, 0.7f, Vector3(1.0f), Vector3(3.0f, -2.0f, 1.0f));
  const Matrix34 lb = Transform(Vector3(0.0f, 0.0f, 1.0f), -1.1f, Vector3(2.0f, 0.5f, 3.0f), Vector3(0.0f));
  const Matrix34 lc(4.0f, 5.0f, -6.0f);
  a->SetLocalMatrix(la);
  b->SetLocalMatrix(lb);
  c->SetLocalMatrix(lc);
  GraphNode::UpdateHierarchy(a.Get());
  EXPECT_TRUE(Near(c->GetWorldMatrix(), la * lb * lc));
  EXPECT_TRUE(Near(b->GetWorldMatrix(), la * lb));

  // The same through the scene's frame update.
  StrongPtr<SceneGraph> scene(new SceneGraph());
  a->LinkToNode(scene.Get());
  scene->UpdateHierarchy();
  EXPECT_TRUE(Near(c->GetWorldMatrix(), la * lb * lc));
}

TEST_F(GraphNodeTest, SetWorldMatrixUnderARotatedScaledParentHoldsAtOnce) {
  StrongPtr<GraphNode> parent = MakeNode("parent"), child = MakeNode("child");
  child->LinkToNode(parent.Get());
  parent->SetLocalMatrix(Transform(c_vAxis, 0.9f, Vector3(2.0f, 0.5f, 1.5f), Vector3(1.0f, 2.0f, 3.0f)));
  const Matrix34 m = Transform(Vector3(0.0f, 1.0f, 0.0f), 0.3f, Vector3(1.0f), Vector3(-4.0f, 0.0f, 9.0f));
  child->SetWorldMatrix(m);  // the parent's pending change is applied first
  EXPECT_EQ(child->GetWorldMatrix(), m);
  EXPECT_TRUE(Near(parent->GetWorldMatrix() * child->GetLocalMatrix(), m));
  GraphNode::UpdateHierarchy(parent.Get());
  EXPECT_TRUE(Near(child->GetWorldMatrix(), m));
}

TEST_F(GraphNodeTest, AShearedParentIsInvertedExactly) {
  StrongPtr<GraphNode> parent = MakeNode(), child = MakeNode();
  child->LinkToNode(parent.Get());
  const Matrix34 shear(1.0f, 0.8f, 0.0f, 2.0f, 0.0f, 1.0f, 0.3f, -1.0f, 0.0f, 0.0f, 0.02f, 5.0f);
  parent->SetWorldMatrix(shear);
  const Matrix34 m(10.0f, 20.0f, 30.0f);
  child->SetWorldMatrix(m);
  EXPECT_TRUE(Near(shear * child->GetLocalMatrix(), m));
  child->SetWorldPosition(Vector3(1.0f, 1.0f, 1.0f));
  GraphNode::UpdateHierarchy(parent.Get());
  EXPECT_TRUE(Near(child->GetWorldMatrix(), Matrix34(1.0f, 1.0f, 1.0f)));
}

TEST_F(GraphNodeTest, WorldSettersUnderASingularParentKeepTheLocalAndLogAnError) {
  StrongPtr<GraphNode> parent = MakeNode(), child = MakeNode("child");
  child->LinkToNode(parent.Get());
  child->SetLocalMatrix(Matrix34(1.0f, 2.0f, 3.0f));
  parent->SetLocalMatrix(Matrix34(Vector3(0.0f), Vector3(1.0f, 0.0f, 1.0f)));
  GraphNode::UpdateHierarchy(parent.Get());
  const Matrix34 local = child->GetLocalMatrix();
  const Matrix34 world = child->GetWorldMatrix();
  LogCapture log;
  child->SetWorldMatrix(Matrix34(5.0f, 5.0f, 5.0f));
  child->SetWorldPosition(Vector3(5.0f, 5.0f, 5.0f));
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_EQ(child->GetLocalMatrix(), local);
  EXPECT_EQ(child->GetWorldMatrix(), world);
  EXPECT_TRUE(child->GetLocalMatrix().IsValid());
}

TEST_F(GraphNodeTest, SetWorldPositionOnARootSetsTheLocalTranslation) {
  StrongPtr<GraphNode> node = MakeNode();
  node->SetLocalMatrix(Transform(c_vAxis, 0.5f, Vector3(1.0f), Vector3(0.0f)));
  node->SetWorldPosition(Vector3(1.0f, -2.0f, 3.0f));
  EXPECT_EQ(node->GetLocalMatrix().GetTranslation().y, -2.0f);
  EXPECT_TRUE(node->GetFlag(E_GRAPHNODE_FLAG_LOCAL_DIRTY | E_GRAPHNODE_FLAG_BOUND_DIRTY));
}

TEST_F(GraphNodeTest, ReparentingKeepsTheLocalUnlessTheWorldIsSetAgain) {
  StrongPtr<GraphNode> first = MakeNode("first"), second = MakeNode("second"), node = MakeNode("node");
  first->SetLocalMatrix(Matrix34(10.0f, 0.0f, 0.0f));
  second->SetLocalMatrix(Transform(c_vAxis, 1.2f, Vector3(2.0f), Vector3(0.0f, 3.0f, 0.0f)));
  first->Update();
  second->Update();
  node->LinkToNode(first.Get());
  node->SetLocalMatrix(Matrix34(1.0f, 1.0f, 1.0f));
  GraphNode::UpdateHierarchy(first.Get());
  const Matrix34 local = node->GetLocalMatrix();

  node->LinkToNode(second.Get());
  GraphNode::UpdateHierarchy(second.Get());
  EXPECT_EQ(node->GetLocalMatrix(), local);
  EXPECT_TRUE(Near(node->GetWorldMatrix(), second->GetWorldMatrix() * local));

  const Matrix34 world = node->GetWorldMatrix();
  node->LinkToNode(first.Get());
  node->SetWorldMatrix(world);
  GraphNode::UpdateHierarchy(first.Get());
  EXPECT_TRUE(Near(node->GetWorldMatrix(), world));

  node->Unlink();
  EXPECT_TRUE(Near(node->GetWorldMatrix(), world));
  EXPECT_EQ(node->GetDepth(), 0);
}

TEST_F(GraphNodeTest, LinkingToTheCurrentParentChangesNothing) {
  StrongPtr<SceneGraph> scene(new SceneGraph());
  StrongPtr<GraphNode> node = MakeNode();
  node->LinkToNode(scene.Get());
  scene->UpdateHierarchy();
  scene->UpdateHierarchy();
  const uint16_t flags = node->GetFlags();
  const int slot = node->GetGraphNodeDataIndex();
  node->LinkToNode(scene.Get());
  EXPECT_EQ(node->GetFlags(), flags);
  EXPECT_EQ(node->GetGraphNodeDataIndex(), slot);
}

TEST_F(GraphNodeTest, LinkingBelowItselfOrADescendantIsRefused) {
  StrongPtr<GraphNode> a = MakeNode("a"), b = MakeNode("b"), c = MakeNode("c");
  b->LinkToNode(a.Get());
  c->LinkToNode(b.Get());
  const uint16_t flags = a->GetFlags();
  LogCapture log;
  a->LinkToNode(a.Get());
  a->LinkToNode(c.Get());
  b->LinkToNode(c.Get());
  EXPECT_EQ(log.Errors().size(), 3u);
  EXPECT_EQ(a->GetParentNode(), nullptr);
  EXPECT_EQ(b->GetParentNode(), a.Get());
  EXPECT_EQ(c->GetParentNode(), b.Get());
  EXPECT_EQ(a->GetFlags(), flags);
  EXPECT_EQ(a->GetHierarchyCount(), 3);
}

TEST_F(GraphNodeTest, AStaticParentMakesALinkedSubtreeStaticButNodesKeepingTheirState) {
  StrongPtr<GraphNode> parent = MakeNode("parent");
  parent->SetStatic(true, false);
  StrongPtr<GraphNode> top = MakeNode("top"), plain = MakeNode("plain"), own = MakeNode("own", true),
                       belowOwn = MakeNode("belowOwn");
  plain->LinkToNode(top.Get());
  own->LinkToNode(top.Get());
  belowOwn->LinkToNode(own.Get());
  top->LinkToNode(parent.Get());
  EXPECT_TRUE(top->IsStatic());
  EXPECT_TRUE(plain->IsStatic());
  EXPECT_FALSE(own->IsStatic());
  EXPECT_FALSE(belowOwn->IsStatic());
  EXPECT_EQ(top->GetBudgetFlag(), 0);
  top->Unlink();
  EXPECT_TRUE(top->IsStatic());
}

TEST_F(GraphNodeTest, ReleasingAParentOfThreeChildrenFreesThoseNobodyHolds) {
  StrongPtr<GraphNode> parent = MakeNode("parent");
  parent->SetLocalMatrix(Matrix34(0.0f, 0.0f, 8.0f));
  StrongPtr<GraphNode> held = MakeNode("held");
  for (const char* name : {"a", "b"}) MakeNode(name)->LinkToNode(parent.Get());
  held->LinkToNode(parent.Get());
  held->SetLocalMatrix(Matrix34(1.0f, 0.0f, 0.0f));
  GraphNode::UpdateHierarchy(parent.Get());
  ASSERT_EQ(parent->GetChildrenCount(), 3);
  ASSERT_EQ(parent->GetHierarchyCount(), 4);

  parent = nullptr;
  EXPECT_EQ(held->GetParentNode(), nullptr);
  EXPECT_EQ(held->GetNextSiblingNode(), nullptr);
  EXPECT_EQ(held->GetWorldMatrix(), Matrix34(1.0f, 0.0f, 8.0f));
  EXPECT_EQ(held->GetDepth(), 0);
  // Only the held child's slot is still in use in the loose chunk.
  int used = 0;
  for (int slot = 1; slot < GraphNodeChunkPool::c_iChunkSize; ++slot)
    if ((Pool().GetGraphNodeData(slot)->m_uiFlags & E_GRAPHNODE_FLAG_FREE) == 0) ++used;
  EXPECT_EQ(used, 1);
  EXPECT_TRUE(CheckPool());
}

TEST_F(GraphNodeTest, UnlinkKeepsAChildOwnedByItsParentAliveUntilDetached) {
  StrongPtr<GraphNode> parent = MakeNode("parent");
  GraphNode* child = new GraphNode(false);
  child->LinkToNode(parent.Get());
  GraphNode* grandchild = new GraphNode(false);
  grandchild->LinkToNode(child);
  child->Unlink();  // the parent held the only reference
  EXPECT_EQ(parent->GetChildNode(), nullptr);
  EXPECT_TRUE(CheckPool());
}

TEST_F(GraphNodeTest, DestroyChildrenHierarchyEmptiesTheSubtree) {
  StrongPtr<GraphNode> root = MakeNode("root"), a = MakeNode("a"), b = MakeNode("b"), c = MakeNode("c");
  a->LinkToNode(root.Get());
  b->LinkToNode(a.Get());
  c->LinkToNode(root.Get());
  root->DestroyChildrenHierarchy();
  EXPECT_EQ(root->GetChildNode(), nullptr);
  EXPECT_EQ(a->GetChildNode(), nullptr);
  EXPECT_EQ(b->GetParentNode(), nullptr);
  EXPECT_EQ(root->GetHierarchyCount(), 1);
}

TEST_F(GraphNodeTest, HierarchyQueries) {
  StrongPtr<GraphNode> root = MakeNode("root"), a = MakeNode("a"), b = MakeNode("b"), c = MakeNode("c");
  a->LinkToNode(root.Get());
  b->LinkToNode(root.Get());
  c->LinkToNode(a.Get());
  EXPECT_EQ(root->GetChildNode(), b.Get());  // a newly linked child comes first
  EXPECT_EQ(b->GetNextSiblingNode(), a.Get());
  EXPECT_EQ(a->GetPreviousSiblingNode(), b.Get());
  EXPECT_EQ(b->GetNodeWithSiblingEqual(a.Get()), b.Get());
  EXPECT_EQ(b->GetNodeWithSiblingEqual(nullptr), a.Get());
  EXPECT_EQ(c->GetRootNode(), root.Get());
  EXPECT_EQ(c->GetDepth(), 2);
  EXPECT_EQ(root->Find(StringId("c")), c.Get());
  EXPECT_EQ(root->Find(StringId("root")), root.Get());
  EXPECT_EQ(a->Find(StringId("b")), nullptr);
  EXPECT_EQ(c->GetHierarchyCount(), 1);
  EXPECT_EQ(root->GetChildrenCount(), 2);
  a->LinkToNode(b.Get());
  EXPECT_EQ(c->GetDepth(), 3);
}

TEST_F(GraphNodeTest, ComponentsAreFoundAndRemovedByType) {
  StrongPtr<GraphNode> node = MakeNode();
  const Core::FourCC first = Core::FourCC::FromText("AAAA"), second = Core::FourCC::FromText("BBBB");
  EXPECT_EQ(node->GetComponent(first), nullptr);
  EXPECT_EQ(node->GetComponents(), nullptr);
  node->AddComponent(StrongPtr<NodeComponent>(new TestComponent(first, 1)));
  node->AddComponent(StrongPtr<NodeComponent>(new TestComponent(second, 2)));
  node->AddComponent(StrongPtr<NodeComponent>(new TestComponent(first, 3)));
  EXPECT_EQ(static_cast<TestComponent*>(node->GetComponent(first))->GetTag(), 1);
  StrongPtr<NodeComponent> removed = node->RemoveComponent(first);
  EXPECT_EQ(TagOf(removed), 1);
  ASSERT_EQ(node->GetComponents()->size(), 1);
  EXPECT_EQ(TagOf((*node->GetComponents())[0]), 2);
  EXPECT_FALSE(node->RemoveComponent(first));
  node->ClearComponents();
  EXPECT_EQ(node->GetComponentContainer(), nullptr);
}

TEST_F(GraphNodeTest, CloningCopiesChildrenInReverseWithMatricesFlagsAndComponents) {
  StrongPtr<GraphNode> a = MakeNode("A", true), b = MakeNode("B"), c = MakeNode("C");
  c->LinkToNode(a.Get());
  b->LinkToNode(a.Get());  // children of A, first to last: B, C
  a->SetLocalMatrix(Matrix34(1.0f, 2.0f, 3.0f));
  b->SetLocalMatrix(Matrix34(0.0f, 1.0f, 0.0f));
  GraphNode::UpdateHierarchy(a.Get());
  a->SetStatic(true, false);
  a->EnableFlag(E_GRAPHNODE_FLAG_SHIFTED);
  const Core::FourCC type = Core::FourCC::FromText("TEST");
  a->AddComponent(StrongPtr<NodeComponent>(new TestComponent(type, 1)));
  a->AddComponent(StrongPtr<NodeComponent>(new TestComponent(type, 2, false)));
  a->AddComponent(StrongPtr<NodeComponent>(new TestComponent(type, 3)));

  Core::Clonage clonage;
  StrongPtr<GraphNode> clone(static_cast<GraphNode*>(clonage.Clone(a.Get())));
  ASSERT_TRUE(clone);
  EXPECT_EQ(clone->GetStringId(), StringId("A"));
  ASSERT_EQ(clone->GetChildrenCount(), 2);
  EXPECT_EQ(clone->GetChildNode()->GetStringId(), StringId("C"));
  EXPECT_EQ(clone->GetChildNode()->GetNextSiblingNode()->GetStringId(), StringId("B"));
  EXPECT_EQ(clone->GetLocalMatrix(), a->GetLocalMatrix());
  EXPECT_EQ(clone->GetWorldMatrix(), a->GetWorldMatrix());
  EXPECT_EQ(clone->GetFlags(), a->GetFlags() & ~E_GRAPHNODE_FLAG_OWN_STATIC_STATE);
  const GraphNode* bClone = clone->Find(StringId("B"));
  EXPECT_EQ(bClone->GetLocalMatrix(), b->GetLocalMatrix());
  ASSERT_NE(clone->GetComponents(), nullptr);
  ASSERT_EQ(clone->GetComponents()->size(), 2);
  EXPECT_EQ(TagOf((*clone->GetComponents())[0]), 101);
  EXPECT_EQ(TagOf((*clone->GetComponents())[1]), 103);

  EXPECT_EQ(clone->Copy(nullptr, &clonage), 0x10003);
  EXPECT_EQ(clone->Copy(a.Get(), nullptr), 0x10003);
  EXPECT_TRUE(CheckPool());
}

TEST_F(GraphNodeTest, NodesOutlivingThePoolAreReleasedSafely) {
  StrongPtr<GraphNode> parent = MakeNode("parent"), child = MakeNode("child");
  child->LinkToNode(parent.Get());
  MakeNode("owned")->LinkToNode(parent.Get());
  Pool().Destroy();
  parent = nullptr;
  EXPECT_EQ(child->GetParentNode(), nullptr);
  child = nullptr;
  ASSERT_EQ(Pool().Create(), 0);
}

TEST_F(GraphNodeTest, FlagsPropagateOverTheSubtree) {
  StrongPtr<GraphNode> root = MakeNode(), a = MakeNode(), b = MakeNode();
  a->LinkToNode(root.Get());
  b->LinkToNode(a.Get());
  root->EnableAndPropagateFlag(E_GRAPHNODE_FLAG_SHIFTED);
  EXPECT_TRUE(b->GetFlag(E_GRAPHNODE_FLAG_SHIFTED));
  a->SetAndPropagateFlag(E_GRAPHNODE_FLAG_SHIFTED, false);
  EXPECT_TRUE(root->GetFlag(E_GRAPHNODE_FLAG_SHIFTED));
  EXPECT_FALSE(b->GetFlag(E_GRAPHNODE_FLAG_SHIFTED));
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
