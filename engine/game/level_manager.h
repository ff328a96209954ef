// Levels and the level manager.
//
// A Level is one playable place: a main level chunk plus any number of tile
// chunks (streamed in and out by distance from a reference point) and
// internal chunks (loaded on request), all in the level's folder. Each level
// owns a level loader that does the loading.
//
// The LevelManager owns the current level and switches to the next one: the
// new level loads while the old one unloads, and the old one goes once its
// unload has finished. It keeps the list of main levels (the engine's
// "main level" is one of them, chosen at random among those not visited
// yet), the user callbacks it hands to every new level's loader, and the
// debug window that loads and unloads internal chunks. The engine reaches it
// through ILevelManager.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/array.h"
#include "engine/core/bitfield.h"
#include "engine/core/intrusive.h"
#include "engine/core/string.h"
#include "engine/filesystem/path.h"
#include "engine/game/async_loader.h"
#include "engine/game/level_chunk.h"
#include "engine/game/level_loader.h"
#include "engine/game/level_manager_interface.h"
#include "engine/game/tile_id.h"
#include "engine/math/vector.h"

namespace Arvenne::GameServices {

class Level : public Core::Intrusive {
 public:
  using LevelChunkArray = Array<Core::StrongPtr<Game::LevelChunk>>;

  explicit Level(const String& inputPath);
  ~Level() override;
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;

  // Makes the loader, reads the path's load id, builds the main chunk and
  // queues its load. 0 on success.
  int Create();
  // One frame of the loader, then the tile requests. The loader's failure is
  // returned.
  int Update();
  // Unloads everything at once (engine shutdown): 0 or the loader's failure.
  // Between passes it sleeps until the asynchronous loader has news; when
  // nothing changes for the stall time (60 s) it logs and fails.
  int Quit();
  static void SetQuitStallSeconds(float seconds) { s_fQuitStallSeconds = seconds; }
  static float GetQuitStallSeconds() { return s_fQuitStallSeconds; }
  // Queues the unload of every chunk and imposter, the last chunk first.
  void PrepareUnload();

  // Refused (logged) for a tile or internal chunk outside the level folder.
  void AddLevelChunk(const Core::StrongPtr<Game::LevelChunk>& chunk);
  Game::LevelChunk* GetMainLevelChunk() const { return m_aLevelChunks.empty() ? nullptr : m_aLevelChunks[0].Get(); }
  Game::LevelChunk* GetLoadingLevelChunk() const;
  // The main chunk's state (0 without one).
  int32_t GetSubState() const;

  const String& GetInputLevelPath() const { return m_sInputLevelPath; }
  const String& GetLevelPath() const { return m_sLevelPath; }
  const String& GetCommonLevelPath() const { return m_sCommonLevelPath; }
  // The level file's name without extension.
  String GetLevelName() const;
  Game::LevelLoader::State GetState() const { return m_eState; }
  const Core::Bitfield& GetLevelLoadId() const { return m_oLevelLoadId; }
  const Math::Vector3& GetShiftBoundary() const { return m_vShiftBoundary; }
  const Math::Vector3& GetLevelBottomLeft() const { return m_vLevelBottomLeft; }
  const Math::Vector3& GetTileSize() const { return m_vTileSize; }
  // What the main level file says about the whole level.
  void SetLevelInfo(const Math::Vector3& bottomLeft, const Math::Vector3& shiftBoundary, const Math::Vector3& tileSize);
  const LevelChunkArray& GetLevelChunks() const { return m_aLevelChunks; }
  const LevelChunkArray& GetTiles() const { return m_aTiles; }
  const LevelChunkArray& GetInternals() const { return m_aInternals; }
  Game::LevelLoader* GetLevelLoader() const { return m_xLevelLoader.Get(); }
  float GetLoadProgress() const { return m_fLoadProgress; }
  bool StateChanged() const { return m_bStateChanged; }
  bool IsLoading() const { return m_bLoading; }
  bool IsLoadingMain() const { return m_bLoadingMain; }
  bool IsLoadingLevelChunk() const { return !m_bLoadingMain; }
  bool IsUnloading() const { return m_bUnloading; }
  float GetTileLoadDistance() const { return m_fTileLoadDistance; }
  void SetTileLoadDistance(float distance) { m_fTileLoadDistance = distance; }
  // The console variable "Engine.Renderer.ImposterLoadDistance".
  static float GetImposterLoadDistance();
  static void SetImposterLoadDistance(float distance);

