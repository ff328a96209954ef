// What the engine asks of the level manager. The engine drives level loading
// from its frame (the load-state edges, the loading screen, the split screen
// deferred during a load), chooses the main and test levels, paces probe
// generation and quits the level at the end of the run; the level manager
// does the loading itself and implements this interface. Without one, the
// engine's level steps are skipped.
//
// Main thread only.
#pragma once

#include <cstdint>

#include "engine/core/string.h"

namespace Arvenne::GameServices {
class Actor;
}

namespace Arvenne::Game {

class LevelChunk;

// A streaming tile of the current level, as the engine sees it.
struct LevelTileInfo {
  float m_fX = 0.0f;  // origin of its rectangle
  float m_fY = 0.0f;
  int32_t m_iChunkType = 0;   // 2 for a tile
  int32_t m_iChunkState = 0;  // 17 once loaded and ready
};

class ILevelManager {
 public:
  virtual ~ILevelManager() = default;

  // Advances loading and unloading: 0 or a failure. The caller holds the
  // physics scene's write lock.
  virtual int Update() = 0;
  // True in the frame in which a level load started, or ended.
  virtual bool LoadStateStarted() const = 0;
  virtual bool LoadStateEnded() const = 0;
  // Makes the level the next to load: 0 or a failure.
  virtual int SetNextLevel(const String& path) = 0;
  virtual String GetMainLevel() const = 0;
  virtual bool IsMainLevel(const String& path) const = 0;
  // Draws the level manager's debug entry.
  virtual void OnGuiMenuDebug() {}
  // The chunk is its level's main chunk (not a streamed tile).
  virtual bool IsMainChunk(const LevelChunk* chunk) const = 0;

  // The current level: the one loaded, or loading.
  virtual bool HasCurrentLevel() const = 0;
  virtual const String& GetCurrentLevelPath() const = 0;
  virtual const String& GetCurrentCommonLevelPath() const = 0;
  // 0 to 1.
  virtual float GetCurrentLoadProgress() const = 0;
  // The current level is still loading.
  virtual bool IsCurrentLevelLoading() const = 0;
  // The current level's loader has a pending request or a chunk in work.
  virtual bool IsCurrentLoaderBusy() const = 0;
  // Runs the current level's loader until every chunk is released: 0 or the
  // loader's failure.
  virtual int QuitCurrentLevel() = 0;
  // The level queued to load next, if any.
  virtual bool HasNextLevel() const = 0;
  virtual const String& GetNextLevelPath() const = 0;

  // The current level's chunk whose root actor is `rootActor`, or null
  // (Actor::GetLevelChunk asks for chunks the world does not list yet).
  virtual LevelChunk* FindCurrentLevelChunk(const GameServices::Actor* rootActor) const { return nullptr; }

  // The current level's streaming tiles: the size of one, and each in order.
  virtual void GetTileSize(float& width, float& height) const = 0;
  virtual int GetTileCount() const = 0;
  virtual LevelTileInfo GetTile(int index) const = 0;
};

// The probe renderer's side of probe generation: the level loader loads one
// chunk after another while the probes of the previous one are rendered.
class IProbeRenderQueue {
 public:
  virtual ~IProbeRenderQueue() = default;
  // Building, or requests queued.
  virtual bool IsBusy() const = 0;
  // Renders the probes of the chunk at that hour (in minutes).
  virtual void AddRenderRequest(const char* chunkPath, float minutes) = 0;
};

}  // namespace Arvenne::Game
