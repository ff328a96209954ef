// The manager of one graphics scene, paired with its SceneGraph root. It owns
// the scene's seven volume pools (one per VolumeType), moves bounded volumes
// into them and out again as subtrees join and leave the scene, tracks
// whether the static part of the scene changed, brings the world bounds of
// moved volumes up to date once per frame in jobs on the task scheduler, and
// shifts the scene when the world origin moves.
//
// Node events and static-state changes run on the main thread; the bound and
// shift jobs work on disjoint entry ranges of one pool each while the main
// thread waits for them.
#pragma once

#include <cstdint>

#include "engine/core/intrusive.h"
#include "engine/core/namable.h"
#include "engine/graphics/bounded_volume.h"
#include "engine/math/vector.h"

namespace Arvenne::Graphics {

class GraphNode;
class SceneGraph;

enum NodeEvent : int32_t {
  NODE_EVENT_LINKED = 0,    // a subtree was linked into the scene
  NODE_EVENT_UNLINKED = 1,  // a subtree was unlinked from it
};

class SceneManager : public Core::Namable {
 public:
  SceneManager();
  ~SceneManager() override;
  SceneManager(const SceneManager&) = delete;
  SceneManager& operator=(const SceneManager&) = delete;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(SceneManager); }

  // Forgets any previous scene (Destroy) and serves `graph`.
  virtual int Create(SceneGraph* graph);
  // Hands every volume of the scene's pools back to its orphan pool and
  // forgets the scene graph. Returns 0.
  virtual int Destroy();
  // Moves the bounded volumes of the subtree of `node` into the scene's pools
  // (linked) or back to their orphan pools (unlinked); a static node among
  // them marks the static part of the scene changed.
  virtual void OnNodeEvent(GraphNode* node, NodeEvent event);

  // A bounded volume of the scene became static or dynamic: its subtree is
  // brought up to date and its bounds refreshed at once.
  void OnNodeStaticStateChanged(GraphNode* node, bool isStatic);
  // The next Update refreshes the static volumes too.
  void RebuildStaticTree() { m_bStaticTreeDirty = true; }
  bool IsStaticTreeDirty() const { return m_bStaticTreeDirty; }

  // The per-frame bound update of render entities, skinned meshes, lights,
  // occluders and ocean (static ones only after RebuildStaticTree).
  void Update();
  // The same for the particle pool alone.
  void UpdatePopCornBound();
  // Moves the scene by -v: the root's children at once (their subtrees in the
  // next hierarchy update) and the cached bounds of the static render
  // entities and ocean, which the frame's bound jobs do not refresh.
  void ShiftOrigin(const Math::Vector3& v);

  VolumePool* GetVolumePool(VolumeType type) const;
  SceneGraph* GetSceneGraph() const;

 private:
  bool m_bStaticTreeDirty = false;
  Core::WeakPtr<SceneGraph> m_xSceneGraph;
  VolumePool* m_apVolumePools[VOLUME_TYPE_COUNT] = {};
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::SceneManager)