  // Tiles lie in staggered rows; ids count half tiles from `origin`. A size
  // that is not positive and finite, or a position whose id falls outside
  // 32 bits, has no tile: false.
  static bool GetTileID(const Math::Vector3& position, const Math::Vector3& size, const Math::Vector3& origin,
                        Game::TileId& out);
  static Game::TileId GetTileID(const Math::Vector3& position, const Math::Vector3& size, const Math::Vector3& origin);
  Game::TileId GetTileId(const Math::Vector3& position) const;
  Game::TileId GetTileId(const Game::LevelChunk* chunk) const;

  // Queues the loads and unloads of tiles and imposters by distance.
  void UpdateTileLoadRequests();

  Game::LevelLoader::LoadUserCallback GetLoadUserCallback() const;
  Game::LevelLoader::LoadUserDoneCallback GetLoadUserDoneCallback() const;

 protected:
  void ExtractLevelLoadId();
  void RebuildCommonLevelPath();

 private:
  void SetMainLevelChunk(const Core::StrongPtr<Game::LevelChunk>& chunk);
  // One pass of Quit: the loaders and the audio advance, then the level's.
  int QuitPass(float& progress);

  String m_sInputLevelPath;
  String m_sLevelPath;
  String m_sCommonLevelPath;
  Game::LevelLoader::State m_eState = Game::LevelLoader::E_STATE_IDLE;
  Core::Bitfield m_oLevelLoadId;
  Math::Vector3 m_vShiftBoundary{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vLevelBottomLeft{0.0f, 0.0f, 0.0f};
  Math::Vector3 m_vTileSize{0.0f, 0.0f, 0.0f};
  LevelChunkArray m_aLevelChunks;
  LevelChunkArray m_aTiles;
  LevelChunkArray m_aInternals;
  Core::StrongPtr<Game::LevelLoader> m_xLevelLoader;
  float m_fLoadProgress = 0.0f;
  bool m_bStateChanged = false;
  bool m_bLoading = false;
  bool m_bLoadingMain = false;
  bool m_bUnloading = false;
  float m_fTileLoadDistance = 1000.0f;

  static inline float s_fQuitStallSeconds = Game::LevelLoader::c_fQuitStallSeconds;
};

class LevelManager : public Core::Intrusive, public Game::ILevelManager {
 public:
  LevelManager();
  ~LevelManager() override;
  LevelManager(const LevelManager&) = delete;
  LevelManager& operator=(const LevelManager&) = delete;

  // The engine's level manager, or null.
  static LevelManager* GetEngineInstance();

  // ---- ILevelManager ------------------------------------------------------------------
  int SetNextLevel(const String& name) override;
  int Update() override;
  bool LoadStateStarted() const override { return m_bLoadStateStarted; }
  bool LoadStateEnded() const override { return m_bLoadStateEnded; }
  String GetMainLevel() const override;
  bool IsMainLevel(const String& name) const override;
  void OnGuiMenuDebug() override;
  bool IsMainChunk(const Game::LevelChunk* chunk) const override;
  bool HasCurrentLevel() const override { return m_xCurrentLevel.Get() != nullptr; }
  const String& GetCurrentLevelPath() const override;
  const String& GetCurrentCommonLevelPath() const override;
  float GetCurrentLoadProgress() const override;
  bool IsCurrentLevelLoading() const override;
  bool IsCurrentLoaderBusy() const override;
  int QuitCurrentLevel() override;
  bool HasNextLevel() const override { return m_xNextLevel.Get() != nullptr; }
  Game::LevelChunk* FindCurrentLevelChunk(const Actor* rootActor) const override;
  const String& GetNextLevelPath() const override;
  void GetTileSize(float& width, float& height) const override;
  int GetTileCount() const override;
  Game::LevelTileInfo GetTile(int index) const override;

