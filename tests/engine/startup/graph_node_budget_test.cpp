// The scene graph's budget group: dynamic nodes that have a parent count in
// "DynamicGraphNode".
#include <gtest/gtest.h>

#include "engine/graphics/graph_node.h"
#include "engine/graphics/graph_node_chunk_pool.h"
#include "engine/memory/budget.h"

using namespace Arvenne;
using namespace Arvenne::Graphics;

namespace {

TEST(StartupGraphNodeBudget, LinkedDynamicNodesCountInTheirGroup) {
  const int group = GraphNode::s_iGraphNodeGroupId;
  ASSERT_NE(group, 0xFFFF);
  EXPECT_EQ(Core::Budget::GetGroup(group)->m_sName, StringId("DynamicGraphNode"));
  ASSERT_EQ(GraphNodeChunkPool::s_oInstance.Create(), 0);
  {
    const int64_t before = Core::Budget::GetCurrent(group);
    Core::StrongPtr<GraphNode> parent(new GraphNode(false)), child(new GraphNode(false));
    EXPECT_EQ(Core::Budget::GetCurrent(group), before);
    child->LinkToNode(parent.Get());
    EXPECT_EQ(child->GetBudgetFlag(), 1);
    EXPECT_EQ(Core::Budget::GetCurrent(group), before + 1);
    child->SetStatic(true, false);
    EXPECT_EQ(Core::Budget::GetCurrent(group), before);
    child->SetStatic(false, false);
    EXPECT_EQ(Core::Budget::GetCurrent(group), before + 1);
    parent = nullptr;  // the child becomes a root
    EXPECT_EQ(Core::Budget::GetCurrent(group), before);
    Core::StrongPtr<GraphNode> other(new GraphNode(false));
    child->LinkToNode(other.Get());
    other = nullptr;
    child = nullptr;  // a linked node dying with its parent leaves the count
    EXPECT_EQ(Core::Budget::GetCurrent(group), before);
  }
  GraphNodeChunkPool::s_oInstance.Destroy();
}

}  // namespace
