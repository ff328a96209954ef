// The root of one graphics scene. Linking a subtree below it, at any depth,
// makes the subtree part of the scene: the root forwards every link and
// unlink of a subtree to its scene manager, which moves the subtree's bounded
// volumes into the scene's pools and out again. The root takes a chunk of its
// own in the node pool, so that each scene's chunks form a tree of their own
// and the frame update of one scene touches nothing of another.
#pragma once

#include "engine/core/intrusive.h"
#include "engine/graphics/graph_node.h"

namespace Arvenne::Graphics {

class SceneManager;

class SceneGraph : public GraphNode {
 public:
  SceneGraph();
  ~SceneGraph() override;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(SceneGraph); }

  // Builds the scene's manager; on success the root is named
  // "SceneGraphRoot". Returns the manager's result.
  int Create();
  // Releases the manager (which hands the scene's volumes back to the orphan
  // pools). Returns 0.
  int Destroy();

  void AddNodeEvent(GraphNode* node);
  void RemoveNodeEvent(GraphNode* node);
  // The per-frame transform update of the scene (the chunk pool's).
  void UpdateHierarchy();
  // The per-frame bound update of the scene's volumes.
  void UpdateManager();

  SceneManager* GetSceneManager() const { return m_xSceneManager.Get(); }

 private:
  Core::StrongPtr<SceneManager> m_xSceneManager;
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::SceneGraph)
