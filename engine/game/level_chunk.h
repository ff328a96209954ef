// One loadable piece of a level: the main level file, one tile of a tiled
// level, or an internal piece loaded on request. A chunk keeps what the level
// file says about itself (LevelChunkData), where it stands in the load and
// unload steps that the level loader drives, the asset batches loaded for it,
// the actors that belong to it, its root actor (the level-chunk actor under
// which its layers hang), its imposter model, its zone list and the world it
// is registered with.
//
// It also runs the three component phases that a load or unload spreads over
// frames: the iterative start (one component per call), the iterative stop
// and the wait until every component is ready.
//
// The level and the loader's commands hold chunks through strong pointers.
// The chunk owns its zone list and its phase list; its actors belong to the
// object factory and are only listed here. Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/game/async_loader.h"
#include "engine/game/level_chunk_data.h"
#include "engine/game/zone.h"

namespace Arvenne {

namespace GameServices {
class Actor;
class Component;
class ComponentWorkList;
class Model;
}  // namespace GameServices

namespace Game {

class GameContext;
class World;

class LevelChunk : public Core::Intrusive {
 public:
  // 0 unloaded; 1 to 16 the load steps (16 is also where a failed load
  // stays); 17 loaded and ready; 18 to 21 the unload steps.
  enum State : int32_t {
    E_STATE_UNLOADED = 0,
    E_STATE_LOAD_BEGIN = 1,
    E_STATE_LOAD_QAC = 2,
    E_STATE_LOAD_USER = 3,
    E_STATE_LOAD_QLM = 4,
    E_STATE_LOAD_ARCHETYPES = 5,
    E_STATE_LOAD_ACTOR_HIERARCHY = 6,
    E_STATE_LOAD_ALLOCATE_ACTORS = 7,
    E_STATE_LOAD_DESERIALIZE_ACTORS = 8,
    E_STATE_LOAD_DESERIALIZE_COMPONENTS = 9,
    E_STATE_LOAD_FINALIZE_ACTORS = 10,
    E_STATE_LOAD_FINALIZE = 11,
    E_STATE_LOAD_RUNTIME_QAC = 12,
    E_STATE_LOAD_START = 13,
    E_STATE_LOAD_READY = 14,
    E_STATE_LOAD_USER_DONE = 15,
    E_STATE_LOAD_DONE = 16,
    E_STATE_READY = 17,
    E_STATE_UNLOAD_BEGIN = 18,
    E_STATE_UNLOAD_STOP = 19,
    E_STATE_UNLOAD_ACTORS = 20,
    E_STATE_UNLOAD_DONE = 21,
  };

  enum ImposterState : int32_t {
    E_IMPOSTER_NONE = 0,
    E_IMPOSTER_LOAD_REQUESTED = 1,
    E_IMPOSTER_LOADED_FINISHING = 2,
    E_IMPOSTER_LOADED = 3,
    E_IMPOSTER_UNLOAD_REQUESTED = 4,
    E_IMPOSTER_UNLOADING = 5,
  };

  explicit LevelChunk(const LevelChunkData& data);
  // Releases the chunk's asset batches and its zone list.
  ~LevelChunk() override;
  LevelChunk(const LevelChunk&) = delete;
  LevelChunk& operator=(const LevelChunk&) = delete;

  // ---- What the level file says
  const LevelChunkData& GetLevelChunkData() const { return m_oData; }
  LevelChunkType GetType() const { return m_oData.m_eType; }
  bool IsMain() const { return m_oData.m_eType == E_LEVEL_CHUNK_TYPE_MAIN; }
  bool IsInternal() const { return m_oData.m_eType == E_LEVEL_CHUNK_TYPE_INTERNAL; }
  bool IsTile() const { return m_oData.m_eType == E_LEVEL_CHUNK_TYPE_TILE; }
  const Core::VirtualPath& GetPath() const { return m_oData.m_oPath; }
  const Math::Vector3& GetBottomLeft() const { return m_oData.m_vBottomLeft; }
  // Also moves the root actor there when it exists.
  void SetBottomLeft(const Math::Vector3& bottomLeft);
  bool GetShouldBake() const { return m_oData.m_bShouldBake; }
  void SetShouldBake(bool shouldBake) { m_oData.m_bShouldBake = shouldBake; }
  bool HasImposter() const { return m_oData.m_bHasImposter; }
  void SetHasImposter(bool hasImposter) { m_oData.m_bHasImposter = hasImposter; }
  bool GetImposterHasMeshs() const { return m_oData.m_bImposterHasMeshs; }
  void SetImposterHasMeshs(bool hasMeshs) { m_oData.m_bImposterHasMeshs = hasMeshs; }
  bool GetImposterHasTerrain() const { return m_oData.m_bImposterHasTerrain; }
  void SetImposterHasTerrain(bool hasTerrain) { m_oData.m_bImposterHasTerrain = hasTerrain; }
  // "COMMON:/" and the folder of the chunk's file below its drive:
  // DATA:/LEVELS/A/B.QLM gives COMMON:/LEVELS/A.
  String GetCommonPath() const;

  // ---- Load and unload states: only the level loader changes them. The
  // last queued states are what the chunk will be once every queued command
  // has run.
  State GetState() const { return m_eState; }
  void SetState(State state) { m_eState = state; }
  State GetLastQueueState() const { return m_eLastQueueState; }
  void SetLastQueueState(State state) { m_eLastQueueState = state; }
  ImposterState GetImposterState() const { return m_eImposterState; }
  void SetImposterState(ImposterState state) { m_eImposterState = state; }
  ImposterState GetLastQueueImposterState() const { return m_eLastQueueImposterState; }
  void SetLastQueueImposterState(ImposterState state) { m_eLastQueueImposterState = state; }

