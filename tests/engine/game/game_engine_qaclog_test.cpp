// The start-up preload: the game's batch is loaded before the first frame,
// and the wait for a batch fails at once when there is nothing to wait for.
#include <gtest/gtest.h>

#include "engine/core/result.h"
#include "engine/filesystem/file_system_controller.h"
#include "engine/filesystem/virtual_file.h"
#include "engine/game/async_loader.h"
#include "engine/game/game_context.h"
#include "engine/game/game_engine.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;

namespace {

class WaitingEngine : public GameEngine {
 public:
  using GameEngine::WaitForQacLog;
};

using QacLogTest = EngineFixture::EngineTest;

bool IsCached(const char* path) {
  Core::StrongPtr<Core::VirtualFile> file;
  return Core::FileSystemController::GetInstance()->GetCachedFileEntry(path, file) && !file.IsNull();
}

}  // namespace

TEST_F(QacLogTest, TheGameBatchIsLoadedBeforeTheFirstFrame) {
  EngineFixture::WriteFile(m_oRoot / "COMMON/QACLOG/CUSTOMPAC/GAME.QACLOG",
                           std::string(EngineFixture::c_szStartupBatch) +
                               "DATA:/STARTUP/TABLE.LUA\r\nDATA:/STARTUP/NOTES.TXT\r\n");
  EngineFixture::WriteFile(m_oRoot / "COMMON/STARTUP/TABLE.LUA", "return { Laps = 3 }\n");
  EngineFixture::WriteFile(m_oRoot / "COMMON/STARTUP/NOTES.TXT", "start-up notes\n");
  WaitingEngine engine;
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_TRUE(log.Errors().empty()) << log.Errors().front();
  const QacLogID game = engine.GetGameQacLog();
  ASSERT_TRUE(game.IsValid());
  EXPECT_EQ(AsyncLoader::GetQacLogState(game), QacLogInfos::LOADED);
  EXPECT_STREQ(AsyncLoader::GetQacLogName(game).c_str(), "DATA:/QACLOG/CUSTOMPAC/GAME.QACLOG");
  EXPECT_TRUE(IsCached("DATA:/STARTUP/TABLE.LUA"));
  EXPECT_TRUE(IsCached("DATA:/STARTUP/NOTES.TXT"));
  // Waiting again for a loaded batch returns at once.
  EXPECT_EQ(engine.WaitForQacLog(game, false), c_iResultOk);
  // The engine releases its batch at shutdown.
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
  EXPECT_FALSE(engine.GetGameQacLog().IsValid());
  EXPECT_EQ(Log().find("was not released"), std::string::npos);
}

TEST_F(QacLogTest, AMissingGameBatchIsReportedAndStartUpGoesOn) {
  EngineFixture::fs::remove(m_oRoot / "COMMON/QACLOG/CUSTOMPAC/GAME.QACLOG");
  WaitingEngine engine;
  LogCapture log;
  ASSERT_EQ(Start(engine), c_iResultOk);
  EXPECT_EQ(AsyncLoader::GetQacLogState(engine.GetGameQacLog()), QacLogInfos::FAILED);
  bool reported = false;
  for (const std::string& error : log.Errors())
    reported |= error.find("The asset batch DATA:/QACLOG/CUSTOMPAC/GAME.QACLOG failed to load") != std::string::npos;
  EXPECT_TRUE(reported);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(QacLogTest, AnInvalidBatchFailsAtOnce) {
  WaitingEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  LogCapture log;
  EXPECT_EQ(engine.WaitForQacLog(QacLogID(), false), c_iResultFail);
  EXPECT_EQ(engine.WaitForQacLog(QacLogID::Create(100, 1), true), c_iResultFail);  // a free record
  EXPECT_EQ(log.Errors().size(), 2u);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
  // Without a running loader nothing can be waited for either.
  LogCapture after;
  EXPECT_EQ(engine.WaitForQacLog(QacLogID::Create(0, 1), false), c_iResultFail);
}
