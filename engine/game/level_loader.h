// Turns load and unload requests for level chunks into work spread over
// frames. Each level owns one loader. Requests are queued as commands (the
// queue rules are in level_load_queue.h); once per frame UpdateLevelLoad
// either starts the next command or advances the current chunk through its
// load or unload states within a time budget, never more than one state per
// frame. A command loads or unloads a whole chunk, or the chunk's imposter
// (the simplified model shown for a tile from afar).
//
// Loading a chunk reads its asset batch (".QACLOG" through the asynchronous
// loader), its level file (".QLM" through the level serializer), builds its
// actors a few at a time, hands the chunk to the world, loads the assets its
// components discover once created (the runtime batch), starts the
// components one by one and waits until all are ready. Unloading reverses
// this. The game hears of each step through the engine's object-stack hooks
// and four core events.
//
// A load that fails leaves its chunk in state 16: the loader cleans up what
// the load began and goes idle, and the chunk can be unloaded (or its level
// quit) like a loaded one.
//
// Main thread only; asset batches load on the asynchronous loader's threads
// and are only polled here.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/array.h"
#include "engine/core/intrusive.h"
#include "engine/core/mutex.h"
#include "engine/core/string.h"
#include "engine/filesystem/path.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/game/async_loader.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_load_queue.h"
#include "engine/math/vector.h"

namespace Arvenne::Core {
class EventDef;
}

namespace Arvenne::GameServices {
class Level;
class LevelSerializer;
}  // namespace Arvenne::GameServices

namespace Arvenne::Game {

class GameContext;

// Level-load results.
constexpr int c_iResultLevelNotFound = 0x1000C;

// Adds to a chunk's runtime asset batch the assets that its components know
// only once they exist (probe textures of the time of day, skies, roads...).
// The subsystems that own such components register one at start-up.
class IRuntimeAssetContributor {
 public:
  virtual ~IRuntimeAssetContributor() = default;
  // Appends the paths to load for the chunk; `mainChunk` is set for the
  // level's main chunk loaded as a chunk command. Names appended to
  // `releasedWhenReady` lose the runtime batch's reference once the chunk is
  // ready (their owner keeps its own).
  virtual void AddAssetsToLoad(LevelChunk& chunk, bool mainChunk, Array<Core::VirtualPath>& paths,
                               Array<String>& releasedWhenReady) = 0;
};

class LevelLoader : public Core::Intrusive {
 public:
  using LoadCommand = BasicLoadCommand<LevelChunk>;

  enum State : int32_t {
    E_STATE_MAIN_CHUNK = 0,
    E_STATE_LEVEL_CHUNK = 1,
    E_STATE_IMPOSTER = 2,
    E_STATE_IDLE = 3,
  };

  static constexpr int c_iChunkStateCount = 22;
  // Handler calls per frame when the game runs at a fixed step: the budget
  // then counts calls instead of time, so a run repeats frame for frame.
  static constexpr int c_iFixedStepCallsPerFrame = 64;
  // Seconds Quit waits for a state change before it gives up.
  static constexpr float c_fQuitStallSeconds = 60.0f;

  using LoadUserCallback = bool (*)(float& progress, LevelChunk* chunk);
  using LoadUserDoneCallback = bool (*)(LevelChunk* chunk);
  using QacLogLoadedCallback = QacLogCallback;

  // A predicate over chunks for LoadLevelChunks.
  class CallbackLoadLevelChunksBase {
   public:
    virtual ~CallbackLoadLevelChunksBase() = default;
    virtual bool Call(LevelChunk* chunk) = 0;
  };

  explicit LevelLoader(GameServices::Level* level);
  ~LevelLoader() override;
  LevelLoader(const LevelLoader&) = delete;
  LevelLoader& operator=(const LevelLoader&) = delete;

  // ---- queue -----------------------------------------------------------------------
  void PushLoadCommand(const LoadCommand& command);
  // Drops every queued command; each chunk's last queued state flips back.
  // The current command is untouched.
  void ClearCommandQueue();
  // Unloads first (farthest first), then loads (nearest first, imposters
  // before their tiles), from the reference point's (x, y).
  void SortLoadCommands(const Math::Vector3& reference, const Math::Vector3& tileSize);

  // ---- per frame -----------------------------------------------------------------------
  // Starts the next command, or advances the current one. 0 or the first
  // failure. `progress` follows the main chunk's load (0 to 1).
  int UpdateLevelLoad(GameContext* context, float& progress);

  // ---- level-building iteration -------------------------------------------------------------
  // Loads every chunk of the level in turn (with its neighbouring tiles when
  // asked), one per call once the tool is done with the previous one; true
  // when the iteration has ended.
  bool LoadLevelChunks(CallbackLoadLevelChunksBase* readyToLoadNext, CallbackLoadLevelChunksBase* shouldLoad,
                       bool loadNeighbours);

  // ---- state ---------------------------------------------------------------------------
  State GetState() const { return m_eState; }
  // The current chunk's state; 16 without one.
  int32_t GetSubState() const;
  bool IsLoading() const { return !m_aCommandQueue.empty() || m_oCurrentCommand.IsValid(); }
  bool IsLoadQueueEmpty() const { return m_aCommandQueue.empty(); }
  int GetCommandCount() const { return m_aCommandQueue.size(); }
  const Array<LoadCommand>& GetCommandQueue() const { return m_aCommandQueue; }
  const LoadCommand& GetCurrentCommand() const { return m_oCurrentCommand; }
  LevelChunk* GetCurrentLevelChunk() const { return m_oCurrentCommand.GetLevelChunk(); }
  GameServices::LevelSerializer* GetLevelSerializer() const { return m_xLevelSerializer.Get(); }
  GameServices::Level* GetLevel() const { return m_pLevel; }
  float GetStepProgress() const { return m_fStepProgress; }
  static float GetStateWeight(int chunkState);
  // The asset batch of a level file: "DATA:/QACLOG/" + the path below its
  // drive without extension + ".QACLOG".
  static Core::VirtualPath GetQacLogPath(const Core::VirtualPath& levelPath);
  // The imposter batch of a chunk, in load order.
  static void GetImposterFiles(const LevelChunk& chunk, Array<Core::VirtualPath>& out);