  // ---- Asset batches (invalid until requested); the chunk releases the
  // valid ones when it goes.
  QacLogID GetImposterQacLogID() const { return m_oImposterQacLogID; }
  QacLogID GetLevelQacLogID() const { return m_oLevelQacLogID; }
  QacLogID GetRuntimeQacLogID() const { return m_oRuntimeQacLogID; }
  QacLogID GetHighResQacLogID() const { return m_oHighResQacLogID; }
  // The loader stores and releases them through these references.
  QacLogID& GetImposterQacLogIDRef() { return m_oImposterQacLogID; }
  QacLogID& GetLevelQacLogIDRef() { return m_oLevelQacLogID; }
  QacLogID& GetRuntimeQacLogIDRef() { return m_oRuntimeQacLogID; }
  QacLogID& GetHighResQacLogIDRef() { return m_oHighResQacLogID; }

  // ---- Flags
  // A tile that never unloads by distance.
  bool IsKeepLoaded() const { return m_bKeepLoaded; }
  void SetKeepLoaded(bool keepLoaded) { m_bKeepLoaded = keepLoaded; }
  bool IsHighResLoaded() const { return m_bHighResLoaded; }
  void SetHighResLoaded(bool loaded) { m_bHighResLoaded = loaded; }

  // ---- Owned and linked objects
  ZoneList* GetZoneList() const { return m_xZoneList.Get(); }
  // The chunk takes the list; the one it replaces is freed (unless still
  // held elsewhere).
  void SetZoneList(ZoneList* zoneList) { m_xZoneList = zoneList; }
  World* GetWorld() const { return m_pWorld; }
  // Set by World::AddLevelChunk, cleared by World::RemoveLevelChunk.
  void SetWorld(World* world) { m_pWorld = world; }
  // The root actor (a level-chunk actor), null until CreateActor.
  GameServices::Actor* GetActor() const { return m_pActor; }
  GameServices::Model* GetImposterModel() const { return m_pImposterModel; }
  // Not owned: the imposter loader keeps it.
  void SetImposterModel(GameServices::Model* model) { m_pImposterModel = model; }

  // ---- Actors of the chunk, in order of addition
  const Array<GameServices::Actor*>& GetActors() const { return m_aActors; }
  // The level loader fills the list from the level file and empties it on
  // unload.
  Array<GameServices::Actor*>& GetActors() { return m_aActors; }
  // Lists the actor and, depth first, its descendants. A layer hangs under
  // the root actor; in a ready chunk each actor's components join the world
  // at once. 0 or the first failure.
  int AddActor(GameServices::Actor* actor);
  // Takes the actor (and, with `withChildren`, its descendants) out of the
  // chunk, stopping it first in a ready chunk, and clears its parent.
  int RemoveActor(GameServices::Actor* actor, bool withChildren);
  // The first listed actor of that name (byte-wise), or null.
  GameServices::Actor* GetActorByName(const String& name) const;
  // The root actor's children (none without a root actor).
  const Array<GameServices::Actor*>& GetLayers() const;

  // Makes the root actor, named after the chunk's file and placed at the
  // bottom-left corner, when there is none.
  void CreateActor();
  // Destroys the root actor (not its children) and forgets it.
  void DestroyActor();

  // ---- The world's lists: 0.
  int RegisterCallbacks();
  int UnregisterCallbacks();

  // ---- Phases spread over frames. Each call advances the phase and sets
  // `progress` (0 to 1) and `done`; 0 or the failure of an actor or
  // component call, after which the same call may be made again.
  int StartIterative(float& progress, bool& done);
  int StopIterative(float& progress, bool& done);
  int UpdateTillReady(float& progress, bool& done);
  // Destroys the listed actors, one per call.
  int CleanIterative(float& progress, bool& done);

  // Where the phases stand (for the loader's progress and for tests).
  bool IsIterativePhaseIdle() const { return m_bIterativePhase; }
  int GetIterativeIndex() const { return m_iIterativeIndex; }
  int GetIterativeCount() const { return m_aIterativeComponents.size(); }
  int GetCleanIndex() const { return m_iCleanIndex; }

 protected:
  int _RemoveActor(GameServices::Actor* actor, bool withChildren);

 private:
  // The first call of a phase: fills the phase list by the root actor's
  // pass and orders it (priority ascending or descending, classes grouped).
  void FillPhaseList(const GameServices::ComponentWorkList& collected, bool descending);
  void EndPhase(float& progress, bool& done);
  int StepStartOrStop(bool stopping, float& progress, bool& done);

  LevelChunkData m_oData;
  State m_eState = E_STATE_UNLOADED;
  State m_eLastQueueState = E_STATE_UNLOADED;
  ImposterState m_eImposterState = E_IMPOSTER_NONE;
  ImposterState m_eLastQueueImposterState = E_IMPOSTER_NONE;
  QacLogID m_oImposterQacLogID;
  QacLogID m_oLevelQacLogID;
  QacLogID m_oRuntimeQacLogID;
  QacLogID m_oHighResQacLogID;
  Array<GameServices::Actor*> m_aActors;
  bool m_bKeepLoaded = false;
  bool m_bHighResLoaded = false;
  // True at construction and between phases.
  bool m_bIterativePhase = true;
  Core::StrongPtr<ZoneList> m_xZoneList;
  int m_iIterativeIndex = 0;
  Array<Core::WeakPtr<GameServices::Component>> m_aIterativeComponents;
  int m_iCleanIndex = 0;
  World* m_pWorld = nullptr;
  GameServices::Actor* m_pActor = nullptr;
  GameServices::Model* m_pImposterModel = nullptr;
};

}  // namespace Game
}  // namespace Arvenne
