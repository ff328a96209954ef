// A level manager a test drives by hand: it reports the load edges, paths
// and tiles the test sets, and counts what the engine asks of it.
#pragma once

#include <vector>

#include "engine/core/result.h"
#include "engine/game/level_manager_interface.h"

class FakeLevelManager : public Arvenne::Game::ILevelManager {
 public:
  int Update() override {
    ++m_iUpdates;
    // An edge lasts one update, as the level manager reports it.
    m_bStarted = m_bStartNext;
    m_bEnded = m_bEndNext;
    m_bStartNext = m_bEndNext = false;
    return m_iUpdateResult;
  }
  bool LoadStateStarted() const override { return m_bStarted; }
  bool LoadStateEnded() const override { return m_bEnded; }
  int SetNextLevel(const Arvenne::String& path) override {
    m_asNextLevels.push_back(path);
    if (m_iSetNextResult == Arvenne::c_iResultOk) {
      m_sNext = path;
      m_bHasNext = true;
    }
    return m_iSetNextResult;
  }
  Arvenne::String GetMainLevel() const override { return m_sMain; }
  bool IsMainLevel(const Arvenne::String& path) const override { return path == m_sMain; }
  bool IsMainChunk(const Arvenne::Game::LevelChunk* chunk) const override { return chunk == m_pMainChunk; }
  bool HasCurrentLevel() const override { return m_bHasCurrent; }
  const Arvenne::String& GetCurrentLevelPath() const override { return m_sCurrent; }
  const Arvenne::String& GetCurrentCommonLevelPath() const override { return m_sCommon; }
  float GetCurrentLoadProgress() const override { return m_fProgress; }
  bool IsCurrentLevelLoading() const override { return m_bLoading; }
  bool IsCurrentLoaderBusy() const override { return m_bBusy; }
  int QuitCurrentLevel() override {
    ++m_iQuits;
    return Arvenne::c_iResultOk;
  }
  bool HasNextLevel() const override { return m_bHasNext; }
  const Arvenne::String& GetNextLevelPath() const override { return m_sNext; }
  void GetTileSize(float& width, float& height) const override {
    width = m_fTileWidth;
    height = m_fTileHeight;
  }
  int GetTileCount() const override { return int(m_aTiles.size()); }
  Arvenne::Game::LevelTileInfo GetTile(int index) const override { return m_aTiles[index]; }

  // Starts a load of `path`: the edge is seen by the next update.
  void StartLoad(const char* path) {
    m_bHasCurrent = true;
    m_sCurrent = path;
    m_bLoading = true;
    m_bStartNext = true;
  }
  void EndLoad() {
    m_bLoading = false;
    m_bEndNext = true;
  }

  int m_iUpdates = 0;
  int m_iQuits = 0;
  int m_iUpdateResult = Arvenne::c_iResultOk;
  int m_iSetNextResult = Arvenne::c_iResultOk;
  bool m_bStarted = false, m_bEnded = false, m_bStartNext = false, m_bEndNext = false;
  bool m_bHasCurrent = false, m_bLoading = false, m_bBusy = false, m_bHasNext = false;
  Arvenne::String m_sMain = "DATA:/LEVELS/MENU/MENU.QLM";
  Arvenne::String m_sCurrent, m_sCommon, m_sNext;
  float m_fProgress = 0.0f;
  float m_fTileWidth = 0.0f, m_fTileHeight = 0.0f;
  std::vector<Arvenne::Game::LevelTileInfo> m_aTiles;
  std::vector<Arvenne::String> m_asNextLevels;
  const Arvenne::Game::LevelChunk* m_pMainChunk = nullptr;
};
