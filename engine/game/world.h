// The world: the level chunks in play and, for each kind of per-frame
// component hook, the sorted list of the components that asked for it. The
// engine makes one world at start-up and calls its passes from the frame:
// manage and post-manage in the manage step, post-update (then the debug
// render list) after the scene hierarchy update, the physics hooks around
// every fixed physics sub-step, the origin shift when the origin moves and
// the gizmo pass after rendering.
//
// A pass calls a component only while its actor is started and, except for
// gizmos, while the component is ready. Each list is kept sorted on
// insertion, so a pass is a plain walk: by priority, then by class (type
// record identity), then by the owner's UID and the component's place in its
// owner, an order that does not depend on where components sit in memory, so
// a run repeats the same calls in the same order.
//
// Additions are queued as pending orders and applied at fixed points (the
// start of the manage pass, the start of a physics step that runs while
// loading, the end of an unregistration), never in the middle of a pass: a
// component registered during a pass is first called by the next one.
// Removals take effect at once; in a list that a pass is walking the entry
// becomes a hole that the pass steps over and closes when it ends, so none is
// skipped or called twice. A component is never twice in one list.
//
// Main thread only; the physics hooks run from the physics step task while
// the main thread waits, and nothing changes the lists from another thread.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/type_info.h"
#include "engine/gameservices/component.h"

namespace Arvenne {

namespace Graphics {
class ViewContext;
}
namespace Math {
struct Vector3;
}

namespace Game {

class GameContext;
class LevelChunk;

class World {
 public:
  static constexpr int c_iCallbackTypeCount = 8;

  using ComponentArray = Array<GameServices::Component*>;

  // A change of a list requested while a pass may be walking it.
  struct PendingCallbackOrder {
    int iType;
    GameServices::Component* pComponent;
    bool bAdd;
  };

  World();
  // A copy takes the chunks, lists and orders; no pass is walking it.
  World(const World& other);
  World(World&& other) noexcept;
  World& operator=(const World& other);
  World& operator=(World&& other) noexcept;
  ~World();

  // ---- Run state. The level loader raises the loading flag while the main
  // chunk loads or unloads; a stopped or loading world runs no pass but the
  // physics ones (see OnBeforePhysicsStep) and the gizmos.
  bool IsLoading() const { return m_bLoading; }
  void SetLoading(bool loading) { m_bLoading = loading; }
  // 1 stopped, 0 running; the world starts stopped.
  uint32_t GetStopped() const { return m_uiStopped; }
  bool IsStopped() const { return m_uiStopped != 0; }
  int Start() {
    m_uiStopped = 0;
    return 0;
  }
  int Stop() {
    m_uiStopped = 1;
    return 0;
  }

  // ---- Level chunks
  const Array<LevelChunk*>& GetLevelChunks() const { return m_aLevelChunks; }
  // Appends the chunk and makes this its world: 0.
  int AddLevelChunk(LevelChunk* chunk);
  // Stops the chunk's root actor (its failure is returned, the chunk then
  // stays), clears the chunk's world and takes it out of the list. A chunk
  // not in the list leaves the list as it is.
  int RemoveLevelChunk(LevelChunk* chunk);
  // Takes a chunk that is going away out of the list, without stopping
  // anything.
  void DetachLevelChunk(LevelChunk* chunk);

  // ---- Callback lists
  // Queues an add order for every type in the component's mask.
  void RegisterCallbacks(GameServices::Component* component);
  // The same, skipping the types for which the component is already listed
  // or an add order is already pending: a component that registers a new
  // callback while its actor is in the world.
  void UpdateCallbacks(GameServices::Component* component);
  // Drops the component's pending orders and takes it out of the list of
  // every type in its mask, then applies the pending orders.
  void UnregisterCallbacks(GameServices::Component* component);
  // The same for many components at once (a chunk that unloads), in time
  // linear in the lists' lengths.
  void UnregisterCallbacks(const Array<GameServices::Component*>& components);
  // Takes the component out of one list when its mask has that type, then
  // applies the pending orders; its pending orders stay (a pending add puts
  // it back).
  void UnregisterCallbackType(GameServices::Component* component, GameServices::Component::CallbackType type);
  // Empties the eight lists and the pending orders.
  void ClearEventCallbacks();

