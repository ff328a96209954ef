// The start-up preload: the game's shared asset batch is loaded before the
// first frame, the main thread sleeping on the loader between its turns.
#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/game/async_loader.h"
#include "engine/game/engine_steps.h"
#include "engine/game/game_engine.h"

namespace Arvenne::Game {

namespace {

constexpr const char* c_szWaitForQacLog = "Arvenne::Game::GameEngine::WaitForQacLog";
constexpr const char* c_szGameQacLog = "DATA:/QACLOG/CUSTOMPAC/GAME.QACLOG";

// Longest sleep between two turns of the wait: the window's messages and the
// preload screen are served at least this often.
constexpr uint32_t c_uiWaitTurnMs = 30;

}  // namespace

QacLogID GameEngine::GetGameQacLog() const { return QacLogID(m_uiGameQacLog); }
QacLogID GameEngine::GetSharedEffectQacLog() const { return QacLogID(m_uiSharedEffectQacLog); }

int GameEngine::LoadQacLogs() {
  // The shared effects batch goes with the effect manager that files it.
  const QacLogID game =
      AsyncLoader::LoadQacLog(VirtualPath(c_szGameQacLog), E_ASYNCLOADER_NONE, nullptr, nullptr, nullptr);
  m_uiGameQacLog = game.GetValue();
  return WaitForQacLog(game, true);
}

int GameEngine::WaitForQacLog(const QacLogID& id, bool drawPreloadScreen) {
  // A batch that is not in the table would never finish.
  const QacLogInfos::State state = AsyncLoader::GetQacLogState(id);
  if (!id.IsValid() || state == QacLogInfos::FREE) {
    QV_LOG_ERROR(Core::LOG_COMMON, c_szWaitForQacLog, "No asset batch to wait for (0x%X)", id.GetValue());
    return c_iResultFail;
  }
  while (!AsyncLoader::HasQaclogFinished(id)) {
    if (!AsyncLoader::IsStarted()) {
      QV_LOG_ERROR(Core::LOG_COMMON, c_szWaitForQacLog, "The asynchronous loader stopped before %s was loaded",
                   AsyncLoader::GetQacLogName(id).c_str());
      return c_iResultFail;
    }
    if (!IsApplicationPaused()) AsyncLoader::Update();
    if (AsyncLoader::HasQaclogFinished(id)) break;
    AsyncLoader::WaitForWork(c_uiWaitTurnMs);
  }
  if (AsyncLoader::GetQacLogState(id) == QacLogInfos::FAILED)
    QV_LOG_ERROR(Core::LOG_COMMON, c_szWaitForQacLog, "The asset batch %s failed to load",
                 AsyncLoader::GetQacLogName(id).c_str());
  return c_iResultOk;
}

void GameEngine::ReleaseQacLogs() {
  for (uint32_t* value : {&m_uiSharedEffectQacLog, &m_uiGameQacLog}) {
    if (*value == INVALID_QACLOG_ID) continue;
    QacLogID id(*value);
    AsyncLoader::ReleaseQacLog(id);
    *value = INVALID_QACLOG_ID;
  }
}

QV_ENGINE_STEP(LoadStartupQacLogs, "LoadQacLogs") { return engine.LoadQacLogs(); }

QV_ENGINE_STEP(ReleaseStartupQacLogs, "AsyncLoader::ReleaseQacLogs") {
  engine.ReleaseQacLogs();
  return 0;
}

}  // namespace Arvenne::Game
