// Level-load control: the per-frame look at the level manager's load edges,
// the choice of the main and test levels, probe-generation pacing and the
// engine's views of the current and next level.
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szLoadNextTestLevel = "Arvenne::Game::GameEngine::LoadNextTestLevel";

// The state a streaming tile reaches once loaded and ready.
constexpr int c_iChunkStateReady = 17;
constexpr int c_iChunkTypeTile = 2;
// The launch mode of automated races.
constexpr int c_iLaunchModeRaceTest = 5;

// The integer after the first `letter` of the name, as the C library reads
// one; -1 without the letter, with the letter last, or beyond int.
int NumberAfter(const char* name, char letter) {
  const char* at = std::strchr(name, letter);
  if (at == nullptr || at[1] == '\0') return -1;
  errno = 0;
  const long value = std::strtol(at + 1, nullptr, 10);
  if (errno == ERANGE || value < INT_MIN || value > INT_MAX) return -1;
  return static_cast<int>(value);
}

}  // namespace

int GameEngine::UpdateLevelLoad(GameContext* context) {
  if (m_pLevelManager == nullptr) return c_iResultOk;
  if (const int result = m_pLevelManager->Update(); result != c_iResultOk) return result;
  if (!m_pLevelManager->HasCurrentLevel()) return c_iResultOk;
  const bool editor = m_oEngineInitDesc.bEditor;
  if (m_pLevelManager->LoadStateStarted()) m_eMainState = E_STATE_LOADING;
  if (m_pLevelManager->LoadStateEnded()) {
    m_eMainState = E_STATE_READY;
    // The split asked for during the load takes effect now.
    if (!editor) SetSplitModeOn(IsSplit(), false);
    if (UsePathCamera()) {
      BindPathCamera();
      SetupPathTestContext();
    } else if (m_eLaunchMode.GetIntValue() == c_iLaunchModeRaceTest) {
      SetupRaceTestContext();
    }
  }
  return c_iResultOk;
}

bool GameEngine::UpdateWaitForLoadingScreen() { return m_pLoadingScreen == nullptr; }

int GameEngine::LoadMainLevel() {
  if (m_pLevelManager == nullptr) return c_iResultOk;
  return m_pLevelManager->SetNextLevel(m_pLevelManager->GetMainLevel());
}

void GameEngine::AddTestLevel(const String& path, float value) { m_aTestLevels.push_back(TestLevel{path, value}); }

int GameEngine::LoadNextTestLevel() {
  if (m_aTestLevels.empty()) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadNextTestLevel, "No test level is queued");
    return c_iResultFail;
  }
  if (m_pLevelManager == nullptr) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szLoadNextTestLevel, "No level manager to load %s",
                 m_aTestLevels[0].sPath.c_str());
    return c_iResultFail;
  }
  const TestLevel level = m_aTestLevels[0];
  m_aTestLevels.RemoveAt(0);
  const int result = m_pLevelManager->SetNextLevel(level.sPath);
  if (result == c_iResultOk) {
    m_fTestLevelValue = level.fValue;
    m_bTestLevelResult = false;
  }
  return result;
}

bool GameEngine::IsLevelLoaderLoading(const Math::Vector3& position, bool& tileReady) const {
  if (m_pLevelManager == nullptr || !m_pLevelManager->HasCurrentLevel()) return false;
  const int count = m_pLevelManager->GetTileCount();
  if (count == 0) {
    tileReady = true;
  } else {
    float width = 0.0f, height = 0.0f;
    m_pLevelManager->GetTileSize(width, height);
    for (int i = 0; i < count; ++i) {
      const LevelTileInfo tile = m_pLevelManager->GetTile(i);
      if (tile.m_iChunkType != c_iChunkTypeTile) continue;
      if (position.x > tile.m_fX && position.x <= tile.m_fX + width && position.y > tile.m_fY &&
          position.y <= tile.m_fY + height) {
        tileReady = tile.m_iChunkState == c_iChunkStateReady;
        break;
      }
    }
  }
  return m_pLevelManager->IsCurrentLoaderBusy();
}

void GameEngine::GetChunkCoordinates(const char* fileName, int& x, int& y) {
  x = fileName != nullptr ? NumberAfter(fileName, 'X') : -1;
  y = fileName != nullptr ? NumberAfter(fileName, 'Y') : -1;
}

bool GameEngine::EnableLevelChunkLoad(const char* chunkPath) const {
  if (chunkPath == nullptr || chunkPath[0] == '\0') return false;
  const char* slash = std::strrchr(chunkPath, '/');
  if (slash == nullptr || slash[1] == '\0') return false;
  int x = -1, y = -1;
  GetChunkCoordinates(slash + 1, x, y);
  if (x == -1 && y == -1) return true;
  const bool minXSet = m_iProbeChunkMinX != -1;
  const bool minYSet = m_iProbeChunkMinY != -1;
  if (!minXSet && !minYSet) return true;
  if (minXSet != minYSet) return false;
  return m_iProbeChunkMinX <= x && x <= m_iProbeChunkMaxX && m_iProbeChunkMinY <= y && y <= m_iProbeChunkMaxY;
}

void GameEngine::SetProbeChunkWindow(int minX, int maxX, int minY, int maxY) {
  m_iProbeChunkMinX = minX;
  m_iProbeChunkMaxX = maxX;
  m_iProbeChunkMinY = minY;
  m_iProbeChunkMaxY = maxY;
}

bool GameEngine::CBReadyToLoadNext_ProbeGen(const char* chunkPath, int chunkType) {
  if (GameContext::GetInstance() == nullptr || m_pProbeRenderQueue == nullptr) return false;
  if (m_pProbeRenderQueue->IsBusy()) return false;
  // The previous chunk's probes are rendered.
  if (m_bProbeRequestIssued) {
    m_bProbeRequestIssued = false;
    return true;
  }
  if (chunkPath != nullptr && EnableLevelChunkLoad(chunkPath) && chunkType != 0)
    m_pProbeRenderQueue->AddRenderRequest(chunkPath, 60.0f * float(m_iProbeHour));
  m_bProbeRequestIssued = true;
  return false;
}

String GameEngine::GetLevelPath() const {
  if (m_pLevelManager == nullptr || !m_pLevelManager->HasCurrentLevel()) return String();
  return m_pLevelManager->GetCurrentLevelPath();
}

String GameEngine::GetCommonLevelPath() const {
  if (m_pLevelManager == nullptr || !m_pLevelManager->HasCurrentLevel()) return String();
  return m_pLevelManager->GetCurrentCommonLevelPath();
}

String GameEngine::GetCurrentLevel() const { return GetLevelPath(); }

String GameEngine::GetNextLevel() const {
  if (m_pLevelManager == nullptr) return String();
  if (m_pLevelManager->HasNextLevel()) return m_pLevelManager->GetNextLevelPath();
  if (m_pLevelManager->HasCurrentLevel() && m_pLevelManager->IsCurrentLevelLoading())
    return m_pLevelManager->GetCurrentLevelPath();
  return String();
}

String GameEngine::GetLevelName() const {
  const String path = GetLevelPath();
  const char* text = path.c_str();
  const char* slash = std::strrchr(text, '/');
  const char* start = slash != nullptr ? slash + 1 : text;
  const char* dot = std::strrchr(start, '.');
  const size_t length = dot != nullptr ? size_t(dot - start) : std::strlen(start);
  return String(start, length);
}

}  // namespace Arvenne::Game
