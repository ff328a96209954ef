// Arvenne::Physics::Engine - the physics engine object, neutral of the
// simulator under it.
//
// One exists per process (made by PhysicsFactory::CreateEngine); it owns what
// every scene shares: the list of scenes, the debug flags and the debug-render
// filters the developers set in the debug menu ("Physics" directory), and the
// last scene statistics fetched for display. The simulator's own objects live
// in the concrete engine of the back end (BtEngineWrapper).
#pragma once

#include <cstdint>

#include "engine/core/bitfield.h"
#include "engine/core/intrusive.h"
#include "engine/core/list.h"
#include "engine/reflection/type_info_traits.h"

namespace Arvenne::Physics {

class Scene;

// Counts a scene reports through GetStats.
struct SceneStats {
  uint32_t m_uiActorCount = 0;
  uint32_t m_uiDynamicActorCount = 0;
  uint32_t m_uiActiveActorCount = 0;
  uint32_t m_uiContactPairCount = 0;
  uint32_t m_uiConstraintCount = 0;
  uint32_t m_uiShapeCount = 0;
  uint32_t m_uiRaycastCount = 0;
  uint32_t m_uiBatchedRaycastCount = 0;
  uint32_t m_uiOverlapCount = 0;
  uint32_t m_uiSweepCount = 0;
};

struct EngineDesc {
  // Keeps the back end's per-allocation bookkeeping (none in this back end).
  bool m_bTrackAllocations = true;
  // No remote debugger connection is handed to the simulator.
  bool m_bDisableRemoteDebugger = false;
};

class Engine : public Core::Intrusive {
 public:
  // What the debug view draws; read by the concrete scene's debug drawing.
  enum DebugFlag : uint32_t {
    E_DEBUG_NONE = 0,
    E_DEBUG_SHAPES = 1u << 0,
    E_DEBUG_CONTACTS = 1u << 1,
    E_DEBUG_JOINTS = 1u << 2,
    E_DEBUG_BOUNDS = 1u << 3,
    E_DEBUG_CENTER_OF_MASS = 1u << 4,
  };
  // Engine-wide tunables of a concrete engine; the base keeps none.
  enum EngineParameter : int32_t {
    E_PARAMETER_NONE = 0,
  };

  // Debug-menu choices ("Show by Type", "Filter Dynamic State").
  enum TypeFilter : int32_t { E_SHOW_NONE = 0, E_SHOW_STATIC = 1, E_SHOW_DYNAMIC = 2, E_SHOW_ALL = 3 };
  enum StateFilter : int32_t { E_STATE_ALL = 0, E_STATE_AWAKE = 1, E_STATE_SLEEP = 2 };

  using SceneList = list<Scene*>;

  Engine() = default;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;
  // Takes its entries out of the debug menu.
  ~Engine() override;

  const TYPE_INFO* GetTypeInfo() const override;
  uint32_t SizeOf() const override { return sizeof(Engine); }

  // Resets the filters and adds the "Physics" debug-menu entries (when the
  // menu exists). Always 0.
  virtual int Create(const EngineDesc* desc);
  virtual void RaiseDebugFlag(DebugFlag flag) { m_uiDebugFlags |= flag; }
  virtual void ClearDebugFlag(DebugFlag flag) { m_uiDebugFlags &= ~static_cast<uint32_t>(flag); }
  virtual void SetDebugFlag(DebugFlag flag, bool value) {
    if (value)
      RaiseDebugFlag(flag);
    else
      ClearDebugFlag(flag);
  }
  // True when any of the given bits is set.
  virtual bool GetDebugFlag(DebugFlag flag) const { return (m_uiDebugFlags & flag) != 0; }
  virtual void SetDebugVisualizationScale(float scale) { m_fDebugVisualizationScale = scale; }
  virtual void SetParameter(EngineParameter, float) {}
  virtual float GetParameter(EngineParameter) const { return 0.0f; }

  // Waits until every scene of the engine may be written.
  void WaitWriteable(bool force);

  SceneList::iterator BeginScene() { return m_xScenes.begin(); }
  SceneList::iterator EndScene() { return m_xScenes.end(); }
  int SceneCount() const { return static_cast<int>(m_xScenes.size()); }
  // Concrete scenes enter and leave the list as they are created and destroyed.
  void _AddScene(Scene* scene) { m_xScenes.push_back(scene); }
  void _RemoveScene(Scene* scene);

  float GetDebugVisualizationScale() const { return m_fDebugVisualizationScale; }
  uint32_t GetDebugFlags() const { return m_uiDebugFlags; }

  SceneStats& GetSceneStats() { return m_xSceneStats; }
  const SceneStats& GetSceneStats() const { return m_xSceneStats; }
  int GetDynamicStateFilter() const { return m_iDynamicStateFilter; }
  void SetDynamicStateFilter(int filter) { m_iDynamicStateFilter = filter; }
  int GetTypeFilter() const { return m_iTypeFilter; }
  void SetTypeFilter(int filter) { m_iTypeFilter = filter; }
  Core::Bitfield& GetCollisionGroupFilter() { return m_xCollisionGroupFilter; }
  const Core::Bitfield& GetCollisionGroupFilter() const { return m_xCollisionGroupFilter; }
  bool GetShowStats() const { return m_bShowStats; }
  void SetShowStats(bool show) { m_bShowStats = show; }
  bool GetUpdateStats() const { return m_bUpdateStats; }
  void SetUpdateStats(bool update) { m_bUpdateStats = update; }
  bool GetOverrideActorDebugRender() const { return m_bOverrideActorDebugRender; }
  bool GetShowGlobalPose() const { return m_bShowGlobalPose; }
  bool GetShowDefaultPhysicalMaterials() const { return m_bShowDefaultPhysicalMaterials; }
  float GetDisplaySize() const { return m_fDisplaySize; }
  bool GetColorfulMesh() const { return m_bColorfulMesh; }
  // The debug menu edits these; tools and tests set them directly.
  void SetOverrideActorDebugRender(bool value) { m_bOverrideActorDebugRender = value; }
  void SetShowGlobalPose(bool value) { m_bShowGlobalPose = value; }
  void SetShowDefaultPhysicalMaterials(bool value) { m_bShowDefaultPhysicalMaterials = value; }
  void SetDisplaySize(float size) { m_fDisplaySize = size; }
  void SetColorfulMesh(bool value) { m_bColorfulMesh = value; }

 private:
  void AddMenuEntries();
  void RemoveMenuEntries();

  SceneStats m_xSceneStats;
  int32_t m_iDynamicStateFilter = E_STATE_ALL;
  int32_t m_iTypeFilter = E_SHOW_NONE;
  Core::Bitfield m_xCollisionGroupFilter;
  bool m_bShowStats = false;
  bool m_bUpdateStats = false;
  bool m_bOverrideActorDebugRender = false;
  bool m_bShowGlobalPose = false;
  bool m_bShowDefaultPhysicalMaterials = false;
  float m_fDisplaySize = 75.0f;
  bool m_bColorfulMesh = false;
  bool m_bMenuEntriesAdded = false;
  SceneList m_xScenes;
  uint32_t m_uiDebugFlags = 0;
  float m_fDebugVisualizationScale = 1.0f;
};

// Draws the "Filter by collision group" entry of the debug menu (a combo of
// the filter's bits); the debug UI calls it with the engine.
void DrawCollisionGroupFilter(void* engine);

}  // namespace Arvenne::Physics

QV_DECLARE_TYPE_INFO(Arvenne::Physics::Engine)
