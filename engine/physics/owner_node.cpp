#include "engine/physics/owner_node.h"

#include "engine/graphics/graph_node.h"

namespace Arvenne::Physics {

void OwnerNode::Set(Graphics::GraphNode* node) {
  Core::StrongPtr_AddRef(node);
  Graphics::GraphNode* old = m_pNode;
  m_pNode = node;
  Core::StrongPtr_Release(old);
}

uint32_t OwnerDepth(const Graphics::GraphNode& node) { return node.GetDepth(); }

Math::Matrix34 OwnerWorldMatrix(const Graphics::GraphNode& node) { return node.GetWorldMatrix(); }

Math::Matrix34 OwnerLocalMatrix(const Graphics::GraphNode& node) { return node.GetLocalMatrix(); }

void OwnerSetWorldMatrix(Graphics::GraphNode& node, const Math::Matrix34& world) {
  node.SetWorldMatrix(world);
  node.EnableFlag(Graphics::E_GRAPHNODE_FLAG_LOCAL_DIRTY);
}

void OwnerMarkHierarchyChanged(Graphics::GraphNode& node) {
  node.EnableFlag(Graphics::E_GRAPHNODE_FLAG_LOCAL_DIRTY);
  node.Update();
}

const char* OwnerName(const Graphics::GraphNode& node) {
  const char* name = node.GetName();
  return name != nullptr ? name : "";
}

}  // namespace Arvenne::Physics
