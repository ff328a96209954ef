#include <gtest/gtest.h>

#include "engine/graphics/graph_node_rsc_data.h"
#include "engine/reflection/clonage.h"
#include "tests/engine/graphics/graph_fixture.h"
#include "tests/support/log_capture.h"

namespace Arvenne::Graphics::Test {
namespace {

using GraphNodeRscDataTest = GraphFixture;

class TagComponent : public NodeComponent {
 public:
  Core::FourCC GetType() const override { return Core::FourCC::FromText("TAGC"); }
  StrongPtr<NodeComponent> Clone() const override { return StrongPtr<NodeComponent>(new TagComponent()); }
};

class TagDescription : public NodeComponentRscData {
 public:
  StrongPtr<NodeComponent> NewNodeComponentInstance() override {
    ++m_iMade;
    return StrongPtr<NodeComponent>(new TagComponent());
  }
  int m_iMade = 0;
};

StrongPtr<GraphNodeRscData> Description(const char* name, const Matrix34& local = Matrix34(0.0f, 0.0f, 0.0f)) {
  StrongPtr<GraphNodeRscData> data(new GraphNodeRscData());
  data->SetName(StringId(name));
  data->SetTransform(Math::Matrix44(local));
  return data;
}

TEST_F(GraphNodeRscDataTest, InstantiatingATreeTwiceGivesIndependentNodesSharingTheDescriptions) {
  StrongPtr<GraphNodeRscData> root = Description("root", Matrix34(1.0f, 0.0f, 0.0f));
  StrongPtr<GraphNodeRscData> arm = Description("arm", Matrix34(0.0f, 2.0f, 0.0f));
  StrongPtr<GraphNodeRscData> hand = Description("hand");
  StrongPtr<TagDescription> tag(new TagDescription());
  hand->AddComponentDesc(StrongPtr<NodeComponentRscData>(tag.Get()));
  arm->AddChild(hand);
  root->AddChild(arm);
  EXPECT_EQ(root->FindByName(StringId("hand")), hand.Get());
  EXPECT_EQ(root->FindByName(StringId("none")), nullptr);

  StrongPtr<GraphNode> first, second;
  ASSERT_EQ(root->InstantiateHierarchy(first), 0);
  ASSERT_EQ(root->InstantiateHierarchy(second), 0);
  ASSERT_TRUE(first);
  ASSERT_NE(first.Get(), second.Get());
  GraphNode* firstHand = first->Find(StringId("hand"));
  ASSERT_NE(firstHand, nullptr);
  EXPECT_NE(firstHand, second->Find(StringId("hand")));
  EXPECT_EQ(firstHand->GetResourceData(), hand.Get());
  EXPECT_EQ(second->Find(StringId("hand"))->GetResourceData(), hand.Get());
  EXPECT_NE(firstHand->GetComponent(Core::FourCC::FromText("TAGC")), nullptr);
  EXPECT_EQ(tag->m_iMade, 2);
  GraphNode::UpdateHierarchy(first.Get());
  EXPECT_EQ(firstHand->GetWorldPosition(), Vector3(1.0f, 2.0f, 0.0f));
  EXPECT_EQ(root->PostBuildHierarchy(first.Get()), 0);
}

TEST_F(GraphNodeRscDataTest, MergingIntoANodeOfAnotherNameFails) {
  StrongPtr<GraphNodeRscData> root = Description("skeleton");
  root->AddChild(Description("bone"));
  StrongPtr<GraphNode> existing;
  ASSERT_EQ(root->InstantiateHierarchy(existing), 0);
  // Merging the same tree adds nothing.
  ASSERT_EQ(root->InstantiateHierarchy(existing), 0);
  EXPECT_EQ(existing->GetHierarchyCount(), 2);

  StrongPtr<GraphNodeRscData> other = Description("otherSkeleton");
  LogCapture log;
  EXPECT_EQ(other->InstantiateHierarchy(existing), 0x10000);
  ASSERT_EQ(log.Errors().size(), 1u);
  EXPECT_EQ(log.Errors()[0], "Trying to merge a SkinMesh with a different Hierarchy");
}

TEST_F(GraphNodeRscDataTest, CopiesCloneOrShareTheChildren) {
  StrongPtr<GraphNodeRscData> source = Description("source", Matrix34(3.0f, 0.0f, 0.0f));
  StrongPtr<GraphNodeRscData> child = Description("child");
  source->AddChild(child);
  source->AddComponentDesc(StrongPtr<NodeComponentRscData>(new TagDescription()));

  StrongPtr<GraphNodeRscData> deep(new GraphNodeRscData()), shallow(new GraphNodeRscData());
  Core::Clonage clonage;
  ASSERT_EQ(deep->Copy(source.Get(), &clonage), 0);
  ASSERT_EQ(shallow->CopyShallow(source.Get()), 0);
  ASSERT_EQ(deep->GetChildCount(), 1);
  EXPECT_NE((*deep->GetChildren())[0].Get(), child.Get());
  EXPECT_EQ((*deep->GetChildren())[0]->GetName(), StringId("child"));
  EXPECT_EQ((*shallow->GetChildren())[0].Get(), child.Get());
  EXPECT_EQ(deep->GetComponentDescs()[0].Get(), source->GetComponentDescs()[0].Get());
  EXPECT_EQ(deep->GetName(), StringId("source"));
  EXPECT_EQ(shallow->GetTransform().m[3], 3.0f);
  EXPECT_EQ(deep->Copy(nullptr, &clonage), 0x10003);
}

}  // namespace
}  // namespace Arvenne::Graphics::Test