  // ---- main levels -----------------------------------------------------------------------
  void SetMainLevels(const Array<String>& levels);
  const Array<String>& GetMainLevels() const { return m_aMainLevels; }
  const Array<int>& GetMainLevelPool() const { return m_aMainLevelPool; }

  // ---- levels ---------------------------------------------------------------------------------
  Level* GetCurrentLevel() const { return m_xCurrentLevel.Get(); }
  Level* GetNextLevelObject() const { return m_xNextLevel.Get(); }
  bool IsLoadTileAllowed() const { return m_bLoadTileAllowed; }
  void SetLoadTileAllowed(bool allowed) { m_bLoadTileAllowed = allowed; }
  bool IsAutoLevelChunkLoadAllowed() const { return m_bAutoLevelChunkLoadAllowed; }
  void AllowAutoLevelChunkLoad(bool allowed) { m_bAutoLevelChunkLoadAllowed = allowed; }
  bool IsImposterLoadingAllowed() const { return m_bImposterLoadingAllowed; }
  void SetImposterLoadingAllowed(bool allowed) { m_bImposterLoadingAllowed = allowed; }

  // ---- callbacks handed to every new level's loader ------------------------------------------------
  void SetLoadUserCallback(Game::LevelLoader::LoadUserCallback callback) { m_pfnLoadUser = callback; }
  Game::LevelLoader::LoadUserCallback GetLoadUserCallback() const;
  void SetLoadUserDoneCallback(Game::LevelLoader::LoadUserDoneCallback callback) { m_pfnLoadUserDone = callback; }
  Game::LevelLoader::LoadUserDoneCallback GetLoadUserDoneCallback() const;
  void SetQacLogLoadedCallback(Game::LevelLoader::QacLogLoadedCallback callback, void* userData) {
    m_pfnQacLogLoaded = callback;
    m_pQacLogLoadedUserData = userData;
  }

  // ---- internal chunks of the engine's current level ----------------------------------------------------
  static Core::StrongPtr<Game::LevelChunk> LoadInternalLevelChunk(const Core::VirtualPath& path,
                                                                  Game::AsyncLoaderFlags flags);
  static Core::StrongPtr<Game::LevelChunk> UnloadInternalLevelChunk(const Core::VirtualPath& path);
  static void UnloadInternalLevelChunk(Core::StrongPtr<Game::LevelChunk>& chunk);

 private:
  static Core::StrongPtr<Game::LevelChunk> PushInternalLoadCommand(const Core::VirtualPath& path,
                                                                   Game::LevelLoader::LoadCommand::Action action,
                                                                   Game::AsyncLoaderFlags flags);

  bool m_bNextLevelSet = false;
  bool m_bLoadStateStarted = false;
  bool m_bLoadStateEnded = false;
  bool m_bLoadTileAllowed = true;
  bool m_bAutoLevelChunkLoadAllowed = true;
  bool m_bImposterLoadingAllowed = true;
  Array<String> m_aMainLevels;
  Array<int> m_aMainLevelPool;
  Core::StrongPtr<Level> m_xCurrentLevel;
  Core::StrongPtr<Level> m_xNextLevel;
  Game::LevelLoader::LoadUserCallback m_pfnLoadUser = nullptr;
  Game::LevelLoader::LoadUserDoneCallback m_pfnLoadUserDone = nullptr;
  Game::LevelLoader::QacLogLoadedCallback m_pfnQacLogLoaded = nullptr;
  void* m_pQacLogLoadedUserData = nullptr;
};

}  // namespace Arvenne::GameServices
