// Test-run log files: where each test mode's file lands, what it receives,
// and the refusals (other modes, unsafe run names, a working directory too
// long, an output that cannot open).
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/result.h"
#include "engine/devtools/frame_value_logger.h"
#include "engine/game/game_engine.h"
#include "engine/module/core_module.h"
#include "tests/engine/game/engine_fixture.h"
#include "tests/support/log_capture.h"

using namespace Arvenne;
using namespace Arvenne::Game;
namespace fs = EngineFixture::fs;

namespace {

class LoggersTest : public EngineFixture::EngineTest {
 protected:
  int Create(GameEngine& engine, const char* mode, const char* name, int loadId) {
    LaunchMode launch;
    EXPECT_TRUE(launch.SetValue(mode)) << mode;
    engine.SetLaunchMode(launch);
    Core::CMUnitTestDesc desc;
    desc.m_iIdentifier = loadId;
    desc.m_aTexts[3] = name;
    return engine.CreateLoggers(desc);
  }
  int Outputs(const GameEngine& engine) const { return engine.GetCoreModule()->GetLogOutputs().size(); }
};

bool HasError(const LogCapture& log, const std::string& text) {
  for (const std::string& error : log.Errors())
    if (error.find(text) != std::string::npos) return true;
  return false;
}

}  // namespace

TEST_F(LoggersTest, OtherModesCreateNothing) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  const int outputs = Outputs(engine);
  for (const char* mode : {"None", "LoadLevel", "BakeLevel", "BuildLevel", "PathTest", "VehicleTest"}) {
    EXPECT_EQ(Create(engine, mode, "Bench", 3), c_iResultOk) << mode;
    EXPECT_EQ(Outputs(engine), outputs) << mode;
  }
  EXPECT_FALSE(fs::exists(m_oWork / "AIReports"));
  EXPECT_FALSE(fs::exists(m_oWork / "AIPopulation"));
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(LoggersTest, ARaceTestLogsItsAIMessagesAlone) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  const int outputs = Outputs(engine);
  ASSERT_EQ(Create(engine, "RaceTest", "Bench", 3), c_iResultOk);
  EXPECT_EQ(Outputs(engine), outputs + 1);
  const fs::path file = m_oWork / "AIReports/Event_Bench_LoadId3.csv";
  ASSERT_TRUE(fs::exists(file));
  QV_LOG_INFO(Core::LOG_AI, "LoggersTest", "Lap;1;92.5");
  QV_LOG_INFO(Core::LOG_COMMON, "LoggersTest", "A common line");
  QV_LOG_WARNING(Core::LOG_GAME, "LoggersTest", "A game line");
  QV_LOG_ERROR(Core::LOG_AI, "LoggersTest", "Lap;2;91.0");
  const std::string text = EngineFixture::ReadFile(file);
  EXPECT_EQ(text.rfind("Thread : 0x", 0), 0u) << text;
  EXPECT_NE(text.find(" : Lap;1;92.5"), std::string::npos) << text;
  EXPECT_NE(text.find(" : Lap;2;91.0"), std::string::npos) << text;
  EXPECT_EQ(text.find("common line"), std::string::npos) << text;
  EXPECT_EQ(text.find("game line"), std::string::npos) << text;
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(LoggersTest, AnAITrainingRunWithoutANameUsesTheGamesName) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  ASSERT_EQ(Create(engine, "AITrainerTest", "", 9), c_iResultOk);
  EXPECT_TRUE(fs::exists(m_oWork / "AIPopulation/AIPopulation_HYL9.csv"));
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(LoggersTest, AFolderThatCannotBeMadeLeavesTheFileInTheWorkingDirectory) {
  EngineFixture::WriteFile(m_oWork / "AIReports", "a plain file in the folder's place\n");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  {
    LogCapture log;
    ASSERT_EQ(Create(engine, "RaceTest", "Bench", 3), c_iResultOk);
    EXPECT_TRUE(HasError(log, "Could not create directory")) << log.Take();
  }
  EXPECT_TRUE(fs::exists(m_oWork / "Event_Bench_LoadId3.csv"));
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(LoggersTest, AnOutputThatCannotOpenIsReturned) {
  // A folder where the file should be.
  fs::create_directories(m_oWork / "AIReports/Event_Bench_LoadId3.csv");
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  const int outputs = Outputs(engine);
  LogCapture log;
  EXPECT_EQ(Create(engine, "RaceTest", "Bench", 3), c_iResultFileOpen);
  EXPECT_TRUE(HasError(log, "Could not open the log file")) << log.Take();
  EXPECT_EQ(Outputs(engine), outputs);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(LoggersTest, RunNamesThatLeaveTheFolderAreRefused) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  const int outputs = Outputs(engine);
  for (const char* name : {"../Bench", "a/b", "a\\b", "..", "/tmp/x"}) {
    LogCapture log;
    EXPECT_EQ(Create(engine, "RaceTest", name, 3), c_iResultFail) << name;
    EXPECT_TRUE(HasError(log, "is not a valid file name")) << name;
  }
  EXPECT_EQ(Outputs(engine), outputs);
  EXPECT_FALSE(fs::exists(m_oWork / "AIReports"));
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}

TEST_F(LoggersTest, AWorkingDirectoryTooLongFailsInsteadOfBeingCut) {
  GameEngine engine;
  ASSERT_EQ(Start(engine), c_iResultOk);
  fs::path deep = m_oWork;
  while (deep.native().size() <= 600) deep /= std::string(60, 'd');
  fs::create_directories(deep);
  fs::current_path(deep);
  {
    LogCapture log;
    EXPECT_EQ(Create(engine, "RaceTest", "Bench", 3), c_iResultFail);
    EXPECT_TRUE(HasError(log, "The working directory is longer than 511 characters")) << log.Take();
  }
  EXPECT_FALSE(fs::exists(deep / "AIReports"));
  fs::current_path(m_oWork);
  EXPECT_EQ(engine.Destroy(), c_iResultOk);
}