  void SetLoadUserCallback(LoadUserCallback callback) { m_pfnLoadUser = callback; }
  LoadUserCallback GetLoadUserCallback() const { return m_pfnLoadUser; }
  void SetLoadUserDoneCallback(LoadUserDoneCallback callback) { m_pfnLoadUserDone = callback; }
  LoadUserDoneCallback GetLoadUserDoneCallback() const { return m_pfnLoadUserDone; }
  void SetQacLogLoadedCallback(QacLogLoadedCallback callback, void* userData) {
    m_pfnQacLogLoaded = callback;
    m_pQacLogLoadedUserData = userData;
  }

  // ---- runtime batch contributors --------------------------------------------------------------
  static void RegisterRuntimeAssetContributor(IRuntimeAssetContributor* contributor);
  static void UnregisterRuntimeAssetContributor(IRuntimeAssetContributor* contributor);

  // ---- events ------------------------------------------------------------------------------
  static const Core::EventDef* GetLevelChunkLoadedEvent();
  static const Core::EventDef* GetLevelChunkReadyEvent();
  static const Core::EventDef* GetLevelChunkUnloadedEvent();
  static const Core::EventDef* GetLevelChunkUnloadingBeginEvent();

  // The asynchronous loader hands level files listed in a chunk's asset
  // batch here (dispatch thread); the loader whose chunk's batch is loading
  // reads it at the level-file step, any other file is dropped with a
  // warning. Installed by the first loader.
  static int ReceiveLevelFile(Core::StrongPtr<Core::VirtualFile>& file);

 protected:
  using Handler = int (LevelLoader::*)(GameContext* context);

  void NextLoadingState();
  int RunHandler(GameContext* context);
  // The failure path: logged, chunk left in state 16, the load cleaned up.
  int FailLoad(int result);
  void CheckStateValidity(int32_t state) {}

  int UpdateLoadBegin(GameContext* context);
  int UpdateLoadQac(GameContext* context);
  int UpdateLoadUser(GameContext* context);
  int UpdateLoadQLM(GameContext* context);
  int UpdateLoadArchetypes(GameContext* context);
  int UpdateLoadActorHierarchy(GameContext* context);
  int UpdateLoadActors(GameContext* context);
  int UpdateLoadFinalize(GameContext* context);
  int UpdateLoadRuntimeQac(GameContext* context);
  int UpdateLoadStart(GameContext* context);
  int UpdateLoadReady(GameContext* context);
  int UpdateLoadUserDone(GameContext* context);
  int UpdateLoadDone(GameContext* context);
  int UpdateUnloadBegin(GameContext* context);
  int UpdateUnloadStop(GameContext* context);
  int UpdateUnloadActors(GameContext* context);
  int UpdateUnloadDone(GameContext* context);
  int UpdateImposterLoading(GameContext* context);

  // Starts the front command; false when none may start now.
  bool StartNextCommand();
  // Ends the current command and idles.
  void FinishCommand();
  // The hook of the current chunk: `mainEvent` for the main chunk of a chunk
  // command, else the matching chunk event.
  int ProcessHook(int mainEvent, GameContext* context);
  void SendChunkEvent(const Core::EventDef* definition, bool withArguments);
  bool IsMainChunkCommand() const { return m_oCurrentCommand.IsMainLevelChunk(); }
  // Blocks until the batch is loaded or failed (fixed-step runs).
  static void WaitForBatch(QacLogID batch);
  // The level file the dispatch thread may deliver from now on (null: none);
  // a file delivered before is dropped.
  void ExpectLevelFile(const Core::VirtualPath* path);
  // Takes the level file the asynchronous loader delivered for the current
  // chunk, if any, and expects none any more.
  Core::StrongPtr<Core::VirtualFile> TakeDeliveredLevelFile();

 private:
  bool m_bTileWaitDone = false;
  int32_t m_iUnloadSubState = 0;
  Array<LoadCommand> m_aCommandQueue;
  LoadCommand m_oCurrentCommand;
  Core::StrongPtr<GameServices::LevelSerializer> m_xLevelSerializer;
  State m_eState = E_STATE_IDLE;
  float m_fStepProgress = 0.0f;
  float m_afStateWeights[c_iChunkStateCount] = {};
  LoadUserCallback m_pfnLoadUser = nullptr;
  LoadUserDoneCallback m_pfnLoadUserDone = nullptr;
  QacLogLoadedCallback m_pfnQacLogLoaded = nullptr;
  void* m_pQacLogLoadedUserData = nullptr;
  bool m_bChunkReady = false;
  GameServices::Level* m_pLevel;
  int m_iLoadLevelChunksIndex = 0;
  Array<Core::StrongPtr<LevelChunk>> m_aLoadLevelChunksList;

  // The current load failed: its done step cleans up and leaves it in 16.
  bool m_bLoadFailed = false;
  // The runtime batch's names released once the chunk is ready.
  Array<String> m_aReleasedWhenReady;
  // The level file the dispatch thread may deliver, and the one it did;
  // both under the delivery lock.
  Core::Mutex m_oDeliveryMutex;
  Core::VirtualPath m_oExpectedLevelFile;
  Core::StrongPtr<Core::VirtualFile> m_xDeliveredLevelFile;
};

}  // namespace Arvenne::Game