  // During a pass, entries removed meanwhile read null.
  const ComponentArray& GetCallbackList(int type) const { return m_aCallbackLists[type]; }
  const Array<PendingCallbackOrder>& GetPendingCallbackOrders() const { return m_aPendingOrders; }
  // Whether the component is in the list of that type.
  bool IsInCallbackList(const GameServices::Component* component, int type) const {
    return FindInList(type, component) >= 0;
  }

  // ---- Passes: 0, or the first non-zero result of a hook, which ends the
  // pass.
  int OnManage(GameContext* context);
  int OnPostManage(GameContext* context);
  // The post-update list, then the debug render list.
  int OnPostUpdate(GameContext* context);
  // These two run while loading when the physics manager simulates during
  // loads; the before-step applies the pending orders then.
  int OnBeforePhysicsStep(GameContext* context);
  int OnAfterPhysicsStep(GameContext* context);
  // Ready components of started actors, or of every actor when the context
  // is in edit mode.
  int OnShift(GameContext* context, const Math::Vector3& shift);
  // Every gizmo component of a started actor whose class is not skipped,
  // when `draw`; neither the run state nor the component state matters.
  int DrawGizmos(const Graphics::ViewContext& view, bool draw);

  // ---- Gizmo classes not drawn, sorted by record identity.
  const Array<const TYPE_INFO*>& GetSkippedDrawGizmoTypes() const { return m_aSkippedDrawGizmoTypes; }
  void SetDrawGizmoTypeSkipped(const TYPE_INFO* type, bool skipped);

  // Whether the physics manager simulates while a level loads; installed by
  // the physics manager (null: it does not).
  using SimulatedWhileLoadingQuery = bool (*)();
  static void SetSimulatedWhileLoadingQuery(SimulatedWhileLoadingQuery query) { s_pfnSimulatedWhileLoading = query; }
  static bool IsPhysicsSimulatedWhileLoading() {
    return s_pfnSimulatedWhileLoading != nullptr && s_pfnSimulatedWhileLoading();
  }

 private:
  class PassScope;

  // Calls the hook on every active component of the list.
  template <int (GameServices::Component::*Hook)(GameContext&)>
  int CallOnComponents(int type, GameContext* context);
  // The end of the run of components from `first` on, of one class, active,
  // whose before-step hooks may run side by side.
  int SideBySideRunEnd(const ComponentArray& list, int first) const;
  // The before-step hooks of list[first, end) on the task scheduler; the
  // first failure in list order, or 0.
  int StepSideBySide(const ComponentArray& list, int first, int end, GameContext& context);

  void ProcessPendingCallbackOrders();
  void RemovePendingOrders(const GameServices::Component* component);
  // Position of the component in the list, or -1 (found by its sort key).
  int FindInList(int type, const GameServices::Component* component) const;
  // Takes the entry out, keeping the order; while a pass walks the list the
  // entry becomes a hole, closed when the pass ends.
  void RemoveAt(int type, int position);
  void CloseHoles(int type);
  // Inserts the components (sorted, none already listed) in their places.
  void MergeIntoList(int type, ComponentArray& added);

  bool m_bLoading = false;
  uint32_t m_uiStopped = 1;
  Array<LevelChunk*> m_aLevelChunks;
  ComponentArray m_aCallbackLists[c_iCallbackTypeCount];
  Array<const TYPE_INFO*> m_aSkippedDrawGizmoTypes;
  Array<PendingCallbackOrder> m_aPendingOrders;

  // How many passes walk each list and whether it holds holes (null entries
  // left by removals during a pass), how many passes are open, and whether
  // orders wait for the outermost one to end.
  int m_aiPassWalkers[c_iCallbackTypeCount] = {};
  bool m_abListHoles[c_iCallbackTypeCount] = {};
  int m_iPassDepth = 0;
  bool m_bOrdersDeferred = false;
  // Working storage kept between calls.
  ComponentArray m_aScratch;
  ComponentArray m_aMerged;
  Array<int> m_aSideBySideResults;

  static inline SimulatedWhileLoadingQuery s_pfnSimulatedWhileLoading = nullptr;
};

}  // namespace Game
}  // namespace Arvenne
