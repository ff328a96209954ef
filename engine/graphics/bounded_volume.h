// Graph nodes with a bound, which the scene can cull: the base of every
// render entity, light and occluder.
//
// A volume's culling data does not live in the node. Each volume owns one
// entry of a VolumePool, a structure of parallel arrays (world box, local box,
// world sphere, maximum visible distance, visibility mask, culling result)
// that the bound-update and culling jobs walk linearly and split into ranges.
// Every scene manager keeps one pool per volume type; the orphan pools hold,
// per type, the volumes that belong to no scene. Static volumes fill the front
// of a pool and dynamic ones its back, so per-frame work can cover the dynamic
// range alone.
//
// Entries are added, removed and moved on the main thread; jobs read and
// write disjoint ranges of one pool, each appending only to its own thread's
// visible list.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/graphics/graph_node.h"
#include "engine/math/frustum.h"
#include "engine/math/geometry.h"

namespace Arvenne::Graphics {

class BoundedVolume;

enum VolumeType : int32_t {
  VOLUME_TYPE_SKIN_MESH = 0,
  VOLUME_TYPE_RENDER_ENTITY = 1,
  VOLUME_TYPE_LIGHT = 2,
  VOLUME_TYPE_OCCLUDER = 3,
  VOLUME_TYPE_PARTICLE = 4,
  VOLUME_TYPE_OCEAN = 5,
  VOLUME_TYPE_GENERIC_INSTANCE = 6,
  VOLUME_TYPE_COUNT = 7,
};

// How IsVisible tests a volume, chosen from the debug menu ("Culling Mode"):
// 0 none (always visible), 1 sphere, 2 bounding box, 3 always culled.
extern int g_iCullingMode;

class VolumePool {
 public:
  static constexpr uint32_t c_uiTag = Memory::OT_GraphNode;
  template <class T>
  using Entries = Array<T, 0, c_uiTag>;

  // One visible list per thread of the task scheduler (one without it).
  VolumePool();
  VolumePool(const VolumePool&) = delete;
  VolumePool& operator=(const VolumePool&) = delete;

  // A new entry for `volume`, in the static or the dynamic section after its
  // node's static flag; its distance, mask and culling result start at 0, its
  // bounds are for the caller to fill. Returns the entry's index.
  int AddVolume(BoundedVolume* volume);
  // Removes the entry, keeping every static entry before every dynamic one.
  void RemoveVolume(int index);
  // Copies every array's element of `from` to `to` and re-indexes its volume.
  void MoveEntry(int from, int to);
  // Exchanges every array's elements and re-indexes both volumes.
  void SwapEntries(int a, int b);
  // Moves the entry to the section matching its volume's static flag.
  void ChangeSection(int index);

  int GetCount() const { return m_aVolumes.size(); }
  int GetFirstDynamicIndex() const { return m_iFirstDynamicIndex; }
  int GetStaticCount() const { return m_iFirstDynamicIndex < 0 ? GetCount() : m_iFirstDynamicIndex; }
  int GetDynamicCount() const { return m_iFirstDynamicIndex < 0 ? 0 : GetCount() - m_iFirstDynamicIndex; }
  void ResetVisibleLists();

  BoundedVolume* GetVolume(int index) const { return m_aVolumes[index]; }
  Math::OrientedBox& GetWorldBound(int index) { return m_aWorldBounds[index]; }
  Math::OrientedBox& GetLocalBound(int index) { return m_aLocalBounds[index]; }
  Math::Sphere& GetWorldSphere(int index) { return m_aWorldSpheres[index]; }
  float& GetMaxVisibleDist(int index) { return m_aMaxVisibleDists[index]; }
  uint8_t& GetVisibilityMask(int index) { return m_aVisibilityMasks[index]; }
  uint32_t& GetVisibilityResult(int index) { return m_aVisibilityResults[index]; }
  Entries<int32_t>& GetVisibleList(uint32_t thread) { return m_aVisibleLists[thread]; }
  int GetVisibleListCount() const { return m_aVisibleLists.size(); }

 private:
  void Resize(int count);

  Entries<Math::OrientedBox> m_aWorldBounds;
  Entries<Math::OrientedBox> m_aLocalBounds;
  Entries<Math::Sphere> m_aWorldSpheres;
  Entries<float> m_aMaxVisibleDists;
  Entries<uint8_t> m_aVisibilityMasks;
  Entries<BoundedVolume*> m_aVolumes;
  Entries<uint32_t> m_aVisibilityResults;
  int32_t m_iFirstDynamicIndex = -1;
  Entries<Entries<int32_t>> m_aVisibleLists;
};

class BoundedVolume : public GraphNode {
 public:
  // The volume starts in the orphan pool of its type, visible in both split
  // views, with no distance culling.
  explicit BoundedVolume(VolumeType type);
  ~BoundedVolume() override;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(BoundedVolume); }
  // Copies the source volume's local bound, maximum distance and split
  // visibility into this volume's entry, then the graph node.
  int Copy(Core::Reference* source, Core::Clonage* clonage) override;
  // Also moves the entry to the pool section matching the new state.
  void OnStaticStateChanged() override;
  virtual bool IsVisible(const Math::Frustum& frustum) const;
  // World box and sphere from the local box and the world matrix; clears the
  // bound-dirty flag. Safe on a worker thread for volumes of one pool range.
  virtual bool UpdateBound();

  // The orphan pools exist between these two calls (made by the engine's
  // start-up and shutdown); volumes can only be built meanwhile.
  static int CreateOrphanPool();
  static int DestroyOrphanPool();
  static VolumePool* GetOrphanVolumePool(VolumeType type);

  void SetLocalBound(const Math::OrientedBox& box);
  const Math::OrientedBox& GetLocalBound() const;
  Math::OrientedBox& GetLocalBoundModify();
  const Math::OrientedBox& GetWorldBound() const;
  Math::OrientedBox& GetWorldBoundModify();
  const Math::Sphere& GetWorldSphere() const;
  Math::Sphere& GetWorldSphereModify();
  void SetMaxVisibleDist(float distance);
  float GetMaxVisibleDist() const;
  uint32_t GetVisibilityResult() const;
  // Visible (mask 255) or hidden (0) in every split view; or in split view
  // 0 or 1 alone (other splits are ignored).
  void SetVisibility(bool visible);
  void SetVisibility(bool visible, uint16_t split);
  bool IsHidden() const;
  bool IsHidden(uint16_t split) const;

  VolumeType GetVolumeType() const { return m_eVolumeType; }
  VolumePool* GetVolumePool() const { return m_pVolumePool; }
  // The volume's entry in its pool, -1 while it has none.
  int32_t GetDataIndex() const { return m_iVolumeIndex; }

  // Moves the entry, bounds, distance and mask kept, to `pool` (null: the
  // orphan pool of the volume's type); the culling result restarts at 0.
  void ChangeVolumePool(VolumePool* pool);

  static VolumePool* s_pOrphanVolumePools[VOLUME_TYPE_COUNT];

 private:
  friend class VolumePool;
  bool HasEntry() const { return m_pVolumePool != nullptr && m_iVolumeIndex >= 0; }

  VolumePool* m_pVolumePool = nullptr;
  VolumeType m_eVolumeType;
  int32_t m_iVolumeIndex = -1;
};

}  // namespace Arvenne::Graphics

QV_DECLARE_TYPE_INFO(Arvenne::Graphics::BoundedVolume)
