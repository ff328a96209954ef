// What the physics layer does to the scene-graph nodes that carry its actors.
// Kept in one place so the physics code depends on the scene graph through
// these few operations only.
#pragma once

#include <cstdint>

#include "engine/math/matrix.h"

namespace Arvenne::Graphics {
class GraphNode;
}

namespace Arvenne::Physics {

// A strong reference to the node that carries an actor.
class OwnerNode {
 public:
  OwnerNode() = default;
  ~OwnerNode() { Set(nullptr); }
  OwnerNode(const OwnerNode&) = delete;
  OwnerNode& operator=(const OwnerNode&) = delete;

  // Takes a reference to the new node before dropping the old one.
  void Set(Graphics::GraphNode* node);
  Graphics::GraphNode* Get() const { return m_pNode; }

 private:
  Graphics::GraphNode* m_pNode = nullptr;
};

// The node's depth in its hierarchy (0 for a root).
uint32_t OwnerDepth(const Graphics::GraphNode& node);
Math::Matrix34 OwnerWorldMatrix(const Graphics::GraphNode& node);
Math::Matrix34 OwnerLocalMatrix(const Graphics::GraphNode& node);
// Writes the node's world matrix and marks its hierarchy as changed.
void OwnerSetWorldMatrix(Graphics::GraphNode& node, const Math::Matrix34& world);
// Marks the node's hierarchy as changed and brings the node up to date.
void OwnerMarkHierarchyChanged(Graphics::GraphNode& node);
// The node's name ("" when it has none).
const char* OwnerName(const Graphics::GraphNode& node);

}  // namespace Arvenne::Physics
